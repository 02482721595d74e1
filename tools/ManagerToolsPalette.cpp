/*
 * Keeps a store of reusable XML pieces: loads and saves it, finds items, fills them from nodes and
 * exchanges them with palette files. Content enters an item through StorePaletteContent; the three
 * copy methods aim it at one scratch item named "Palette", so each copy replaces the one before.
 * An item holds its content either as a plain clone (format "raw") or as descriptive "node"
 * elements (format "node"). Ids come from one counter, which relies on loading to renumber the
 * items under the root. Export and import borrow the manager's scratch document and clear it when
 * done.
 */
#include "tools/ManagerTools.h"

#include "core/Manager.h"
#include "core/UiTextNames.h"
#include "document/XmlTools.h"
#include "platform/xml/LineEnds.h"

#include <QHash>
#include <QList>

using namespace qrx::xml;

namespace {

const QString kFragment = QStringLiteral("fragment");
const QString kNode = QStringLiteral("node");
const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kKeywords = QStringLiteral("keywords");
const QString kType = QStringLiteral("type");
const QString kFormat = QStringLiteral("format");

} // namespace

// Ids in the file do not survive a load: normalising with renumber set gives each fragment under
// the root the next counter value, whether or not it had an id. An id obtained before a load must
// not be used after it.
void ManagerTools::LoadPalette()
{
    DomDocument store = m_manager.PaletteStore();
    m_manager.LoadStoreFile(QStringLiteral("\\palette.xml"), store, QStringLiteral("palette"));
    NormalizePalette(true);
}

// Gaps are filled before writing, so that each fragment under the root goes out with name,
// keywords, format, type and id. Ids are not renumbered here, so those handed out earlier still
// find their items after a save.
bool ManagerTools::SavePalette()
{
    NormalizePalette(false);
    return m_manager.SaveStoreFile(QStringLiteral("\\palette.xml"), m_manager.PaletteStore());
}

// Attributes already present are left alone, apart from the id when renumber is set. The final
// true passed to GetAttrString makes it write the default where the attribute is missing, which is
// why its result is often ignored here.
void ManagerTools::NormalizePalette(bool renumber)
{
    const DomDocument store = m_manager.PaletteStore();
    const DomElement root = StoreRoot(store, QStringLiteral("palette"));
    if (root.isNull())
        return;
    PutUtf16Declaration(store);
    XmlTools& tools = Tools();
    for (DomNode c = root.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (!IsElementNamed(c, kFragment))
            continue;
        DomElement item = c.toElement();
        tools.GetAttrString(item, kName, QString(), true);
        tools.GetAttrString(item, kKeywords, QString(), true);
        const DomNode first = item.firstChild();
        const bool firstIsNode = !first.isNull() && first.nodeName() == kNode;
        bool hasFormat = false;
        QString format = item.getAttribute(kFormat, &hasFormat);
        // A missing format is read off the first child: an item that starts with "node" holds
        // descriptions, and anything else, an empty item included, counts as raw. A format that is
        // present wins, whatever the content looks like.
        if (!hasFormat) {
            format = firstIsNode ? kNode : QStringLiteral("raw");
            tools.SetAttribute(item, kFormat, format);
        }
        if (format == kNode)
            NormalizePaletteNodes(item);
        bool hasType = false;
        item.getAttribute(kType, &hasType);
        // An item without a type takes that of its first description: if the first "node" has type
        // "2", the item gets "2" as well. Raw or empty items have no description to ask and end up
        // with the "11" below.
        if (!hasType && firstIsNode && first.nodeType() == DomNodeType::Element) {
            bool firstHasType = false;
            const QString t = first.toElement().getAttribute(kType, &firstHasType);
            if (firstHasType) {
                tools.SetAttribute(item, kType, t);
                hasType = true;
            }
        }
        if (!hasType)
            tools.SetAttribute(item, kType, QStringLiteral("11"));
        if (renumber)
            tools.SetAttribute(item, kId, NewPaletteItemId());
        else
            tools.GetAttrString(item, kId, QString(), true);
    }
}

// Works from a list of pending parents instead of calling itself, so deep nesting does not use up
// the call stack. Each node is completed independently of the others, so the last-in, first-out
// order does not affect the result.
void ManagerTools::NormalizePaletteNodes(const DomElement& element)
{
    XmlTools& tools = Tools();
    QList<DomElement> work{element};
    while (!work.isEmpty()) {
        const DomElement parent = work.takeLast();
        for (DomNode c = parent.firstChild(); !c.isNull(); c = c.nextSibling()) {
            if (!IsElementNamed(c, kNode))
                continue;
            DomElement d = c.toElement();
            const QString type = tools.GetAttrString(d, kType, QString(), true);
            for (const char* a : {"prefix", "name", "val", "ns"})
                tools.GetAttrString(d, QString::fromLatin1(a), QString(), true);
            if (type != QLatin1String("1"))
                continue;
            // Child elements of a type "1" node are queued as parents, not completed themselves:
            // their turn looks for "node" children inside them. Nested descriptions therefore sit
            // two levels below their owner. If such a node has one child element holding three
            // nodes, one entry is queued and its turn completes all three.
            for (DomNode g = d.firstChild(); !g.isNull(); g = g.nextSibling()) {
                if (g.nodeType() == DomNodeType::Element)
                    work.append(g.toElement());
            }
        }
    }
}

ManagerTools::DomElement ManagerTools::PaletteRoot() const
{
    return StoreRoot(m_manager.PaletteStore(), QStringLiteral("palette"));
}

ManagerTools::DomElement ManagerTools::GetPaletteItem(const QString& id) const
{
    return FindChildById(m_manager.PaletteStore().documentElement(), kFragment, id);
}

// Only direct children of the root are compared, and the first match in document order is
// returned. Names need not be unique, so a later item of the same name is reachable only by its
// id.
ManagerTools::DomElement ManagerTools::GetPaletteItemByName(const QString& name) const
{
    const DomElement root = m_manager.PaletteStore().documentElement();
    if (root.isNull())
        return {};
    for (DomNode c = root.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (!IsElementNamed(c, kFragment))
            continue;
        bool found = false;
        const DomElement e = c.toElement();
        // The comparison runs before found is read, and found keeps an item without a name
        // attribute from matching when an empty name is asked for.
        if (e.getAttribute(kName, &found) == name && found)
            return e;
    }
    return {};
}

ManagerTools::DomElement ManagerTools::GetScratchPaletteItem()
{
    const DomElement root = PaletteRoot();
    if (root.isNull())
        return {};
    XmlTools& tools = Tools();
    const QString scratchName = QStringLiteral("Palette");
    // The first item of that name anywhere in the store, in document order.
    DomElement item;
    for (DomNode n = root; !n.isNull();) {
        if (IsElementNamed(n, kFragment)) {
            bool found = false;
            if (n.toElement().getAttribute(kName, &found) == scratchName && found) {
                item = n.toElement();
                break;
            }
        }
        // Walks the tree in document order without recursion: first child, else next sibling, else
        // the sibling of the nearest ancestor that has one. From the last leaf the climb reaches
        // root with next still null, which ends both loops. Without the comparison with root the
        // climb would go on above the palette.
        DomNode next = n.nodeType() == DomNodeType::Element ? n.firstChild() : DomNode();
        while (next.isNull() && n != root) {
            next = n.nextSibling();
            if (next.isNull())
                n = n.parentNode();
        }
        n = next;
    }
    if (item.isNull()) {
        item = AppendNewElement(root, kFragment);
        if (item.isNull())
            return {};
        tools.SetAttribute(item, kName, scratchName);
        tools.SetAttribute(item, kKeywords, scratchName);
        tools.SetAttribute(item, kId, NewPaletteItemId());
        tools.SetAttribute(item, kType, QStringLiteral("0"));
        return item;
    }
    tools.GetAttrString(item, kKeywords, scratchName, true);
    // The id is tested for being empty, not just missing, because normalising for a save writes an
    // empty id where there was none. Callers rely on getting an item that has a usable id.
    if (item.getAttribute(kId).isEmpty())
        tools.SetAttribute(item, kId, NewPaletteItemId());
    tools.GetAttrString(item, kType, QStringLiteral("0"), true);
    return item;
}

// Passing the name "Palette" and the item's own keywords back in leaves both unchanged, so the
// next copy finds this same item and overwrites it. To keep a copy, duplicate the item under
// another name first.
QString ManagerTools::CopyNodeToPalette(const DomNode& node)
{
    if (node.isNull())
        return QString();
    const DomElement item = GetScratchPaletteItem();
    if (item.isNull())
        return QString();
    return StorePaletteContent(item, node, node.nodeType(), QStringLiteral("Palette"), item.getAttribute(kKeywords));
}

QString ManagerTools::CopyAttributesToPalette(const DomNode& elementOrAttribute)
{
    if (elementOrAttribute.isNull())
        return QString();
    DomNode element = elementOrAttribute;
    // An attribute stands for its whole element here, so all attributes of the owner are stored.
    // To store a single attribute, CopyNodeToPalette is the way in.
    if (element.nodeType() == DomNodeType::Attribute)
        element = element.toAttribute().ownerElement();
    const DomElement item = GetScratchPaletteItem();
    if (item.isNull())
        return QString();
    return StorePaletteContent(item, element, DomNodeType::Attribute, QStringLiteral("Palette"),
                               item.getAttribute(kKeywords));
}

QString ManagerTools::CopyChildrenToPalette(const DomNode& node)
{
    if (node.isNull())
        return QString();
    const DomElement item = GetScratchPaletteItem();
    if (item.isNull())
        return QString();
    return StorePaletteContent(item, node, DomNodeType::DocumentFragment, QStringLiteral("Palette"),
                               item.getAttribute(kKeywords));
}

// Replaces the content of an item and returns its id, creating one if it is empty. The type
// argument says how to read the node: the same element is stored whole, as its attributes or as
// its children, depending on it. A null node just empties the item and still returns the id.
QString ManagerTools::StorePaletteContent(DomElement item, const DomNode& node, DomNodeType type, const QString& name,
                                          const QString& keywords)
{
    if (item.isNull())
        return QString();
    XmlTools& tools = Tools();
    tools.SetAttribute(item, kName, name);
    tools.SetAttribute(item, kKeywords, keywords);
    QString id = item.getAttribute(kId);
    if (id.isEmpty()) {
        id = NewPaletteItemId();
        tools.SetAttribute(item, kId, id);
    }
    // A document cannot be placed inside an element, so it is stored as the list of its children,
    // the same way as a fragment.
    if (type == DomNodeType::Document)
        type = DomNodeType::DocumentFragment;
    tools.SetAttribute(item, kType, QString::number(int(type)));
    tools.RemoveAllChildren(item);
    if (node.isNull())
        return id;

    auto appendDescription = [&](const DomNode& n) {
        const DomElement d = tools.DescribePaletteNode(n);
        if (!d.isNull())
            tools.AppendChild(item, d);
    };
    const DomNodeType nodeType = node.nodeType();
    if (type == DomNodeType::Attribute) {
        // Attributes cannot be child nodes in the DOM, so they are always stored as descriptions,
        // never as raw clones.
        tools.SetAttribute(item, kFormat, kNode);
        if (nodeType == DomNodeType::Element) {
            const DomNamedNodeMap attributes = node.attributes();
            const int count = attributes.length();
            for (int i = 0; i < count; ++i)
                appendDescription(attributes.item(i));
        } else if (nodeType == DomNodeType::Attribute) {
            appendDescription(node);
        }
    } else if (type == DomNodeType::DocumentFragment) {
        if (nodeType == DomNodeType::Element || nodeType == DomNodeType::Document
            || nodeType == DomNodeType::DocumentFragment) {
            tools.SetAttribute(item, kFormat, kNode);
            for (DomNode c = node.firstChild(); !c.isNull(); c = c.nextSibling())
                appendDescription(c);
        }
    } else if (XmlTools::NeedsPaletteNodeFormat(node)) {
        tools.SetAttribute(item, kFormat, kNode);
        appendDescription(node);
    } else {
        tools.SetAttribute(item, kFormat, QStringLiteral("raw"));
        DomNode clone;
        try {
            // The deep clone leaves the source where it is; appending the node itself would move
            // it out of its document. If cloning throws, the error is recorded, the item stays
            // empty and its id is still returned.
            clone = node.cloneNode(true);
        } catch (const DomError& e) {
            tools.RecordDomError(e);
        }
        if (!clone.isNull())
            tools.AppendChild(item, clone);
    }
    return id;
}

QString ManagerTools::DuplicatePaletteItem(const QString& id, const QString& name, const QString& keywords)
{
    const DomElement item = GetPaletteItem(id);
    if (item.isNull())
        return QString();
    DomElement copy = AppendCopy(item, item.parentNode());
    if (copy.isNull())
        return QString();
    XmlTools& tools = Tools();
    tools.SetAttribute(copy, kName, name);
    tools.SetAttribute(copy, kKeywords, keywords);
    // The copy needs an id of its own, since a lookup stops at the first item with a given id and
    // would keep returning the original.
    const QString newId = NewPaletteItemId();
    tools.SetAttribute(copy, kId, newId);
    return newId;
}

void ManagerTools::RemovePaletteItem(const QString& id)
{
    const DomElement item = GetPaletteItem(id);
    if (!item.isNull())
        Tools().RemoveChild(item.parentNode(), item);
}

bool ManagerTools::ExportPalette(const QStringList& itemIds, const QString& path)
{
    XmlTools& tools = Tools();
    DomDocument scratch = m_manager.ScratchDocument();
    XmlTools::ClearDocument(scratch);
    DomNode declaration;
    if (tools.CreateXmlDeclaration(QStringLiteral("1.0"), QStringLiteral("UTF-16"), QString(), declaration))
        tools.AppendChild(scratch, declaration);
    const DomElement root = tools.CreateElement(QStringLiteral("palette"), QString(), false);
    tools.AppendChild(scratch, root);
    // One walk over the store: looking each id up from its start is quadratic in long lists.
    QHash<QString, DomElement> items;
    const DomElement store = m_manager.PaletteStore().documentElement();
    for (DomNode c = store.isNull() ? DomNode() : store.firstChild(); !c.isNull(); c = c.nextSibling()) {
        // The first item of an id wins, as in a lookup.
        if (IsElementNamed(c, kFragment) && !items.contains(c.toElement().getAttribute(kId)))
            items.insert(c.toElement().getAttribute(kId), c.toElement());
    }
    // The output follows the order of itemIds, not of the store. Unknown ids yield a null element
    // and are skipped, and an id listed twice is written twice.
    for (const QString& id : itemIds) {
        const DomElement item = items.value(id);
        if (!item.isNull())
            AppendCopy(item, root);
    }
    qrx::xml::setCrLfLineEnds(scratch, true); // as the palette store itself
    const bool saved = tools.SaveDocument(scratch, path);
    XmlTools::ClearDocument(scratch);
    if (!saved) {
        m_manager.SetStatusOk(false);
        m_manager.SetStatusMessage(m_manager.GetUiText(UiTextId::SavingToAFileFailedIf));
    }
    return saved;
}

// A file whose root is not "palette" imports nothing and fails with the
// status saying why.
bool ManagerTools::ImportPalette(const QString& path)
{
    XmlTools& tools = Tools();
    DomDocument scratch = m_manager.ScratchDocument();
    if (!tools.LoadDocument(path, scratch, false, false, false, 0)) {
        XmlTools::ClearDocument(scratch);
        return false;
    }
    const DomElement source = scratch.documentElement();
    if (source.isNull() || source.nodeName() != QLatin1String("palette")) {
        XmlTools::ClearDocument(scratch);
        m_manager.SetStatusOk(false);
        // An import of a file that is no palette is refused, not taken as empty.
        m_manager.SetStatusMessage(m_manager.GetUiText(UiTextId::TheFileIsNotAPalette));
        return false;
    }
    const DomElement root = PaletteRoot();
    if (!root.isNull()) {
        for (DomNode c = source.firstChild(); !c.isNull(); c = c.nextSibling()) {
            if (!IsElementNamed(c, kFragment))
                continue;
            DomElement copy = AppendCopy(c.toElement(), root);
            // Ids from the file are replaced because they may already be in use: both the file and
            // the store can hold an "f1". Other missing attributes are left for the normalising
            // that precedes a save.
            if (!copy.isNull())
                tools.SetAttribute(copy, kId, NewPaletteItemId());
        }
    }
    XmlTools::ClearDocument(scratch);
    return true;
}

// Increments first, so a counter at 7 gives "f8". Unlike NewProcedureId, it does not check whether
// the id is taken; that holds only as long as loading and importing replace the ids found in
// files.
QString ManagerTools::NewPaletteItemId()
{
    return QStringLiteral("f") + QString::number(++m_paletteCounter);
}
