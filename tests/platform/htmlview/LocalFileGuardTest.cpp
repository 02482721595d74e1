/*
 * Checks which addresses a page may request and whether a page may run its scripts. The table of
 * URL pairs puts the rule to LocalFileGuard directly, with no browser. The other two tests write
 * real files below the test's temporary root and load them in a WebBrowserControl, so they show
 * that the engine obeys the same rule. The script-free folder is a static setting, not tied to a
 * control, so the test that sets it also clears it.
 */
#include "EngineTestSupport.h"

#include "platform/htmlview/LocalFileGuard.h"
#include "platform/htmlview/WebBrowserControl.h"

#include "TestMain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>

using namespace qrx::html;

namespace {

// A namespace-scope object is constructed during static initialisation, so the engine set-up is
// handed over before main begins.
qrx::test::BeforeApplication g_engine(&EngineSetup::beforeApplication);

struct GuardCase
{
    const char* name;
    const char* page;
    const char* request;
    bool allowed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GuardCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const GuardCase& c, std::ostream* os)
{
    *os << c.name;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    // ASSERT_TRUE compiles only in functions that return void, which is why this one gives nothing
    // back. The file is closed, and its bytes written out, when it goes out of scope.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Shows the local file in the control and waits until it has completed.
bool ShowPage(WebBrowserControl& b, const QString& path)
{
    b.resize(300, 200);
    b.show();
    bool complete = false;
    QObject::connect(&b, &WebBrowserControl::DocumentComplete, [&] { complete = true; });
    // The load starts only after the handler is connected, so a quick completion cannot be missed.
    b.Navigate(QUrl::fromLocalFile(path).toString());
    return waitUntil([&] { return complete; });
}

class LocalFileRule : public ::testing::TestWithParam<GuardCase>
{
};

TEST_P(LocalFileRule, keepsLocalPagesToTheirFolder)
{
    const GuardCase& c = GetParam();
    EXPECT_EQ(LocalFileGuard::allowed(QUrl(QString::fromLatin1(c.page)), QUrl(QString::fromLatin1(c.request))),
              c.allowed);
}

// The near misses matter most here. "/d/ab/x.png" begins with the text "/d/a", so a comparison of
// bare prefixes would let it through, and "/d/a/../b/x.png" lies in "/d/b" once the dots are
// resolved. The last two cases show that the rule binds only a local page asking for a local file.
INSTANTIATE_TEST_SUITE_P(
    Html, LocalFileRule,
    ::testing::Values(GuardCase{"sameFolder", "file:///d/a/page.html", "file:///d/a/style.css", true},
                      GuardCase{"subFolder", "file:///d/a/page.html", "file:///d/a/img/x.png", true},
                      GuardCase{"parentFolder", "file:///d/a/page.html", "file:///d/x.png", false},
                      GuardCase{"dotDotEscape", "file:///d/a/page.html", "file:///d/a/../b/x.png", false},
                      GuardCase{"siblingWithSamePrefix", "file:///d/a/page.html", "file:///d/ab/x.png", false},
                      GuardCase{"systemFile", "file:///d/a/page.html", "file:///etc/passwd", false},
                      GuardCase{"remoteRequest", "file:///d/a/page.html", "https://example.org/x.png", true},
                      GuardCase{"remotePage", "https://example.org/", "file:///etc/passwd", true}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(LocalFileGuard, localPageLoadsOnlyFromItsOwnFolder)
{
    const QString root = qrx::test::TempRoot();
    QDir(root).mkpath(QStringLiteral("site"));
    // The image is 2 pixels wide, so the width the page reports tells a loaded image (2) from a
    // refused one (0).
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(root + QStringLiteral("/site/inside.png")));
    ASSERT_TRUE(img.save(root + QStringLiteral("/outside.png")));
    const QString page = root + QStringLiteral("/site/page.html");
    WriteFile(page, "<html><body><img src=\"inside.png\"><img src=\"../outside.png\"></body></html>");

    WebBrowserControl b;
    ASSERT_TRUE(ShowPage(b, page));
    QJsonArray widths;
    // An image still loading gives -1 and keeps the wait going. One that failed counts as complete
    // with width 0, so the wait ends once both have settled, here at 2 and 0.
    ASSERT_TRUE(waitUntil(
        [&] {
            bool ok = false;
            widths =
                b.evaluateBlocking(
                     QStringLiteral(
                         "Array.from(document.images).map(function (i) { return i.complete ? i.naturalWidth : -1; })"),
                     5000, &ok)
                    .toArray();
            return ok && widths.size() == 2 && widths.at(0).toInt() >= 0 && widths.at(1).toInt() >= 0;
        },
        20000));
    EXPECT_EQ(widths.at(0).toInt(), 2);
    EXPECT_EQ(widths.at(1).toInt(), 0);
}

} // namespace

namespace {

TEST(LocalFileGuard, pagesInTheScriptFreeFolderRunNoScript)
{
    const QString root = qrx::test::TempRoot();
    QDir(root).mkpath(QStringLiteral("shown"));
    QDir(root).mkpath(QStringLiteral("shown-other"));
    LocalFileGuard::setScriptFreeFolder(root + QStringLiteral("/shown"));
    // The third path leaves the folder and comes back, so it still counts as inside; "shown-other"
    // only shares the beginning of the name. The engine check below picks entries 0 and 3 by
    // index, so keep the order.
    const struct
    {
        QString path;
        bool runs;
    } cases[] = {
        {root + QStringLiteral("/shown/page.htm"), false},
        {root + QStringLiteral("/shown/sub/page.htm"), false},
        {root + QStringLiteral("/shown/../shown/page.htm"), false},
        {root + QStringLiteral("/shown-other/page.htm"), true},
        {root + QStringLiteral("/page.htm"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalFileGuard::runsScripts(QUrl::fromLocalFile(c.path)), c.runs) << c.path.toStdString();
    EXPECT_TRUE(LocalFileGuard::runsScripts(QUrl(QStringLiteral("https://example.org/"))));

    // In the engine: the same page runs its script elsewhere but not there.
    const QByteArray html = "<html><head><title>quiet</title></head><body>"
                            "<script>document.title = 'ran';</script></body></html>";
    for (const auto& c : {cases[0], cases[3]}) {
        WriteFile(c.path, html);
        WebBrowserControl b;
        // An inline script runs while the page is parsed, before it completes.
        ASSERT_TRUE(ShowPage(b, c.path));
        // The test's own evaluation must work even where the page's scripts are kept from running;
        // otherwise the title could not be read.
        bool ok = false;
        const QString title = b.evaluateBlocking(QStringLiteral("document.title"), 5000, &ok).toString();
        ASSERT_TRUE(ok);
        EXPECT_EQ(title, c.runs ? QStringLiteral("ran") : QStringLiteral("quiet")) << c.path.toStdString();
    }
    // The folder would otherwise stay in force for tests that run later in this process.
    LocalFileGuard::setScriptFreeFolder(QString());
}

} // namespace
