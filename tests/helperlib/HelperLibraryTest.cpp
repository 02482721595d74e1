/*
 * Checks the helper library at two levels: the C-style functions reached through HelperLibrary,
 * with explicit buffers, lengths and result codes, and the ManagerUtil wrappers that take Qt
 * strings. The Helper fixture points the binding at the program folder and lends it the web engine
 * before a test body runs. Buffers are filled with a marker character first, so a write past the
 * stated capacity can be seen. File dialogs are driven by a timer that must be armed before the
 * call that opens them, because that call blocks until the dialog closes.
 */
#include "app/HelperWebEngine.h"
#include "core/HelperLibrary.h"
#include "core/ManagerUtil.h"
#include "platform/htmlview/EngineSetup.h"
#include "platform/htmlview/WebBrowserControl.h"

#include "TestMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

// As in the editor, the web engine's scheme is registered before the
// application object exists.
qrx::test::BeforeApplication g_engine(&qrx::html::EngineSetup::beforeApplication);

// The pointer refers to the string's own zero-terminated data, so it is good only while that
// string lives unchanged. A temporary passed inside a call lasts until the call has returned.
const char16_t* p(const QString& s)
{
    return reinterpret_cast<const char16_t*>(s.utf16());
}

// A page as it crosses the C contract.
QrxHelperHtmlDocument* handle(QObject* page)
{
    // Taking a QObject pointer matters: a derived control is converted to its QObject base before
    // the cast drops the type, so the address that crosses is that of the QObject.
    return reinterpret_cast<QrxHelperHtmlDocument*>(page);
}

// The editor loads the library from the program folder; the test binary lives
// elsewhere, so point the binding there.
class Helper : public ::testing::Test
{
protected:
    // Both setters are static, so their effect outlasts a test. Setting them again each time
    // undoes what an earlier test left, such as the empty folder in
    // MissingLibraryFailsOnlyTheCall.
    void SetUp() override
    {
        HelperLibrary::SetProgramFolderForTesting(QStringLiteral(QRX_PROGRAM_DIR));
        HelperLibrary::SetWebEngine(HelperWebEngine::Functions());
    }
};

// The library's whole dynamic symbol table: the twelve functions and the
// registration of the web engine, nothing else. A C++ symbol here would mean a
// second copy of some editor code in the process.
TEST_F(Helper, ExportsExactlyItsCFunctions)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), HelperLibrary::FilePath()});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList exported;
    // The symbol name is the last field of each line that nm prints; the address and type before
    // it are dropped.
    for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        exported << line.section(u' ', -1);
    // Sorting makes the comparison independent of the order in nm's output. It goes by code unit,
    // so UTF8ToUnicode comes before UnicodeToUTF8: a capital T sorts ahead of a small n.
    exported.sort();
    EXPECT_EQ(exported.join(u' ').toStdString(),
              "ClipboardCopyHtml ClipboardCopyStringUnicode GetOpenFileNameWin2k HtmlCharacterSetGet "
              "HtmlCharacterSetSet IUnknownPtr1 QuorixHelperSetWebEngine ShowHTMLDialog StringCharCodeAt "
              "StringCharCodeAtSet StringWcschr UTF8ToUnicode UnicodeToUTF8");
}

// Uses no fixture, so the program folder stays the empty one set here. The missing library must
// surface as an exception from the call itself, with the caller's output left as it was.
TEST(HelperBinding, MissingLibraryFailsOnlyTheCall)
{
    QTemporaryDir empty;
    HelperLibrary::SetProgramFolderForTesting(empty.path());
    QByteArray bytes("untouched");
    EXPECT_THROW(ManagerUtil::ToUtf8Bytes(QStringLiteral("a"), bytes), HelperLibraryError);
    EXPECT_THROW(ManagerUtil::CopyUnicodeTextToClipboard(QStringLiteral("a")), HelperLibraryError);
    EXPECT_EQ(bytes, "untouched");
    // A library in the current directory or on a search path is never used.
    EXPECT_TRUE(HelperLibrary::FilePath().startsWith(empty.path() + QLatin1Char('/')));
}

TEST_F(Helper, CharacterAccess)
{
    const QString abc = QStringLiteral("abc");
    const QString ffff(QChar(0xFFFF));
    // Positions count from 1, so 0 and negative ones are out of range. The result 0 therefore
    // stands for a bad position, a null string and the terminator alike.
    EXPECT_EQ(HelperLibrary::StringCharCodeAt(p(abc), 0), 0);
    EXPECT_EQ(HelperLibrary::StringCharCodeAt(p(abc), -3), 0);
    EXPECT_EQ(HelperLibrary::StringCharCodeAt(p(abc), 1), 'a');
    EXPECT_EQ(HelperLibrary::StringCharCodeAt(p(abc), 3), 'c');
    EXPECT_EQ(HelperLibrary::StringCharCodeAt(p(ffff), 1), 65535);
    EXPECT_EQ(HelperLibrary::StringCharCodeAt(p(abc), 4), 0) << "the terminator";
    EXPECT_EQ(HelperLibrary::StringCharCodeAt(p(abc), 9), 0) << "never read past the terminator";
    EXPECT_EQ(HelperLibrary::StringCharCodeAt(nullptr, 1), 0);

    char16_t buf[4] = {'x', 'y', 'z', 0};
    // The second argument is the number of units that may be written, here 3, so position 4 is
    // refused although the array has a fourth element. A refusal returns 1 and a successful write
    // returns 0.
    EXPECT_EQ(HelperLibrary::StringCharCodeAtSet(buf, 3, 4, 'q'), 1);
    EXPECT_EQ(HelperLibrary::StringCharCodeAtSet(buf, 3, 0, 'q'), 1);
    EXPECT_EQ(HelperLibrary::StringCharCodeAtSet(nullptr, 3, 1, 'q'), 1);
    // Only the low 16 bits are stored: 0x10041 becomes 0x0041, the letter A, at position 2, which
    // turns "xyz" into "xAz".
    EXPECT_EQ(HelperLibrary::StringCharCodeAtSet(buf, 3, 2, 0x10041), 0);
    EXPECT_EQ(QString(reinterpret_cast<QChar*>(buf), 3), QStringLiteral("xAz"));

    EXPECT_EQ(HelperLibrary::StringWcschr(p(abc), 'b'), 2);
    EXPECT_EQ(HelperLibrary::StringWcschr(p(abc), 'q'), 0);
    // Searching for 0 finds the terminator, which in "abc" is at position 4. A result of 0 is thus
    // free to mean that nothing was found.
    EXPECT_EQ(HelperLibrary::StringWcschr(p(abc), 0), 4);
    EXPECT_EQ(HelperLibrary::StringWcschr(p(abc), 0x10062), 2) << "low 16 bits";
    EXPECT_EQ(HelperLibrary::StringWcschr(nullptr, 'a'), 0);
}

TEST_F(Helper, Utf8Conversions)
{
    QByteArray bytes("kept");
    // With no text there is nothing to convert: the count is 0 and the caller's bytes stay as they
    // were.
    EXPECT_EQ(ManagerUtil::ToUtf8Bytes(QString(), bytes), 0);
    EXPECT_EQ(bytes, "kept");

    // The first four cases take one, two, three and four bytes. The unpaired surrogate turns into
    // the replacement character, EF BF BD, and U+FEFF must survive as content instead of being
    // dropped as a byte order mark.
    const struct
    {
        QString text;
        QByteArray utf8;
    } cases[] = {
        {QStringLiteral("a"), "a"},
        {QString(QChar(0xE9)), "\xC3\xA9"},
        {QString(QChar(0x3042)), "\xE3\x81\x82"},
        {QString::fromUtf16(u"\U0001F600"), "\xF0\x9F\x98\x80"},
        {QString(QChar(0xD800)) + QLatin1Char('x'), "\xEF\xBF\xBDx"},
        {QString(QChar(0xFEFF)), "\xEF\xBB\xBF"},
    };
    for (const auto& c : cases) {
        const qint32 n = ManagerUtil::ToUtf8Bytes(c.text, bytes);
        // The returned count says how many bytes belong to the result; comparing just that prefix
        // demands nothing of the array beyond it.
        EXPECT_EQ(bytes.left(n), c.utf8);
        // The reverse direction takes one byte per unit.
        QString carried;
        // Each byte is widened to one unit, so the two bytes C3 A9 travel as U+00C3 U+00A9.
        // Without the cast to uchar, a signed char would extend its sign and give a wrong unit.
        for (char b : c.utf8)
            carried += QChar(uchar(b));
        // The lone surrogate was already replaced on the way to UTF-8, so it cannot come back and
        // is left out of the round trip.
        if (!c.text.startsWith(QChar(0xD800))) {
            EXPECT_EQ(ManagerUtil::Utf8ToString(carried), c.text);
        }
    }
    EXPECT_EQ(ManagerUtil::Utf8ToString(QString()), QString());
    EXPECT_EQ(ManagerUtil::Utf8ToString(QStringLiteral("\xFF")), QString(QChar(0xFFFD)));

    // Capacities are checked: nothing is written past them.
    const QString e(QChar(0xE9));
    char out[4] = {'-', '-', '-', '-'};
    // This character needs two bytes and the capacity is one, so the call returns 0 and the second
    // byte keeps its marker.
    EXPECT_EQ(HelperLibrary::UnicodeToUTF8(p(e), 1, out, 1), 0);
    EXPECT_EQ(out[1], '-');
    EXPECT_EQ(HelperLibrary::UnicodeToUTF8(nullptr, 1, out, 4), 0);
    EXPECT_EQ(HelperLibrary::UnicodeToUTF8(p(e), 1, nullptr, 4), 0);
    char16_t wide[2] = {'-', '-'};
    const QString two = QStringLiteral("ab");
    EXPECT_EQ(HelperLibrary::UTF8ToUnicode(p(two), 2, wide, 1), 0);
    EXPECT_EQ(wide[1], u'-');
    EXPECT_EQ(HelperLibrary::UTF8ToUnicode(nullptr, 2, wide, 2), 0);
    EXPECT_EQ(HelperLibrary::UTF8ToUnicode(p(two), 2, nullptr, 2), 0);
}

// Byte offsets read from the clipboard header; -1 means that the field was not found.
struct CfFields
{
    int startHtml = -1, endHtml = -1, startFragment = -1, endFragment = -1;
};

CfFields parseFields(const QByteArray& cf)
{
    CfFields f;
    // Takes the eight characters after the field's name as a decimal number, so 00000097 reads as
    // 97. The first occurrence is used, which is the header's, since the header comes before the
    // page text.
    auto field = [&](const char* name) {
        const qsizetype at = cf.indexOf(name);
        return at < 0 ? -1 : cf.mid(at + qsizetype(qstrlen(name)), 8).toInt();
    };
    f.startHtml = field("StartHTML:");
    f.endHtml = field("EndHTML:");
    f.startFragment = field("StartFragment:");
    f.endFragment = field("EndFragment:");
    return f;
}

TEST_F(Helper, HtmlCopyPlacesCfHtmlWhoseOffsetsPointAtItsParts)
{
    // Offsets count UTF-8 bytes, not UTF-16 units. From 97, the 34 bytes up to the end of the
    // start marker lead to 131, and two line breaks bring the empty fragment's end to 135. The
    // last fragment adds 3 + 6 + 4 + 4 = 17 bytes: the opening tag, two characters of three bytes,
    // the closing tag and one character of four.
    const struct
    {
        QString fragment;
        CfFields fields;
    } cases[] = {
        {QString(), {97, 171, 131, 135}},
        {QStringLiteral("abc"), {97, 174, 131, 138}},
        {QString(QChar(0xE9)), {97, 173, 131, 137}},
        {QString::fromUtf16(u"<b>\u65E5\u672C</b>\U0001F600"), {97, 171 + 17, 131, 135 + 17}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fragment.toStdString());
        ASSERT_TRUE(ManagerUtil::CopyHtmlToClipboard(c.fragment));
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(mime, nullptr);
        const QByteArray cf = mime->data(QStringLiteral("application/x-qt-windows-mime;value=\"HTML Format\""));
        const CfFields f = parseFields(cf);
        EXPECT_EQ(f.startHtml, c.fields.startHtml);
        EXPECT_EQ(f.endHtml, c.fields.endHtml);
        EXPECT_EQ(f.startFragment, c.fields.startFragment);
        EXPECT_EQ(f.endFragment, c.fields.endFragment);
        // Re-parse: every offset points where it says.
        EXPECT_EQ(cf.size(), f.endHtml);
        EXPECT_TRUE(cf.mid(f.startHtml).startsWith("<html><body>\r\n<!--StartFragment-->"));
        EXPECT_EQ(cf.mid(f.startFragment, 2), "\r\n");
        // The fragment range includes a line break on each side, hence + 2 at the start and - 4 in
        // the length. For "abc" that is 138 - 131 - 4 = 3 bytes, starting at 133.
        EXPECT_EQ(QString::fromUtf8(cf.mid(f.startFragment + 2, f.endFragment - f.startFragment - 4)), c.fragment);
        EXPECT_TRUE(cf.mid(f.endFragment).startsWith("<!--EndFragment-->"));
        EXPECT_TRUE(cf.endsWith("</body>\r\n</html>"));
        // The text/html form carries the same page without the offset header, with a charset
        // declaration put in front.
        EXPECT_EQ(mime->data(QStringLiteral("text/html")),
                  QByteArray("<meta charset=\"utf-8\">") + cf.mid(f.startHtml));
    }
    EXPECT_EQ(HelperLibrary::ClipboardCopyHtml(nullptr), 1);
}

TEST_F(Helper, UnicodeTextCopyReplacesTheClipboard)
{
    // Starting from known text makes it visible that the copy replaces it, and that copying a null
    // string empties the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    ASSERT_TRUE(ManagerUtil::CopyUnicodeTextToClipboard(QString::fromUtf16(u"\u65E5 x")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf16(u"\u65E5 x"));
    ASSERT_TRUE(ManagerUtil::CopyUnicodeTextToClipboard(QString()));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
    EXPECT_EQ(HelperLibrary::ClipboardCopyStringUnicode(nullptr), 1);
}

// The content is taken as raw bytes, so a page can be written in an encoding other than UTF-8, as
// latin.html is with its single byte E9.
QUrl writePage(const QString& name, const QByteArray& content)
{
    const QString path = qrx::test::TempRoot() + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return QUrl::fromLocalFile(path);
}

TEST_F(Helper, PageCharacterSetOfTheBrowserControl)
{
    qrx::html::WebBrowserControl browser;
    browser.resize(300, 200);
    browser.show();
    bool complete = false;
    // Connected before Navigate, so the completion signal cannot be missed.
    QObject::connect(&browser, &qrx::html::WebBrowserControl::DocumentComplete, [&] { complete = true; });
    browser.Navigate(writePage(QStringLiteral("latin.html"),
                               "<html><head><meta charset=\"iso-8859-1\"></head><body>caf\xe9</body></html>")
                         .toString());
    QElapsedTimer t;
    t.start();
    // Loading progresses through the event loop, so events have to be processed while waiting. The
    // 30-second limit turns a page that never finishes into a failure instead of a hang.
    while (!complete && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(complete) << "the page never loaded";

    EXPECT_EQ(ManagerUtil::GetHtmlCharset(&browser), QStringLiteral("iso-8859-1"));
    EXPECT_TRUE(ManagerUtil::SetHtmlCharset(&browser, QStringLiteral("utf-8")));
    EXPECT_EQ(ManagerUtil::GetHtmlCharset(&browser), QStringLiteral("utf-8"));
    // An unknown name is refused and must leave the page on the character set it had, which the
    // next line confirms.
    EXPECT_FALSE(ManagerUtil::SetHtmlCharset(&browser, QStringLiteral("no-such-charset")));
    EXPECT_EQ(ManagerUtil::GetHtmlCharset(&browser), QStringLiteral("utf-8"));
    EXPECT_EQ(HelperLibrary::HtmlCharacterSetSet(handle(&browser), nullptr, 0), 1);

    // Anything but the browser control is refused, never called into.
    EXPECT_EQ(ManagerUtil::GetHtmlCharset(nullptr), QString());
    EXPECT_FALSE(ManagerUtil::SetHtmlCharset(nullptr, QStringLiteral("utf-8")));
    QObject plain;
    EXPECT_EQ(ManagerUtil::GetHtmlCharset(&plain), QString());
    EXPECT_FALSE(ManagerUtil::SetHtmlCharset(&plain, QStringLiteral("utf-8")));
}

// A control whose page reports any name, for the buffer rules. (The library
// calls the editor's own copy of the control, so the override is what runs.)
class NamedPage : public qrx::html::WebBrowserControl
{
public:
    // Null and empty differ here: a null string stands for a page that gives no answer, while an
    // empty one is an answer of length zero.
    QString charset;
    QString pageCharset() override { return charset; }
};

TEST_F(Helper, PageCharacterSetNeverWritesPastTheCapacity)
{
    NamedPage page;
    // The lengths lie around the 40-unit capacity: 39 is the longest name that still leaves room
    // for the terminator.
    const struct
    {
        int length;
        QString wrapper; // what the editor's 40-unit wrapper answers
    } cases[] = {
        {0, QString()},
        {39, QString(39, QLatin1Char('n'))},
        {40, QString()}, // no room for the terminator
        {45, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        page.charset = QString(c.length, QLatin1Char('n'));
        EXPECT_EQ(ManagerUtil::GetHtmlCharset(&page), c.wrapper);
        char16_t buf[48];
        std::fill(std::begin(buf), std::end(buf), u'#');
        // A name that is too long is cut and the call still returns 0, so the code alone does not
        // reveal the cut; the absent terminator does.
        EXPECT_EQ(HelperLibrary::HtmlCharacterSetGet(handle(&page), buf, 40), 0);
        const int copied = std::min(c.length, 40);
        for (int i = 0; i < copied; ++i)
            ASSERT_EQ(buf[i], u'n') << i;
        // The terminator is written only if it fits. Length 39 puts it at index 39, while lengths
        // 40 and 45 fill all 40 units and leave the marker at index 40.
        EXPECT_EQ(buf[copied], c.length < 40 ? u'\0' : u'#');
        EXPECT_EQ(buf[40], u'#');
    }
    // Back to a null name: unlike the empty name in the first case, this makes the call fail with
    // 1.
    page.charset = QString();
    char16_t buf[4];
    EXPECT_EQ(HelperLibrary::HtmlCharacterSetGet(handle(&page), buf, 4), 1) << "no answer from the page";
    page.charset = QStringLiteral("utf-8");
    EXPECT_EQ(HelperLibrary::HtmlCharacterSetGet(handle(&page), buf, 0), 1);
    EXPECT_EQ(HelperLibrary::HtmlCharacterSetGet(handle(&page), nullptr, 40), 1);
}

// Stands in for a document node by offering identity(). Two separate objects with the same id
// count as the same node.
struct FakeNode
{
    quint64 id;
    quint64 identity() const { return id; }
};

TEST_F(Helper, IdentityNumbers)
{
    // The id needs more than 32 bits, so a result cut to 32 bits would fail the comparison.
    const FakeNode a{0x1234567890ULL};
    const FakeNode sameNode = a;
    EXPECT_EQ(HelperLibrary::IUnknownPtr1(a), 0x1234567890ULL);
    EXPECT_EQ(HelperLibrary::IUnknownPtr1(sameNode), HelperLibrary::IUnknownPtr1(a));
    EXPECT_NE(HelperLibrary::IUnknownPtr1(FakeNode{7}), HelperLibrary::IUnknownPtr1(a));
    // Resolves the exported function itself, so that a null pointer and a bare object can be
    // handed to it directly.
    auto raw = reinterpret_cast<QrxIUnknownPtr1>(HelperLibrary::Resolve("IUnknownPtr1"));
    EXPECT_EQ(raw(nullptr), 0u);
    // An object without its table of functions has no identity to give.
    const QrxHelperObject bare{nullptr};
    EXPECT_EQ(raw(&bare), 0u);
}

// Runs fn on the file dialog while it is shown (tests never leave a real modal
// dialog open); fn closes it with done(), which, unlike accept(), does not
// depend on the dialog having finished reading the folder.
void onFileDialog(std::function<void(QFileDialog*)> fn)
{
    // The timer has no parent and outlives this function. It fires inside the dialog's own event
    // loop and deletes itself on the first tick that finds the dialog gone.
    auto* timer = new QTimer;
    timer->setInterval(50);
    // The first dialog seen is this call's; later dialogs belong to later calls.
    auto dialog = std::make_shared<QPointer<QFileDialog>>();
    // Needed next to the pointer, because a QPointer is null both before a dialog has been found
    // and after it has been destroyed. Only this flag tells the two apart.
    auto seen = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, fn, dialog, seen] {
        if (!*seen) {
            *dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            *seen = !dialog->isNull();
        }
        // The callback runs again on every 50 ms tick for as long as the dialog stays the active
        // modal widget, so it must tolerate being repeated.
        if (*seen && !dialog->isNull() && QApplication::activeModalWidget() == dialog->data()) {
            fn(dialog->data());
        } else if (*seen) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Types a file name into the dialog, as the user would.
void typeName(QFileDialog* d, const QString& name)
{
    // This is the object name of the file name field in Qt's own widget dialog. If no such field
    // is found, nothing is typed.
    if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(name);
}

TEST_F(Helper, FileDialogOpenAndSave)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("a.XML")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    QString chosenFilter;
    QStringList filters;
    QFileDialog::FileMode openMode = QFileDialog::AnyFile;
    onFileDialog([&](QFileDialog* d) {
        chosenFilter = d->selectedNameFilter();
        filters = d->nameFilters();
        openMode = d->fileMode();
        // Typed, as a user would: selectFile leaves the name field alone while it has focus.
        typeName(d, dir.filePath(QStringLiteral("a.XML")));
        // QFileDialog declares done() protected, so it is called through the public QDialog
        // interface; being virtual, it still runs the file dialog's version.
        static_cast<QDialog*>(d)->done(QDialog::Accepted);
    });
    // Empty but not null. The difference counts, since a null name is refused at the end of this
    // test.
    QString name = QLatin1String("");
    ASSERT_TRUE(ManagerUtil::ShowFileDialog(dir.path(), name, QStringLiteral("XML (*.xml)|*.xml|All (*.*)|*.*"), 0,
                                            false, QString(), nullptr, 0));
    EXPECT_EQ(name, dir.filePath(QStringLiteral("a.XML")));
    ASSERT_EQ(filters.size(), 2);
    // The description is shown as given; the globs match without regard to case.
    EXPECT_EQ(filters.at(0), QStringLiteral("XML (*.xml) (*.[xX][mM][lL])"));
    EXPECT_EQ(chosenFilter, QStringLiteral("XML (*.xml)")) << "filter index 0 selects the first pair";
    EXPECT_EQ(openMode, QFileDialog::ExistingFile);

    // The callback fills these while ShowFileDialog is still blocking, so they can be checked only
    // after it returns.
    bool confirmOff = false;
    bool saving = false;
    QString initial;
    onFileDialog([&](QFileDialog* d) {
        confirmOff = d->testOption(QFileDialog::DontConfirmOverwrite);
        saving = d->acceptMode() == QFileDialog::AcceptSave;
        if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            initial = edit->text();
        typeName(d, QStringLiteral("out"));
        static_cast<QDialog*>(d)->done(QDialog::Accepted);
    });
    // The suggested name is longer than the field receives: 300 units go in and 260 are shown. The
    // typed "out" then gains the default extension and comes back as out.xml.
    name = QString(300, QLatin1Char('k'));
    ASSERT_TRUE(ManagerUtil::ShowFileDialog(dir.path(), name, QStringLiteral("XML|*.xml"), 1, true,
                                            QStringLiteral("xml"), nullptr, 128));
    EXPECT_EQ(name, dir.filePath(QStringLiteral("out.xml")));
    EXPECT_TRUE(confirmOff);
    EXPECT_TRUE(saving);
    EXPECT_EQ(initial, QString(260, QLatin1Char('k')));

    // Cancelling returns false and must leave the caller's name as it was.
    onFileDialog([](QFileDialog* d) { d->reject(); });
    name = QStringLiteral("keep");
    EXPECT_FALSE(
        ManagerUtil::ShowFileDialog(dir.path(), name, QStringLiteral("XML|*.xml"), 1, false, QString(), nullptr, 0));
    EXPECT_EQ(name, QStringLiteral("keep"));

    // No callback is armed for the next two calls, so they have to return without opening a
    // dialog: the first has a null name, the second a null folder.
    QString never;
    EXPECT_FALSE(
        ManagerUtil::ShowFileDialog(dir.path(), never, QStringLiteral("XML|*.xml"), 1, false, QString(), nullptr, 0));
    EXPECT_FALSE(
        ManagerUtil::ShowFileDialog(QString(), name, QStringLiteral("XML|*.xml"), 1, false, QString(), nullptr, 0));
}

TEST_F(Helper, FileDialogResultMustFitTheCallersBuffer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chosen"));
    const int32_t n = int32_t(path.size());
    // These two capacities straddle the limit. At n + 1 the path and its terminator would just
    // fill the buffer, yet the call is expected to refuse; n + 2 is the smallest size accepted.
    for (const int32_t capacity : {n + 1, n + 2}) {
        onFileDialog([&](QFileDialog* d) {
            typeName(d, QStringLiteral("chosen"));
            static_cast<QDialog*>(d)->done(QDialog::Accepted);
        });
        std::vector<char16_t> buf(size_t(capacity) + 4, u'#');
        int32_t length = capacity;
        const QString empty = QLatin1String("");
        const int32_t r = HelperLibrary::GetOpenFileNameWin2k(p(dir.path()), p(empty), p(empty), 1, 0, nullptr,
                                                              buf.data(), &length, nullptr, 128);
        // The path's length, without terminator, is reported on success and on refusal alike, so
        // the caller learns how long the result was.
        EXPECT_EQ(length, n);
        if (capacity > n + 1) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(QString(reinterpret_cast<QChar*>(buf.data()), n), path);
            EXPECT_EQ(buf[size_t(n)], 0);
        } else {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(buf[0], u'#');
        }
        // The first unit past the stated capacity must keep its marker in both cases.
        EXPECT_EQ(buf[size_t(capacity)], u'#');
    }
    // Null arguments give 2, which sets them apart from the 1 returned for a buffer that is too
    // small.
    int32_t length = 10;
    EXPECT_EQ(
        HelperLibrary::GetOpenFileNameWin2k(nullptr, nullptr, nullptr, 1, 0, nullptr, nullptr, &length, nullptr, 0), 2);
}

} // namespace
