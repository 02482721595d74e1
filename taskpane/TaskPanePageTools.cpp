// The Procedure, Bookmark and Transform panes of the task pane's page.
#include "taskpane/TaskPanePage.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/UiTextNames.h"
#include "platform/html/HtmlDocument.h"

using qrx::html::HtmlElement;

namespace {

// The colours of the operation editor's boxes.
constexpr const char* kEditorBorder = "#008080";
constexpr const char* kEditorBackground = "#d0e8e8";

} // namespace

// ---- Procedure pane ------------------------------------------------------------

void TaskPanePage::BuildProcedurePane(HtmlElement* body)
{
    HtmlElement* pane = Pane(body, "paneProcedure");

    HtmlElement* f =
        Section(pane, Text(UiTextName::SearchProceduresCollection), {"#a0d0f0", "#000080", "#b0d8ff", "#a8d0e0"});
    Button(f, "proSeaAddNewBtn", 11302);
    Break(f);
    KeywordSearch(f, "proSeaKeyTxt", "proSeaSeaBtn", Text(UiTextName::SearchResultTheSelectedItemBecomes),
                  "proSeaResSel");
    Button(f, "proSeaRmvBtn", 411, 11304);

    HtmlElement* current = Block(pane, "paneProCur");

    f = Section(current, Text(UiTextName::CurrentProcedure), {"#e0e0c0", "#808000", "#e4e4d4", "#e0d0c0"});
    CurrentItem(f, {"proCurNam", "proCurNamTxt", "proCurChaNamBtn", "proCurDupBtn", 414, 11311, "proCurKey",
                    "proCurKeyTxt", "proCurChaKeyBtn"});
    Label(f, Text(UiTextName::ExecuteThisProcedureOnSelectedNode));
    Button(f, "proCurExecBtn", 2201);
    Label(f, Text(UiTextName::SeriesOfOperations));
    List(f, "proCurOpeSel");
    Break(f);
    Button(f, "proCurRmvBtn", 411);
    Button(f, "proCurMvTop", 11321);
    Button(f, "proCurMvUp", 11322);
    Button(f, "proCurMvDown", 11323);
    Button(f, "proCurMvLast", 11324);
    Label(f, Text(UiTextName::ChooseFromAvailableOperations));
    HtmlElement* methods = DropDown(f, "proOpeMthSel");
    if (Manager* m = GlobalModule::gManager.get()) {
        // The dictionary's own order, which is the order of the editors.
        for (const auto& entry : m->OperationDisplayNames())
            AddOption(methods, entry.first, m->GetOperationDisplayName(entry.first));
    }
    Break(f);
    Button(f, "proCurAppBtn", 11331);
    Button(f, "proCurInsBtn", 11332);

    f = Section(current, Text(UiTextName::SelectedOperation), {"#d4e4c8", "#008000", "#e8f0e8", nullptr},
                "paneOperation");
    BuildOperationEditor(f);
}

void TaskPanePage::BuildOperationEditor(HtmlElement* frame)
{
    // Each block's title is its own text, set before its content.
    const auto titled = [this](HtmlElement* parent, const char* id, int title) {
        HtmlElement* block = Block(parent, id);
        block->setInnerText(Text(title));
        return block;
    };

    HtmlElement* b = titled(frame, "paneOpeNode", 11341);
    ChoiceBox(b, kEditorBorder, kEditorBackground,
              QStringLiteral("<INPUT id='proOpeNodeS' name='proOpeNode' type='radio' value='S' checked='true'/> ")
                  + Markup(UiTextName::Itself)
                  + QStringLiteral("<BR><INPUT id='proOpeNodeX' name='proOpeNode' type='radio' value='X'> ")
                  + Markup(UiTextName::XPath_11343)
                  + QStringLiteral("<DIV style='margin-left:1em'><INPUT id='proOpeNodeXPath'/></DIV>"));

    b = titled(frame, "paneOpeApplyTo", 11344);
    ChoiceBox(b, kEditorBorder, kEditorBackground,
              QStringLiteral("<INPUT id='proOpeApplyToNam' name='proOpeApplyTo' type='radio' value='N'> ")
                  + Markup(UiTextName::Name_11054)
                  + QStringLiteral(
                      "<BR><INPUT id='proOpeApplyToVal' name='proOpeApplyTo' type='radio' value='V' checked='true'> ")
                  + Markup(UiTextName::Value));

    b = titled(frame, "paneOpeAddNodLct", 11345);
    HtmlElement* location = DropDown(Box(b, kEditorBorder, kEditorBackground), "proOpeAddNodLctSel");
    AddOption(location, QStringLiteral("append"), Text(UiTextName::Append));
    AddOption(location, QStringLiteral("insert"), Text(UiTextName::Insert));
    AddOption(location, QStringLiteral("appendChild"), Text(UiTextName::AppendAsChild));

    HtmlElement* editors = Block(frame, "paneOpe");

    HtmlElement* box = Box(titled(editors, "paneOpeRmvNd", 11411), kEditorBorder, kEditorBackground);
    CheckBoxWithText(box, "opeRmvDescendant", UiTextName::RemoveChildrenAlso);

    HtmlElement* copy = titled(editors, "paneOpeCopy", 11420);
    ChoiceBox(copy, kEditorBorder, kEditorBackground,
              QStringLiteral("<INPUT id='opeCopyS' name='opeCopy' type='radio' value='S' checked='true'/> ")
                  + Markup(UiTextName::Itself)
                  + QStringLiteral("<BR><INPUT id='opeCopyX' name='opeCopy' type='radio' value='X'> ")
                  + Markup(UiTextName::XPath_11343)
                  + QStringLiteral("<DIV style='margin-left:1em'><INPUT id='opeCopyXPath'></DIV>"));
    CheckBoxWithText(copy, "opeCopyRmv", UiTextName::RemoveSourceNode);
    Break(copy);
    CheckBoxWithText(copy, "opeCopyChildren", UiTextName::CopyChildrenAlso);

    box = Box(titled(editors, "paneOpeAddElm", 11430), kEditorBorder, kEditorBackground);
    box->setInnerText(Text(UiTextName::ElementName));
    TextBox(box, "proOpeAddElmTxt");
    Break(box);
    TextThenBox(box, Text(UiTextName::OptionalNamespace), "proOpeAddElmNsTxt");
    Break(box);
    TextThenBox(box, Text(UiTextName::OptionalAttributeNameOtherThanXmlns), "proOpeAddElmNamTxt");
    Break(box);
    TextThenBox(box, Text(UiTextName::AttributeValue) + u' ', "proOpeAddElmValTxt");

    box = Box(titled(editors, "paneOpeSetAtt", 11440), kEditorBorder, kEditorBackground);
    TextThenBox(box, Text(UiTextName::Name_11054) + u':', "proOpeSetAttNamTxt");
    Break(box);
    TextThenBox(box, Text(UiTextName::Value) + u':', "proOpeSetAttValTxt");

    ChoiceBox(titled(editors, "paneOpeAddTxt", 11450), kEditorBorder, kEditorBackground,
              QStringLiteral("<INPUT id='proOpeAddTxtS' name='proOpeAddTxt' type='radio' value='S' checked='true'/> ")
                  + Markup(UiTextName::SelfText)
                  + QStringLiteral("<BR><INPUT id='proOpeAddTxtX' name='proOpeAddTxt' type='radio' value='X'> ")
                  + Markup(UiTextName::XPath_11343)
                  + QStringLiteral("<DIV style='margin-left:1em'><INPUT id='proOpeAddTxtXPathTxt'/></DIV>"
                                   "<INPUT id='proOpeAddTxtT' name='proOpeAddTxt' type='radio' value='T'> ")
                  + Markup(UiTextName::Text_11056)
                  + QStringLiteral("<DIV style='margin-left:1em'><INPUT id='proOpeAddTxtTxt'/></DIV>"));

    box = Box(titled(editors, "paneOpeSubstitute", 11460), kEditorBorder, kEditorBackground);
    TextThenBox(box, Text(UiTextName::Text_11056) + u' ', "opeSubstitutePat");
    Break(box);
    TextThenBox(box, Text(UiTextName::ReplaceWith) + u' ', "opeSubstituteRep");
    Break(box);
    CheckBoxWithText(box, "opeSubstituteW", UiTextName::Word);
    Break(box);
    CheckBoxWithText(box, "opeSubstituteIC", UiTextName::IgnoreCase);

    box = Box(titled(editors, "paneOpeRplcReg", 11470), kEditorBorder, kEditorBackground);
    box->setInnerText(Text(UiTextName::PatternMatchAppliesToThisNode));
    ChoiceBox(
        box, "#000080", "#d0e0f0",
        QStringLiteral("<INPUT id='opeRplcRegNodeS' name='opeRplcRegNode' type='radio' value='S' checked='true'/> ")
            + Markup(UiTextName::Itself)
            + QStringLiteral("<BR><INPUT id='opeRplcRegNodeX' name='opeRplcRegNode' type='radio' value='X'> ")
            + Markup(UiTextName::XPath_11343)
            + QStringLiteral("<DIV style='margin-left:1em'><INPUT id='opeRplcRegNodeXPath'></DIV>"));
    TextNode(box, Text(UiTextName::TheNodes));
    ChoiceBox(
        box, "#000080", "#d0e0f0",
        QStringLiteral("<INPUT id='opeRplcRegApplyToNam' name='opeRplcRegApplyTo' type='radio' value='N'> ")
            + Markup(UiTextName::Name_11054)
            + QStringLiteral(
                "<BR><INPUT id='opeRplcRegApplyToVal' name='opeRplcRegApplyTo' type='radio' value='V' checked='true'> ")
            + Markup(UiTextName::Value));
    TextThenBox(box, Text(UiTextName::ReplaceByRegularExpression_11470) + u' ', "opeRplcRegPat");
    Break(box);
    TextThenBox(box, Text(UiTextName::ReplaceWith) + u' ', "opeRplcRegRep");
    Break(box);
    CheckBoxWithText(box, "opeRplcRegG", UiTextName::Global);
    Break(box);
    CheckBoxWithText(box, "opeRplcRegIC", UiTextName::IgnoreCase);
    Break(box);
    CheckBoxWithText(box, "opeRplcRegMltLn", UiTextName::ClearThisCheckBoxNotTo);

    HtmlElement* kinds =
        DropDown(Box(titled(editors, "paneOpeCase", 11480), kEditorBorder, kEditorBackground), "proOpeCaseSel");
    AddOption(kinds, QStringLiteral("lower"), Text(UiTextName::Lower));
    AddOption(kinds, QStringLiteral("upper"), Text(UiTextName::Upper));
    AddOption(kinds, QStringLiteral("capital"), Text(UiTextName::Capital));
    AddOption(kinds, QStringLiteral("lowerFirst"), Text(UiTextName::LowerFirst));
    AddOption(kinds, QStringLiteral("upperFirst"), Text(UiTextName::UpperFirst));

    kinds =
        DropDown(Box(titled(editors, "paneOpeTxtFltr", 11490), kEditorBorder, kEditorBackground), "proOpeTxtFltrSel");
    AddOption(kinds, QStringLiteral("spctrim"), Text(UiTextName::RemoveLeadingAndTrailingSpaces));
    AddOption(kinds, QStringLiteral("spcnorm"), Text(UiTextName::RemoveExcessiveSpaces));
    AddOption(kinds, QStringLiteral("spcrmvall"), Text(UiTextName::RemoveAllSpaces));
    AddOption(kinds, QStringLiteral("jpnnorm"), Text(UiTextName::NormalizeJapaneseLetters));

    titled(editors, "paneOpeBreak", 11501);
}

// ---- Bookmark pane -------------------------------------------------------------

void TaskPanePage::BuildBookmarkPane(HtmlElement* body)
{
    HtmlElement* pane = Pane(body, "paneBookmark");

    HtmlElement* f =
        Section(pane, Text(UiTextName::SearchBookmarksCollection), {"#d0d0b0", "#808000", "#d8c890", "#d0c060"});
    KeywordSearch(f, "bkmSeaKeyTxt", "bkmSeaBtn", Text(UiTextName::SearchResult) + u':', "bkmResSel");
    Button(f, "bkmRemoveBtn", 411, 11602);
    Button(f, "bkmRemoveAllBtn", 412, 11603);

    f = Section(pane, Text(UiTextName::AddBookmark), {"#a0c0d0", "#008080", "#90d0d0", "#60c0d0"});
    Label(f, Text(UiTextName::AddSelectedNode));
    Button(f, "bmkAddCurBtn", 413, 11612);
    Label(f, Text(UiTextName::AddSelectedElementWithId));
    Button(f, "bmkAddCurIdBtn", 413, 11614);
    Label(f, Text(UiTextName::AddSearchResult));
    Button(f, "bmkAddSeaBtn", 413, 11616);
    Label(f, Text(UiTextName::Keywords) + u' ');
    // The one field with a value of its own; not a UI text, so the same in
    // every language.
    TextBox(f, "bmkAddKeyTxt")->setValue(QStringLiteral("bookmark"));

    f = Section(pane, Text(UiTextName::CurrentBookmark), {"#c0d0a0", "#008000", "#d0e080", "#c0d060"}, "bmkCur");
    LabelWithSpan(f, Text(UiTextName::Keywords) + u' ', "bmkCurKey");
    TextBox(f, "bmkCurKeyTxt");
    Break(f);
    Button(f, "bmkChaKeyBtn", 11136);
    Label(f, Text(UiTextName::Document) + u':');
    EmptyElement(f, "DIV", "bmkDoc");
    Label(f, Text(UiTextName::XPath_11060) + u':');
    EmptyElement(f, "DIV", "bmkXpath");
}

// ---- Transform pane ------------------------------------------------------------

void TaskPanePage::BuildTransformPane(HtmlElement* body)
{
    HtmlElement* pane = Pane(body, "paneTransform");

    HtmlElement* f = Section(pane, Text(UiTextName::XSLT) + u':', {"#f8e0a0", "#800000", "#f8f0d0", "#f0d0b0"});
    Label(f, Text(UiTextName::XSLT) + u' ' + Text(UiTextName::Document));
    Block(f, "paneTraBlank")->setInnerText(Text(UiTextName::NoDocument));
    DropDown(Block(f, "paneTraXslt"), "traXsltSel");
    Label(f, Text(UiTextName::TransformDocument));
    Button(f, "traTraBtn", 11062, 11711);
    Label(f, Text(UiTextName::TransformDocumentToWebBrowser));
    Button(f, "traTraWebDocBtn", 11062, 11715);
    Label(f, Text(UiTextName::TransformFromSelectionToPalette));
    Button(f, "traTraNodPltBtn", 11062, 11713);

    f = Section(pane, Text(UiTextName::SortElements), {"#e0f0a0", "#008000", "#f0f0d0", "#d0e0b0"});
    Label(f, Text(UiTextName::AbsoluteXPathOfElementsToBe));
    TextBox(f, "traSrtXPathTxt");
    Label(f, Text(UiTextName::XPathRelativeToEachElementWhose));
    TextBox(f, "traSrtKeyXPathTxt");
    Label(f, Text(UiTextName::SortingComparisonMethod));
    HtmlElement* kind = DropDown(f, "traSrtKeyTypeSel");
    AddOption(kind, QStringLiteral("text"), Text(UiTextName::Text_11724), true);
    AddOption(kind, QStringLiteral("number"), Text(UiTextName::Number));
    Label(f, Text(UiTextName::SortOrder));
    ChoiceBox(f, "#008000", "#d0e8d0",
              QStringLiteral("<INPUT id='traSortOdrA' name='traSortOdr' type='radio' value='A' checked='true'/> ")
                  + Markup(UiTextName::Ascending)
                  + QStringLiteral("<BR><INPUT id='traSortOdrD' name='traSortOdr' type='radio' value='D'> ")
                  + Markup(UiTextName::Descending));
    Label(f, Text(UiTextName::ExecuteSort) + u':');
    Button(f, "traSrtBtn", 11741, 11740);
}
