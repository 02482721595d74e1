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
// Used for the outer boxes of the operation editor; the choice boxes nested in the regular
// expression editor have their own colours, which sets them apart from the box around them.
constexpr const char* kEditorBackground = "#d0e8e8";

} // namespace

// ---- Procedure pane ------------------------------------------------------------

void TaskPanePage::BuildProcedurePane(HtmlElement* body)
{
    HtmlElement* pane = Pane(body, "paneProcedure");

    HtmlElement* f =
        Section(pane, Text(UiTextId::SearchProceduresCollection), {"#a0d0f0", "#000080", "#b0d8ff", "#a8d0e0"});
    Button(f, "proSeaAddNewBtn", UiTextId::AddNewProcedure);
    Break(f);
    // The label text is passed without a colon added, unlike the Palette and Bookmark searches,
    // which append one to a shorter text.
    KeywordSearch(f, "proSeaKeyTxt", "proSeaSeaBtn", Text(UiTextId::SearchResultTheSelectedItemBecomes),
                  "proSeaResSel");
    Button(f, "proSeaRmvBtn", UiTextId::Remove_411, UiTextId::RemoveTheSelectedItemFromThe_11304);

    // Holds the current procedure and its operation editor, so both can be reached by one id,
    // apart from the collection search above.
    HtmlElement* current = Block(pane, "paneProCur");

    f = Section(current, Text(UiTextId::CurrentProcedure), {"#e0e0c0", "#808000", "#e4e4d4", "#e0d0c0"});
    CurrentItem(f, {"proCurNam", "proCurNamTxt", "proCurChaNamBtn", "proCurDupBtn", UiTextId::Duplicate,
                    UiTextId::CreateANewProcedureWithThis, "proCurKey", "proCurKeyTxt", "proCurChaKeyBtn"});
    Label(f, Text(UiTextId::ExecuteThisProcedureOnSelectedNode));
    Button(f, "proCurExecBtn", UiTextId::Execute);
    Label(f, Text(UiTextId::SeriesOfOperations));
    List(f, "proCurOpeSel");
    Break(f);
    Button(f, "proCurRmvBtn", UiTextId::Remove_411);
    Button(f, "proCurMvTop", UiTextId::MoveToTop);
    Button(f, "proCurMvUp", UiTextId::MoveUp);
    Button(f, "proCurMvDown", UiTextId::MoveDown);
    Button(f, "proCurMvLast", UiTextId::MoveToLast);
    Label(f, Text(UiTextId::ChooseFromAvailableOperations));
    HtmlElement* methods = DropDown(f, "proOpeMthSel");
    // Without a Manager the drop-down stays empty, though the captions are still found through the
    // resource strings. Each option's value is the operation's key and its text is the display
    // name looked up for that key, so code must go by the value, not by the text.
    if (Manager* m = GlobalModule::gManager.get()) {
        // The dictionary's own order, which is the order of the editors.
        for (const auto& entry : m->OperationDisplayNames())
            AddOption(methods, entry.first, m->GetOperationDisplayName(entry.first));
    }
    Break(f);
    Button(f, "proCurAppBtn", UiTextId::AddNew);
    Button(f, "proCurInsBtn", UiTextId::InsertNew);

    // The id goes on the section's header, so it covers the title along with every editor inside.
    // There is no label colour because the editor titles its blocks with plain text and adds no
    // labels.
    f = Section(current, Text(UiTextId::SelectedOperation), {"#d4e4c8", "#008000", "#e8f0e8", nullptr},
                "paneOperation");
    BuildOperationEditor(f);
}

void TaskPanePage::BuildOperationEditor(HtmlElement* frame)
{
    // Each block's title is its own text, set before its content.
    const auto titled = [this](HtmlElement* parent, const char* id, UiTextId title) {
        // The title is the block's own text and setInnerText replaces all children, so it must be
        // set before anything is added. The block is returned for the caller to append to.
        HtmlElement* block = Block(parent, id);
        block->setInnerText(Text(title));
        return block;
    };

    // This block and the next two, for applying to name or value and for the relative location,
    // lie outside paneOpe. They are general settings beside the editors of the single operations.
    HtmlElement* b = titled(frame, "paneOpeNode", UiTextId::SelectNode);
    // The XPath field is part of the markup, in an indented DIV below the choice X it belongs to.
    // It starts with S, the node itself.
    ChoiceBox(b, kEditorBorder, kEditorBackground,
              QStringLiteral("<INPUT id='proOpeNodeS' name='proOpeNode' type='radio' value='S' checked='true'/> ")
                  + Markup(UiTextId::Itself)
                  + QStringLiteral("<BR><INPUT id='proOpeNodeX' name='proOpeNode' type='radio' value='X'> ")
                  + Markup(UiTextId::XPath_11343)
                  + QStringLiteral("<DIV style='margin-left:1em'><INPUT id='proOpeNodeXPath'/></DIV>"));

    b = titled(frame, "paneOpeApplyTo", UiTextId::ApplyTo);
    // Starts with V, the value, although the name is listed first.
    ChoiceBox(b, kEditorBorder, kEditorBackground,
              QStringLiteral("<INPUT id='proOpeApplyToNam' name='proOpeApplyTo' type='radio' value='N'> ")
                  + Markup(UiTextId::Name_11054)
                  + QStringLiteral(
                      "<BR><INPUT id='proOpeApplyToVal' name='proOpeApplyTo' type='radio' value='V' checked='true'> ")
                  + Markup(UiTextId::Value));

    b = titled(frame, "paneOpeAddNodLct", UiTextId::RelativeLocationWhereTheNodeIs);
    HtmlElement* location = DropDown(Box(b, kEditorBorder, kEditorBackground), "proOpeAddNodLctSel");
    // The values are fixed words that stay the same in every interface language. No option is
    // marked as selected, and a drop-down then shows its first one, here append.
    AddOption(location, QStringLiteral("append"), Text(UiTextId::Append));
    AddOption(location, QStringLiteral("insert"), Text(UiTextId::Insert));
    AddOption(location, QStringLiteral("appendChild"), Text(UiTextId::AppendAsChild));

    // Groups the editors of the single operations; each is a block with its own id, so one can be
    // shown without the others.
    HtmlElement* editors = Block(frame, "paneOpe");

    // The usual nesting of an editor: a titled block, a coloured box in it, and the fields in the
    // box. The block's id covers the title as well as the fields.
    HtmlElement* box =
        Box(titled(editors, "paneOpeRmvNd", UiTextId::RemoveNode_11411), kEditorBorder, kEditorBackground);
    CheckBoxWithText(box, "opeRmvDescendant", UiTextId::RemoveChildrenAlso);

    HtmlElement* copy = titled(editors, "paneOpeCopy", UiTextId::DestinationNode);
    ChoiceBox(copy, kEditorBorder, kEditorBackground,
              QStringLiteral("<INPUT id='opeCopyS' name='opeCopy' type='radio' value='S' checked='true'/> ")
                  + Markup(UiTextId::Itself)
                  + QStringLiteral("<BR><INPUT id='opeCopyX' name='opeCopy' type='radio' value='X'> ")
                  + Markup(UiTextId::XPath_11343)
                  + QStringLiteral("<DIV style='margin-left:1em'><INPUT id='opeCopyXPath'></DIV>"));
    // Added to the block and not to the choice box, so both check boxes stand below it. The box is
    // a DIV and ends its own line; a Break is needed only between the two check boxes.
    CheckBoxWithText(copy, "opeCopyRmv", UiTextId::RemoveSourceNode);
    Break(copy);
    CheckBoxWithText(copy, "opeCopyChildren", UiTextId::CopyChildrenAlso);

    box = Box(titled(editors, "paneOpeAddElm", UiTextId::AddElement_11430), kEditorBorder, kEditorBackground);
    // The first caption is set as the box's inner text, which is possible only while the box is
    // empty. The later captions have to be text nodes, or they would remove the fields already
    // there.
    box->setInnerText(Text(UiTextId::ElementName));
    TextBox(box, "proOpeAddElmTxt");
    Break(box);
    TextThenBox(box, Text(UiTextId::OptionalNamespace), "proOpeAddElmNsTxt");
    Break(box);
    TextThenBox(box, Text(UiTextId::OptionalAttributeNameOtherThanXmlns), "proOpeAddElmNamTxt");
    Break(box);
    // The blank added here keeps the caption off its field; the captions of the two optional
    // fields above are used as they stand.
    TextThenBox(box, Text(UiTextId::AttributeValue) + u' ', "proOpeAddElmValTxt");

    box = Box(titled(editors, "paneOpeSetAtt", UiTextId::SetAttribute_11440), kEditorBorder, kEditorBackground);
    TextThenBox(box, Text(UiTextId::Name_11054) + u':', "proOpeSetAttNamTxt");
    Break(box);
    TextThenBox(box, Text(UiTextId::Value) + u':', "proOpeSetAttValTxt");

    // Three sources for the text: S, X with its XPath field, and T with a field for typed text. No
    // BR stands before the third choice because the DIV ahead of it already ends the line.
    ChoiceBox(titled(editors, "paneOpeAddTxt", UiTextId::AddText_11450), kEditorBorder, kEditorBackground,
              QStringLiteral("<INPUT id='proOpeAddTxtS' name='proOpeAddTxt' type='radio' value='S' checked='true'/> ")
                  + Markup(UiTextId::SelfText)
                  + QStringLiteral("<BR><INPUT id='proOpeAddTxtX' name='proOpeAddTxt' type='radio' value='X'> ")
                  + Markup(UiTextId::XPath_11343)
                  + QStringLiteral("<DIV style='margin-left:1em'><INPUT id='proOpeAddTxtXPathTxt'/></DIV>"
                                   "<INPUT id='proOpeAddTxtT' name='proOpeAddTxt' type='radio' value='T'> ")
                  + Markup(UiTextId::Text_11056)
                  + QStringLiteral("<DIV style='margin-left:1em'><INPUT id='proOpeAddTxtTxt'/></DIV>"));

    box = Box(titled(editors, "paneOpeSubstitute", UiTextId::SubstituteText), kEditorBorder, kEditorBackground);
    TextThenBox(box, Text(UiTextId::Text_11056) + u' ', "opeSubstitutePat");
    Break(box);
    TextThenBox(box, Text(UiTextId::ReplaceWith) + u' ', "opeSubstituteRep");
    Break(box);
    // Word and ignore case are independent check boxes, so both, one or neither may be set.
    CheckBoxWithText(box, "opeSubstituteW", UiTextId::Word);
    Break(box);
    CheckBoxWithText(box, "opeSubstituteIC", UiTextId::IgnoreCase);

    box = Box(titled(editors, "paneOpeRplcReg", UiTextId::ReplaceByRegularExpression_11470), kEditorBorder,
              kEditorBackground);
    box->setInnerText(Text(UiTextId::PatternMatchAppliesToThisNode));
    // Has its own ids and group name, although it offers the same choice as the node block at the
    // top. Buttons with the same name would form one group, and a choice here would clear the one
    // there.
    ChoiceBox(
        box, "#000080", "#d0e0f0",
        QStringLiteral("<INPUT id='opeRplcRegNodeS' name='opeRplcRegNode' type='radio' value='S' checked='true'/> ")
            + Markup(UiTextId::Itself)
            + QStringLiteral("<BR><INPUT id='opeRplcRegNodeX' name='opeRplcRegNode' type='radio' value='X'> ")
            + Markup(UiTextId::XPath_11343)
            + QStringLiteral("<DIV style='margin-left:1em'><INPUT id='opeRplcRegNodeXPath'></DIV>"));
    // A text node, since setInnerText at this point would delete the choice box just added.
    TextNode(box, Text(UiTextId::TheNodes));
    // Again a group of its own, separate from the general one for name or value, and likewise
    // starting with V.
    ChoiceBox(
        box, "#000080", "#d0e0f0",
        QStringLiteral("<INPUT id='opeRplcRegApplyToNam' name='opeRplcRegApplyTo' type='radio' value='N'> ")
            + Markup(UiTextId::Name_11054)
            + QStringLiteral(
                "<BR><INPUT id='opeRplcRegApplyToVal' name='opeRplcRegApplyTo' type='radio' value='V' checked='true'> ")
            + Markup(UiTextId::Value));
    TextThenBox(box, Text(UiTextId::ReplaceByRegularExpression_11470) + u' ', "opeRplcRegPat");
    Break(box);
    TextThenBox(box, Text(UiTextId::ReplaceWith) + u' ', "opeRplcRegRep");
    Break(box);
    // The three options are separate check boxes, each on its own line through the Break between
    // them.
    CheckBoxWithText(box, "opeRplcRegG", UiTextId::Global);
    Break(box);
    CheckBoxWithText(box, "opeRplcRegIC", UiTextId::IgnoreCase);
    Break(box);
    CheckBoxWithText(box, "opeRplcRegMltLn", UiTextId::ClearThisCheckBoxNotTo);

    HtmlElement* kinds = DropDown(
        Box(titled(editors, "paneOpeCase", UiTextId::Case_11480), kEditorBorder, kEditorBackground), "proOpeCaseSel");
    // The five values are keys and the texts their translations. With none marked as selected, the
    // drop-down starts at lower, so changing the order of these calls changes the initial choice.
    AddOption(kinds, QStringLiteral("lower"), Text(UiTextId::Lower));
    AddOption(kinds, QStringLiteral("upper"), Text(UiTextId::Upper));
    AddOption(kinds, QStringLiteral("capital"), Text(UiTextId::Capital));
    AddOption(kinds, QStringLiteral("lowerFirst"), Text(UiTextId::LowerFirst));
    AddOption(kinds, QStringLiteral("upperFirst"), Text(UiTextId::UpperFirst));

    // The pointer is reused for the next drop-down; from here on options go to proOpeTxtFltrSel,
    // starting at spctrim.
    kinds = DropDown(Box(titled(editors, "paneOpeTxtFltr", UiTextId::Type), kEditorBorder, kEditorBackground),
                     "proOpeTxtFltrSel");
    AddOption(kinds, QStringLiteral("spctrim"), Text(UiTextId::RemoveLeadingAndTrailingSpaces));
    AddOption(kinds, QStringLiteral("spcnorm"), Text(UiTextId::RemoveExcessiveSpaces));
    AddOption(kinds, QStringLiteral("spcrmvall"), Text(UiTextId::RemoveAllSpaces));
    AddOption(kinds, QStringLiteral("jpnnorm"), Text(UiTextId::NormalizeJapaneseLetters));

    // This editor has a title and no fields, so the returned block isn't needed.
    titled(editors, "paneOpeBreak", UiTextId::IfTheNodeAboveIsFound);
}

// ---- Bookmark pane -------------------------------------------------------------

void TaskPanePage::BuildBookmarkPane(HtmlElement* body)
{
    HtmlElement* pane = Pane(body, "paneBookmark");

    HtmlElement* f =
        Section(pane, Text(UiTextId::SearchBookmarksCollection), {"#d0d0b0", "#808000", "#d8c890", "#d0c060"});
    // Ids in this section begin with bkm, those in the two sections below with bmk. Lookup by id
    // is exact, so the two spellings must be kept apart.
    KeywordSearch(f, "bkmSeaKeyTxt", "bkmSeaBtn", Text(UiTextId::SearchResult) + u':', "bkmResSel");
    Button(f, "bkmRemoveBtn", UiTextId::Remove_411, UiTextId::RemoveTheSelectedItemFromThe_11602);
    Button(f, "bkmRemoveAllBtn", UiTextId::RemoveAll_412, UiTextId::RemoveAllItemsInTheList_11603);

    f = Section(pane, Text(UiTextId::AddBookmark), {"#a0c0d0", "#008080", "#90d0d0", "#60c0d0"});
    Label(f, Text(UiTextId::AddSelectedNode));
    // The three Add buttons share one caption; the label above and the tooltip tell the user which
    // is meant, and the id tells the code.
    Button(f, "bmkAddCurBtn", UiTextId::Add, UiTextId::AddTheSelectedNodeToThe);
    Label(f, Text(UiTextId::AddSelectedElementWithId));
    Button(f, "bmkAddCurIdBtn", UiTextId::Add, UiTextId::AddTheSelectedElementWithId);
    Label(f, Text(UiTextId::AddSearchResult));
    Button(f, "bmkAddSeaBtn", UiTextId::Add, UiTextId::AddTheSearchResultToThe);
    Label(f, Text(UiTextId::Keywords) + u' ');
    // The one field with a value of its own; not a UI text, so the same in
    // every language.
    TextBox(f, "bmkAddKeyTxt")->setValue(QStringLiteral("bookmark"));

    // The id is on the header, so it covers the title and all details of the current bookmark.
    f = Section(pane, Text(UiTextId::CurrentBookmark), {"#c0d0a0", "#008000", "#d0e080", "#c0d060"}, "bmkCur");
    // Keywords get a SPAN within the label and so stand on its line. The document and the XPath
    // further down get a DIV of their own below their labels, which leaves them the full width.
    LabelWithSpan(f, Text(UiTextId::Keywords) + u' ', "bmkCurKey");
    TextBox(f, "bmkCurKeyTxt");
    Break(f);
    Button(f, "bmkChaKeyBtn", UiTextId::ChangeKeywords);
    Label(f, Text(UiTextId::Document) + u':');
    EmptyElement(f, "DIV", "bmkDoc");
    Label(f, Text(UiTextId::XPath_11060) + u':');
    EmptyElement(f, "DIV", "bmkXpath");
}

// ---- Transform pane ------------------------------------------------------------

void TaskPanePage::BuildTransformPane(HtmlElement* body)
{
    HtmlElement* pane = Pane(body, "paneTransform");

    HtmlElement* f = Section(pane, Text(UiTextId::XSLT) + u':', {"#f8e0a0", "#800000", "#f8f0d0", "#f0d0b0"});
    // Joined from two UI texts, so XSLT comes first in every interface language.
    Label(f, Text(UiTextId::XSLT) + u' ' + Text(UiTextId::Document));
    // The text for no document and the drop-down have separate blocks, and both are built. Their
    // ids allow one to be shown in place of the other.
    Block(f, "paneTraBlank")->setInnerText(Text(UiTextId::NoDocument));
    // Created without options; only the list itself is set up by the build.
    DropDown(Block(f, "paneTraXslt"), "traXsltSel");
    Label(f, Text(UiTextId::TransformDocument));
    // This button and the two after it have the same caption, so their ids and tooltips are what
    // distinguish them.
    Button(f, "traTraBtn", UiTextId::Transform, UiTextId::CreateNewDocumentByTransformingThe);
    Label(f, Text(UiTextId::TransformDocumentToWebBrowser));
    Button(f, "traTraWebDocBtn", UiTextId::Transform, UiTextId::TransformTheWholeCurrentDocumentAnd);
    Label(f, Text(UiTextId::TransformFromSelectionToPalette));
    Button(f, "traTraNodPltBtn", UiTextId::Transform, UiTextId::CreateNewNodesByTransformingThe);

    f = Section(pane, Text(UiTextId::SortElements), {"#e0f0a0", "#008000", "#f0f0d0", "#d0e0b0"});
    Label(f, Text(UiTextId::AbsoluteXPathOfElementsToBe));
    TextBox(f, "traSrtXPathTxt");
    Label(f, Text(UiTextId::XPathRelativeToEachElementWhose));
    TextBox(f, "traSrtKeyXPathTxt");
    Label(f, Text(UiTextId::SortingComparisonMethod));
    HtmlElement* kind = DropDown(f, "traSrtKeyTypeSel");
    // Marked as selected explicitly, so text remains the initial comparison even if another option
    // is put before it.
    AddOption(kind, QStringLiteral("text"), Text(UiTextId::Text_11724), true);
    AddOption(kind, QStringLiteral("number"), Text(UiTextId::Number));
    Label(f, Text(UiTextId::SortOrder));
    // Ascending, A, is the initial order. The border repeats the section's border colour, while
    // the background is a shade of its own.
    ChoiceBox(f, "#008000", "#d0e8d0",
              QStringLiteral("<INPUT id='traSortOdrA' name='traSortOdr' type='radio' value='A' checked='true'/> ")
                  + Markup(UiTextId::Ascending)
                  + QStringLiteral("<BR><INPUT id='traSortOdrD' name='traSortOdr' type='radio' value='D'> ")
                  + Markup(UiTextId::Descending));
    // One UI text serves twice: with a colon as the label and unchanged as the button's tooltip.
    Label(f, Text(UiTextId::ExecuteSort) + u':');
    Button(f, "traSrtBtn", UiTextId::Sort, UiTextId::ExecuteSort);
}
