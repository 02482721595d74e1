/*
 * Keeps the bookmark store in order and supplies the element helpers that its operations share.
 * Loading reads the store and gives each bookmark a fresh id, while saving normalises again but
 * keeps the ids, so ids held by callers survive a save. Bookmark lookups compare ids among the
 * root's direct children, and a jump goes from id to path and XPath, then through the
 * open-document list and the main window's hooks. Shared() joins the companion to the global
 * controller, and transforms are passed on to their own object.
 */
#include "tools/ManagerTools.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "document/ManagerEdits.h"
#include "document/XmlTools.h"
#include "tools/ProcedureInterpreter.h"
#include "tools/SearchEngine.h"
#include "tools/XsltTransform.h"

#include <QSet>

using namespace qrx::xml;

// The search engine and the transform receive this object while it is still being built, so their
// constructors must not use members that are initialised later.
ManagerTools::ManagerTools(Manager& manager)
    : m_manager(manager)
    , m_search(std::make_unique<SearchEngine>(*this))
    , m_interpreter(std::make_unique<ProcedureInterpreter>())
    , m_transform(std::make_unique<XsltTransform>(*this))
{ }

// Defined here because the header only forward-declares the owned types, and unique_ptr needs them
// complete to delete them.
ManagerTools::~ManagerTools() = default;

ManagerTools& ManagerTools::Shared()
{
    // The controller must come first, as the companion keeps a reference to it for life.
    if (!GlobalModule::gManager)
        GlobalModule::gManager = std::make_unique<Manager>();
    Manager& m = *GlobalModule::gManager;
    // The cast also gives null when loaders of another type are installed; those are then
    // replaced.
    auto* tools = dynamic_cast<ManagerTools*>(m.StoreLoaders());
    if (!tools) {
        auto made = std::make_unique<ManagerTools>(m);
        // The plain pointer is taken before the move, which empties the unique_ptr and passes
        // ownership to the controller.
        tools = made.get();
        m.SetStoreLoaders(std::move(made));
    }
    return *tools;
}

XmlTools& ManagerTools::Tools() const
{
    return DocumentGlobals::Tools();
}

// ---- helpers shared by the stores

ManagerTools::DomElement ManagerTools::StoreRoot(DomDocument document, const QString& name) const
{
    // An existing root is accepted whatever its name; the name matters only when a root has to be
    // made.
    DomElement root = document.documentElement();
    if (!root.isNull())
        return root;
    try {
        root = document.createElement(name);
        // The document parameter is a handle, so a root appended through this copy appears in the
        // caller's store.
        document.appendChild(root);
    } catch (const DomError&) {
        return {};
    }
    return root;
}

void ManagerTools::PutUtf16Declaration(DomDocument document) const
{
    DomNode created, old;
    bool hadOld = false;
    Tools().SetXmlDeclaration(QStringLiteral("1.0"), QStringLiteral("UTF-16"), QString(), document, created, hadOld,
                              old);
}

// Returns the first direct child element of that name; a null parent gives null even when creation
// is asked for.
ManagerTools::DomElement ManagerTools::ChildElement(const DomNode& parent, const QString& name, bool create) const
{
    if (parent.isNull())
        return {};
    for (DomNode c = parent.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (IsElementNamed(c, name))
            return c.toElement();
    }
    return create ? AppendNewElement(parent, name) : DomElement();
}

ManagerTools::DomElement ManagerTools::AppendNewElement(const DomNode& parent, const QString& name) const
{
    XmlTools& tools = Tools();
    const DomElement element = tools.CreateElement(name, QString(), false);
    // A null result from either tool call means the element did not get into the tree, so callers
    // never receive a detached element.
    if (parent.isNull() || element.isNull() || tools.AppendChild(parent, element).isNull())
        return {};
    return element;
}

ManagerTools::DomElement ManagerTools::AppendCopy(const DomElement& source, const DomNode& parent) const
{
    XmlTools& tools = Tools();
    DomElement copy;
    try {
        // The clone is deep and includes the id attribute, so a caller that needs a unique id has
        // to set a new one.
        copy = source.cloneNode(true).toElement();
    } catch (const DomError& e) {
        tools.RecordDomError(e);
        return {};
    }
    if (parent.isNull() || tools.AppendChild(parent, copy).isNull())
        return {};
    return copy;
}

bool ManagerTools::IsElementNamed(const DomNode& node, const QString& name)
{
    // Compares the full node name, prefix included, unlike a base name test.
    return node.nodeType() == DomNodeType::Element && node.nodeName() == name;
}

ManagerTools::DomElement ManagerTools::FindChildById(const DomNode& parent, const QString& tag, const QString& id)
{
    // An empty id never matches, so bookmarks whose id is empty cannot be reached by lookup.
    if (parent.isNull() || id.isEmpty())
        return {};
    const QString idName = QStringLiteral("id");
    for (DomNode c = parent.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (!IsElementNamed(c, tag))
            continue;
        bool found = false;
        const DomElement e = c.toElement();
        if (e.getAttribute(idName, &found) == id && found)
            return e;
    }
    return {};
}

ManagerTools::DomNode ManagerTools::ChildNodeAt(const DomNode& parent, int index)
{
    if (parent.isNull() || index < 0)
        return {};
    // Text and comments count as positions as well. With children text, a, b, index 1 gives a, and
    // index 3 runs off the end and gives null.
    DomNode c = parent.firstChild();
    for (int i = 0; i < index && !c.isNull(); ++i)
        c = c.nextSibling();
    return c;
}

// ---- bookmark.xml

void ManagerTools::LoadBookmarks()
{
    DomDocument store = m_manager.BookmarkStore();
    // The load result is not checked: normalising afterwards gives a store without a root an empty
    // one.
    m_manager.LoadStoreFile(QStringLiteral("\\bookmark.xml"), store, QStringLiteral("bookmarks"));
    NormalizeBookmarks(true);
}

bool ManagerTools::SaveBookmarks()
{
    // Ids are not renumbered here, since callers may still hold them during this run.
    NormalizeBookmarks(false);
    return m_manager.SaveStoreFile(QStringLiteral("\\bookmark.xml"), m_manager.BookmarkStore());
}

void ManagerTools::NormalizeBookmarks(bool renumber)
{
    const DomDocument store = m_manager.BookmarkStore();
    const DomElement root = StoreRoot(store, QStringLiteral("bookmarks"));
    if (root.isNull())
        return;
    PutUtf16Declaration(store);
    XmlTools& tools = Tools();
    const QString idName = QStringLiteral("id");
    for (DomNode c = root.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (!IsElementNamed(c, QStringLiteral("bookmark")))
            continue;
        DomElement b = c.toElement();
        // The returned values are dropped; these calls are made for their effect on the element.
        tools.GetAttrString(b, QStringLiteral("keywords"), QString(), true);
        tools.GetAttrString(b, QStringLiteral("document"), QString(), true);
        tools.GetAttrString(b, QStringLiteral("xpath"), QString(), true);
        // The counter is not reset between loads: three bookmarks first get b1 to b3, and a reload
        // in the same run continues at b4, so an old id cannot hit a different bookmark.
        if (renumber)
            tools.SetAttribute(b, idName, NewBookmarkId());
        else
            tools.GetAttrString(b, idName, QString(), true);
    }
}

ManagerTools::DomElement ManagerTools::BookmarksRoot()
{
    return StoreRoot(m_manager.BookmarkStore(), QStringLiteral("bookmarks"));
}

ManagerTools::DomElement ManagerTools::GetBookmark(const QString& id)
{
    return FindChildById(m_manager.BookmarkStore().documentElement(), QStringLiteral("bookmark"), id);
}

QString ManagerTools::AddBookmark(const QString& documentPath, const QString& xpath, const QString& keywords)
{
    const DomElement b = AppendNewElement(BookmarksRoot(), QStringLiteral("bookmark"));
    // A refused append gives a null element, which comes back from this call as an empty id.
    return SetBookmarkAttributes(b, documentPath, xpath, keywords);
}

QString ManagerTools::SetBookmarkAttributes(DomElement bookmark, const QString& documentPath, const QString& xpath,
                                            const QString& keywords)
{
    if (bookmark.isNull())
        return QString();
    XmlTools& tools = Tools();
    tools.SetAttribute(bookmark, QStringLiteral("document"), documentPath);
    tools.SetAttribute(bookmark, QStringLiteral("xpath"), xpath);
    tools.SetAttribute(bookmark, QStringLiteral("keywords"), keywords);
    // A bookmark that already has an id keeps it, so editing does not break references; only a new
    // one draws from the counter.
    QString id = bookmark.getAttribute(QStringLiteral("id"));
    if (id.isEmpty()) {
        id = NewBookmarkId();
        tools.SetAttribute(bookmark, QStringLiteral("id"), id);
    }
    return id;
}

void ManagerTools::RemoveBookmark(const QString& id)
{
    const DomElement b = GetBookmark(id);
    if (!b.isNull())
        Tools().RemoveChild(b.parentNode(), b);
}

void ManagerTools::RemoveBookmarks(const QStringList& ids)
{
    RemoveChildrenById(m_manager.BookmarkStore().documentElement(), QStringLiteral("bookmark"), ids);
}

// Repeated ids collapse in the set, and the walk stops once each wanted id is found. For b2, b2,
// b9 the target is two entries; if b9 does not exist, the walk runs to the last child.
QHash<QString, ManagerTools::DomElement> ManagerTools::ChildrenById(const DomNode& parent, const QString& tag,
                                                                    const QStringList& ids)
{
    QHash<QString, DomElement> found;
    if (parent.isNull() || ids.isEmpty())
        return found;
    const QSet<QString> wanted(ids.cbegin(), ids.cend());
    const QString idName = QStringLiteral("id");
    for (DomNode c = parent.firstChild(); !c.isNull() && found.size() < wanted.size(); c = c.nextSibling()) {
        if (!IsElementNamed(c, tag))
            continue;
        bool has = false;
        const DomElement e = c.toElement();
        const QString id = e.getAttribute(idName, &has);
        if (has && wanted.contains(id) && !found.contains(id))
            found.insert(id, e);
    }
    return found;
}

void ManagerTools::RemoveChildrenById(const DomNode& parent, const QString& tag, const QStringList& ids)
{
    // The matches are collected before any is removed, because a removed node no longer leads to
    // its next sibling. Of several children sharing an id, only the first goes.
    const QHash<QString, DomElement> found = ChildrenById(parent, tag, ids);
    for (const DomElement& e : found)
        Tools().RemoveChild(parent, e);
}

bool ManagerTools::JumpToBookmark(const QString& id)
{
    const DomElement b = GetBookmark(id);
    if (b.isNull())
        return false;
    XmlTools& tools = Tools();
    const QString path = tools.GetAttrString(b, QStringLiteral("document"), QString(), true);
    const QString xpath = tools.GetAttrString(b, QStringLiteral("xpath"), QString(), true);
    return SelectNodeInFile(path, xpath);
}

bool ManagerTools::OpenDocumentByPath(const QString& path, std::shared_ptr<Document>& document)
{
    Documents& list = DocumentGlobals::DocumentList();
    // A document already in the list is used as it is, without calling the open hook.
    if (list.FindByPath(path, document) && document)
        return true;
    if (!ManagerEdits::OpenFile || !ManagerEdits::OpenFile(path))
        return false;
    // The hook reports only success, so the list is searched again to obtain the document; if it
    // is not listed under this path, the call fails.
    return list.FindByPath(path, document) && document;
}

bool ManagerTools::SelectNodeInFile(const QString& path, const QString& xpath)
{
    if (path.isEmpty())
        return false;
    std::shared_ptr<Document> document;
    if (!OpenDocumentByPath(path, document))
        return false;
    // Whether a node matched is the main window's to show; the jump itself
    // succeeded once the document is there.
    if (ManagerEdits::SelectNodeInDocument)
        ManagerEdits::SelectNodeInDocument(document, xpath);
    return true;
}

QString ManagerTools::NewBookmarkId()
{
    // Incremented before use, so the first id is b1. Loading and adding share the counter, which
    // keeps their ids distinct within a run.
    return QStringLiteral("b") + QString::number(++m_bookmarkCounter);
}

// ---- the XSLT transform

QString ManagerTools::TransformXslt(const DomNode& sourceNode, const QString& sourceFile, const QString& sourceXPath,
                                    int absolute, const QString& styleSheetFile, const QString& styleSheetArgument,
                                    qint32 outputMode, const QString& destination, int bringToFront)
{
    return m_transform->TransformXslt(sourceNode, sourceFile, sourceXPath, absolute, styleSheetFile, styleSheetArgument,
                                      outputMode, destination, bringToFront);
}
