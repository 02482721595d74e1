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

constexpr TaskPaneList kBoundLists[] = {TaskPaneList::Palette,    TaskPaneList::Queries,    TaskPaneList::Results,
                                        TaskPaneList::Procedures, TaskPaneList::Operations, TaskPaneList::Bookmarks};

QString Id(const char* id)
{
    return QString::fromLatin1(id);
}

} // namespace

void TaskPanePage::BuildTaskPanePage(TaskPaneState& state, HtmlElement* body)
{
    if (!body || !body->ownerDocument())
        return;
    TaskPanePage page(*body->ownerDocument());
    body->style().setBackgroundColor(QStringLiteral("#f8f8f8"));
    body->style().setMargin(QStringLiteral("0px"));
    body->style().setBorderWidth(QStringLiteral("0px"));
    page.BuildPalettePane(body);
    page.BuildSearchPane(body);
    page.BuildProcedurePane(body);
    page.BuildBookmarkPane(body);
    page.BuildTransformPane(body);
    for (TaskPaneList list : kBoundLists) {
        qrx::html::HtmlEventBinder& binder = state.ListBinder(list);
        binder.clear();
        if (HtmlElement* select = page.m_document.getElementById(TaskPaneState::ListId(list)))
            binder.bind(select);
    }
    state.currentOperationIndex = -1;
}

TaskPanePage::TaskPanePage(qrx::html::HtmlDocument& document)
    : m_document(document)
{ }

QString TaskPanePage::Text(int number)
{
    if (Manager* m = GlobalModule::gManager.get())
        return m->GetUiText(number);
    return ResourceStrings::LoadResText(number);
}

QString TaskPanePage::Markup(int number)
{
    return qrx::html::HtmlSerializer::escapeText(Text(number));
}

// ---- element conventions -------------------------------------------------------

HtmlElement* TaskPanePage::Append(HtmlElement* parent, const char* tag)
{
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
    HtmlElement* header = Append(parent, "DIV");
    if (id)
        header->setId(Id(id));
    header->style().setMargin(QStringLiteral("0.1em"));
    header->style().setPadding(QStringLiteral("0.1em"));
    header->style().setBackgroundColor(QString::fromLatin1(colours.header));
    header->setInnerText(title);
    m_labelColour = colours.label;
    return Box(header, colours.border, colours.frame);
}

HtmlElement* TaskPanePage::Label(HtmlElement* parent, const QString& text)
{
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
    EmptyElement(Label(parent, text), "SPAN", spanId);
}

HtmlElement* TaskPanePage::TextBox(HtmlElement* parent, const char* id)
{
    HtmlElement* box = Append(parent, "INPUT");
    box->setId(Id(id));
    box->setSize(20);
    return box;
}

HtmlElement* TaskPanePage::List(HtmlElement* parent, const char* id)
{
    HtmlElement* list = Append(parent, "SELECT");
    list->setId(Id(id));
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
    const qrx::html::HtmlRef<HtmlElement> option = m_document.createElement(QStringLiteral("OPTION"));
    option->setText(text);
    option->setValue(value);
    if (selected)
        option->setSelected(true);
    select->add(option);
}

HtmlElement* TaskPanePage::Button(HtmlElement* parent, const char* id, int caption, int tooltip)
{
    HtmlElement* button = Append(parent, "BUTTON");
    button->setId(Id(id));
    button->setInnerText(Text(caption));
    if (tooltip)
        button->setTitle(Text(tooltip));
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
    HtmlElement* box = Box(parent, border, background);
    box->setInnerHTML(markup);
    return box;
}

void TaskPanePage::CheckBox(HtmlElement* parent, const char* id, HtmlNode* before)
{
    const qrx::html::HtmlRef<HtmlElement> box = m_document.createElement(QStringLiteral("INPUT"));
    box->setType(QStringLiteral("checkbox"));
    box->setId(Id(id));
    parent->insertBefore(box, before);
}

void TaskPanePage::CheckBoxWithText(HtmlElement* parent, const char* id, int text)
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
    Label(frame, Text(UiTextName::EnterKeywords));
    TextBox(frame, boxId);
    Break(frame);
    Button(frame, buttonId, 2102);
    Break(frame);
    Label(frame, resultLabel);
    List(frame, listId);
    Break(frame);
}

void TaskPanePage::CurrentItem(HtmlElement* frame, const CurrentItemIds& ids)
{
    LabelWithSpan(frame, Text(UiTextName::Name_11131), ids.nameSpan);
    TextBox(frame, ids.nameBox);
    Break(frame);
    Button(frame, ids.renameButton, 11132);
    Button(frame, ids.duplicateButton, ids.duplicateCaption, ids.duplicateTooltip);
    Break(frame);
    LabelWithSpan(frame, Text(UiTextName::Keywords) + u' ', ids.keywordsSpan);
    TextBox(frame, ids.keywordsBox);
    Break(frame);
    Button(frame, ids.keywordsButton, 11136);
}

// ---- Palette pane --------------------------------------------------------------

void TaskPanePage::BuildPalettePane(HtmlElement* body)
{
    HtmlElement* pane = Pane(body, "panePalette");

    HtmlElement* f = Section(pane, Text(UiTextName::SearchPalette), {"#e0b090", "#b06000", "#f0c080", "#e0a060"});
    KeywordSearch(f, "palSeaKeyTxt", "palSeaBtn", Text(UiTextName::SearchResult) + u':', "palResSel");
    Button(f, "palRemoveBtn", 411, 11105);
    Button(f, "palRemoveAllBtn", 412, 11106);
    Label(f, Text(UiTextName::ImportOrExport));
    Button(f, "palImportBtn", 11108, 11109);
    Button(f, "palExportBtn", 11110, 11111);

    f = Section(pane, Text(UiTextName::CopyToPalette), {"#d0d0b0", "#808000", "#d8c890", nullptr});
    Button(f, "palEdtCpBtn", 11121, 11122);
    Button(f, "palEdtCpChildBtn", 11057, 11126);
    Button(f, "palEdtCpSelfBtn", 11123, 11124);
    Button(f, "palEdtCpAttBtn", 11032, 11125);

    f = Section(pane, Text(UiTextName::CurrentNodes), {"#c4d080", "#008000", "#e0d080", "#d0c060"}, "palCur");
    CurrentItem(f, {"palCurNam", "palCurNamTxt", "palChaNamBtn", "palDupPalBtn", 11133, 11134, "palCurKey",
                    "palCurKeyTxt", "palChaKeyBtn"});
    Label(f, Text(UiTextName::EditDocument));
    Button(f, "palEdtInsBtn", 11051);
    Button(f, "palEdtApdBtn", 11052);
    Button(f, "palEdtApCBtn", 11053);
    Label(f, Text(UiTextName::Content));
    EmptyElement(f, "DIV", "palCon");
}

// ---- Search pane ---------------------------------------------------------------

void TaskPanePage::BuildSearchPane(HtmlElement* body)
{
    HtmlElement* pane = Pane(body, "paneSearch");

    HtmlElement* f =
        Section(pane, Text(UiTextName::SearchQueryCollection), {"#e8f0c8", "#008000", "#f0ffe8", "#d8f0d8"});
    Label(f, Text(UiTextName::AddNewQueryToQueryCollection));
    Button(f, "seaSeaAddNewBtn", 413);
    Break(f);
    KeywordSearch(f, "seaSeaKeyTxt", "seaSeaSeaBtn", Text(UiTextName::QueriesFoundChooseOneFromThis), "seaSeaResSel");
    Button(f, "seaSeaRmvBtn", 411, 11204);

    HtmlElement* current = Block(pane, "paneSeaCur");

    f = Section(current, Text(UiTextName::CurrentQuerySetting), {"#b8e0e0", "#008080", "#d4e4e4", "#c8e8f0"});
    CurrentItem(f, {"seaCurNam", "seaCurNamTxt", "seaCurChaNamBtn", "seaCurDupSeaBtn", 414, 11211, "seaCurKey",
                    "seaCurKeyTxt", "seaCurChaKeyBtn"});

    // The location section's frame is itself the choice box.
    f = Section(current, Text(UiTextName::QueryLocation), {"#d0e8ff", "#000080", "#e0f8ff", nullptr});
    f->setInnerHTML(QStringLiteral("<INPUT id='seaLocC' checked='true' name='seaLoc' type='radio' value='C'/> ")
                    + Markup(UiTextName::CurrentDocument)
                    + QStringLiteral("<BR/><INPUT id='seaLocS' name='seaLoc' type='radio' value='S'/> ")
                    + Markup(UiTextName::SelectedNode)
                    + QStringLiteral("<BR/><INPUT id='seaLocA' name='seaLoc' type='radio' value='A'> ")
                    + Markup(UiTextName::AllOpenedDocuments)
                    + QStringLiteral("<BR><INPUT id='seaLocF' name='seaLoc' type='radio' value='F'> ")
                    + Markup(UiTextName::DocumentsInFolders));
    HtmlElement* folders = Indent(f);
    List(folders, "seaLocFoldersSel");
    Break(folders);
    Button(folders, "seaLocFoldersAddBtn", 413, 11230);
    Button(folders, "seaLocFoldersRmvBtn", 411, 11231);
    Break(folders);
    TextNode(folders, Text(UiTextName::FileExtension));
    Break(folders);
    DropDown(folders, "seaLocFoldFilTypSel");

    f = Section(current, Text(UiTextName::QueryPattern), {"#a0d8f8", "#000080", "#e0f0ff", "#b0d8f8"});
    Label(f, Text(UiTextName::SearchMethod));
    ChoiceBox(f, "#000080", "#e8f0ff",
              QStringLiteral("<INPUT id='seaPatMthS' name='seaPatMth' type='radio' value='S' checked='true'/> ")
                  + Markup(UiTextName::Simple)
                  + QStringLiteral("<BR><INPUT id='seaPatMthX' name='seaPatMth' type='radio' value='X'> ")
                  + Markup(UiTextName::XPath_11243));
    HtmlElement* xpath = Block(f, "paneSeaPatXPath");
    Label(xpath, Text(UiTextName::Pattern));
    HtmlElement* pattern = Append(xpath, "TEXTAREA");
    pattern->setId(QStringLiteral("seaPatXPathTxt"));
    pattern->setCols(20);
    pattern->setRows(12);

    HtmlElement* simple = Block(f, "paneSeaPatSim");
    Label(simple, Text(UiTextName::NodeType));
    ChoiceBox(
        simple, "#000080", "#e8f0ff",
        QStringLiteral("<INPUT id='seaPatSimNodeTypeE' name='seaPatSimNodeType' type='radio' value='E'> ")
            + Markup(UiTextName::Element)
            + QStringLiteral("<BR><INPUT id='seaPatSimNodeTypeA' name='seaPatSimNodeType' type='radio' value='A'> ")
            + Markup(UiTextName::Attribute)
            + QStringLiteral("<BR><INPUT id='seaPatSimNodeTypeT' name='seaPatSimNodeType' type='radio' value='T'> ")
            + Markup(UiTextName::TextCDataComment));
    HtmlElement* element = Block(simple, "paneSeaPatSimElm");
    Label(element, Text(UiTextName::Element) + u':');
    TextBox(element, "seaPatSimElmTxt");
    BuildPatternBlock(element, QStringLiteral("Elm"));
    HtmlElement* attribute = Block(simple, "paneSeaPatSimAtt");
    Label(attribute, Text(UiTextName::AttributeName));
    TextBox(attribute, "seaPatSimAttNamTxt");
    BuildPatternBlock(attribute, QStringLiteral("AttNam"));
    Label(attribute, Text(UiTextName::AttributeValue));
    TextBox(attribute, "seaPatSimAttValTxt");
    BuildPatternBlock(attribute, QStringLiteral("AttVal"));
    HtmlElement* text = Block(simple, "paneSeaPatSimTxt");
    Label(text, Text(UiTextName::Text_11013) + u':');
    TextBox(text, "seaPatSimTxtTxt");
    BuildPatternBlock(text, QStringLiteral("Txt"));

    HtmlElement* operation = Append(f, "DIV");
    Label(operation, Text(UiTextName::OperationOnQueryResult));
    HtmlElement* choice =
        ChoiceBox(operation, "#000080", "#e8f0ff",
                  QStringLiteral("<INPUT id='seaOpeS' name='seaOpe' type='radio' value='S' checked='true'> ")
                      + Markup(UiTextName::ShowFoundNodes)
                      + QStringLiteral("<BR><INPUT id='seaOpeE' name='seaOpe' type='radio' value='E'> ")
                      + Markup(UiTextName::PerformProcedure));
    HtmlElement* procedure = Indent(choice);
    EmptyElement(procedure, "SPAN", "seaOpePro");
    Break(procedure);
    Button(procedure, "seaOpeSetCurProBtn", 11273, 11274);
    Button(operation, "seaExeBtn", 11275);

    f = Section(current, Text(UiTextName::SearchResult), {"#e8d0f0", "#800080", "#fff0f8", "#f0c0e8"}, "paneSeaRes");
    Label(f, Text(UiTextName::Nodes_11280))->setId(QStringLiteral("seaResTotal"));
    List(f, "seaResSel");
    Label(f, Text(UiTextName::Navigation));
    Button(f, "seaNaviFirstBtn", 11282);
    Button(f, "seaNaviPreviousBtn", 11283);
    Button(f, "seaNaviNextBtn", 11284);
    Button(f, "seaNaviLastBtn", 11285);
}

void TaskPanePage::BuildPatternBlock(HtmlElement* parent, const QString& part)
{
    static const char* const kPatternLabel = "#c8d8f8";
    const QString prefix = QStringLiteral("seaPatSim") + part;
    HtmlElement* block = Indent(parent);
    Label(block, Text(UiTextName::PatternsType), kPatternLabel);
    ChoiceBox(
        block, "#000080", "#e8f0ff",
        QStringLiteral("<INPUT id='%1PatTypeT' name='%1PatType' type='radio' value='T' checked='true'> ").arg(prefix)
            + Markup(UiTextName::Text_11261)
            + QStringLiteral("<DIV style='margin-left:1em'><INPUT id='%1PatTypeTW' type='checkbox'/> ").arg(prefix)
            + Markup(UiTextName::Word)
            + QStringLiteral("</DIV><INPUT id='%1PatTypeR' name='%1PatType' type='radio' value='R'> ").arg(prefix)
            + Markup(UiTextName::RegularExpression));
    HtmlElement* ignoreCase = Label(block, u' ' + Text(UiTextName::IgnoreCase), kPatternLabel);
    CheckBox(ignoreCase, (prefix + QStringLiteral("PatIC")).toLatin1().constData(), ignoreCase->firstChild());
}
