/*
 * Checks how the bytes of a script file become text and how that text is readied to run. The first
 * test encodes one snippet in seven ways and expects DecodeFile to give the same string for each,
 * with the code page pinned through an environment variable. The second gives PrepareCode a byte
 * order mark at the start and one inside a literal.
 */
#include "platform/fs/SystemCodePage.h"
#include "platform/script/ScriptText.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

namespace {

QByteArray Encoded(QStringConverter::Encoding e, const QString& s)
{
    // The encoder writes no byte order mark by default, so the marked cases add theirs by hand.
    QStringEncoder enc(e);
    return enc(s);
}

TEST(ScriptText, ScriptFilesDecodeByTheirMarkOrContent)
{
    // A single-byte code page, so that UTF-8 read in it would come out wrong.
    qputenv("QUORIX_ANSI_CODEPAGE", "windows-1252");
    SystemCodePage::Reset();
    // In windows-1252 the two characters are E9 80, followed by the quote 27. E9 opens a
    // three-byte UTF-8 sequence that 27 cannot finish, so the last case is certain not to be valid
    // UTF-8.
    const QString code = QStringLiteral("function f() { return 'é€'; }");
    const QByteArray utf16le = Encoded(QStringConverter::Utf16LE, code);
    const QByteArray utf16be = Encoded(QStringConverter::Utf16BE, code);
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + code.toUtf8()},
        {"UTF-16LE with a mark", QByteArray("\xFF\xFE") + utf16le},
        {"UTF-16BE with a mark", QByteArray("\xFE\xFF") + utf16be},
        {"UTF-16LE without a mark", utf16le},
        {"UTF-16BE without a mark", utf16be},
        {"UTF-8 without a mark", code.toUtf8()},
        {"the code page, not valid UTF-8", SystemCodePage::Encode(code)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScriptText::DecodeFile(c.bytes), code);
    }
    qunsetenv("QUORIX_ANSI_CODEPAGE");
    SystemCodePage::Reset();
}

TEST(ScriptText, CodeLosesOnlyALeadingMark)
{
    EXPECT_EQ(ScriptText::PrepareCode(QStringLiteral("\uFEFFvar a;")), QStringLiteral("var a;"));
    EXPECT_EQ(ScriptText::PrepareCode(QStringLiteral("var a = '\uFEFF';")), QStringLiteral("var a = '\uFEFF';"));
}

} // namespace
