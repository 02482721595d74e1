/*
 * Searches the palette's stored fragments by keyword, fills the result list, and shows, edits,
 * copies, removes, imports and exports the items found. The list entries carry item ids as their
 * values, and these tie the page to the store: a list event passes an id to ShowPaletteItem, while
 * removal and export read ids back from the list. The current item is kept in the shared task pane
 * state as an id and looked up again when needed, so an empty id means that none is current.
 * UpdatePalettePane shows or hides the item's section by that id, so the id has to be set first.
 */
#include "taskpane/PalettePane.h"

#include "core/CommonGeneral.h"
#include "core/CommonSort.h"
#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/SortGeneralItem.h"
#include "core/UiTextNames.h"
#include "document/DocumentGlobals.h"
#include "document/XmlTools.h"
#include "platform/fs/Fso.h"
#include "platform/html/HtmlDocument.h"
#include "platform/xml/Serializer.h"
#include "taskpane/TaskPaneWindowServices.h"
#include "tools/ManagerTools.h"

#include <QSet>

#include <memory>
#include <vector>

using qrx::html::HtmlElement;
using qrx::xml::DomElement;
using qrx::xml::DomNode;
using qrx::xml::DomNodeType;

namespace {

// Message boxes: buttons and the answer of OK.
constexpr int kButtonsOk = 0;
constexpr int kButtonsOkCancel = 1;
// With kButtonsOkCancel: Enter answers Cancel, for questions whose OK removes what the user kept.
constexpr int kCancelIsDefault = 256;
constexpr int kAnswerOk = 1;
// The dialogs' fixed filter of XML files, its first entry.
constexpr FileFilterKind kFilterXmlFiles = FileFilterKind::Xml;
constexpr int kFilterIndex = 1;

// Used in two roles: as the value of an item's "format" attribute it says that the content is
// stored as descriptions, and as an element name it marks each description among the item's
// children.
const QString kNodeFormat = QStringLiteral("node");

// Joins the XML texts of the nodes with one blank, writing no more than
// `length` characters in all.
class BoundedJoin
{
public:
    explicit BoundedJoin(qsizetype length)
        : m_length(length)
    { }
    // The joining blank counts towards the limit too, and a limit of 0 is full from the start.
    bool Full() const { return m_text.size() >= m_length; }
    qsizetype Remaining() const { return qMax<qsizetype>(0, m_length - m_text.size()); }
    void Add(const DomNode& node)
    {
        if (node.isNull() || Full())
            return;
        // Full() was false above, so there is room for at least this blank. With a limit of 5 and
        // a first text of "<a/>" (4 characters), the blank makes 5 and the second node gets a
        // budget of 0.
        if (!m_first)
            m_text += QLatin1Char(' ');
        m_first = false;
        m_text += qrx::xml::serializeNodePrefix(node, qMax<qsizetype>(0, m_length - m_text.size()));
    }
    QString Text() const { return m_text; }

private:
    qsizetype m_length;
    QString m_text;
    // A flag instead of a test for empty text, so a first node that serializes to nothing still
    // counts as a node and the next one gets its blank.
    bool m_first = true;
};

// Rebuilds the item's node descriptions one by one and writes their texts
// (joined by `separator`) until `length` characters are there, so a large
// item is not rebuilt whole for a short look.
QString RebuiltText(const DomElement& item, qsizetype length, bool joinWithBlank)
{
    XmlTools& tools = DocumentGlobals::Tools();
    BoundedJoin blankJoined(length);
    QString joined;
    // Children that are not description elements, such as white space between them, are passed
    // over.
    for (DomNode c = item.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.nodeType() != DomNodeType::Element || c.nodeName() != kNodeFormat)
            continue;
        // Only as much of each node as the text can show.
        const qsizetype budget = joinWithBlank ? blankJoined.Remaining() : qMax<qsizetype>(0, length - joined.size());
        const DomNode rebuilt = tools.RebuildPaletteNode(c.toElement(), budget);
        // Both branches stop as soon as the limit is reached, so later descriptions are not
        // rebuilt at all. A description that rebuilds to null adds nothing, not even a blank.
        if (joinWithBlank) {
            blankJoined.Add(rebuilt);
            if (blankJoined.Full())
                break;
        } else if (!rebuilt.isNull()) {
            joined += qrx::xml::serializeNodePrefix(rebuilt, qMax<qsizetype>(0, length - joined.size()));
            if (joined.size() >= length)
                break;
        }
    }
    return joinWithBlank ? blankJoined.Text() : joined;
}

// The first rebuilt node of the item's descriptions (its start, enough for a
// text of `length`); null when none.
DomNode FirstRebuiltNode(const DomElement& item, qsizetype length)
{
    for (DomNode c = item.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.nodeType() == DomNodeType::Element && c.nodeName() == kNodeFormat)
            return DocumentGlobals::Tools().RebuildPaletteNode(c.toElement(), length);
    }
    return {};
}

// For a processing instruction the node name is its target and the value its data, so <?a b?>
// gives "a b" without the delimiters. Null and every other node type give an empty text. The
// length is not limited here; the caller cuts it.
QString InstructionText(const DomNode& node)
{
    if (node.isNull() || node.nodeType() != DomNodeType::ProcessingInstruction)
        return QString();
    return node.nodeName() + QLatin1Char(' ') + node.nodeValue();
}

// For items that hold their content directly: every child node counts, text and comments included,
// unlike RebuiltText, which takes description elements alone.
QString ChildrenJoined(const DomElement& item, qsizetype length)
{
    BoundedJoin join(length);
    for (DomNode c = item.firstChild(); !c.isNull() && !join.Full(); c = c.nextSibling())
        join.Add(c);
    return join.Text();
}

} // namespace

// ---- keyword search ------------------------------------------------------------

QStringList PalettePane::SearchWords(const QString& boxText)
{
    return CommonGeneral::SplitArgumentsPadded(boxText);
}

bool PalettePane::KeywordsMatch(const QStringList& words, const QString& keywords)
{
    if (words.isEmpty())
        return true;
    // The blanks at both ends let the first and last keyword match as whole words. Keywords "dark
    // red" become " dark red ", which contains " red "; " reddish " does not.
    const QString padded = QLatin1Char(' ') + keywords + QLatin1Char(' ');
    // All words must occur, in any order; the first one missing decides.
    for (const QString& word : words) {
        if (!padded.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

void PalettePane::SearchPaletteItems()
{
    ManagerTools& tools = ManagerTools::Shared();
    // Runs before the root is fetched, so the walk below works on the palette as this call leaves
    // it.
    tools.NormalizePalette(false);
    HtmlElement* box = m_state.Element(QStringLiteral("palSeaKeyTxt"));
    HtmlElement* list = m_state.Element(QStringLiteral("palResSel"));
    if (!list)
        return;
    // A missing box counts as an empty search text.
    const QStringList words = SearchWords(box ? box->value() : QString());
    std::vector<std::unique_ptr<SortGeneralItem>> found;
    const DomElement root = tools.PaletteRoot();
    for (DomNode c = root.isNull() ? DomNode() : root.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.nodeType() != DomNodeType::Element || c.nodeName() != QLatin1String("fragment"))
            continue;
        const DomElement item = c.toElement();
        if (!KeywordsMatch(words, item.getAttribute(QStringLiteral("keywords"))))
            continue;
        auto entry = std::make_unique<SortGeneralItem>();
        entry->ItemName = item.getAttribute(QStringLiteral("name"));
        // The id becomes the option's value below, and selecting, removing and exporting all rely
        // on finding it there.
        entry->ItemValue = item.getAttribute(QStringLiteral("id"));
        found.push_back(std::move(entry));
    }
    // Emptying the list drops the previous results, so a search without hits leaves an empty list.
    list->setInnerText(QString());
    // The bounds are inclusive indexes: three entries are sorted from 0 to 2. The size test spares
    // the call for none or one, and keeps the upper bound from becoming -1.
    if (found.size() > 1)
        CommonSort::QuickSort(found, 0, qsizetype(found.size()) - 1);
    // The options are collected first and handed to the list in one call, in sorted order.
    QList<qrx::html::HtmlRef<HtmlElement>> options;
    options.reserve(qsizetype(found.size()));
    for (const auto& entry : found) {
        const qrx::html::HtmlRef<HtmlElement> option =
            m_state.taskPaneDocument->createElement(QStringLiteral("OPTION"));
        option->setText(entry->ItemName);
        option->setValue(entry->ItemValue.toString());
        options.append(option);
    }
    list->addOptions(options);
}

void PalettePane::OnPaletteListEvent(ListEvent event)
{
    // A negative index means that this event calls for no action.
    const int index = m_state.EntryToActOn(TaskPaneList::Palette, event);
    if (index < 0)
        return;
    HtmlElement* list = m_state.Element(QStringLiteral("palResSel"));
    HtmlElement* option = list ? list->options().item(index) : nullptr;
    // An item that is already current is not shown again, since ShowPaletteItem would overwrite
    // what the user has typed into the name and keyword boxes.
    if (option && option->value() != m_state.currentPaletteItemId)
        ShowPaletteItem(option->value());
}

// ---- the current item ------------------------------------------------------------

DomElement PalettePane::CurrentPaletteItem() const
{
    if (m_state.currentPaletteItemId.isEmpty())
        return {};
    // Looked up on each call instead of kept as an element, so an id that no longer resolves gives
    // null, which the callers test for.
    return ManagerTools::Shared().GetPaletteItem(m_state.currentPaletteItemId);
}

QString PalettePane::PreviewText(const DomElement& item, qsizetype length)
{
    if (item.isNull())
        return QString();
    // A missing or non-numeric type becomes 0 and ends in the default case with an empty preview.
    bool numeric = false;
    int type = item.getAttribute(QStringLiteral("type")).toInt(&numeric);
    if (!numeric)
        type = 0;
    const bool described = item.getAttribute(QStringLiteral("format")) == kNodeFormat;
    // The numbers follow the DOM node types. Described items are rebuilt from their descriptions;
    // the others are serialized from the nodes stored in them.
    switch (type) {
    case 1:
    case 3:
    case 4:
    case 8:
        if (described)
            return RebuiltText(item, length, false);
        // Items of these types hold a single node, so the first child is the whole content shown.
        return qrx::xml::serializeNodePrefix(item.firstChild(), length);
    case 2:
        // The one type whose nodes are joined with a blank when rebuilt; the other types run their
        // rebuilt texts together.
        return described ? RebuiltText(item, length, true) : ChildrenJoined(item, length);
    case 5:
        // Without descriptions this type has no preview, though its neighbours fall back to the
        // stored children.
        return described ? RebuiltText(item, length, false) : QString();
    case 7:
        // InstructionText does not limit its result, so the cut to the length is made here.
        return InstructionText(described ? FirstRebuiltNode(item, length) : item.firstChild()).left(length);
    case 9:
    case 11:
        return described ? RebuiltText(item, length, false) : ChildrenJoined(item, length);
    default:
        // Entities, document types, no type and unknown types show nothing.
        return QString();
    }
}

void PalettePane::ShowPaletteItem(const QString& id)
{
    const DomElement item = ManagerTools::Shared().GetPaletteItem(id);
    // With the id cleared first, UpdatePalettePane takes its empty branch, which blanks the fields
    // and hides the section.
    if (item.isNull()) {
        m_state.currentPaletteItemId.clear();
        UpdatePalettePane();
        return;
    }
    m_state.currentPaletteItemId = id;
    const QString name = item.getAttribute(QStringLiteral("name"));
    const QString keywords = item.getAttribute(QStringLiteral("keywords"));
    if (HtmlElement* e = m_state.Element(QStringLiteral("palCurNam")))
        e->setInnerText(name);
    if (HtmlElement* e = m_state.Element(QStringLiteral("palCurNamTxt")))
        e->setValue(name);
    if (HtmlElement* e = m_state.Element(QStringLiteral("palCurKey")))
        e->setInnerText(keywords);
    if (HtmlElement* e = m_state.Element(QStringLiteral("palCurKeyTxt")))
        e->setValue(keywords);
    // One character past the limit tells a cut text from a whole one.
    SetPalettePreview(m_state.Element(QStringLiteral("palCon")), PreviewText(item, PreviewLength + 1));
    // Comes last so that the section appears with its fields already filled.
    UpdatePalettePane();
}

void PalettePane::SetPalettePreview(HtmlElement* preview, const QString& text)
{
    if (!preview)
        return;
    // A text of exactly 1000 characters is shown whole. One of 1001, the most ShowPaletteItem
    // passes, shows its first 1000 followed by the blank and the ellipsis.
    if (text.size() > PreviewLength)
        preview->setInnerText(text.left(PreviewLength) + QStringLiteral(" \u2026"));
    else
        preview->setInnerText(text);
}

void PalettePane::UpdatePalettePane()
{
    if (m_state.currentPaletteItemId.isEmpty()) {
        ClearCurrentPaletteItem();
        return;
    }
    if (HtmlElement* section = m_state.Element(QStringLiteral("palCur")))
        section->style().setDisplay(QStringLiteral("block"));
}

// Hides the section itself and must not call UpdatePalettePane: that method calls this one while
// no item is current, and the two would recurse without end.
void PalettePane::ClearCurrentPaletteItem()
{
    m_state.currentPaletteItemId.clear();
    // These elements display text and are emptied through their inner text; the two edit boxes
    // below need their value reset.
    for (const char* id : {"palCurNam", "palCurKey", "palCon"}) {
        if (HtmlElement* e = m_state.Element(QLatin1String(id)))
            e->setInnerText(QString());
    }
    for (const char* id : {"palCurNamTxt", "palCurKeyTxt"}) {
        if (HtmlElement* e = m_state.Element(QLatin1String(id)))
            e->setValue(QString());
    }
    if (HtmlElement* section = m_state.Element(QStringLiteral("palCur")))
        section->style().setDisplay(QStringLiteral("none"));
}

// Takes the box's text as it is, an empty one included. The caption is then read back from the
// item, so it shows what was stored.
void PalettePane::RenameCurrentPaletteItem()
{
    DomElement item = CurrentPaletteItem();
    const HtmlElement* box = m_state.Element(QStringLiteral("palCurNamTxt"));
    if (item.isNull() || !box)
        return;
    item.setAttribute(QStringLiteral("name"), box->value());
    if (HtmlElement* e = m_state.Element(QStringLiteral("palCurNam")))
        e->setInnerText(item.getAttribute(QStringLiteral("name")));
}

void PalettePane::ChangePaletteItemKeywords()
{
    DomElement item = CurrentPaletteItem();
    const HtmlElement* box = m_state.Element(QStringLiteral("palCurKeyTxt"));
    if (item.isNull() || !box)
        return;
    item.setAttribute(QStringLiteral("keywords"), box->value());
    if (HtmlElement* e = m_state.Element(QStringLiteral("palCurKey")))
        e->setInnerText(item.getAttribute(QStringLiteral("keywords")));
}

// The copy gets the name and keywords as they stand in the boxes, so edits not yet applied go to
// the copy and are not written to the source item here.
void PalettePane::DuplicateCurrentPaletteItem()
{
    if (CurrentPaletteItem().isNull())
        return;
    const HtmlElement* nameBox = m_state.Element(QStringLiteral("palCurNamTxt"));
    const HtmlElement* keywordBox = m_state.Element(QStringLiteral("palCurKeyTxt"));
    const QString name = nameBox ? nameBox->value() : QString();
    const QString keywords = keywordBox ? keywordBox->value() : QString();
    const QString id = ManagerTools::Shared().DuplicatePaletteItem(m_state.currentPaletteItemId, name, keywords);
    // An empty id means that no copy was made; the source item then stays current.
    if (id.isEmpty())
        return;
    // The copy becomes the current item. The boxes already hold its texts, so just the two
    // captions are set and the preview stays as it is.
    m_state.currentPaletteItemId = id;
    if (HtmlElement* e = m_state.Element(QStringLiteral("palCurNam")))
        e->setInnerText(name);
    if (HtmlElement* e = m_state.Element(QStringLiteral("palCurKey")))
        e->setInnerText(keywords);
}

// ---- removing ---------------------------------------------------------------------

QStringList PalettePane::ListedIds() const
{
    QStringList ids;
    const HtmlElement* list = m_state.Element(QStringLiteral("palResSel"));
    // A missing list gives no ids, which ExportListedPaletteItems treats like an empty list.
    if (!list)
        return ids;
    // One walk over the list: item(i) walks it from the start each time.
    const QList<HtmlElement*> options = list->options().toList();
    ids.reserve(options.size());
    for (const HtmlElement* option : options)
        ids << option->value();
    return ids;
}

void PalettePane::RemoveSelectedPaletteItem()
{
    HtmlElement* list = m_state.Element(QStringLiteral("palResSel"));
    const int index = list ? list->selectedIndex() : -1;
    HtmlElement* option = index >= 0 ? list->options().item(index) : nullptr;
    // Needs both a current item and a selected entry, but the two can differ: after a duplication
    // the copy is current while the list may still have the source selected.
    if (m_state.currentPaletteItemId.isEmpty() || !option) {
        m_window.ShowMessageBoxById(UiTextId::SinceNoItemInTheList, kButtonsOk, UiTextId::Confirmation);
        return;
    }
    // The id is taken from the selected entry, not from the current item, and is copied before the
    // entry leaves the list, because it is compared afterwards.
    const QString id = option->value();
    ManagerTools::Shared().RemovePaletteItem(id);
    list->remove(index);
    // When another item was removed, the section goes on showing the current one.
    if (id == m_state.currentPaletteItemId)
        ClearCurrentPaletteItem();
}

void PalettePane::RemoveListedPaletteItems()
{
    HtmlElement* list = m_state.Element(QStringLiteral("palResSel"));
    // Asked before the question, so the user is not made to confirm a removal of nothing.
    if (!list || list->options().length() == 0) {
        m_window.ShowMessageBoxById(UiTextId::SinceThereAreNoItemsIn, kButtonsOk, UiTextId::Confirmation);
        return;
    }
    const int answer = m_window.ShowMessageBoxById(UiTextId::RemoveAll_1931, kButtonsOkCancel | kCancelIsDefault,
                                                   UiTextId::Confirmation);
    // Any answer other than OK leaves the store, the list and the current item untouched.
    if (answer != kAnswerOk)
        return;
    // No item stays current after this, whether or not the current one was among those listed.
    ClearCurrentPaletteItem();
    // One walk over the store for all listed ids: looking each one up
    // would walk it once per item.
    const QStringList listed = ListedIds();
    const QSet<QString> ids(listed.cbegin(), listed.cend());
    const DomElement root = ManagerTools::Shared().PaletteRoot();
    for (DomNode c = root.isNull() ? DomNode() : root.firstChild(); !c.isNull();) {
        // Fetched before the removal, since a detached node has no next sibling and the walk would
        // end at the first hit.
        const DomNode next = c.nextSibling();
        if (c.nodeType() == DomNodeType::Element && c.nodeName() == QLatin1String("fragment")
            && ids.contains(c.toElement().getAttribute(QStringLiteral("id"))))
            DocumentGlobals::Tools().RemoveChild(root, c);
        c = next;
    }
    // Done after the ids were read from the list; emptying it earlier would leave nothing to
    // remove.
    list->setInnerText(QString());
}

// ---- import and export -------------------------------------------------------------

QString PalettePane::DialogFolder(const QString& param)
{
    // Without a manager there are no settings to read, and the dialog gets an empty start folder.
    Manager* m = Controller();
    if (!m)
        return QString();
    const DomElement formMain = m->GetSettingsObject(QStringLiteral("FormMain"), true);
    const DomElement section = m->GetChildSettingsObject(formMain, QStringLiteral("Palette"), true);
    return m->GetParamString(section, param, QString());
}

// Writes to the same FormMain and Palette section that DialogFolder reads. Import and export pass
// different parameter names, so each dialog remembers its own folder.
void PalettePane::SetDialogFolder(const QString& param, const QString& folder)
{
    Manager* m = Controller();
    if (!m)
        return;
    const DomElement formMain = m->GetSettingsObject(QStringLiteral("FormMain"), true);
    const DomElement section = m->GetChildSettingsObject(formMain, QStringLiteral("Palette"), true);
    m->SetParamString(section, param, folder);
}

void PalettePane::ImportPaletteFile()
{
    const QString param = QStringLiteral("ImportDialogInitialPath");
    QString path;
    // Leaving the dialog without a file changes neither the remembered folder nor the status.
    if (!m_window.ShowOpenFileDialog(DialogFolder(param), false, kFilterXmlFiles, kFilterIndex, false, path))
        return;
    // Stored before the import runs, so the folder is remembered whatever the result.
    SetDialogFolder(param, Fso::GetParentFolderName(path));
    // The status is cleared before the command, not after it, so the result reported below is not
    // wiped.
    if (Manager* m = Controller())
        m->ClearStatus();
    m_window.ReportCommandResult(ManagerTools::Shared().ImportPalette(path));
}

void PalettePane::ExportListedPaletteItems()
{
    // The ids are read before the dialog opens, and with none listed the command ends without a
    // dialog or message. Their order is the list's order, which the exported file is to follow.
    const QStringList ids = ListedIds();
    if (ids.isEmpty())
        return;
    const QString param = QStringLiteral("ExportDialogInitialPath");
    QString path;
    if (!m_window.ShowSaveFileDialog(DialogFolder(param), false, kFilterXmlFiles, kFilterIndex, false, path))
        return;
    SetDialogFolder(param, Fso::GetParentFolderName(path));
    if (Manager* m = Controller())
        m->ClearStatus();
    m_window.ReportCommandResult(ManagerTools::Shared().ExportPalette(ids, path));
}
