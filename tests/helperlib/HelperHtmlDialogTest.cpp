#include "app/HelperWebEngine.h"
#include "core/HelperLibrary.h"
#include "core/ManagerUtil.h"

#include "TestMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include <vector>

namespace {

const char16_t* p(const QString& s)
{
    return reinterpret_cast<const char16_t*>(s.utf16());
}

QString writePage(const QString& name, const QByteArray& script)
{
    const QString path = qrx::test::TempRoot() + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("<html><body><script>" + script + "</script></body></html>");
    return QUrl::fromLocalFile(path).toString();
}

// Closes any dialog still open after the limit, so that a page that never
// closes itself fails the test instead of hanging it.
class Guard
{
public:
    Guard()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                fired = true;
                d->done(QDialog::Rejected);
            }
        });
        m_timer.start(60000);
    }
    bool fired = false;

private:
    QTimer m_timer;
};

class HelperDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HelperLibrary::SetProgramFolderForTesting(QStringLiteral(QRX_PROGRAM_DIR));
        HelperLibrary::SetWebEngine(HelperWebEngine::Functions());
    }
};

// The page reads its argument, leaves a string in returnValue and closes
// itself; the export copies the text into the caller's buffer and never past
// its capacity.
TEST_F(HelperDialog, pageResultReachesTheCallersBuffer)
{
    const QString echo = writePage(QStringLiteral("echo.html"),
                                   "returnValue = dialogArguments + '|' + dialogArguments.length; window.close();");
    const QString argument = QString::fromUtf16(u"caf\u00e9 \"q\" 'a' \U0001F600");
    const QString expected = argument + QLatin1Char('|') + QString::number(argument.size());
    const int32_t n = int32_t(expected.size());

    const struct
    {
        int32_t capacity;
        int32_t code;
    } cases[] = {{n + 5, 0}, {n, 0}, {n - 1, 1}, {3, 1}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        Guard guard;
        std::vector<char16_t> buf(size_t(c.capacity) + 8, u'#');
        int32_t length = c.capacity;
        const int32_t r = HelperLibrary::ShowHTMLDialog(p(echo), p(argument), buf.data(), &length, nullptr,
                                                        p(QStringLiteral("dialogWidth:200px; dialogHeight:100px")));
        EXPECT_FALSE(guard.fired) << "the page never closed the dialog";
        EXPECT_EQ(r, c.code);
        EXPECT_EQ(length, n);
        const int32_t copied = std::min(n, c.capacity);
        EXPECT_EQ(QString(reinterpret_cast<const QChar*>(buf.data()), copied), expected.left(copied));
        // No terminator is added and nothing past the capacity is touched.
        for (size_t i = size_t(copied); i < buf.size(); ++i)
            ASSERT_EQ(buf[i], u'#') << "unit " << i;
    }

    // Through the editor's wrapper: True with the text; a result longer than
    // its 8192 units gives False and "".
    QString result = QStringLiteral("old");
    EXPECT_TRUE(ManagerUtil::ShowHtmlDialog(echo, QStringLiteral("x"), result, nullptr, QString()));
    EXPECT_EQ(result, QStringLiteral("x|1"));
    // A plain absolute path names a local file.
    EXPECT_TRUE(
        ManagerUtil::ShowHtmlDialog(QUrl(echo).toLocalFile(), QStringLiteral("yz"), result, nullptr, QString()));
    EXPECT_EQ(result, QStringLiteral("yz|2"));
    const QString tooLong = writePage(QStringLiteral("long.html"), "returnValue = 'y'.repeat(9000); window.close();");
    EXPECT_FALSE(ManagerUtil::ShowHtmlDialog(tooLong, QString(), result, nullptr, QString()));
    EXPECT_EQ(result, QString());
}

TEST_F(HelperDialog, noStringResultAndBadArgumentsFail)
{
    const struct
    {
        const char* name;
        QByteArray script;
    } pages[] = {
        {"number.html", "returnValue = 42; window.close();"},
        {"nothing.html", "window.close();"},
        {"null.html", "returnValue = 'first'; returnValue = null; window.close();"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        Guard guard;
        const QString url = writePage(QString::fromLatin1(page.name), page.script);
        char16_t buf[16];
        std::fill(std::begin(buf), std::end(buf), u'#');
        int32_t length = 16;
        EXPECT_EQ(HelperLibrary::ShowHTMLDialog(p(url), nullptr, buf, &length, nullptr, nullptr), 2);
        EXPECT_FALSE(guard.fired);
        EXPECT_EQ(length, 16);
        EXPECT_EQ(buf[0], u'#');
    }
    // Checked before any dialog is shown.
    Guard guard;
    const QString url = writePage(QStringLiteral("unused.html"), "window.close();");
    char16_t buf[4];
    int32_t length = 4;
    int32_t negative = -1;
    EXPECT_EQ(HelperLibrary::ShowHTMLDialog(nullptr, nullptr, buf, &length, nullptr, nullptr), 2);
    EXPECT_EQ(HelperLibrary::ShowHTMLDialog(p(url), nullptr, nullptr, &length, nullptr, nullptr), 2);
    EXPECT_EQ(HelperLibrary::ShowHTMLDialog(p(url), nullptr, buf, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(HelperLibrary::ShowHTMLDialog(p(url), nullptr, buf, &negative, nullptr, nullptr), 2);
    EXPECT_EQ(HelperLibrary::ShowHTMLDialog(p(QStringLiteral("::not a url")), nullptr, buf, &length, nullptr, nullptr),
              2);
    EXPECT_EQ(
        HelperLibrary::ShowHTMLDialog(p(QStringLiteral("relative.html")), nullptr, buf, &length, nullptr, nullptr), 2);
    EXPECT_FALSE(guard.fired);
}

// The library has no web engine of its own: until the editor lends it one,
// the dialog cannot be shown and no page's character set is known, as when the
// browser engine cannot be loaded. Withdrawing the engine takes effect at once.
TEST_F(HelperDialog, withoutTheEditorsWebEngineNothingIsShown)
{
    const QString url = writePage(QStringLiteral("ok.html"), "returnValue = 'x'; window.close();");
    QObject page;
    const auto refused = [&] {
        Guard guard;
        char16_t buf[4];
        int32_t length = 4;
        EXPECT_EQ(HelperLibrary::ShowHTMLDialog(p(url), nullptr, buf, &length, nullptr, nullptr), 2);
        EXPECT_EQ(length, 4);
        EXPECT_FALSE(guard.fired) << "a dialog was shown";
        EXPECT_EQ(ManagerUtil::GetHtmlCharset(&page), QString());
        EXPECT_FALSE(ManagerUtil::SetHtmlCharset(&page, QStringLiteral("utf-8")));
    };
    const auto shown = [&] {
        Guard guard;
        QString result;
        EXPECT_TRUE(ManagerUtil::ShowHtmlDialog(url, QString(), result, nullptr, QString()));
        EXPECT_EQ(result, QStringLiteral("x"));
    };
    // Withdrawn before the library loads, then lent and withdrawn while it is loaded.
    HelperLibrary::SetWebEngine(nullptr);
    refused();
    HelperLibrary::SetWebEngine(HelperWebEngine::Functions());
    shown();
    HelperLibrary::SetWebEngine(nullptr);
    refused();
}

} // namespace
