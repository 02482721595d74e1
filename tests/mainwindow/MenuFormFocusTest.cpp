#include "MainWindowFixture.h"

#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlEventSimulator.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

struct Press
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

class MenuFormFocus : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Start();
        QApplication::setActiveWindow(window.get());
    }
    void TearDown() override
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        MainWindowFixture::TearDown();
    }
    // Presses the keys as the user would: an open menu takes them, else the
    // control with the focus.
    void Type(const QList<Press>& presses)
    {
        for (const Press& p : presses) {
            QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                              : QApplication::focusWidget()     ? QApplication::focusWidget()
                                                                : window.get();
            QTest::keyClick(target, p.key, p.modifiers);
        }
    }
    static bool InView(const frmView* view)
    {
        const QWidget* focus = QApplication::focusWidget();
        return focus && (focus == view || view->isAncestorOf(focus));
    }
};

// Every form a menu opens takes the keys, whatever the menus were opened and
// closed with before (here: Alt+E, Escape, then Alt+E and the item's access
// keys): the view has the keyboard focus and the form's first field the
// page's, the menu bar has let go (a letter opens no menu), and Escape in the
// field closes the form.
TEST_F(MenuFormFocus, EveryMenuOpenedFormTakesTheKeys)
{
    struct Row
    {
        const char* item;
        QList<Press> keys; // after Alt+E
    };
    const Row rows[] = {
        {"Add Attribute", {{Qt::Key_A}}},
        {"Element > Append as Child", {{Qt::Key_E}, {Qt::Key_C}}},
        {"Text > Append as Child", {{Qt::Key_T}, {Qt::Key_C}}},
        {"Comment > Append as Child", {{Qt::Key_M}, {Qt::Key_C}}},
        {"CData Section > Append as Child", {{Qt::Key_O}, {Qt::Key_C}}},
        {"Processing Instruction > Append as Child", {{Qt::Key_I}, {Qt::Key_C}}},
        {"Modify Node > Modify Node", {{Qt::Key_Y}, {Qt::Key_N}}},
        {"Modify Node > Modify Source", {{Qt::Key_Y}, {Qt::Key_S}}},
    };
    for (const Row& row : rows) {
        const std::string where = row.item;
        window->MdiArea()->closeAllSubWindows();
        frmView* view = OpenView(QStringLiteral("<r a='1'><b/></r>"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->IsViewReady(); })) << where;
        ASSERT_TRUE(view->SelectXmlNode(view->Document()->DomDocument().documentElement())) << where;
        window->FocusActiveWindow();

        Type({{Qt::Key_E, Qt::AltModifier}, {Qt::Key_Escape}, {Qt::Key_E, Qt::AltModifier}});
        Type(row.keys);
        ASSERT_TRUE(view->EditSession().IsOpen()) << where << ": no form opened";
        EXPECT_TRUE(QTest::qWaitFor([&] { return InView(view) && !QApplication::activePopupWidget(); }))
            << where << ": the keys stay with "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        qrx::html::HtmlElement* active = view->HtmlDocument()->activeElement();
        ASSERT_NE(active, nullptr) << where;
        EXPECT_TRUE(active->is("INPUT") || active->is("TEXTAREA")) << where;

        // A letter is typed, not taken as a menu's access key.
        Type({{Qt::Key_F}});
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << where << ": a letter opened a menu";
        EXPECT_EQ(window->menuBar()->activeAction(), nullptr) << where;
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();

        qrx::html::HtmlEventSimulator(view->HtmlDocument()).keyDown(active, 27);
        EXPECT_FALSE(view->EditSession().IsOpen()) << where << ": Escape left the form open";
    }
}

} // namespace
