/*
 * Runs real pages in WebBrowserControl and HtmlDialog and checks what the program gets back: new
 * windows, the order of events, the page snapshot, access to form elements, charsets and dialog
 * results. Pages are written below the temporary root and opened by file URL, mostly through
 * load(), which waits for the document to complete. The test of page dialogs starts its load
 * itself and watches from a timer, because what it checks happens while a modal dialog is open.
 */
#include "EngineTestSupport.h"

#include "platform/htmlview/BlockingCall.h"
#include "platform/htmlview/HtmlDialog.h"
#include "platform/htmlview/WebBrowserControl.h"
#include "platform/ui/CloseDeferral.h"

#include "TestMain.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QUrl>

using namespace qrx::html;

namespace {

// Must exist before main starts, so it is a global object and not part of a fixture.
qrx::test::BeforeApplication g_engine(&EngineSetup::beforeApplication);

QUrl writePage(const QString& name, const QByteArray& content)
{
    const QString path = qrx::test::TempRoot() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return QUrl::fromLocalFile(path);
}

bool load(WebBrowserControl& b, const QUrl& url)
{
    bool complete = false;
    auto c = QObject::connect(&b, &WebBrowserControl::DocumentComplete, [&] { complete = true; });
    b.Navigate(url.toString());
    const bool ok = waitUntil([&] { return complete; });
    // The handler refers to a local variable, so it must not outlive this call; later loads in the
    // same control would write to it.
    QObject::disconnect(c);
    return ok;
}

TEST(WebBrowserControl, pageRequestedWindowIsHandedToTheReceiver)
{
    const QUrl other = writePage(QStringLiteral("other.html"), "<html><body>other</body></html>");
    const QUrl opener = writePage(QStringLiteral("opener.html"),
                                  "<html><body><script>window.open('other.html');</script></body></html>");
    WebBrowserControl browser;
    browser.resize(400, 300);
    browser.show();
    std::unique_ptr<WebBrowserControl> second;
    // The receiver answers through the reference: it creates a control and stores its address in
    // target. Ownership stays with the pointer outside the handler, so the new control lives on
    // after the signal.
    QObject::connect(&browser, &WebBrowserControl::NewWindow2, [&](WebBrowserControl*& target) {
        second = std::make_unique<WebBrowserControl>();
        target = second.get();
    });
    ASSERT_TRUE(load(browser, opener));
    // The window may arrive after the opener has completed, so the wait also covers the time when
    // there is no second control yet.
    ASSERT_TRUE(waitUntil([&] { return second && second->LocationURL() == other.toString(); }, 20000))
        << "the new window was dropped";
}

TEST(WebBrowserControl, eventsSnapshotAutomationAndCharset)
{
    // The comments before the html element feed the snapshot check. The single byte E9 is an e
    // with acute accent in iso-8859-1 but not valid UTF-8, which the charset check at the end
    // relies on.
    const QUrl url = writePage(QStringLiteral("page.html"),
                               "<!DOCTYPE html>\n<!--?xml-stylesheet href=\"a.xsl\"?--><!-- note --><html><head>"
                               "<meta charset=\"iso-8859-1\"><title>T</title></head><body>"
                               "<form id=\"f\"><input name=\"q\" type=\"text\"><input name=\"c\" type=\"checkbox\">"
                               "<textarea id=\"ta\"></textarea><button id=\"b\" onclick=\"document.title='clicked'\" "
                               "type=\"button\">B</button>"
                               "</form><p id=\"p\" data-x=\"1\">caf\xe9</p></body></html>");
    WebBrowserControl b;
    b.resize(400, 300);
    b.show();
    QStringList events;
    QObject::connect(&b, &WebBrowserControl::BeforeNavigate2,
                     [&](const QString&, bool top) { events << (top ? "before" : "before-frame"); });
    QObject::connect(&b, &WebBrowserControl::NavigateComplete2, [&](const QString&, bool top) {
        if (top)
            events << "navigated";
    });
    QObject::connect(&b, &WebBrowserControl::DocumentComplete, [&](const QString&) { events << "document"; });
    QObject::connect(&b, &WebBrowserControl::DownloadComplete, [&] { events << "download"; });
    ASSERT_TRUE(load(b, url));
    // Only the first arrival of each event is kept, so the comparison checks their order and not
    // how often they came.
    events.removeDuplicates();
    EXPECT_EQ(events, (QStringList{"before", "navigated", "document", "download"}));
    EXPECT_TRUE(b.pageIsHtml());
    EXPECT_EQ(b.ReadyState(), 4);
    EXPECT_EQ(b.pageCharset(), QStringLiteral("iso-8859-1"));

    const PageSnapshot snap = b.snapshot();
    ASSERT_TRUE(snap.isValid());
    // The parts come in document order: three pieces ahead of the root element, then the markup.
    // An HTML page can hold a processing instruction only as a comment, so "<!--?xml-stylesheet
    // ...?-->" is expected back as "<?xml-stylesheet ...?>".
    const QList<PageSnapshot::Part> parts = snap.conversionInput();
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0].kind, PageSnapshot::Part::CommentElement);
    EXPECT_EQ(parts[0].text, QStringLiteral("<!DOCTYPE html>"));
    EXPECT_EQ(parts[1].text, QStringLiteral("<?xml-stylesheet href=\"a.xsl\"?>"));
    EXPECT_EQ(parts[2].text, QStringLiteral("<!-- note -->"));
    EXPECT_EQ(parts[1].kind, PageSnapshot::Part::CommentElement);
    EXPECT_EQ(parts[2].kind, PageSnapshot::Part::CommentElement);
    EXPECT_EQ(parts[3].kind, PageSnapshot::Part::Markup);
    EXPECT_TRUE(parts[3].text.startsWith(QStringLiteral("<html>")));
    EXPECT_TRUE(parts[3].text.contains(QStringLiteral("caf\u00e9")));

    // The flag ok tells whether the call itself worked, and value is what it returned. A set that
    // finds nothing suitable still works and returns false; value is compared only when ok is
    // expected.
    struct Step
    {
        const char* what;
        WebBrowserControl::AutomationResult r;
        bool ok;
        QVariant value;
    };
    // The calls run here, from top to bottom, while the list is built; the loop below only
    // compares. Order matters, as the steps act on the same page. In these steps mode 1 finds an
    // element by name and mode 2 by id, and the next number is an index: there is one "q", so
    // index 1 is out of range. The last name would end a quoted script string if pasted in
    // unescaped; it has to be taken as a plain name that matches nothing.
    const QList<Step> steps = {
        {"set text", b.htmlSet(1, "q", 0, "hello"), true, true},
        {"get value", b.htmlGet(1, "q", 0, 5, "name"), true, "q"},
        {"set check box", b.htmlSet(1, "c", 0, "False"), true, true},
        {"set textarea by id", b.htmlSet(2, "ta", 0, "x"), true, true},
        {"set paragraph", b.htmlSet(2, "p", 0, "x"), true, false},
        {"index out of range", b.htmlSet(1, "q", 1, "x"), true, false},
        {"unknown mode", b.htmlSet(3, "q", 0, "x"), true, false},
        {"get text", b.htmlGet(2, "p", 0, 1, ""), true, QString::fromUtf8("caf\u00e9")},
        {"get outer", b.htmlGet(2, "p", 0, 4, ""), true, QString::fromUtf8("<p id=\"p\" data-x=\"1\">caf\u00e9</p>")},
        {"missing attribute fails", b.htmlGet(2, "p", 0, 5, "nope"), false, QVariant()},
        {"no element", b.htmlGet(2, "none", 0, 1, ""), true, QString()},
        {"click button", b.htmlMethod(2, "b", 0, 0), true, true},
        {"method on paragraph", b.htmlMethod(2, "p", 0, 1), true, false},
        {"quote in name", b.htmlGet(2, "p'\"); throw 1; //", 0, 1, ""), true, QString()},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.r.ok, s.ok) << s.what << " " << s.r.error.toStdString();
        if (s.ok) {
            EXPECT_EQ(s.r.value, s.value) << s.what;
        }
    }
    // The button's handler changes the page title, and the control may learn of that later than
    // the click returns.
    EXPECT_TRUE(waitUntil([&] { return b.LocationName() == QStringLiteral("clicked"); }, 10000));
    bool ok = false;
    // "False" unchecks, as "false" and "" do.
    EXPECT_EQ(b.evaluateBlocking(QStringLiteral("document.getElementsByName('c')[0].checked"), 5000, &ok),
              QJsonValue(false));

    // The same bytes read as UTF-8: the page is decoded again.
    ASSERT_TRUE(b.setPageCharset(QStringLiteral("utf-8")));
    EXPECT_EQ(b.pageCharset(), QStringLiteral("utf-8"));
    // Read as UTF-8, the lone byte E9 turns into the replacement character U+FFFD. The text is
    // polled because the page is decoded anew after the charset is set.
    EXPECT_TRUE(waitUntil(
        [&] { return b.htmlGet(2, "p", 0, 1, "").value.toString() == QString(QStringLiteral("caf") + QChar(0xFFFD)); },
        10000));
    EXPECT_FALSE(b.setPageCharset(QStringLiteral("no-such-charset")));
}

TEST(WebBrowserControl, charsetNamesAsTheProgramComparesThem)
{
    // Web engines treat the label iso-8859-1 as windows-1252, so the name is mapped back to the
    // one pages declare. The other names here only become lower case.
    EXPECT_EQ(WebBrowserControl::reportedCharset(QStringLiteral("windows-1252")), QStringLiteral("iso-8859-1"));
    EXPECT_EQ(WebBrowserControl::reportedCharset(QStringLiteral("Shift_JIS")), QStringLiteral("shift_jis"));
    EXPECT_EQ(WebBrowserControl::reportedCharset(QStringLiteral("UTF-8")), QStringLiteral("utf-8"));
}

TEST(WebBrowserControl, pageDialogsHoldAWindowCloseUntilTheyEnd)
{
    // A window closed while the page's own dialog waits would free the page under the dialog's
    // loop: the close waits for the answer, then comes. The engine shows such a dialog only
    // outside nested loops: the load must not wait in one, or the dialog shows late.
    const struct
    {
        const char* name;
        const char* call;
    } cases[] = {{"alert", "alert('a')"}, {"confirm", "confirm('c')"}, {"prompt", "prompt('p', 'x')"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The script opens its dialog 100 ms after the load event, so the dialog does not come up
        // during the load itself. The title changes only once the dialog has been answered.
        const QUrl url = writePage(QStringLiteral("dialog-%1.html").arg(QLatin1String(c.name)),
                                   QByteArray("<html><body><script>onload = () => setTimeout(function () { ") + c.call
                                       + "; document.title = 'after'; }, 100);</script></body></html>");
        auto* frame = new QWidget;
        // The frame deletes itself once a close is accepted, which turns the QPointer below to
        // null. That is how the test sees that the held close has come.
        frame->setAttribute(Qt::WA_DeleteOnClose);
        CloseDeferral::GuardFrame(frame);
        auto* browser = new WebBrowserControl(frame);
        frame->resize(400, 300);
        frame->show();
        const QPointer<QWidget> alive(frame);
        bool answered = false;
        bool closedUnderTheDialog = false;
        // The counter runs on across the whole process, so only the difference from this value
        // belongs to the present case.
        const unsigned long long waitsBefore = BlockingCall::waitsStarted();
        unsigned long long waitsBeforeTheDialog = 0;
        QTimer poll;
        poll.setInterval(20);
        // The timer keeps firing inside the dialog's own event loop, which is the only place where
        // the test can act while the dialog is open. The answered flag limits it to one dialog per
        // case.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || answered)
                return;
            // The order is the test: count the waits, try to close the frame with the dialog still
            // open, note whether the frame survived, and only then answer. After reject() the held
            // close may go through at any time.
            waitsBeforeTheDialog = BlockingCall::waitsStarted() - waitsBefore;
            frame->close();
            closedUnderTheDialog = !alive || !frame->isVisible();
            answered = true;
            dialog->reject();
        });
        poll.start();
        browser->Navigate(url.toString());
        EXPECT_TRUE(waitUntil([&] { return alive.isNull(); }, 20000)) << "the held close never came";
        EXPECT_TRUE(answered) << "no dialog showed";
        EXPECT_FALSE(closedUnderTheDialog);
        EXPECT_EQ(waitsBeforeTheDialog, 0u) << "the dialog was held back behind a wait of the load";
        // Deletes nothing when the frame is already gone, as the QPointer is then null; otherwise
        // it frees the frame before the next case.
        delete alive.data();
    }
}

TEST(HtmlDialog, returnsThePagesReturnValue)
{
    // This page sends its argument back with "!" added, so the quotes in the argument must survive
    // both ways.
    const QUrl ok =
        writePage(QStringLiteral("dialog.html"),
                  "<html><body><script>returnValue = dialogArguments + '!'; window.close();</script></body></html>");
    const QUrl none = writePage(QStringLiteral("none.html"),
                                "<html><body><script>returnValue = 42; window.close();</script></body></html>");
    const QUrl longer =
        writePage(QStringLiteral("long.html"),
                  "<html><body><script>returnValue = 'x'.repeat(9000); window.close();</script></body></html>");
    struct Case
    {
        QUrl url;
        int code;
        QString text;
    };
    // The three outcomes: code 0 with the text, code 2 for a value that is not a string (42), and
    // code 1 for a string of 9000 characters. The last two must leave the result empty.
    for (const Case& c :
         {Case{ok, 0, QStringLiteral("it's \"quoted\"!")}, Case{none, 2, QString()}, Case{longer, 1, QString()}}) {
        QString result;
        // A guard closes the dialog should the page never do so.
        QTimer guard;
        // show() returns only when the dialog ends, but timers still fire in its loop, so a page
        // that hangs fails its case instead of blocking the run. The timer dies with each round
        // and cannot hit the next dialog.
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->done(QDialog::Rejected);
        });
        guard.start(30000);
        EXPECT_EQ(HtmlDialog::show(c.url, QStringLiteral("it's \"quoted\""),
                                   QStringLiteral("dialogWidth: 20em; resizable: yes"), nullptr, &result),
                  c.code)
            << c.url.toString().toStdString();
        EXPECT_EQ(result, c.text);
    }
    // An em counts as 16 pixels, so 30em gives 480, while 200px is taken as it is. Values are
    // accepted with or without a space after the colon.
    const HtmlDialog::Options o =
        HtmlDialog::parseOptions(QStringLiteral("dialogWidth:30em; dialogHeight: 200px; center: no; resizable:yes"));
    EXPECT_EQ(o.width, 480);
    EXPECT_EQ(o.height, 200);
    EXPECT_FALSE(o.center);
    EXPECT_TRUE(o.resizable);
}

} // namespace
