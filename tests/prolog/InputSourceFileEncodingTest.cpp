/*
 * Takes files from raw bytes to text and back. The tests go from guessing an encoding by the first
 * bytes, through the UTF-8 decoder and its chunks, to OpenIt, which joins guessing and decoding,
 * and SaveToFile, which has to restore the original bytes. Failures are expected as results, with
 * earlier text left alone where the UTF-8 reader refuses its input. Line end normalisation is on
 * unless SetLineEndNormalisation turns it off before OpenIt, which the round trips need. The
 * fixture writes the input files to a temporary folder.
 */
#include "PrologTestUtil.h"

#include "prolog/InputSourceFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace qrx::prolog;
using namespace qrx::prolog::test;

namespace {

// Takes int values so that bytes above 127 can be listed without a narrowing error where char is
// signed.
QByteArray Bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int x : b)
        out.append(static_cast<char>(x));
    return out;
}

class EncodingFiles : public ::testing::Test
{
protected:
    // The counter gives each call a new name, f1.xml, f2.xml and so on, so files from earlier
    // cases stay untouched.
    QString File(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("f%1.xml").arg(++n));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so can't be used
        // in a function that returns one.
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }
    QTemporaryDir dir;
    int n = 0;
};

// Order decides where rows overlap: FF FE 00 00 also begins with the UTF-16 mark FF FE and must be
// taken as UCS-4 first. The plain name UTF-16 stands for little-endian, while big-endian is named
// UTF-16BE. The declaration scan is literal: two spaces after <?xml hide the encoding and give
// UTF-8, while a name with its closing quote missing is still taken.
TEST_F(EncodingFiles, SniffingFollowsTheTableInOrder)
{
    const struct
    {
        QByteArray bytes;
        const char* name;
    } cases[] = {
        {Bytes({0x00, 0x00, 0xFE, 0xFF, 0, 0, 0, 0x3C}), "UCS-4"},
        {Bytes({0xFF, 0xFE, 0x00, 0x00, 0x3C, 0, 0, 0}), "UCS-4"},
        {Bytes({0x00, 0x00, 0xFF, 0xFE}), "UCS-4"},
        {Bytes({0xFE, 0xFF, 0x00, 0x00}), "UCS-4"},
        {Bytes({0xEF, 0xBB, 0xBF, 0x3C, 0x3F, 0x78, 0x6D}), "UTF-8"},
        {Bytes({0x00, 0x00, 0x00, 0x3C}), "UCS-4"},
        {Bytes({0x00, 0x00, 0x3C, 0x00}), "UCS-4"},
        {Bytes({0x00, 0x3C, 0x00, 0x00}), "UCS-4"},
        {Bytes({0x3C, 0x00, 0x00, 0x00}), "UCS-4"},
        {Bytes({0x00, 0x3C, 0x00, 0x3F}), "UTF-16BE"},
        {Bytes({0x3C, 0x00, 0x3F, 0x00}), "UTF-16"},
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a/>", "Shift_JIS"},
        {Bytes({0xFE, 0xFF, 0x00, 0x3C}), "UTF-16BE"},
        {Bytes({0xFF, 0xFE, 0x3C, 0x00}), "UTF-16"},
        // The declaration scan.
        {"<?xml version=\"1.0\"?>", "UTF-8"},
        {"<?xml version=\"1.0\" standalone=\"yes\"?>", "UTF-8"},
        {"<?xml version='1.0' encoding='iso-8859-1'?>", "iso-8859-1"},
        {"<?xml version=\"1.0\" encoding=\"\"?>", "UTF-8"},
        {"<?xml  version=\"1.0\" encoding=\"Shift_JIS\"?>", "UTF-8"},
        {"<?xm", "UTF-8"},
        {"<?xml version=\"1.0\" encoding=\"EUC-JP", "EUC-JP"},
        // A single "<" counts the missing bytes as 0.
        {"<", "UCS-4"},
        // No row: the name stays as it was.
        {"<a/>", "previous"},
        {"", "previous"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex(' ').toStdString());
        // A starting value that no row yields, so an untouched name can be told from a chosen one.
        QString name = QStringLiteral("previous");
        EXPECT_TRUE(InputSourceFile::SniffEncoding(File(c.bytes), name));
        EXPECT_EQ(name.toStdString(), std::string(c.name));
    }
    QString name = QStringLiteral("previous");
    // A missing file counts as no match, not as an error; OpenIt is what reports it.
    EXPECT_TRUE(InputSourceFile::SniffEncoding(dir.filePath(QStringLiteral("missing.xml")), name));
    EXPECT_EQ(name, QStringLiteral("previous"));
}

TEST_F(EncodingFiles, Utf8ReadingNormalisesLineEndsDropsTheMarkAndRefusesMalformedBytes)
{
    const struct
    {
        QByteArray bytes;
        // False marks bytes that must be refused: C0 AF is an overlong slash, ED A0 80 encodes the
        // surrogate D800, and F4 90 80 80 comes to 110000, one past the last code point 10FFFF. A
        // zero byte is no error but ends the text, so ab 00 cd reads as ab.
        bool ready;
        QString text;
    } cases[] = {
        {"a\rb\r\r\n\r", true, QStringLiteral("a\nb\n\n\n")},
        {"a\r\nb\n", true, QStringLiteral("a\nb\n")},
        {Bytes({0xEF, 0xBB, 0xBF, '<', 'a', '/', '>'}), true, QStringLiteral("<a/>")},
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), true, QString::fromUtf16(u"\xD83D\xDE00")},
        {Bytes({'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC}), true, QString::fromUtf16(u"a\u00E9\u20AC")},
        {Bytes({'a', 'b', 0x00, 'c', 'd'}), true, QStringLiteral("ab")},
        {"", true, QString()},
        // Malformed input fails the read instead of turning into other text.
        {Bytes({'a', 0x80, 'b'}), false, QString()},
        {Bytes({'a', 0xE2, 0x82}), false, QString()},
        {Bytes({0xC0, 0xAF}), false, QString()},
        {Bytes({0xE2, 0x28, 0xA1}), false, QString()},
        {Bytes({0xED, 0xA0, 0x80}), false, QString()},
        {Bytes({0xF4, 0x90, 0x80, 0x80}), false, QString()},
        {Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), false, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex(' ').toStdString());
        InputSourceFile source;
        source.LetInputSourceString(QStringLiteral("before"));
        EXPECT_EQ(source.ReadUtf8File(File(c.bytes)), c.ready);
        // A refused read leaves the earlier text in place instead of a half-decoded one.
        EXPECT_EQ(source.InputSourceString(), c.ready ? c.text : QStringLiteral("before"));
    }
}

TEST(Utf8Decoding, SequenceLengthsAndChunkBoundaries)
{
    const struct
    {
        // The length follows from the lead byte alone and doesn't mean the sequence is acceptable:
        // C0 gives 2 and F8 gives 5, yet the test above expects sequences starting with both to be
        // refused. Continuation bytes, 80 to BF, give 0.
        int lead;
        int length;
    } lengths[] = {{0x00, 1}, {0x7F, 1}, {0x80, 0}, {0xBF, 0}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3},
                   {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 5}, {0xFB, 5}, {0xFC, 6}, {0xFF, 6}};
    for (const auto& l : lengths)
        EXPECT_EQ(InputSourceFile::Utf8SequenceLength(static_cast<uchar>(l.lead)), l.length) << l.lead;

    // A pair that does not fit into the rest of a chunk is written into the next one whole.
    const uchar bytes[] = {'a', 'b', 0xF0, 0x9F, 0x98, 0x80};
    char16_t chunk[3];
    qint32 index = 0, used = 0;
    // After a and b one of three units is free, but the character needs two, so decoding stops
    // with index still at its lead byte, 2.
    EXPECT_EQ(InputSourceFile::DecodeUtf8Chunk(bytes, 6, index, chunk, 3, used), InputSourceFile::ChunkFull);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(index, 2);
    // The caller empties the chunk by resetting used, while index has to be kept, as it is the
    // place to go on from.
    used = 0;
    EXPECT_EQ(InputSourceFile::DecodeUtf8Chunk(bytes, 6, index, chunk, 3, used), InputSourceFile::Decoded);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(chunk[0], 0xD83D);
    EXPECT_EQ(chunk[1], 0xDE00);

    // The pair takes units 4095 and 4096, counted from 0, so a chunk of 4096 units would have room
    // for its first half only.
    QByteArray big(4095, 'x');
    big += Bytes({0xF0, 0x9F, 0x98, 0x80, 'y'});
    QString text;
    ASSERT_EQ(InputSourceFile::DecodeUtf8(reinterpret_cast<const uchar*>(big.constData()),
                                          static_cast<qint32>(big.size()), text),
              InputSourceFile::Decoded);
    EXPECT_EQ(text, QString(4095, QLatin1Char('x')) + QString::fromUtf16(u"\xD83D\xDE00y"));
    EXPECT_EQ(InputSourceFile::EncodeUtf8(text), big);

    QString out;
    // E2 announces three bytes and two are there, which is reported differently from a byte that
    // can't start a sequence.
    const uchar truncated[] = {'a', 0xE2, 0x82};
    EXPECT_EQ(InputSourceFile::DecodeUtf8(truncated, 3, out), InputSourceFile::TruncatedSequence);
    const uchar badLead[] = {'a', 0x80};
    EXPECT_EQ(InputSourceFile::DecodeUtf8(badLead, 2, out), InputSourceFile::InvalidLeadByte);
}

// Marked and unmarked files are both listed, so saving must remember whether a mark was there and
// not just the encoding.
TEST_F(EncodingFiles, OpenDecodesEachEncodingAndSavesItBackByteForByte)
{
    // Low byte first: the euro sign 20AC becomes AC 20.
    auto utf16le = [](const QString& s, bool bom) {
        QByteArray b = bom ? Bytes({0xFF, 0xFE}) : QByteArray();
        for (QChar c : s) {
            b.append(char(c.unicode() & 0xFF));
            b.append(char(c.unicode() >> 8));
        }
        return b;
    };
    auto utf16be = [](const QString& s, bool bom) {
        QByteArray b = bom ? Bytes({0xFE, 0xFF}) : QByteArray();
        for (QChar c : s) {
            b.append(char(c.unicode() >> 8));
            b.append(char(c.unicode() & 0xFF));
        }
        return b;
    };
    // Four bytes for each QChar with the upper two zero, so < becomes 3C 00 00 00. This holds for
    // characters without surrogate pairs, as in the text used here.
    auto ucs4le = [](const QString& s) {
        QByteArray b;
        for (QChar c : s) {
            b.append(char(c.unicode() & 0xFF));
            b.append(char(c.unicode() >> 8));
            b.append('\0');
            b.append('\0');
        }
        return b;
    };
    const QString doc = QString::fromUtf16(u"<?xml version=\"1.0\"?>\r\n<a>\u00E9\u20AC</a>\r\n");
    const struct
    {
        QByteArray bytes;
        // Empty in the last row: the file starts with <a>, which no sniffing rule matches, so no
        // name is set and the bytes are read as UTF-8.
        const char* encoding;
        QString text;
    } cases[] = {
        {doc.toUtf8(), "UTF-8", doc},
        {Bytes({0xEF, 0xBB, 0xBF}) + doc.toUtf8(), "UTF-8", doc},
        {utf16le(doc, true), "UTF-16", doc},
        {utf16le(doc, false), "UTF-16", doc},
        {utf16be(doc, true), "UTF-16BE", doc},
        {utf16be(doc, false), "UTF-16BE", doc},
        {ucs4le(QStringLiteral("<a>x</a>")), "UCS-4", QStringLiteral("<a>x</a>")},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>" + Bytes({0xE9}) + "</a>", "ISO-8859-1",
         QString::fromUtf16(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\u00E9</a>")},
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>" + Bytes({0x82, 0xA0}) + "</a>", "Shift_JIS",
         QString::fromUtf16(u"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\u3042</a>")},
        {"<a>" + doc.toUtf8() + "</a>", "", QStringLiteral("<a>") + doc + QStringLiteral("</a>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        const QString path = File(c.bytes);
        auto source = std::make_shared<InputSourceFile>();
        // The document has CRLF line ends; normalising them would lose the bytes that the saved
        // copy is compared with.
        source->SetLineEndNormalisation(false);
        ASSERT_TRUE(source->OpenIt(QString(), path, false));
        EXPECT_EQ(source->EncodingName().toStdString(), std::string(c.encoding));
        EXPECT_EQ(source->InputSourceString(), c.text);
        const QString copy = path + QStringLiteral(".copy");
        ASSERT_TRUE(source->SaveToFile(copy));
        EXPECT_EQ(ReadBytes(copy).toHex(' ').toStdString(), c.bytes.toHex(' ').toStdString());
    }
}

TEST_F(EncodingFiles, TextThatTheEncodingCannotHoldIsNotSaved)
{
    InputSourceFile source;
    source.SetLineEndNormalisation(false);
    ASSERT_TRUE(source.OpenIt(QString(), File("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>"), false));
    // ISO-8859-1 ends at FF, so the character 3042 has no byte there and saving has to fail
    // instead of writing a substitute.
    source.LetInputSourceString(source.InputSourceString() + QString::fromUtf16(u"\u3042"));
    const QString copy = dir.filePath(QStringLiteral("copy.xml"));
    EXPECT_FALSE(source.SaveToFile(copy));
}

// In the second row 82 starts a two-byte Shift_JIS character, but the < after it, 3C, can't be a
// second byte. The third row is sniffed as UCS-4 yet can't be read, and the fourth has seven
// bytes, which is no multiple of four.
TEST_F(EncodingFiles, ReaderFailuresAreReportedByResult)
{
    const struct
    {
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><a/>", "unknown encoding"},
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>" + Bytes({0x82}) + "</a>", "undecodable bytes"},
        {Bytes({0x00, 0x00, 0xFF, 0xFE, 0, 0, 0, 0}), "unusual octet order"},
        {Bytes({0x3C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11}), "UCS-4 cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        InputSourceFile source;
        EXPECT_FALSE(source.OpenIt(QString(), File(c.bytes), false));
        EXPECT_FALSE(source.Ready());
    }
    InputSourceFile missing;
    EXPECT_FALSE(missing.OpenIt(QString(), dir.filePath(QStringLiteral("missing.xml")), false));
    EXPECT_EQ(missing.ReadIt(), QString());

    // An empty file opens successfully yet reads as an empty string, just like the missing one, so
    // the result of OpenIt is what tells them apart.
    InputSourceFile empty;
    EXPECT_TRUE(empty.OpenIt(QString(), File(QByteArray()), false));
    EXPECT_EQ(empty.EncodingName(), QString());
    EXPECT_EQ(empty.ReadIt(), QString());
}

// Normalisation is left on here. The UTF-16 route also ends the last line, so a CRLF b gains a
// final line feed, while ReadUtf8File adds none.
TEST_F(EncodingFiles, TextReaderEndsEveryLineWithOneLineFeed)
{
    const struct
    {
        QString text;
        QString read;
    } cases[] = {
        {QStringLiteral("a\r\nb"), QStringLiteral("a\nb\n")},
        {QStringLiteral("a\rb\n"), QStringLiteral("a\nb\n")},
        {QStringLiteral("a\n\nb\r\n"), QStringLiteral("a\n\nb\n")},
    };
    for (const auto& c : cases) {
        // The mark FF FE makes the file UTF-16, whatever the text after it.
        QByteArray b("\xFF\xFE", 2);
        for (QChar ch : c.text) {
            b.append(char(ch.unicode() & 0xFF));
            b.append(char(ch.unicode() >> 8));
        }
        InputSourceFile source;
        ASSERT_TRUE(source.OpenIt(QString(), File(b), false));
        EXPECT_EQ(source.InputSourceString(), c.read);
    }
}

TEST_F(EncodingFiles, SkippingTheDeclarationSetsTheFirstPosition)
{
    InputSourceFile source;
    ASSERT_TRUE(source.OpenIt(QStringLiteral("pub"), File("<?xml version=\"1.0\"?>\n<a/>"), true));
    // Positions count from 1 and the declaration has 21 characters, so the first one after it, the
    // line feed, is at 22. GoToFirst returns there and not to 1.
    EXPECT_EQ(source.InputSourceIndex(), 22);
    EXPECT_EQ(source.ReadIt(), QStringLiteral("\n"));
    source.GoToFirst();
    EXPECT_EQ(source.InputSourceIndex(), 22);
    EXPECT_EQ(source.Locator()->PublicId(), QStringLiteral("pub"));
}

} // namespace
