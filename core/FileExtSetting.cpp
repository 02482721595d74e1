/*
 * Keeps the known file extensions and the named sets that refer to them by id, and moves both
 * between memory and an XML file. Load reads the extensions first, then the sets, whose references
 * are checked against them, and last the selection; Save rebuilds the whole document from the two
 * collections. The Ensure functions supply the standard entries, and Normalize applies them and
 * removes references to extensions that no longer exist. GetFilterString turns the sets into the
 * filter text of a file dialog.
 */
#include "core/FileExtSetting.h"

#include "core/CommonGeneral.h"
#include "core/CommonSort.h"
#include "core/ManagerUtil.h"
#include "core/SettingsXml.h"
#include "platform/xml/LineEnds.h"

#include <QList>

using namespace qrx::xml;

namespace {

// Looks at direct children only and gives a null element when none matches, which callers must
// test before using it.
DomElement FirstChildElementNamed(const DomNode& parent, const QString& name)
{
    for (DomNode c = parent.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.nodeType() == DomNodeType::Element && c.nodeName() == name)
            return c.toElement();
    }
    return {};
}

// An attribute that is present and not empty: an empty id names nothing and
// is treated as missing.
bool NonEmptyAttribute(const DomElement& e, const QString& name, QString& value)
{
    bool found = false;
    value = e.getAttribute(name, &found);
    return found && !value.isEmpty();
}

} // namespace

FileExtSetting::FileExtSetting()
{
    m_document = DomDocument::create();
}

// Extensions and sets are cloned one by one, so editing the copy leaves this object alone. The id
// counters and the document are not copied: new ids are checked against the existing ones, and
// Save builds the document afresh.
std::shared_ptr<FileExtSetting> FileExtSetting::Clone() const
{
    auto copy = std::make_shared<FileExtSetting>();
    copy->m_filePath = m_filePath;
    copy->m_selectedSetId = m_selectedSetId;
    for (const auto& e : m_extensions.Items())
        copy->m_extensions.Add(e->Id, e->Clone());
    for (const auto& s : m_sets.Items())
        copy->m_sets.Add(s->Id, s->Clone());
    return copy;
}

// ---- extensions

QString FileExtSetting::NewExtensionId()
{
    QString id;
    // Ids read from a file do not advance the counter, so taken numbers are stepped over: with the
    // counter at 0 and e1 and e2 present, the result is e3.
    do
        id = QStringLiteral("e") + QString::number(++m_extensionCounter);
    while (m_extensions.Exists(id));
    return id;
}

std::shared_ptr<FileExtExtension> FileExtSetting::AddExtension(const QString& text)
{
    auto e = std::make_shared<FileExtExtension>(NewExtensionId(), text);
    m_extensions.Add(e->Id, e);
    return e;
}

std::shared_ptr<FileExtExtension> FileExtSetting::AddExtensionWithId(const QString& id, const QString& text)
{
    // An empty or repeated id gets a new one, so no entry replaces another; references to a
    // repeated id keep meaning its first holder.
    const QString key = (id.isEmpty() || m_extensions.Exists(id)) ? NewExtensionId() : id;
    auto e = std::make_shared<FileExtExtension>(key, text);
    m_extensions.Add(key, e);
    return e;
}

std::shared_ptr<FileExtExtension> FileExtSetting::GetExtensionById(const QString& id) const
{
    return m_extensions.Item(id);
}

std::shared_ptr<FileExtExtension> FileExtSetting::FindExtensionByText(const QString& text) const
{
    // The comparison is case-sensitive, unlike the one in SelectedSetHasExtension: "XML" is not
    // found when "xml" is asked for.
    for (const auto& e : m_extensions.Items()) {
        if (e->extension == text)
            return e;
    }
    return {};
}

void FileExtSetting::ClearExtensions()
{
    m_extensions.RemoveAll();
    // The sets keep their references here; extensions added afterwards are numbered from e1 again.
    m_extensionCounter = 0;
}

// ---- sets

QString FileExtSetting::NewSetId()
{
    QString id;
    do
        id = QStringLiteral("s") + QString::number(++m_setCounter);
    while (m_sets.Exists(id));
    return id;
}

std::shared_ptr<FileExtSet> FileExtSetting::GetSetById(const QString& id) const
{
    return m_sets.Item(id);
}

std::shared_ptr<FileExtSet> FileExtSetting::FindSetByName(const QString& name) const
{
    for (const auto& s : m_sets.Items()) {
        if (s->Name == name)
            return s;
    }
    return {};
}

std::shared_ptr<FileExtSet> FileExtSetting::AddSet(const QString& name)
{
    auto s = std::make_shared<FileExtSet>(NewSetId(), name);
    m_sets.Add(s->Id, s);
    return s;
}

void FileExtSetting::RemoveSet(const QString& id)
{
    m_sets.Remove(id);
}

void FileExtSetting::AddExtensionToSelectedSet(const QString& extensionId)
{
    if (const auto s = SelectedSet())
        s->AddIdref(extensionId);
}

void FileExtSetting::RemoveExtensionFromSelectedSet(const QString& extensionId)
{
    if (const auto s = SelectedSet())
        s->RemoveIdref(extensionId);
}

bool FileExtSetting::SelectedSetHasExtension(const QString& text) const
{
    const auto s = SelectedSet();
    if (!s)
        return false;
    // Goes from id to text, skipping ids with no extension behind them, so the caller can ask with
    // the text of a file name in either case.
    for (const QString& id : s->idrefs()) {
        const auto e = GetExtensionById(id);
        if (e && e->extension.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// ---- file.xml

bool FileExtSetting::Load()
{
    // Unlike in Save, a missing path counts as failure here, because nothing was loaded.
    if (m_filePath.isEmpty())
        return false;
    bool loaded = false;
    try {
        loaded = m_document.load(m_filePath);
    } catch (const DomError&) {
        loaded = false;
    }
    if (!loaded)
        return false;
    // The extensions and sets are untouched up to here, so a failed load leaves them as they were.
    // From here on entries are added to what is already there.
    const DomElement root = m_document.documentElement();
    if (root.isNull())
        return false;

    const QString idName = QStringLiteral("id");
    const DomElement extensions = FirstChildElementNamed(root, QStringLiteral("extensions"));
    for (DomNode c = extensions.isNull() ? DomNode() : extensions.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.nodeType() != DomNodeType::Element || c.nodeName() != QLatin1String("extension"))
            continue;
        const DomElement e = c.toElement();
        bool hasId = false, hasText = false;
        const QString id = e.getAttribute(idName, &hasId);
        const QString text = e.getAttribute(QStringLiteral("extension"), &hasText);
        // Both attributes must be present, but an empty id is enough, since AddExtensionWithId
        // then makes one.
        if (hasId && hasText)
            AddExtensionWithId(id, text);
    }
    // Must come before the sets are read, because a reference is kept only if its extension
    // already exists.
    EnsureDefaultExtensions();

    const DomElement sets = FirstChildElementNamed(root, QStringLiteral("extensionSets"));
    for (DomNode c = sets.isNull() ? DomNode() : sets.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.nodeType() != DomNodeType::Element || c.nodeName() != QLatin1String("extensionSet"))
            continue;
        const DomElement e = c.toElement();
        bool hasName = false;
        const QString name = e.getAttribute(QStringLiteral("name"), &hasName);
        if (!hasName)
            continue;
        QString id;
        if (!NonEmptyAttribute(e, idName, id) || m_sets.Exists(id))
            id = NewSetId();
        auto set = std::make_shared<FileExtSet>(id, name);
        bool hasIdrefs = false;
        const QString idrefs = e.getAttribute(QStringLiteral("idrefs"), &hasIdrefs);
        if (hasIdrefs) {
            // With e1 and e2 known, "e1 e2 e9 e1" leaves e1 and e2: the unknown id is dropped here
            // and the repeated one by AddIdref.
            for (const QString& ref : CommonGeneral::SplitArguments(idrefs)) {
                if (m_extensions.Exists(ref))
                    set->AddIdref(ref);
            }
        }
        m_sets.Add(id, set);
    }
    // Also sorts the sets, so the fallback selection below is the first set by name and not the
    // first in the file.
    EnsureDefaultSet();

    bool hasSelect = false;
    const QString select = sets.isNull() ? QString() : sets.getAttribute(QStringLiteral("select"), &hasSelect);
    if (hasSelect)
        m_selectedSetId = select;
    // Covers a missing selection as well as one that names no existing set.
    if (!SelectedSet() && m_sets.Count() > 0)
        m_selectedSetId = m_sets.ItemAt(0)->Id;
    return true;
}

bool FileExtSetting::Save()
{
    // Without a path there is nowhere to write, and that is not reported as a failure.
    if (m_filePath.isEmpty())
        return true;
    try {
        // The document may still hold the tree from Load or an earlier Save, and it can have only
        // one root element.
        SettingsXml::RemoveAllChildren(m_document);
        DomElement root = m_document.createElement(QStringLiteral("fileSetting"));
        m_document.appendChild(root);
        DomElement extensions = m_document.createElement(QStringLiteral("extensions"));
        root.appendChild(extensions);
        for (const auto& e : m_extensions.Items()) {
            DomElement x = m_document.createElement(QStringLiteral("extension"));
            x.setAttribute(QStringLiteral("id"), e->Id);
            x.setAttribute(QStringLiteral("extension"), e->extension);
            extensions.appendChild(x);
        }
        DomElement sets = m_document.createElement(QStringLiteral("extensionSets"));
        root.appendChild(sets);
        for (const auto& s : m_sets.Items()) {
            DomElement x = m_document.createElement(QStringLiteral("extensionSet"));
            x.setAttribute(QStringLiteral("id"), s->Id);
            x.setAttribute(QStringLiteral("name"), s->Name);
            // Joined with the blank at which Load splits the list again, so an id must not contain
            // one.
            x.setAttribute(QStringLiteral("idrefs"), s->idrefs().join(QLatin1Char(' ')));
            sets.appendChild(x);
        }
        sets.setAttribute(QStringLiteral("select"), m_selectedSetId);
        qrx::xml::setCrLfLineEnds(m_document, true); // the store has always had them
        m_document.save(m_filePath);
        return true;
    } catch (const DomError&) {
        return false;
    }
}

// ---- normalisation

void FileExtSetting::Normalize()
{
    // The order matters: the set made by EnsureDefaultSet looks up the "xml" extension, which has
    // to exist by then.
    EnsureDefaultExtensions();
    EnsureDefaultSet();
    DropDanglingIdrefs();
}

void FileExtSetting::EnsureDefaultExtensions()
{
    for (const char* text : {"xml", "xsl", "xsd", "htm", "html"}) {
        const QString t = QString::fromLatin1(text);
        if (!FindExtensionByText(t))
            AddExtension(t);
    }
}

void FileExtSetting::EnsureDefaultSet()
{
    if (m_sets.Count() == 0) {
        const auto set = AddSet(QStringLiteral("XML"));
        if (const auto xml = FindExtensionByText(QStringLiteral("xml")))
            set->AddIdref(xml->Id);
    }
    SortSets();
}

void FileExtSetting::SortSets()
{
    if (m_sets.Count() < 2)
        return;
    // A separate list is sorted because the collection has to be emptied and refilled to change
    // its order; the shared pointers in the list keep the sets alive meanwhile.
    QList<std::shared_ptr<FileExtSet>> items = m_sets.Items();
    CommonSort::QuickSort(items, 0, items.size() - 1);
    m_sets.RemoveAll();
    for (const auto& s : items)
        m_sets.Add(s->Id, s);
}

void FileExtSetting::DropDanglingIdrefs()
{
    for (const auto& s : m_sets.Items()) {
        // A copy of the list, since RemoveIdref changes the original during the loop.
        const QStringList refs = s->idrefs();
        for (const QString& ref : refs) {
            if (!m_extensions.Exists(ref))
                s->RemoveIdref(ref);
        }
    }
}

// ---- file-dialog filter

void FileExtSetting::GetFilterString(QString& filter, qint32& index) const
{
    GetFilterString(filter, index, ManagerUtil::ExplorerShowsExtensions());
}

void FileExtSetting::GetFilterString(QString& filter, qint32& index, bool longForm) const
{
    QStringList parts;
    // index counts from 1 over the sets actually written, and stays 0 when the selected set is
    // empty or none is selected. With an empty set A and a selected set B, B gets 1.
    index = 0;
    qint32 number = 0;
    for (const auto& s : m_sets.Items()) {
        if (s->idrefs().isEmpty())
            continue;
        QStringList masks;
        for (const QString& id : s->idrefs()) {
            if (const auto e = GetExtensionById(id))
                masks << QStringLiteral("*.") + e->extension;
        }
        const QString joined = masks.join(QLatin1Char(';'));
        ++number;
        // Each entry is two parts, label and masks. A set Web of xml and xsl gives "Web
        // (*.xml;*.xsl)|*.xml;*.xsl" in the long form and "Web|*.xml;*.xsl" in the short one.
        parts << (longForm ? s->Name + QStringLiteral(" (") + joined + QLatin1Char(')') : s->Name) << joined;
        if (IsSelectedSet(s->Id))
            index = number;
    }
    // With no set to offer, the filter is this one fixed entry, whatever longForm says.
    if (parts.isEmpty()) {
        filter = QStringLiteral("All (*.*)|*.*");
        return;
    }
    parts << (longForm ? QStringLiteral("All (*.*)") : QStringLiteral("All")) << QStringLiteral("*.*");
    filter = parts.join(QLatin1Char('|'));
}
