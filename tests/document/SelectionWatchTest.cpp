// The watch a view puts around an XPath selection: once the selection has run
// a moment it shows the please-wait window with a Cancel; the Cancel ends the
// selection as cancelled with no node, and the window goes with the watch.

#include "XmlToolsTestSupport.h"

#include "document/SelectionWatch.h"

#include <QCoreApplication>
#include <QTimer>

#include <functional>

using namespace xmltools_test;

namespace {

DomDocument ManyItems(XmlTools& tools)
{
    QString xml = QStringLiteral("<r>");
    for (int i = 0; i < 3000; ++i)
        xml += QStringLiteral("<a/>");
    xml += QStringLiteral("</r>");
    DomDocument d = tools.CreateDomDocument(false, false, false);
    EXPECT_TRUE(d.loadXML(xml));
    return d;
}

// Where the Cancel is pressed: as the window shows, or from the first
// window events the watch lets run after that.
enum class Press { AsItShows, FromEvents, Never };

TEST(SelectionWatch, TheCancelOfItsWindowEndsTheSelection)
{
    XmlTools tools;
    DomDocument d = ManyItems(tools);
    // Every item counts the items before it: millions of steps.
    const QString costly = QStringLiteral("//a[count(preceding::a) + count(following::a) >= 0][last()]");
    SelectionWatch::SetShowAfter(0);
    const struct
    {
        const char* name;
        Press press;
    } cases[] = {{"pressed as the window shows", Press::AsItShows},
                 {"pressed from the window's events", Press::FromEvents},
                 {"never pressed", Press::Never}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList calls;
        std::function<void()> cancel;
        DomNode found;
        {
            const SelectionWatch watch(
                [&](std::function<void()> onCancel) {
                    calls << QStringLiteral("show");
                    cancel = std::move(onCancel);
                    if (c.press == Press::AsItShows)
                        cancel();
                    else if (c.press == Press::FromEvents)
                        QTimer::singleShot(0, [&] { cancel(); });
                },
                [&] {
                    calls << QStringLiteral("hide");
                    cancel = nullptr;
                });
            found = tools.SelectSingleNode(d, costly);
        }
        EXPECT_EQ(calls, QStringList({QStringLiteral("show"), QStringLiteral("hide")}));
        if (c.press == Press::Never) {
            EXPECT_TRUE(tools.LastSucceeded());
            EXPECT_FALSE(found.isNull());
        } else {
            EXPECT_TRUE(found.isNull());
            EXPECT_FALSE(tools.LastSucceeded());
            EXPECT_EQ(tools.LastErrorNumber(), hr::E_ABORT);
        }
        // A pending press that the selection did not wait for does nothing later.
        QCoreApplication::processEvents();
    }
    // With the watch gone, nothing asks: the selection runs to its end.
    EXPECT_FALSE(
        tools.SelectSingleNode(d, QStringLiteral("//a[count(preceding::a) + count(following::a) >= 0][last()]"))
            .isNull());
    SelectionWatch::SetShowAfter(400);
}

} // namespace
