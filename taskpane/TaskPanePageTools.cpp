// The Procedure, Bookmark and Transform panes of the task pane's page.
#include "taskpane/TaskPanePage.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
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

    HtmlElement* f = Section(pane, Text(11301), {"#a0d0f0", "#000080", "#b0d8ff", "#a8d0e0"});
    Button(f, "proSeaAddNewBtn", 11302);
    Break(f);
    KeywordSearch(f, "proSeaKeyTxt", "proSeaSeaBtn", Text(11303), "proSeaResSel");
    Button(f, "proSeaRmvBtn", 411, 11304);

    HtmlElement* current = Block(pane, "paneProCur");

    f = Section(current, Text(11310), {"#e0e0c0", "#808000", "#e4e4d4", "#e0d0c0"});
    CurrentItem(f, {"proCurNam", "proCurNamTxt", "proCurChaNamBtn", "proCurDupBtn", 414, 11311, "proCurKey",
                    "proCurKeyTxt", "proCurChaKeyBtn"});
    Label(f, Text(11312));
    Button(f, "proCurExecBtn", 2201);
    Label(f, Text(11320));
    List(f, "proCurOpeSel");
    Break(f);
    Button(f, "proCurRmvBtn", 411);
    Button(f, "proCurMvTop", 11321);
    Button(f, "proCurMvUp", 11322);
    Button(f, "proCurMvDown", 11323);
    Button(f, "proCurMvLast", 11324);
    Label(f, Text(11330));
    HtmlElement* methods = DropDown(f, "proOpeMthSel");
    if (Manager* m = GlobalModule::gManager.get()) {
        // The dictionary's own order, which is the order of the editors.
        for (const auto& entry : m->OperationDisplayNames())
            AddOption(methods, entry.first, m->GetOperationDisplayName(entry.first));
    }
    Break(f);
    Button(f, "proCurAppBtn", 11331);
    Button(f, "proCurInsBtn", 11332);

    f = Section(current, Text(11340), {"#d4e4c8", "#008000", "#e8f0e8", nullptr}, "paneOperation");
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
                  + Markup(11342)
                  + QStringLiteral("<BR><INPUT id='proOpeNodeX' name='proOpeNode' type='radio' value='X'> ")
                  + Markup(11343)
                  + QStringLiteral("<DIV style='margin-left:1em'><INPUT id='proOpeNodeXPath'/></DIV>"));

    b = titled(frame, "paneOpeApplyTo", 11344);
    ChoiceBox(b, kEditorBorder, kEditorBackground,
              QStringLiteral("<INPUT id='proOpeApplyToNam' name='proOpeApplyTo' type='radio' value='N'> ")
                  + Markup(11054)
                  + QStringLiteral("<BR><INPUT id='proOpeApplyToVal' name='proOpeApplyTo' type='radio' value='V' checked='true'> ")
                  + Markup(11055));

    b = titled(frame, "paneOpeAddNodLct", 11345);
    HtmlElement* location = DropDown(Box(b, kEditorBorder, kEditorBackground), "proOpeAddNodLctSel");
    AddOption(location, QStringLiteral("append"), Text(11052));
    AddOption(location, QStringLiteral("insert"), Text(11051));
    AddOption(location, QStringLiteral("appendChild"), Text(11053));

    HtmlElement* editors = Block(frame, "paneOpe");

    HtmlElement* box = Box(titled(editors, "paneOpeRmvNd", 11411), kEditorBorder, kEditorBackground);
    CheckBoxWithText(box, "opeRmvDescendant", 11412);

    HtmlElement* copy = titled(editors, "paneOpeCopy", 11420);
    ChoiceBox(copy, kEditorBorder, kEditorBackground,
              QStringLiteral("<INPUT id='opeCopyS' name='opeCopy' type='radio' value='S' checked='true'/> ")
                  + Markup(11342)
                  + QStringLiteral("<BR><INPUT id='opeCopyX' name='opeCopy' type='radio' value='X'> ")
                  + Markup(11343)
                  + QStringLiteral("<DIV style='margin-left:1em'><INPUT id='opeCopyXPath'></DIV>"));
    CheckBoxWithText(copy, "opeCopyRmv", 11421);
    Break(copy);
    CheckBoxWithText(copy, "opeCopyChildren", 11422);

    box = Box(titled(editors, "paneOpeAddElm", 11430), kEditorBorder, kEditorBackground);
    box->setInnerText(Text(11431));
    TextBox(box, "proOpeAddElmTxt");
    Break(box);
    TextThenBox(box, Text(11432), "proOpeAddElmNsTxt");
    Break(box);
    TextThenBox(box, Text(11433), "proOpeAddElmNamTxt");
    Break(box);
    TextThenBox(box, Text(11266) + u' ', "proOpeAddElmValTxt");

    box = Box(titled(editors, "paneOpeSetAtt", 11440), kEditorBorder, kEditorBackground);
    TextThenBox(box, Text(11054) + u':', "proOpeSetAttNamTxt");
    Break(box);
    TextThenBox(box, Text(11055) + u':', "proOpeSetAttValTxt");

    ChoiceBox(titled(editors, "paneOpeAddTxt", 11450), kEditorBorder, kEditorBackground,
              QStringLiteral("<INPUT id='proOpeAddTxtS' name='proOpeAddTxt' type='radio' value='S' checked='true'/> ")
                  + Markup(11451)
                  + QStringLiteral("<BR><INPUT id='proOpeAddTxtX' name='proOpeAddTxt' type='radio' value='X'> ")
                  + Markup(11343)
                  + QStringLiteral("<DIV style='margin-left:1em'><INPUT id='proOpeAddTxtXPathTxt'/></DIV>"
                                   "<INPUT id='proOpeAddTxtT' name='proOpeAddTxt' type='radio' value='T'> ")
                  + Markup(11056)
                  + QStringLiteral("<DIV style='margin-left:1em'><INPUT id='proOpeAddTxtTxt'/></DIV>"));

    box = Box(titled(editors, "paneOpeSubstitute", 11460), kEditorBorder, kEditorBackground);
    TextThenBox(box, Text(11056) + u' ', "opeSubstitutePat");
    Break(box);
    TextThenBox(box, Text(11461) + u' ', "opeSubstituteRep");
    Break(box);
    CheckBoxWithText(box, "opeSubstituteW", 11262);
    Break(box);
    CheckBoxWithText(box, "opeSubstituteIC", 11264);

    box = Box(titled(editors, "paneOpeRplcReg", 11470), kEditorBorder, kEditorBackground);
    box->setInnerText(Text(11471));
    ChoiceBox(box, "#000080", "#d0e0f0",
              QStringLiteral("<INPUT id='opeRplcRegNodeS' name='opeRplcRegNode' type='radio' value='S' checked='true'/> ")
                  + Markup(11342)
                  + QStringLiteral("<BR><INPUT id='opeRplcRegNodeX' name='opeRplcRegNode' type='radio' value='X'> ")
                  + Markup(11343)
                  + QStringLiteral("<DIV style='margin-left:1em'><INPUT id='opeRplcRegNodeXPath'></DIV>"));
    TextNode(box, Text(11472));
    ChoiceBox(box, "#000080", "#d0e0f0",
              QStringLiteral("<INPUT id='opeRplcRegApplyToNam' name='opeRplcRegApplyTo' type='radio' value='N'> ")
                  + Markup(11054)
                  + QStringLiteral("<BR><INPUT id='opeRplcRegApplyToVal' name='opeRplcRegApplyTo' type='radio' value='V' checked='true'> ")
                  + Markup(11055));
    TextThenBox(box, Text(11470) + u' ', "opeRplcRegPat");
    Break(box);
    TextThenBox(box, Text(11461) + u' ', "opeRplcRegRep");
    Break(box);
    CheckBoxWithText(box, "opeRplcRegG", 11473);
    Break(box);
    CheckBoxWithText(box, "opeRplcRegIC", 11264);
    Break(box);
    CheckBoxWithText(box, "opeRplcRegMltLn", 11267);

    HtmlElement* kinds = DropDown(Box(titled(editors, "paneOpeCase", 11480), kEditorBorder, kEditorBackground),
                                  "proOpeCaseSel");
    AddOption(kinds, QStringLiteral("lower"), Text(11481));
    AddOption(kinds, QStringLiteral("upper"), Text(11482));
    AddOption(kinds, QStringLiteral("capital"), Text(11483));
    AddOption(kinds, QStringLiteral("lowerFirst"), Text(11484));
    AddOption(kinds, QStringLiteral("upperFirst"), Text(11485));

    kinds = DropDown(Box(titled(editors, "paneOpeTxtFltr", 11490), kEditorBorder, kEditorBackground),
                     "proOpeTxtFltrSel");
    AddOption(kinds, QStringLiteral("spctrim"), Text(11491));
    AddOption(kinds, QStringLiteral("spcnorm"), Text(11492));
    AddOption(kinds, QStringLiteral("spcrmvall"), Text(11493));
    AddOption(kinds, QStringLiteral("jpnnorm"), Text(11494));

    titled(editors, "paneOpeBreak", 11501);
}

// ---- Bookmark pane -------------------------------------------------------------

void TaskPanePage::BuildBookmarkPane(HtmlElement* body)
{
    HtmlElement* pane = Pane(body, "paneBookmark");

    HtmlElement* f = Section(pane, Text(11601), {"#d0d0b0", "#808000", "#d8c890", "#d0c060"});
    KeywordSearch(f, "bkmSeaKeyTxt", "bkmSeaBtn", Text(11002) + u':', "bkmResSel");
    Button(f, "bkmRemoveBtn", 411, 11602);
    Button(f, "bkmRemoveAllBtn", 412, 11603);

    f = Section(pane, Text(11610), {"#a0c0d0", "#008080", "#90d0d0", "#60c0d0"});
    Label(f, Text(11611));
    Button(f, "bmkAddCurBtn", 413, 11612);
    Label(f, Text(11613));
    Button(f, "bmkAddCurIdBtn", 413, 11614);
    Label(f, Text(11615));
    Button(f, "bmkAddSeaBtn", 413, 11616);
    Label(f, Text(11135) + u' ');
    // The one field with a value of its own; not a UI text, so the same in
    // every language.
    TextBox(f, "bmkAddKeyTxt")->setValue(QStringLiteral("bookmark"));

    f = Section(pane, Text(11620), {"#c0d0a0", "#008000", "#d0e080", "#c0d060"}, "bmkCur");
    LabelWithSpan(f, Text(11135) + u' ', "bmkCurKey");
    TextBox(f, "bmkCurKeyTxt");
    Break(f);
    Button(f, "bmkChaKeyBtn", 11136);
    Label(f, Text(11003) + u':');
    EmptyElement(f, "DIV", "bmkDoc");
    Label(f, Text(11060) + u':');
    EmptyElement(f, "DIV", "bmkXpath");
}

// ---- Transform pane ------------------------------------------------------------

void TaskPanePage::BuildTransformPane(HtmlElement* body)
{
    HtmlElement* pane = Pane(body, "paneTransform");

    HtmlElement* f = Section(pane, Text(11061) + u':', {"#f8e0a0", "#800000", "#f8f0d0", "#f0d0b0"});
    Label(f, Text(11061) + u' ' + Text(11003));
    Block(f, "paneTraBlank")->setInnerText(Text(11702));
    DropDown(Block(f, "paneTraXslt"), "traXsltSel");
    Label(f, Text(11710));
    Button(f, "traTraBtn", 11062, 11711);
    Label(f, Text(11714));
    Button(f, "traTraWebDocBtn", 11062, 11715);
    Label(f, Text(11712));
    Button(f, "traTraNodPltBtn", 11062, 11713);

    f = Section(pane, Text(11720), {"#e0f0a0", "#008000", "#f0f0d0", "#d0e0b0"});
    Label(f, Text(11721));
    TextBox(f, "traSrtXPathTxt");
    Label(f, Text(11722));
    TextBox(f, "traSrtKeyXPathTxt");
    Label(f, Text(11723));
    HtmlElement* kind = DropDown(f, "traSrtKeyTypeSel");
    AddOption(kind, QStringLiteral("text"), Text(11724), true);
    AddOption(kind, QStringLiteral("number"), Text(11725));
    Label(f, Text(11730));
    ChoiceBox(f, "#008000", "#d0e8d0",
              QStringLiteral("<INPUT id='traSortOdrA' name='traSortOdr' type='radio' value='A' checked='true'/> ")
                  + Markup(11731)
                  + QStringLiteral("<BR><INPUT id='traSortOdrD' name='traSortOdr' type='radio' value='D'> ")
                  + Markup(11732));
    Label(f, Text(11740) + u':');
    Button(f, "traSrtBtn", 11741, 11740);
}
