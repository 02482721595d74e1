/*
 * Checks the byte-level test that decides, before a keyword search, whether a file has to be
 * parsed as XML at all. The cases build a file's bytes in memory, give a new KeywordPrefilter its
 * keywords and block size, and compare MayHoldHit() with the expected answer. A true answer for a
 * file without a hit costs a needless parse, while a false one for a file with a hit would lose
 * that hit. The last test calls Check() on a device instead.
 */
#include "tools/KeywordPrefilter.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// The keyword must be given in lower-case ASCII: the bytes are passed on as they are, and the last
// flag is set without looking at them.
KeywordPrefilter::Keyword Blind(const char* lower)
{
    return {QByteArray(lower), true, true};
}
// A keyword whose case counts. The last flag is worked out from the bytes: "Word" gives true, a
// keyword with 0xc3 in it gives false.
KeywordPrefilter::Keyword Exact(const QByteArray& utf8)
{
    bool ascii = true;
    // Where char is signed, 0xc3 is negative and would pass as below 0x80 without the cast.
    for (const char c : utf8)
        ascii = ascii && (unsigned char)c < 0x80;
    return {utf8, false, ascii};
}

// Filler that holds neither keyword nor reference: "lorem ipsum" repeated.
QByteArray Filler(qsizetype size)
{
    QByteArray f;
    while (f.size() < size)
        f += "lorem ipsum dolor ";
    // The size must be exact, because the block boundary test computes positions from it.
    // Filler(40) appends 18 characters three times and cuts the 54 back to 40.
    f.truncate(size);
    return f;
}

QByteArray Doc(const QByteArray& text)
{
    return "<r>" + text + "</r>";
}

// Every case asks about one file; the answer must be the same at every block
// size, so a keyword or a reference split by a block boundary is still seen.
TEST(KeywordPrefilter, FindsEveryFileThatMayHoldAHit)
{
    // The length is given because the text holds zero bytes; read as a C string it would end after
    // the first "<".
    const QByteArray utf16("\xff\xfe<\0r\0>\0w\0o\0r\0d\0<\0/\0r\0>\0", 22);
    // The comment puts the document type more than 3000 bytes into the file, while it still stands
    // before the root element.
    const QByteArray longProlog = "<?xml version='1.0'?>\n<!--" + Filler(3000) + "-->\n<!DOCTYPE r [<!ENTITY e 'x'>]>";
    const struct
    {
        const char* what;
        // A file must hold all of them. In the "a-b" rows, '-' (0x2D) and carriage return (0x0D)
        // differ by the same bit 0x20 as 'a' and 'A', so folding case by that bit alone would
        // wrongly match "A\rB".
        QList<KeywordPrefilter::Keyword> keywords;
        QByteArray bytes;
        // True also where the keyword's bytes are absent but could be spelt differently, as by a
        // character reference, a document type or another encoding.
        bool parse;
    } cases[] = {
        {"lower case", {Blind("word")}, Doc("a word"), true},
        {"upper case", {Blind("word")}, Doc("A WORD"), true},
        {"mixed case", {Blind("word")}, Doc("a wOrD"), true},
        {"absent", {Blind("word")}, Doc("a wor d"), false},
        {"at the very start", {Blind("word")}, "WORD<r/>", true},
        {"at the very end", {Blind("word")}, "<r/>word", true},
        {"case counts when asked", {Exact("Word")}, Doc("word"), false},
        {"exact case", {Exact("Word")}, Doc("a Word"), true},
        {"after some text, mixed case", {Blind("word")}, Doc(Filler(40) + "a WoRd"), true},
        {"after some text, exact case", {Exact("Word")}, Doc(Filler(40) + "a word"), false},
        {"a non-letter is no case of another", {Blind("a-b")}, Doc(Filler(40) + "A\rB"), false},
        {"a non-letter in the keyword", {Blind("a-b")}, Doc(Filler(40) + "A\rB a-B"), true},
        {"every keyword needed", {Blind("alpha"), Blind("beta")}, Doc("alpha gamma"), false},
        {"every keyword there", {Blind("alpha"), Blind("beta")}, Doc("BETA alpha"), true},
        {"UTF-8 keyword",
         {Exact("gr\xc3\xbc\xc3\x9f"
                "e")},
         Doc("viele Gr\xc3\xbc\xc3\x9f"
             "e"),
         false},
        {"UTF-8 keyword there",
         {Exact("gr\xc3\xbc\xc3\x9f"
                "e")},
         Doc("gr\xc3\xbc\xc3\x9f"
             "e"),
         true},
        {"UTF-8 keyword in Latin-1",
         {Exact("\xc3\xa9t\xc3\xa9")},
         "<?xml version='1.0' encoding='ISO-8859-1'?><r>\xe9t\xe9</r>",
         true},
        {"ASCII keyword in Latin-1", {Blind("word")}, "<?xml version='1.0' encoding='ISO-8859-1'?><r>none</r>", false},
        {"character reference", {Blind("word")}, Doc("&#119;ord"), true},
        {"hex character reference", {Blind("word")}, Doc("&#x77;ord"), true},
        {"named reference only", {Blind("word")}, Doc("&amp;ord"), false},
        {"document type", {Blind("word")}, "<!DOCTYPE r [<!ENTITY e 'WORD'>]><r>&e;</r>", true},
        {"document type after comment and PI",
         {Blind("word")},
         "<?xml version='1.0'?><!-- a <r> --><?pi <x>?>\n<!DOCTYPE r><r/>",
         true},
        {"document type beyond the head", {Blind("word")}, longProlog + "<r/>", true},
        {"document type text in content", {Blind("word")}, Doc("<![CDATA[<!DOCTYPE]]>"), false},
        {"UTF-16 with a mark", {Blind("none")}, utf16, true},
        {"UTF-16 without a mark", {Blind("none")}, QByteArray("<\0r\0/\0>\0", 8), true},
        {"UTF-16 declared", {Blind("none")}, "<?xml version='1.0' encoding='UTF-16'?><r/>", true},
        {"EBCDIC start", {Blind("none")}, "\x4C\x6F\xA7\x94\x93", true},
        {"EBCDIC declared", {Blind("none")}, "<?xml version='1.0' encoding='IBM037'?><r/>", true},
        {"encoding in an unreadable declaration", {Blind("none")}, "<?xml version='1.0' encoding=UTF-8?><r/>", true},
        {"empty file", {Blind("word")}, "", false},
    };
    for (const auto& c : cases) {
        // 4096 is more than the length of any file above; the small sizes cut inside a four-letter
        // keyword.
        for (const qsizetype block : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), qsizetype(4096)}) {
            KeywordPrefilter filter;
            filter.SetKeywords(c.keywords);
            filter.SetBlockSize(block);
            EXPECT_EQ(filter.MayHoldHit(c.bytes), c.parse) << c.what << ", blocks of " << block;
        }
    }
}

// Past the head, the file is read in blocks: a keyword or "&#" standing
// across any boundary is found; a file without them is read to its end.
TEST(KeywordPrefilter, SeesAcrossBlockBoundaries)
{
    const qsizetype block = 64;
    // A position three whole blocks past the head, so that a boundary falls there when blocks are
    // counted from the head's end.
    const qsizetype base = KeywordPrefilter::kHeadSize + 3 * block;
    const struct
    {
        const char* what;
        // "needl" stays incomplete because the filler after it begins with "l", not "e".
        QByteArray inserted;
        bool parse;
    } cases[] = {{"keyword", "NeEdLe", true}, {"reference", "&#110;", true}, {"neither", "needl", false}};
    for (const auto& c : cases) {
        // For the six bytes of "NeEdLe", -6 ends the word right before the boundary, -3 splits it
        // in halves, 0 starts it on the boundary and 1 just after it.
        for (qsizetype shift = -qsizetype(c.inserted.size()); shift <= 1; ++shift) {
            // The 3 taken off is the length of "<r>", so the inserted text starts at exactly base
            // + shift.
            const QByteArray bytes = "<r>" + Filler(base + shift - 3) + c.inserted + Filler(200) + "</r>";
            KeywordPrefilter filter;
            filter.SetKeywords({Blind("needle")});
            filter.SetBlockSize(block);
            EXPECT_EQ(filter.MayHoldHit(bytes), c.parse) << c.what << " at boundary offset " << shift;
        }
    }
}

// A device that fails reads is reported, never taken for a file without hits.
TEST(KeywordPrefilter, ReportsAnUnreadableDevice)
{
    KeywordPrefilter filter;
    filter.SetKeywords({Blind("word")});
    // Never opened, so reading from it fails.
    QBuffer closed;
    EXPECT_EQ(filter.Check(closed), KeywordPrefilter::Verdict::Unreadable);
}

} // namespace
