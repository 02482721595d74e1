// The page frame, the element conventions, and the Palette and Search panes.
#include "taskpane/TaskPanePage.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ResourceStrings.h"
#include "core/UiTextNames.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlSerializer.h"
#include "taskpane/TaskPaneState.h"

using qrx::html::HtmlElement;
using qrx::html::HtmlNode;

namespace {

// Fills an empty body with the task pane's controls, then connects six of its lists to the state's
// event binders. The panes are built first, because the binding step finds each list by its id in
// the finished page. Small helpers create one kind of element each and append it, so the order of
// the calls is the order on the page. Section opens a titled frame and stores its label colour in
// m_labelColour, which later plain Label calls read; a section must therefore be opened before its
// labels are added.
constexpr TaskPaneList kBoundLists[] = {TaskPaneList::Palette,    TaskPaneList::Queries,    TaskPaneList::Results,
                                        TaskPaneList::Procedures, TaskPaneList::Operations, TaskPaneList::Bookmarks};

QString Id(const char* id)
{
    // Makes a QString of its own from the characters, so an id may come from a buffer that is gone
    // after the call, as in BuildPatternBlock.
    return QString::fromLatin1(id);
}

} // namespace

void TaskPanePage::BuildTaskPanePage(TaskPaneState& state, HtmlElement* body)
{
    // Without a body or its document nothing is touched: the binders keep what they were bound to
    // and currentOperationIndex keeps its value.
    if (!body || !body->ownerDocument())
        return;
    // The builder lives just for this call. The elements stay in the document, so nothing in the
    // page may refer back to the builder.
    TaskPanePage page(*body->ownerDocument());
    body->style().setBackgroundColor(QStringLiteral("#f8f8f8"));
    body->style().setMargin(QStringLiteral("0px"));
    body->style().setBorderWidth(QStringLiteral("0px"));
    page.BuildPalettePane(body);
    page.BuildSearchPane(body);
    page.BuildProcedurePane(body);
    page.BuildBookmarkPane(body);
    page.BuildTransformPane(body);
    // This must follow the five Build calls, since getElementById finds a list only once it is in
    // the page. Renaming a list's id in a pane means changing what TaskPaneState::ListId returns
    // for it too, or the list silently stays unbound.
    for (TaskPaneList list : kBoundLists) {
        qrx::html::HtmlEventBinder& binder = state.ListBinder(list);
        // Clearing comes before the lookup, so a list with no element in this page ends up cleared
        // and not tied to an element of an earlier one.
        binder.clear();
        if (HtmlElement* select = page.m_document.getElementById(TaskPaneState::ListId(list)))
            binder.bind(select);
    }
    // Operations are counted from an index, so -1 can't be mistaken for the first one, 0.
    state.currentOperationIndex = -1;
}

TaskPanePage::TaskPanePage(qrx::html::HtmlDocument& document)
    : m_document(document)
{ }

QString TaskPanePage::Text(UiTextId id)
{
    // The Manager's text wins when there is one; otherwise the text comes from the resource
    // strings, so captions don't depend on a Manager being there.
    if (Manager* m = GlobalModule::gManager.get())
        return m->GetUiText(id);
    return ResourceStrings::LoadResText(id);
}

QString TaskPanePage::Markup(UiTextId id)
{
    // For strings that go to setInnerHTML. Texts for setInnerText, setTitle or a text node must
    // use Text instead, because there an escaped ampersand would be shown as its escape sequence.
    return qrx::html::HtmlSerializer::escapeText(Text(id));
}

// ---- element conventions -------------------------------------------------------

HtmlElement* TaskPanePage::Append(HtmlElement* parent, const char* tag)
{
    // The reference that createElement returns ends with this statement; from then on the parent
    // keeps the element alive. The returned pointer owns nothing and must not be used after the
    // element has been removed from the page.
    return static_cast<HtmlElement*>(parent->appendChild(m_document.createElement(QString::fromLatin1(tag))));
}

HtmlElement* TaskPanePage::Pane(HtmlElement* body, const char* id)
{
    HtmlElement* pane = Append(body, "DIV");
    pane->setId(Id(id));
    return pane;
}

HtmlElement* TaskPanePage::Block(HtmlElement* parent, const char* id)
{
    HtmlElement* block = Append(parent, "DIV");
    block->setId(Id(id));
    return block;
}

HtmlElement* TaskPanePage::Section(HtmlElement* parent, const QString& title, const Colours& colours, const char* id)
{
    // The header DIV holds both the title and the frame, and the optional id goes on the header.
    // Whoever finds the section by that id therefore reaches title and content together, not the
    // frame alone.
    HtmlElement* header = Append(parent, "DIV");
    if (id)
        header->setId(Id(id));
    header->style().setMargin(QStringLiteral("0.1em"));
    header->style().setPadding(QStringLiteral("0.1em"));
    header->style().setBackgroundColor(QString::fromLatin1(colours.header));
    // The title has to be set before the frame is added, because setInnerText replaces all the
    // children of the element.
    header->setInnerText(title);
    // Stays in force until the next Section call, even across panes. Only the pointer is kept, not
    // the text, so the colours must be string literals or live as long as the builder.
    m_labelColour = colours.label;
    return Box(header, colours.border, colours.frame);
}

HtmlElement* TaskPanePage::Label(HtmlElement* parent, const QString& text)
{
    // Uses the colour of the section opened last, whatever parent is given. If that section has a
    // null label colour, the label gets no background.
    return Label(parent, text, m_labelColour);
}

HtmlElement* TaskPanePage::Label(HtmlElement* parent, const QString& text, const char* colour)
{
    HtmlElement* label = Append(parent, "DIV");
    if (colour)
        label->style().setBackgroundColor(QString::fromLatin1(colour));
    label->setInnerText(text);
    return label;
}

void TaskPanePage::LabelWithSpan(HtmlElement* parent, const QString& text, const char* spanId)
{
    // Label sets its text first and the SPAN is appended after it, so the span's content follows
    // the text on the same line. Setting the label's inner text later would remove the span.
    EmptyElement(Label(parent, text), "SPAN", spanId);
}

HtmlElement* TaskPanePage::TextBox(HtmlElement* parent, const char* id)
{
    HtmlElement* box = Append(parent, "INPUT");
    box->setId(Id(id));
    // No type is set, and an INPUT without one is a text field; the size is then its width in
    // characters.
    box->setSize(20);
    return box;
}

HtmlElement* TaskPanePage::List(HtmlElement* parent, const char* id)
{
    HtmlElement* list = Append(parent, "SELECT");
    list->setId(Id(id));
    // A SELECT with a size above 1 is shown as an open list, here five rows high. DropDown makes
    // the same element with size 1, which is shown as a closed drop-down.
    list->setSize(5);
    return list;
}

HtmlElement* TaskPanePage::DropDown(HtmlElement* parent, const char* id)
{
    HtmlElement* list = Append(parent, "SELECT");
    list->setId(Id(id));
    list->setSize(1);
    return list;
}

void TaskPanePage::AddOption(HtmlElement* select, const QString& value, const QString& text, bool selected)
{
    // Text, value and selection are complete before the option joins the list. The value is the
    // fixed key for code to compare, while the text changes with the interface language.
    const qrx::html::HtmlRef<HtmlElement> option = m_document.createElement(QStringLiteral("OPTION"));
    option->setText(text);
    option->setValue(value);
    if (selected)
        option->setSelected(true);
    select->add(option);
}

HtmlElement* TaskPanePage::Button(HtmlElement* parent, const char* id, UiTextId caption,
                                  std::optional<UiTextId> tooltip)
{
    HtmlElement* button = Append(parent, "BUTTON");
    button->setId(Id(id));
    button->setInnerText(Text(caption));
    if (tooltip)
        button->setTitle(Text(*tooltip));
    return button;
}

void TaskPanePage::Break(HtmlElement* parent)
{
    Append(parent, "BR");
}

void TaskPanePage::TextNode(HtmlElement* parent, const QString& text)
{
    parent->appendChild(m_document.createTextNode(text));
}

HtmlElement* TaskPanePage::EmptyElement(HtmlElement* parent, const char* tag, const char* id)
{
    HtmlElement* element = Append(parent, tag);
    element->setId(Id(id));
    element->setInnerText(QString());
    return element;
}

HtmlElement* TaskPanePage::Indent(HtmlElement* parent)
{
    HtmlElement* indent = Append(parent, "DIV");
    // The same indent as the margin-left:1em written into the markup strings, so fields built by
    // either way line up.
    indent->style().setMarginLeft(QStringLiteral("1em"));
    return indent;
}

HtmlElement* TaskPanePage::Box(HtmlElement* parent, const char* border, const char* background)
{
    HtmlElement* box = Append(parent, "DIV");
    box->style().setMargin(QStringLiteral("0.1em"));
    box->style().setPadding(QStringLiteral("0.2em"));
    box->style().setBorderStyle(QStringLiteral("solid"));
    box->style().setBorderWidth(QStringLiteral("2px"));
    box->style().setBorderColor(QString::fromLatin1(border));
    box->style().setBackgroundColor(QString::fromLatin1(background));
    return box;
}

HtmlElement* TaskPanePage::ChoiceBox(HtmlElement* parent, const char* border, const char* background,
                                     const QString& markup)
{
    // Replaces whatever the box holds, so further elements may be appended to the returned box
    // only after this. The markup is taken as it is; UI texts in it must have gone through Markup.
    HtmlElement* box = Box(parent, border, background);
    box->setInnerHTML(markup);
    return box;
}

void TaskPanePage::CheckBox(HtmlElement* parent, const char* id, HtmlNode* before)
{
    const qrx::html::HtmlRef<HtmlElement> box = m_document.createElement(QStringLiteral("INPUT"));
    box->setType(QStringLiteral("checkbox"));
    box->setId(Id(id));
    // With a null node insertBefore appends, which is what the default argument relies on.
    parent->insertBefore(box, before);
}

void TaskPanePage::CheckBoxWithText(HtmlElement* parent, const char* id, UiTextId text)
{
    CheckBox(parent, id);
    TextNode(parent, u' ' + Text(text));
}

void TaskPanePage::TextThenBox(HtmlElement* parent, const QString& text, const char* id)
{
    TextNode(parent, text);
    TextBox(parent, id);
}

void TaskPanePage::KeywordSearch(HtmlElement* frame, const char* boxId, const char* buttonId,
                                 const QString& resultLabel, const char* listId)
{
    // Both labels take the current section's colour. The closing Break lets the caller's next
    // buttons start on a new line below the list.
    Label(frame, Text(UiTextId::EnterKeywords));
    TextBox(frame, boxId);
    Break(frame);
    Button(frame, buttonId, UiTextId::Search);
    Break(frame);
    Label(frame, resultLabel);
    List(frame, listId);
    Break(frame);
}

void TaskPanePage::CurrentItem(HtmlElement* frame, const CurrentItemIds& ids)
{
    LabelWithSpan(frame, Text(UiTextId::Name_11131), ids.nameSpan);
    TextBox(frame, ids.nameBox);
    Break(frame);
    Button(frame, ids.renameButton, UiTextId::ChangeName);
    Button(frame, ids.duplicateButton, ids.duplicateCaption, ids.duplicateTooltip);
    Break(frame);
    // The blank keeps the keywords in the span apart from the label; the name's text above is used
    // without one.
    LabelWithSpan(frame, Text(UiTextId::Keywords) + u' ', ids.keywordsSpan);
    TextBox(frame, ids.keywordsBox);
    Break(frame);
    Button(frame, ids.keywordsButton, UiTextId::ChangeKeywords);
}

// ---- Palette pane --------------------------------------------------------------

void TaskPanePage::BuildPalettePane(HtmlElement* body)
{
    HtmlElement* pane = Pane(body, "panePalette");

    // The four colours are header, border, frame and label, in that order; the last one is used by
    // the labels inside KeywordSearch and by the import label below.
    HtmlElement* f = Section(pane, Text(UiTextId::SearchPalette), {"#e0b090", "#b06000", "#f0c080", "#e0a060"});
    KeywordSearch(f, "palSeaKeyTxt", "palSeaBtn", Text(UiTextId::SearchResult) + u':', "palResSel");
    Button(f, "palRemoveBtn", UiTextId::Remove_411, UiTextId::RemoveTheSelectedItemFromThe_11105);
    Button(f, "palRemoveAllBtn", UiTextId::RemoveAll_412, UiTextId::RemoveAllItemsInTheList_11106);
    // A label is a DIV and so takes a line of its own, which is why no Break is needed around it.
    Label(f, Text(UiTextId::ImportOrExport));
    Button(f, "palImportBtn", UiTextId::Import, UiTextId::ImportPalettesFromFileAndMerge);
    Button(f, "palExportBtn", UiTextId::Export, UiTextId::ExportAllItemsInTheSearch);

    f = Section(pane, Text(UiTextId::CopyToPalette), {"#d0d0b0", "#808000", "#d8c890", nullptr});
    Button(f, "palEdtCpBtn", UiTextId::NodeTree, UiTextId::CopyTheSelectedNodeWithIts);
    Button(f, "palEdtCpChildBtn", UiTextId::Children, UiTextId::CopyChildrenToThePalette);
    Button(f, "palEdtCpSelfBtn", UiTextId::OneNode, UiTextId::CopyTheSelectedNodeWithoutIts);
    Button(f, "palEdtCpAttBtn", UiTextId::Attributes, UiTextId::CopyTheSelectedElementsAttributesTo);

    f = Section(pane, Text(UiTextId::CurrentNodes), {"#c4d080", "#008000", "#e0d080", "#d0c060"}, "palCur");
    // The values fill CurrentItemIds by position: name span, name box, rename and duplicate
    // buttons, caption, tooltip, then keywords span, box and button. The ids are all plain
    // strings, so two swapped ones would still compile and put an id on the wrong element.
    CurrentItem(f, {"palCurNam", "palCurNamTxt", "palChaNamBtn", "palDupPalBtn", UiTextId::DuplicatePalette,
                    UiTextId::CreateANewItemWithThis, "palCurKey", "palCurKeyTxt", "palChaKeyBtn"});
    Label(f, Text(UiTextId::EditDocument));
    Button(f, "palEdtInsBtn", UiTextId::Insert);
    Button(f, "palEdtApdBtn", UiTextId::Append);
    Button(f, "palEdtApCBtn", UiTextId::AppendAsChild);
    Label(f, Text(UiTextId::Content));
    EmptyElement(f, "DIV", "palCon");
}

// ---- Search pane ---------------------------------------------------------------

void TaskPanePage::BuildSearchPane(HtmlElement* body)
{
    HtmlElement* pane = Pane(body, "paneSearch");

    HtmlElement* f = Section(pane, Text(UiTextId::SearchQueryCollection), {"#e8f0c8", "#008000", "#f0ffe8", "#d8f0d8"});
    Label(f, Text(UiTextId::AddNewQueryToQueryCollection));
    Button(f, "seaSeaAddNewBtn", UiTextId::Add);
    Break(f);
    KeywordSearch(f, "seaSeaKeyTxt", "seaSeaSeaBtn", Text(UiTextId::QueriesFoundChooseOneFromThis), "seaSeaResSel");
    Button(f, "seaSeaRmvBtn", UiTextId::Remove_411, UiTextId::RemoveTheSelectedItemFromThe_11204);

    // Holds the setting, location, pattern and result sections, so one id covers everything about
    // the current query while the collection search above stays outside it.
    HtmlElement* current = Block(pane, "paneSeaCur");

    f = Section(current, Text(UiTextId::CurrentQuerySetting), {"#b8e0e0", "#008080", "#d4e4e4", "#c8e8f0"});
    CurrentItem(f, {"seaCurNam", "seaCurNamTxt", "seaCurChaNamBtn", "seaCurDupSeaBtn", UiTextId::Duplicate,
                    UiTextId::CreateANewQueryWithThis, "seaCurKey", "seaCurKeyTxt", "seaCurChaKeyBtn"});

    // The location section's frame is itself the choice box.
    f = Section(current, Text(UiTextId::QueryLocation), {"#d0e8ff", "#000080", "#e0f8ff", nullptr});
    // This has to come before the folder fields, as setInnerHTML would wipe them out. The shared
    // name seaLoc makes the four buttons one group with a single choice, which starts at C, the
    // current document.
    f->setInnerHTML(QStringLiteral("<INPUT id='seaLocC' checked='true' name='seaLoc' type='radio' value='C'/> ")
                    + Markup(UiTextId::CurrentDocument)
                    + QStringLiteral("<BR/><INPUT id='seaLocS' name='seaLoc' type='radio' value='S'/> ")
                    + Markup(UiTextId::SelectedNode)
                    + QStringLiteral("<BR/><INPUT id='seaLocA' name='seaLoc' type='radio' value='A'> ")
                    + Markup(UiTextId::AllOpenedDocuments)
                    + QStringLiteral("<BR><INPUT id='seaLocF' name='seaLoc' type='radio' value='F'> ")
                    + Markup(UiTextId::DocumentsInFolders));
    // Appended after the markup, so the folder fields stand indented right below the last choice,
    // F, which they belong to.
    HtmlElement* folders = Indent(f);
    List(folders, "seaLocFoldersSel");
    Break(folders);
    Button(folders, "seaLocFoldersAddBtn", UiTextId::Add, UiTextId::AddMoreFolder);
    Button(folders, "seaLocFoldersRmvBtn", UiTextId::Remove_411, UiTextId::RemoveTheSelectedFolder);
    Break(folders);
    TextNode(folders, Text(UiTextId::FileExtension));
    Break(folders);
    DropDown(folders, "seaLocFoldFilTypSel");

    f = Section(current, Text(UiTextId::QueryPattern), {"#a0d8f8", "#000080", "#e0f0ff", "#b0d8f8"});
    Label(f, Text(UiTextId::SearchMethod));
    ChoiceBox(f, "#000080", "#e8f0ff",
              QStringLiteral("<INPUT id='seaPatMthS' name='seaPatMth' type='radio' value='S' checked='true'/> ")
                  + Markup(UiTextId::Simple)
                  + QStringLiteral("<BR><INPUT id='seaPatMthX' name='seaPatMth' type='radio' value='X'> ")
                  + Markup(UiTextId::XPath_11243));
    // The XPath block and the simple block are both built whichever search method is chosen; their
    // separate ids let them be shown or hidden on their own.
    HtmlElement* xpath = Block(f, "paneSeaPatXPath");
    Label(xpath, Text(UiTextId::Pattern));
    HtmlElement* pattern = Append(xpath, "TEXTAREA");
    pattern->setId(QStringLiteral("seaPatXPathTxt"));
    pattern->setCols(20);
    pattern->setRows(12);

    HtmlElement* simple = Block(f, "paneSeaPatSim");
    Label(simple, Text(UiTextId::NodeType));
    ChoiceBox(
        simple, "#000080", "#e8f0ff",
        QStringLiteral("<INPUT id='seaPatSimNodeTypeE' name='seaPatSimNodeType' type='radio' value='E'> ")
            + Markup(UiTextId::Element)
            + QStringLiteral("<BR><INPUT id='seaPatSimNodeTypeA' name='seaPatSimNodeType' type='radio' value='A'> ")
            + Markup(UiTextId::Attribute)
            + QStringLiteral("<BR><INPUT id='seaPatSimNodeTypeT' name='seaPatSimNodeType' type='radio' value='T'> ")
            + Markup(UiTextId::TextCDataComment));
    HtmlElement* element = Block(simple, "paneSeaPatSimElm");
    Label(element, Text(UiTextId::Element) + u':');
    TextBox(element, "seaPatSimElmTxt");
    BuildPatternBlock(element, QStringLiteral("Elm"));
    // An attribute has two patterns, one for its name and one for its value, so it gets two text
    // boxes and two pattern blocks with different id parts.
    HtmlElement* attribute = Block(simple, "paneSeaPatSimAtt");
    Label(attribute, Text(UiTextId::AttributeName));
    TextBox(attribute, "seaPatSimAttNamTxt");
    BuildPatternBlock(attribute, QStringLiteral("AttNam"));
    Label(attribute, Text(UiTextId::AttributeValue));
    TextBox(attribute, "seaPatSimAttValTxt");
    BuildPatternBlock(attribute, QStringLiteral("AttVal"));
    HtmlElement* text = Block(simple, "paneSeaPatSimTxt");
    Label(text, Text(UiTextId::Text_11013) + u':');
    TextBox(text, "seaPatSimTxtTxt");
    BuildPatternBlock(text, QStringLiteral("Txt"));

    // Lies beside the two method blocks and not inside either, so it serves both search methods.
    HtmlElement* operation = Append(f, "DIV");
    Label(operation, Text(UiTextId::OperationOnQueryResult));
    HtmlElement* choice =
        ChoiceBox(operation, "#000080", "#e8f0ff",
                  QStringLiteral("<INPUT id='seaOpeS' name='seaOpe' type='radio' value='S' checked='true'> ")
                      + Markup(UiTextId::ShowFoundNodes)
                      + QStringLiteral("<BR><INPUT id='seaOpeE' name='seaOpe' type='radio' value='E'> ")
                      + Markup(UiTextId::PerformProcedure));
    // Goes inside the choice box, below the choice E that performs a procedure. The submit button
    // further down is added to the outer DIV, so it stands below the box.
    HtmlElement* procedure = Indent(choice);
    EmptyElement(procedure, "SPAN", "seaOpePro");
    Break(procedure);
    Button(procedure, "seaOpeSetCurProBtn", UiTextId::SetCurrentProcedure, UiTextId::UseCurrentProcedureInThisQuery);
    Button(operation, "seaExeBtn", UiTextId::SubmitQuery);

    f = Section(current, Text(UiTextId::SearchResult), {"#e8d0f0", "#800080", "#fff0f8", "#f0c0e8"}, "paneSeaRes");
    // The label gets an id so that its text can be found and replaced after the build.
    Label(f, Text(UiTextId::Nodes_11280))->setId(QStringLiteral("seaResTotal"));
    List(f, "seaResSel");
    Label(f, Text(UiTextId::Navigation));
    Button(f, "seaNaviFirstBtn", UiTextId::First);
    Button(f, "seaNaviPreviousBtn", UiTextId::Previous);
    Button(f, "seaNaviNextBtn", UiTextId::Next_11284);
    Button(f, "seaNaviLastBtn", UiTextId::Last);
}

void TaskPanePage::BuildPatternBlock(HtmlElement* parent, const QString& part)
{
    static const char* const kPatternLabel = "#c8d8f8";
    // The part keeps the ids of the four blocks apart. For AttNam the prefix is seaPatSimAttNam,
    // giving seaPatSimAttNamPatTypeT for the text choice and seaPatSimAttNamPatIC for the
    // ignore-case box.
    const QString prefix = QStringLiteral("seaPatSim") + part;
    HtmlElement* block = Indent(parent);
    // Passes its own colour, so the label doesn't take the section's label colour.
    Label(block, Text(UiTextId::PatternsType), kPatternLabel);
    // The prefix is filled into each literal before the UI texts are joined on, so a %1 within a
    // UI text is left alone. One arg call replaces both %1 in a literal. The prefix is also part
    // of the group name; with a shared name, a choice in one block would clear the choice in
    // another.
    ChoiceBox(
        block, "#000080", "#e8f0ff",
        QStringLiteral("<INPUT id='%1PatTypeT' name='%1PatType' type='radio' value='T' checked='true'> ").arg(prefix)
            + Markup(UiTextId::Text_11261)
            + QStringLiteral("<DIV style='margin-left:1em'><INPUT id='%1PatTypeTW' type='checkbox'/> ").arg(prefix)
            + Markup(UiTextId::Word)
            + QStringLiteral("</DIV><INPUT id='%1PatTypeR' name='%1PatType' type='radio' value='R'> ").arg(prefix)
            + Markup(UiTextId::RegularExpression));
    // The leading blank separates the text from the check box, and it also ensures that the label
    // has a text node to insert before.
    HtmlElement* ignoreCase = Label(block, u' ' + Text(UiTextId::IgnoreCase), kPatternLabel);
    // Inserting before the label's first child puts the box in front of the text. The Latin-1
    // bytes are a temporary that lasts until the call returns, which is enough because CheckBox
    // copies the id.
    CheckBox(ignoreCase, (prefix + QStringLiteral("PatIC")).toLatin1().constData(), ignoreCase->firstChild());
}
