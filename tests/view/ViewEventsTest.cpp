#include "EditTestSupport.h"

#include "core/UiTextNames.h"
#include "platform/html/HtmlConsumedKeys.h"
#include "platform/html/HtmlRef.h"
#include "platform/html/HtmlSerializer.h"
#include "platform/ui/PanelStatusBar.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <vector>

namespace viewtest {
namespace {

using ViewEvents = EditFixture;

// Clicks in the tree: a node selects it, the empty page clears the
// selection, a placeholder reveals and selects the first node it hides.
TEST_F(ViewEvents, ClicksSelectClearAndReveal)
{
    OpenEdit(QStringLiteral("<r a='1'><x>t</x><y/><z/></r>"));
    const auto content = [&](const char* xpath) { return view->ContentSpanOf(DivOf(QLatin1String(xpath))); };

    EXPECT_TRUE(simulator->click(content("/r/@a")).returnValue);
    EXPECT_EQ(view->SelectedNode(), Select(QStringLiteral("/r/@a")));
    EXPECT_FALSE(frmViewTestAccess::ViewStatusText(*view).isEmpty());
    // The icon is part of the node too.
    simulator->click(view->IconSpanOf(DivOf(QStringLiteral("/r/x"))));
    EXPECT_EQ(view->SelectedNode(), Select(QStringLiteral("/r/x")));

    EXPECT_TRUE(simulator->click(view->HtmlBody()).returnValue);
    EXPECT_EQ(frmViewTestAccess::SelectedDiv(*view), nullptr);
    EXPECT_TRUE(frmViewTestAccess::ViewStatusText(*view).isEmpty());

    // The placeholder after x stands for y and z.
    HtmlElement* placeholder = view->PlaceholderAfter(DivOf(QStringLiteral("/r/x")), DomNodeType::Element);
    ASSERT_NE(placeholder, nullptr);
    simulator->click(view->ContentSpanOf(placeholder));
    EXPECT_EQ(view->SelectedNode(), Select(QStringLiteral("/r/y")));
    ExpectInStep();
    EXPECT_TRUE(window.reports.isEmpty()) << "selecting reports nothing";
}

// A double click opens the node's form; where there is no node it returns
// false so that the page selects no word.
TEST_F(ViewEvents, DoubleClicksOpenFormsOrSayError)
{
    OpenEdit(QStringLiteral("<!DOCTYPE r [<!ENTITY e 'x'>]><r><x/><y/></r>"));
    HtmlElement* placeholder = view->PlaceholderAfter(DivOf(QStringLiteral("/r/x")), DomNodeType::Element);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(simulator->dblClick(placeholder).returnValue);
    EXPECT_FALSE(simulator->dblClick(view->ChildContainerOf(DivOf(QStringLiteral("/r")))).returnValue);
    EXPECT_TRUE(simulator->dblClick(view->HtmlBody()).returnValue);
    EXPECT_EQ(view->EditSession().Kind(), EditKind::None);

    // A document type has no form: nothing stays selected and the main
    // window shows "Error".
    HtmlElement* doctype = view->Renderer().Links().HtmlNodeOf(document->DomDocument().firstChild());
    ASSERT_NE(doctype, nullptr);
    simulator->click(view->ContentSpanOf(doctype));
    EXPECT_TRUE(simulator->dblClick(view->ContentSpanOf(doctype)).returnValue);
    EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
    EXPECT_EQ(frmViewTestAccess::SelectedDiv(*view), nullptr);
    EXPECT_EQ(window.statusTexts, QList<UiTextId>{UiTextId::Error});

    EXPECT_TRUE(simulator->dblClick(view->ContentSpanOf(DivOf(QStringLiteral("/r/x")))).returnValue);
    EXPECT_EQ(view->EditSession().Kind(), EditKind::Node);
    EXPECT_EQ(view->EditSession().EditedHtml(), DivOf(QStringLiteral("/r/x")));
    EXPECT_EQ(window.reports, QList<bool>{true});
    // The field has the focus, ready for typing.
    EXPECT_EQ(view->HtmlDocument()->activeElement(), Controls().value(0));
}

// While a form is open only its buttons and fields count; OK commits and
// reports, Cancel puts the node back and reports success.
TEST_F(ViewEvents, FormButtonsCommitAndCancel)
{
    OpenEdit(QStringLiteral("<r><x>old</x><y/></r>"));
    ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("/r/x/text()"))));
    HtmlElement* text = DivOf(QStringLiteral("/r/x/text()"));
    simulator->dblClick(view->ContentSpanOf(text));
    ASSERT_EQ(view->EditSession().Kind(), EditKind::Node);
    window.reports.clear();

    // Clicks elsewhere in the tree change nothing.
    simulator->click(view->ContentSpanOf(DivOf(QStringLiteral("/r/x"))));
    EXPECT_EQ(frmViewTestAccess::SelectedDiv(*view), nullptr);
    EXPECT_EQ(view->EditSession().Kind(), EditKind::Node);
    EXPECT_TRUE(window.reports.isEmpty());
    // A double click in the field selects its text and opens nothing else.
    EXPECT_TRUE(simulator->dblClick(Controls()[0]).returnValue);
    EXPECT_EQ(view->EditSession().EditedHtml(), text);
    // Text can be selected in the field only.
    EXPECT_TRUE(simulator->selectStart(Controls()[0]).returnValue);
    EXPECT_FALSE(simulator->selectStart(view->HtmlBody()).returnValue);

    // A refused value: the click reports the reason and the form stays.
    Controls()[0]->setValue(QStringLiteral("bad\x01"));
    EXPECT_FALSE(simulator->click(Button("editOK")).returnValue);
    EXPECT_EQ(window.reports, QList<bool>{false});
    EXPECT_EQ(Status(), UiText(UiTextId::TextContainsSomeForbiddenCharacters));
    EXPECT_EQ(view->EditSession().Kind(), EditKind::Node);

    // What the user typed arrives with the click.
    Controls()[0]->setValue(QString());
    simulator->type(Controls()[0], QStringLiteral("New"));
    EXPECT_TRUE(simulator->click(Button("editOK")).returnValue);
    EXPECT_EQ(window.reports, (QList<bool>{false, true}));
    EXPECT_EQ(Select(QStringLiteral("/r/x/text()")).nodeValue(), QStringLiteral("New"));
    EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
    EXPECT_EQ(view->SelectedNode(), Select(QStringLiteral("/r/x/text()")));
    ExpectInStep();

    simulator->dblClick(view->ContentSpanOf(text));
    ASSERT_EQ(view->EditSession().Kind(), EditKind::Node);
    Controls()[0]->setValue(QStringLiteral("dropped"));
    EXPECT_TRUE(simulator->click(Button("editCancel")).returnValue);
    EXPECT_EQ(window.reports.last(), true);
    EXPECT_EQ(Select(QStringLiteral("/r/x/text()")).nodeValue(), QStringLiteral("New"));
    EXPECT_EQ(view->SelectedNode(), Select(QStringLiteral("/r/x/text()")));
    ExpectInStep();

    // A click on the page while a form is open clears the selection; the
    // form stays.
    simulator->dblClick(view->ContentSpanOf(text));
    EXPECT_TRUE(simulator->click(view->HtmlBody()).returnValue);
    EXPECT_EQ(view->EditSession().Kind(), EditKind::Node);
}

// Keys go to the shortcut dispatcher while no form is open, and only then.
TEST_F(ViewEvents, KeysReachTheDispatcherWithoutAForm)
{
    OpenEdit(QStringLiteral("<r><x>t</x></r>"));
    using Key = RecordingShortcutKeyDispatcher::Key;
    simulator->keyDown(view->HtmlBody(), 46, true, false, true);
    simulator->keyDown(view->HtmlBody(), 113);
    EXPECT_EQ(keys.keys, (QList<Key>{{46, true, false, true}, {113, false, false, false}}));

    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r/x"))));
    ASSERT_TRUE(view->BeginEdit(ModifyMode::Node));
    simulator->key(Controls()[0], 65);
    simulator->keyDown(Controls()[0], 113);
    EXPECT_EQ(keys.keys.size(), 2) << "keys in a form belong to the form";
}

// A shortcut that opens a form keeps its own character out of it; the
// keys after it are typed as usual.
TEST_F(ViewEvents, AShortcutThatOpensAFormTypesNothingIntoIt)
{
    OpenEdit(QStringLiteral("<r><x>t</x></r>"));
    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r/x"))));
    keys.onKey = [&](const RecordingShortcutKeyDispatcher::Key& k) {
        if (k.code == 69)
            view->BeginEdit(ModifyMode::Node);
        return 2;
    };
    // The shortcut took the key: the page does not act on it too.
    EXPECT_FALSE(simulator->keyDown(view->HtmlBody(), 69).returnValue);
    ASSERT_EQ(view->EditSession().Kind(), EditKind::Node);
    EXPECT_FALSE(simulator->keyPress(Controls()[0], 'e').returnValue);
    simulator->keyDown(Controls()[0], 70);
    EXPECT_TRUE(simulator->keyPress(Controls()[0], 'f').returnValue);
    // Without any form, characters are the page's to handle.
    view->CancelNodeEdit();
    simulator->keyDown(view->HtmlBody(), 71);
    EXPECT_TRUE(simulator->keyPress(view->HtmlBody(), 'g').returnValue);
}

// Tab in the tree keeps the focus in the view; Ctrl+Tab lets it leave.
TEST_F(ViewEvents, TabKeepsTheFocusInTheView)
{
    OpenEdit(QStringLiteral("<r><x>t</x></r>"));
    qrx::html::HtmlDocument* page = view->HtmlDocument();
    HtmlElement* elsewhere = DivOf(QStringLiteral("/r/x"));

    elsewhere->focus();
    simulator->keyDown(view->HtmlBody(), 9, false, true, false);
    simulator->blur();
    EXPECT_EQ(page->activeElement(), elsewhere);

    simulator->keyDown(view->HtmlBody(), 9);
    elsewhere->focus();
    simulator->blur();
    EXPECT_EQ(page->activeElement(), view->HtmlBody());
    // Only once: the flag went with the blur.
    elsewhere->focus();
    simulator->blur();
    EXPECT_EQ(page->activeElement(), elsewhere);

    // A focus in between forgets the Tab.
    simulator->keyDown(view->HtmlBody(), 9);
    simulator->focus();
    elsewhere->focus();
    simulator->blur();
    EXPECT_EQ(page->activeElement(), elsewhere);
}

// A click on the view's status bar brings the focus back to the tree.
TEST_F(ViewEvents, AClickOnTheStatusBarFocusesTheView)
{
    OpenEdit(QStringLiteral("<r><x>t</x></r>"));
    DivOf(QStringLiteral("/r/x"))->focus();
    auto* bar = view->findChild<PanelStatusBar*>(QStringLiteral("staViewStatusBar"));
    ASSERT_NE(bar, nullptr);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &release);
    EXPECT_EQ(view->HtmlDocument()->activeElement(), view->HtmlBody());
}

// The node under the pointer is underlined through its runtime style only:
// nothing of it reaches the page's markup.
TEST_F(ViewEvents, ThePointerUnderlinesOneNode)
{
    OpenEdit(QStringLiteral("<r a='1' b='2'><x/><y/></r>"));
    HtmlElement* a = DivOf(QStringLiteral("/r/@a"));
    HtmlElement* b = DivOf(QStringLiteral("/r/@b"));
    HtmlElement* r = DivOf(QStringLiteral("/r"));
    const QString markup = qrx::html::HtmlSerializer::outerHTML(view->HtmlBody());

    simulator->hover(nullptr, view->ContentSpanOf(a));
    EXPECT_TRUE(a->runtimeStyle().textDecorationUnderline());
    EXPECT_FALSE(b->runtimeStyle().textDecorationUnderline());
    EXPECT_FALSE(r->runtimeStyle().textDecorationUnderline());
    EXPECT_EQ(qrx::html::HtmlSerializer::outerHTML(view->HtmlBody()), markup);
    simulator->hover(view->ContentSpanOf(a), view->ContentSpanOf(b));
    EXPECT_FALSE(a->runtimeStyle().textDecorationUnderline());
    EXPECT_TRUE(b->runtimeStyle().textDecorationUnderline());

    HtmlElement* placeholder = view->PlaceholderAfter(DivOf(QStringLiteral("/r/x")), DomNodeType::Element);
    ASSERT_NE(placeholder, nullptr);
    simulator->hover(view->ContentSpanOf(b), view->ContentSpanOf(placeholder));
    EXPECT_FALSE(placeholder->runtimeStyle().textDecorationUnderline());
    EXPECT_FALSE(b->runtimeStyle().textDecorationUnderline());
    EXPECT_FALSE(r->runtimeStyle().textDecorationUnderline());

    // The pointer rests on a form's OK button, which the commit takes away:
    // leaving it still takes the underline off its node.
    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r/@a"))));
    ASSERT_TRUE(view->BeginEdit(ModifyMode::Node));
    // Held, as the page holds the element it last reported under the pointer.
    const qrx::html::HtmlRef<HtmlElement> ok = Button("editOK");
    simulator->hover(nullptr, ok);
    EXPECT_TRUE(a->runtimeStyle().textDecorationUnderline());
    simulator->click(ok);
    ASSERT_EQ(view->EditSession().Kind(), EditKind::None);
    simulator->hover(ok, view->ContentSpanOf(r));
    EXPECT_FALSE(a->runtimeStyle().textDecorationUnderline());
    EXPECT_TRUE(r->runtimeStyle().textDecorationUnderline());
}

TEST_F(ViewEvents, TheBrowsersMenuNeverShows)
{
    OpenEdit(QStringLiteral("<r/>"));
    EXPECT_FALSE(simulator->contextMenu(DivOf(QStringLiteral("/r"))).returnValue);
    EXPECT_FALSE(simulator->contextMenu(view->HtmlBody()).returnValue);
}

// Before the first render nothing is handled.
TEST_F(ViewEvents, NothingHappensBeforeTheViewIsReady)
{
    auto doc = MakeDocument(QStringLiteral("<r/>"));
    frmView early;
    ASSERT_TRUE(WaitFor([&] { return early.HtmlDocument() && early.HtmlBody(); }));
    qrx::html::HtmlEventSimulator sim(early.HtmlDocument());
    EXPECT_FALSE(early.IsViewReady());
    sim.keyDown(early.HtmlBody(), 65);
    EXPECT_TRUE(keys.keys.isEmpty());
    EXPECT_FALSE(sim.keyPress(early.HtmlBody(), 'a').returnValue);
    EXPECT_TRUE(sim.dblClick(early.HtmlBody()).returnValue);
    early.CommitEdit();
    early.CancelEdit();
    EXPECT_EQ(early.EditSession().Kind(), EditKind::None);
}

// A key that begins or completes a shortcut is the shortcut's alone: its
// default action is cancelled; a key bound to nothing is the page's.
TEST_F(ViewEvents, ShortcutKeysAreNotThePagesToo)
{
    OpenEdit(QStringLiteral("<r><x>t</x></r>"));
    keys.onKey = [](const RecordingShortcutKeyDispatcher::Key& k) { return k.code == 75 ? 1 : (k.code == 67 ? 2 : 3); };
    EXPECT_FALSE(simulator->keyDown(view->HtmlBody(), 75, false, true, false).returnValue);
    EXPECT_FALSE(simulator->keyDown(view->HtmlBody(), 67, false, true, false).returnValue);
    EXPECT_TRUE(simulator->keyDown(view->HtmlBody(), 88, false, true, false).returnValue);
}

// Enter in a one-line field commits the form as OK does, reporting a refusal
// as OK does; Escape cancels any form; Enter in a text area is a new line;
// neither reaches the shortcut keys.
TEST_F(ViewEvents, EnterCommitsAndEscapeCancelsForms)
{
    OpenEdit(QStringLiteral("<r><x>t</x></r>"));
    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r/x"))));
    ASSERT_TRUE(view->BeginEdit(ModifyMode::Node));
    Fill({QStringLiteral("1bad")});
    EXPECT_FALSE(simulator->keyDown(Controls()[0], 13).returnValue);
    EXPECT_EQ(view->EditSession().Kind(), EditKind::Node);
    EXPECT_EQ(window.reports, QList<bool>{false});
    EXPECT_EQ(manager().StatusMessage(), QStringLiteral("Name contains some forbidden characters."));
    Fill({QStringLiteral("y")});
    EXPECT_FALSE(simulator->keyDown(Controls()[0], 13).returnValue);
    EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
    EXPECT_EQ(window.reports, (QList<bool>{false, true}));
    EXPECT_EQ(Xml().trimmed(), QStringLiteral("<r><y>t</y></r>"));

    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r/y/text()"))));
    ASSERT_TRUE(view->BeginEdit(ModifyMode::Node));
    Fill({QStringLiteral("u")});
    EXPECT_TRUE(simulator->keyDown(Controls()[0], 13).returnValue);
    EXPECT_TRUE(simulator->keyDown(Controls()[0], 13, true, false, false).returnValue);
    EXPECT_EQ(view->EditSession().Kind(), EditKind::Node);
    EXPECT_FALSE(simulator->keyDown(Controls()[0], 27).returnValue);
    EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
    EXPECT_EQ(Xml().trimmed(), QStringLiteral("<r><y>t</y></r>"));
    EXPECT_TRUE(keys.keys.isEmpty());
}

// A job that closes the view while its key is dispatched: the handler
// touches nothing of the view afterwards.
TEST_F(ViewEvents, AJobMayCloseTheViewOfItsKey)
{
    OpenEdit(QStringLiteral("<r><x>t</x></r>"));
    keys.onKey = [&](const RecordingShortcutKeyDispatcher::Key&) {
        view->close();
        return 2;
    };
    EXPECT_FALSE(simulator->keyDown(view->HtmlBody(), 46).returnValue);
    EXPECT_EQ(keys.keys.size(), 1);
}

// Escape leaves exactly what the Cancel button leaves, for every kind of
// form: the document, the page with the rows it had revealed, and the
// selection that the next key moves from.
TEST_F(ViewEvents, EscapeDoesWhatCancelDoes)
{
    QString xml = QStringLiteral("<r a='1'><x>t</x><!--c--><?p d?><![CDATA[s]]><z>");
    for (int i = 0; i < 300; ++i)
        xml += QStringLiteral("<y n='%1'/>").arg(i);
    xml += QStringLiteral("</z></r>");
    const struct
    {
        const char* what;
        const char* select;
        std::function<bool(frmView&)> open;
    } forms[] = {
        {"element name", "/r/x", [](frmView& v) { return v.BeginEdit(ModifyMode::Node); }},
        {"attribute", "/r/@a", [](frmView& v) { return v.BeginEdit(ModifyMode::Node); }},
        {"text", "/r/x/text()", [](frmView& v) { return v.BeginEdit(ModifyMode::Node); }},
        {"comment", "/r/comment()", [](frmView& v) { return v.BeginEdit(ModifyMode::Node); }},
        {"processing instruction", "/r/processing-instruction()",
         [](frmView& v) { return v.BeginEdit(ModifyMode::Node); }},
        {"CDATA section", "/r/text()", [](frmView& v) { return v.BeginEdit(ModifyMode::Node); }},
        {"source of revealed children", "/r/z", [](frmView& v) { return v.BeginEdit(ModifyMode::Source); }},
        {"new element", "/r/x", [](frmView& v) { return v.BeginInsertElement(InsertPosition::Append); }},
        {"new text", "/r/x", [](frmView& v) { return v.BeginInsertText(InsertPosition::LastChild); }},
        {"new attribute", "/r/x", [](frmView& v) { return v.BeginInsertAttribute(); }},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        QStringList outcomes;
        for (const bool escape : {true, false}) {
            OpenEdit(xml);
            // Rows far down the list are shown, as the user scrolled to them.
            ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("/r/z/y[280]"))));
            Show(QString::fromLatin1(form.select));
            ASSERT_TRUE(form.open(*view));
            ASSERT_NE(view->EditSession().Kind(), EditKind::None);
            window.reports.clear();
            if (escape)
                EXPECT_FALSE(simulator->keyDown(Controls()[0], 27).returnValue);
            else
                simulator->click(Button("editCancel"));
            EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
            EXPECT_EQ(window.reports, QList<bool>{true});
            const DomNode selected = view->SelectedNode();
            EXPECT_FALSE(selected.isNull());
            outcomes << Xml() + u'|' + (selected.isNull() ? QString() : selected.nodeName() + selected.nodeValue())
                            + u'|' + qrx::html::HtmlSerializer::outerHTML(view->HtmlBody());
        }
        EXPECT_EQ(outcomes[0], outcomes[1]);
    }
    EXPECT_TRUE(keys.keys.isEmpty());
}

// Ctrl+Enter commits from any field of any form, a text area too; Enter or
// Space on the focused OK or Cancel button presses it, also when the key is a
// shortcut's and the page does not press the button itself.
TEST_F(ViewEvents, KeysCommitFromAnyFieldAndPressTheFocusedButton)
{
    OpenEdit(QStringLiteral("<r a='1'><x>t</x><!--c--></r>"));
    // Enter is the shipped binding of the document views; Space is no one's.
    qrx::html::HtmlConsumedKeys::Set({{13, false, false, false}}, false);
    const struct
    {
        const char* what;
        const char* select;
        std::function<HtmlElement*(ViewEvents&)> target;
        int key;
        bool ctrl;
        bool handled; // the view takes the key; otherwise the page's own default does
        const char* xml;
    } cases[] = {
        {"Ctrl+Enter in a text area", "/r/x/text()", [](ViewEvents& f) { return f.Controls()[0]; }, 13, true, true,
         "<r a=\"1\"><x>v</x><!--c--></r>"},
        {"Ctrl+Enter in the attribute's value", "/r/@a", [](ViewEvents& f) { return f.Controls()[1]; }, 13, true, true,
         "<r a=\"v\"><x>t</x><!--c--></r>"},
        {"Ctrl+Enter in the name", "/r/@a", [](ViewEvents& f) { return f.Controls()[0]; }, 13, true, true,
         "<r a=\"v\"><x>t</x><!--c--></r>"},
        {"Enter on OK", "/r/comment()", [](ViewEvents& f) { return f.Button("editOK"); }, 13, false, true,
         "<r a=\"1\"><x>t</x><!--v--></r>"},
        {"Enter on Cancel", "/r/comment()", [](ViewEvents& f) { return f.Button("editCancel"); }, 13, false, true,
         "<r a=\"1\"><x>t</x><!--c--></r>"},
        {"Space on OK, pressed by the page", "/r/comment()", [](ViewEvents& f) { return f.Button("editOK"); }, 32,
         false, false, "<r a=\"1\"><x>t</x><!--c--></r>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenEdit(QStringLiteral("<r a='1'><x>t</x><!--c--></r>"));
        Show(QString::fromLatin1(c.select));
        ASSERT_TRUE(view->BeginEdit(ModifyMode::Node));
        QStringList values;
        for (int i = 0; i < Controls().size(); ++i)
            values << (i + 1 == Controls().size() ? QStringLiteral("v") : Controls()[i]->value());
        Fill(values);
        window.reports.clear();
        EXPECT_EQ(simulator->keyDown(c.target(*this), c.key, false, c.ctrl, false).returnValue, !c.handled);
        EXPECT_EQ(view->EditSession().Kind() == EditKind::None, c.handled);
        // As a vector: QList compares two empty lists with memcmp on null data.
        EXPECT_EQ(std::vector<bool>(window.reports.cbegin(), window.reports.cend()),
                  c.handled ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_EQ(Xml().trimmed(), QString::fromLatin1(c.xml));
    }
    EXPECT_TRUE(keys.keys.isEmpty());
    qrx::html::HtmlConsumedKeys::Set({}, false);
}

} // namespace
} // namespace viewtest
