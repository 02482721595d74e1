/*
 * Damages valid prologs at random and checks that parsing still ends in a proper result. Mutate
 * derives an input from a seed, a new parser and handler process it, and ExpectAResult compares
 * what the two report. One test passes the damage on as decoded text; the other writes the raw
 * bytes to a file, so that opening and encoding detection meet them too. The generators start from
 * fixed numbers, so a run repeats the same inputs.
 */
#include "PrologTestUtil.h"

#include "prolog/XmlHandlerPelorin.h"
#include "prolog/XmlMonoParser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace qrx::prolog;
using namespace qrx::prolog::test;

namespace {

// Prologs that exercise every construct: declarations, comments, processing
// instructions, external identifiers and internal subsets with parameter entities.
const char* const kSeeds[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!DOCTYPE html PUBLIC "
    "\"-//W3C//DTD XHTML 1.0 Strict//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n<html/>",
    "<?xml version='1.0'?><!-- note --><?pi data?><!DOCTYPE a SYSTEM 'a.dtd' [<!ELEMENT a (#PCDATA)>]><a/>",
    "<!DOCTYPE doc [<!ENTITY % e \"<!ELEMENT doc ANY>\"> %e; <!ATTLIST doc x CDATA #IMPLIED>"
    "<!ENTITY g 'v'><!NOTATION n SYSTEM 'n'><?p x?><!-- c -->]><doc/>",
    "<!DOCTYPE a [<!ENTITY % p1 '%p2;'><!ENTITY % p2 '%p1;'> %p1; ]><a/>",
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><!DOCTYPE a PUBLIC \"p\" \"s\"><a/>",
};

// Characters that steer the grammar somewhere.
const char kInteresting[] = "<>!?-[]%;'\"= \t\r\nxmlDOCTYPEPUBLICSYSTEM&#\x01";

// Applies one to four edits in turn, each to the outcome of the one before. An earlier truncation
// at 0 can leave nothing, hence the size checks: with no bytes there is no position to draw or
// overwrite.
QByteArray Mutate(QByteArray bytes, QRandomGenerator& rng)
{
    const int edits = 1 + int(rng.bounded(4));
    for (int e = 0; e < edits; ++e) {
        const qsizetype size = bytes.size();
        const qsizetype at = size ? qsizetype(rng.bounded(quint32(size))) : 0;
        switch (rng.bounded(6)) {
        case 0:
            bytes.truncate(at);
            break; // truncated
        case 1:
            if (size)
                bytes[at] = char(rng.bounded(256));
            break; // binary byte
        case 2:
            // The minus one keeps the string's closing zero byte out of the draw.
            bytes.insert(at, kInteresting[rng.bounded(quint32(sizeof kInteresting - 1))]);
            break;
        case 3:
            if (size)
                bytes.remove(at, 1 + qsizetype(rng.bounded(8)));
            break;
        case 4:
            // Copies up to 40 bytes and repeats them up to 50 times, so one edit can add 2000
            // bytes. Near the end, mid returns just what is left.
            bytes.insert(at, bytes.mid(at, 1 + qsizetype(rng.bounded(40))).repeated(1 + int(rng.bounded(50))));
            break;
        default:
            bytes.prepend(QByteArray::fromHex(rng.bounded(2) ? "FFFE" : "FEFF"));
            break; // byte-order marks
        }
    }
    return bytes;
}

// Parser and handler must agree on the outcome, and a failure needs an error with a reason and a
// line of at least 1. The input is printed in hex because it may hold unprintable bytes.
void ExpectAResult(XmlMonoParser& parser, bool ok, const XmlHandlerPelorin& handler, const QByteArray& input)
{
    EXPECT_EQ(handler.Failed(), !ok) << input.toHex().toStdString();
    if (ok)
        return;
    ASSERT_TRUE(parser.GetError()) << input.toHex().toStdString();
    EXPECT_FALSE(parser.GetError()->Reason().isEmpty());
    EXPECT_GE(parser.GetError()->LineNumber(), 1);
}

// Randomly damaged prologs, as text and as files in any encoding, each end in a
// result: success, or a failure with a reason and a position. Run in the sanitizer
// build this also finds reads out of bounds.
TEST(PrologMutation, DamagedProloguesEndInAResult)
{
    QRandomGenerator rng(20261214);
    for (const char* seed : kSeeds) {
        for (int i = 0; i < 2000; ++i) {
            const QByteArray input = Mutate(QByteArray(seed), rng);
            auto handler = std::make_shared<XmlHandlerPelorin>();
            XmlMonoParser parser;
            parser.SetHandler(handler);
            const bool ok = parser.Parse(SourceOver(QString::fromUtf8(input)));
            ExpectAResult(parser, ok, *handler, input);
            // The ASSERT in ExpectAResult leaves only that helper, so the loop has to stop itself;
            // otherwise one fault could be reported thousands of times.
            if (HasFailure())
                return;
        }
    }
}

TEST(PrologMutation, DamagedFilesInAnyEncodingEndInAResult)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("m.xml"));
    QRandomGenerator rng(1214);
    int opened = 0;
    for (const char* seed : kSeeds) {
        for (int i = 0; i < 150; ++i) {
            const QByteArray input = Mutate(QByteArray(seed), rng);
            ASSERT_TRUE(WriteBytes(path, input));
            auto source = std::make_shared<InputSourceFile>();
            // A damaged file may be refused on opening, which is an acceptable end and not
            // counted.
            if (!source->OpenIt(QString(), path, false))
                continue;
            ++opened;
            auto handler = std::make_shared<XmlHandlerPelorin>();
            XmlMonoParser parser;
            parser.SetHandler(handler);
            const bool ok = parser.Parse(source);
            ExpectAResult(parser, ok, *handler, input);
            if (HasFailure())
                return;
        }
    }
    // Guards against a test that passes because each of the 750 files was refused before parsing.
    EXPECT_GT(opened, 0);
}

} // namespace
