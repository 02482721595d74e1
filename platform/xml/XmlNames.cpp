/*
 * Decides which characters and strings may serve as XML names or text, and hands out the shared
 * name objects. The character tests look a UTF-16 unit up in tables of ranges, mostly after an
 * ASCII shortcut, and the string checks walk their text with those tests, stopping at the first
 * unit that fails. Interning stands apart: it splits a name at its colon without checking that the
 * name is valid, and a lock guards the one table that threads share.
 */
#include "platform/xml/XmlNames.h"

#include <mutex>

#include <QHash>

#include <algorithm>
#include <mutex>
#include <utility>

namespace qrx::xml {

namespace {

// Both ends are inclusive, so a single character is a row whose ends are equal.
struct Range
{
    ushort lo, hi;
};

// The gaps are deliberate: U+00D7 and U+00F7, the multiplication and division signs, fall between
// rows and so are not letters.
const Range kBaseChar[] = {
    {0x0041, 0x005A},
    {0x0061, 0x007A},
    {0x00C0, 0x00D6},
    {0x00D8, 0x00F6},
    {0x00F8, 0x02C1},
    {0x0386, 0x0386},
    {0x0388, 0x0481},
    {0x0490, 0x0586},
    {0x05D0, 0x063A},
    {0x0641, 0x064A},
    {0x0671, 0x06D5},
    {0x06E5, 0x06E6},
    {0x0905, 0x0939},
    {0x093D, 0x093D},
    {0x0958, 0x0961},
    {0x0985, 0x09B9},
    {0x09DC, 0x09E1},
    {0x09F0, 0x09F1},
    {0x0A05, 0x0A39},
    {0x0A59, 0x0A5E},
    {0x0A72, 0x0A74},
    {0x0A85, 0x0AB9},
    {0x0ABD, 0x0ABD},
    {0x0AE0, 0x0AE0},
    {0x0B05, 0x0B39},
    {0x0B3D, 0x0B3D},
    {0x0B5C, 0x0B61},
    {0x0B85, 0x0BB9},
    {0x0C05, 0x0C39},
    {0x0C60, 0x0C61},
    {0x0C85, 0x0CB9},
    {0x0CDE, 0x0CE1},
    {0x0D05, 0x0D39},
    {0x0D60, 0x0D61},
    {0x0E01, 0x0E30},
    {0x0E32, 0x0E33},
    {0x0E40, 0x0E45},
    {0x0E81, 0x0EB0},
    {0x0EB2, 0x0EB3},
    {0x0EBD, 0x0EC4},
    {0x0F40, 0x0F69},
    {0x10A0, 0x1FFC},
    {0x2126, 0x2182},
    {0x3041, 0x3094},
    {0x30A1, 0x30FA},
    {0x3105, 0x312C},
    {0xAC00, 0xD7A3},
    // Ideographic
    {0x3007, 0x3007},
    {0x3021, 0x3029},
    {0x4E00, 0x9FA5},
};
const Range kCombining[] = {
    {0x0300, 0x0361}, {0x0483, 0x0486}, {0x0591, 0x05C4}, {0x064B, 0x0652}, {0x0670, 0x0670}, {0x06D6, 0x06E4},
    {0x06E7, 0x06ED}, {0x0901, 0x0903}, {0x093C, 0x093C}, {0x093E, 0x0954}, {0x0962, 0x0963}, {0x0981, 0x0983},
    {0x09BC, 0x09D7}, {0x09E2, 0x09E3}, {0x0A02, 0x0A02}, {0x0A3C, 0x0A4D}, {0x0A70, 0x0A71}, {0x0A81, 0x0A83},
    {0x0ABC, 0x0ABC}, {0x0ABE, 0x0ACD}, {0x0B01, 0x0B03}, {0x0B3C, 0x0B3C}, {0x0B3E, 0x0B57}, {0x0B82, 0x0B83},
    {0x0BBE, 0x0BD7}, {0x0C01, 0x0C03}, {0x0C3E, 0x0C56}, {0x0C82, 0x0C83}, {0x0CBE, 0x0CD6}, {0x0D02, 0x0D03},
    {0x0D3E, 0x0D57}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x0EB1, 0x0EB1}, {0x0EB4, 0x0EBC},
    {0x0EC8, 0x0ECD}, {0x0F18, 0x0F19}, {0x0F35, 0x0F3F}, {0x0F71, 0x0FB9}, {0x20D0, 0x20E1}, {0x302A, 0x302F},
    {0x3099, 0x309A},
};
// The row from 0x0BE7 holds nine characters where the others hold ten.
const Range kDigit[] = {
    {0x0030, 0x0039}, {0x0660, 0x0669}, {0x06F0, 0x06F9}, {0x0966, 0x096F}, {0x09E6, 0x09EF},
    {0x0A66, 0x0A6F}, {0x0AE6, 0x0AEF}, {0x0B66, 0x0B6F}, {0x0BE7, 0x0BEF}, {0x0C66, 0x0C6F},
    {0x0CE6, 0x0CEF}, {0x0D66, 0x0D6F}, {0x0E50, 0x0E59}, {0x0ED0, 0x0ED9}, {0x0F20, 0x0F29},
};
const Range kExtender[] = {
    {0x00B7, 0x00B7}, {0x02D0, 0x02D1}, {0x0387, 0x0387}, {0x0640, 0x0640}, {0x0E46, 0x0E46},
    {0x0EC6, 0x0EC6}, {0x3005, 0x3005}, {0x3031, 0x3035}, {0x309D, 0x309E}, {0x30FC, 0x30FE},
};

// Scans linearly, so the rows need no order; the ideographic ones at the end of kBaseChar do start
// lower than the row before them.
template <size_t N>
bool inRanges(const Range (&table)[N], uint c)
{
    // The bounds are 16-bit, so no row could match a larger value.
    if (c > 0xFFFF)
        return false;
    for (const Range& r : table) {
        if (c >= r.lo && c <= r.hi)
            return true;
    }
    return false;
}

bool asciiLetter(uint c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

namespace names {

bool isLetter(uint c)
{
    if (c < 0x80)
        return asciiLetter(c);
    return inRanges(kBaseChar, c);
}
bool isCombiningChar(uint c)
{
    // 0x300 is the table's lowest entry, so smaller characters skip the scan; a row added below it
    // would also need this bound lowered. isExtender does the same with 0xB7.
    return c >= 0x300 && inRanges(kCombining, c);
}
bool isDigit(uint c)
{
    if (c < 0x80)
        return c >= '0' && c <= '9';
    return inRanges(kDigit, c);
}
bool isExtender(uint c)
{
    return c >= 0xB7 && inRanges(kExtender, c);
}

bool isNCNameFirstChar(uint c)
{
    return isLetter(c) || c == '_';
}
bool isNCNameChar(uint c)
{
    // ASCII is settled here without touching the tables. The colon is left out, which lets
    // parseQName stop at it.
    if (c < 0x80)
        return asciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
    return isLetter(c) || isDigit(c) || isCombiningChar(c) || isExtender(c);
}
bool isNameFirstChar(uint c)
{
    return isNCNameFirstChar(c) || c == ':';
}
bool isNameChar(uint c)
{
    return isNCNameChar(c) || c == ':';
}

// Empty text passes.
bool isXmlText(const QString& text)
{
    const int n = int(text.size());
    const QChar* p = text.constData();
    for (int i = 0; i < n; ++i) {
        const ushort c = p[i].unicode();
        if (c >= 0x20 && c < 0xD800)
            continue;
        if (c == 0x9 || c == 0xA || c == 0xD)
            continue;
        if (c >= 0xE000 && c <= 0xFFFD)
            continue;
        // The pair is consumed as one: D83D DE00 passes and the extra step skips DE00. A high
        // surrogate at the end, or a low one met on its own, falls through to the refusal, as do
        // U+FFFE and U+FFFF.
        if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

bool isWhitespace(QChar c)
{
    const ushort u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r';
}

// True for empty text as well.
bool isWhitespaceOnly(const QString& text)
{
    for (QChar c : text) {
        if (!isWhitespace(c))
            return false;
    }
    return true;
}

// Colons count as ordinary name characters here, so ":a" and "a:b:c" pass, though parseQName
// refuses both.
bool isName(const QString& text)
{
    if (text.isEmpty() || !isNameFirstChar(text.at(0).unicode()))
        return false;
    for (int i = 1; i < text.size(); ++i) {
        if (!isNameChar(text.at(i).unicode()))
            return false;
    }
    return true;
}

bool isNCName(const QString& text)
{
    if (text.isEmpty() || !isNCNameFirstChar(text.at(0).unicode()))
        return false;
    for (int i = 1; i < text.size(); ++i) {
        if (!isNCNameChar(text.at(i).unicode()))
            return false;
    }
    return true;
}

// Passes over the first part, then requires the end or a single colon with a second NCName behind
// it. The flag is written even on failure: "a:" and "a:b:c" return false with hasPrefix true, ":a"
// returns false with it false.
bool parseQName(const QString& text, bool* hasPrefix)
{
    if (hasPrefix)
        *hasPrefix = false;
    const int n = int(text.size());
    if (n == 0 || !isNCNameFirstChar(text.at(0).unicode()))
        return false;
    int i = 1;
    while (i < n && isNCNameChar(text.at(i).unicode()))
        ++i;
    if (i == n)
        return true;
    if (text.at(i) != QLatin1Char(':'))
        return false;
    if (hasPrefix)
        *hasPrefix = true;
    ++i;
    // The part after the colon must begin like a name of its own, so "a:1" fails.
    if (i >= n || !isNCNameFirstChar(text.at(i).unicode()))
        return false;
    for (++i; i < n; ++i) {
        if (!isNCNameChar(text.at(i).unicode()))
            return false;
    }
    return true;
}

} // namespace names

const QualifiedName* QualifiedName::intern(const QString& qname, const QString& uri)
{
    // Process-wide and never freed: nodes keep raw pointers to these. Loads off the UI thread
    // intern too; a load asks once per distinct name, so the lock costs nothing that shows.
    static QHash<std::pair<QString, QString>, const QualifiedName*>* table =
        new QHash<std::pair<QString, QString>, const QualifiedName*>();
    static auto* lock = new std::mutex;
    // Held from lookup to insertion: otherwise two threads could both miss the same name and
    // create two instances, and comparing by pointer would fail.
    const std::lock_guard guard(*lock);
    // The prefix is part of the key, so "a:x" and "b:x" in one namespace are different instances;
    // comparing across prefixes takes local and uri.
    const auto key = std::make_pair(qname, uri);
    auto it = table->constFind(key);
    if (it != table->constEnd())
        return it.value();
    auto* q = new QualifiedName;
    q->qname = qname;
    q->uri = uri;
    q->xmlnsDecl = uri == xmlnsNamespaceUri();
    const qsizetype colon = qname.indexOf(QLatin1Char(':'));
    // Without a colon (-1), or with a leading one (0), the whole name becomes local and the prefix
    // stays empty. "a:b:c" splits at the first colon into "a" and "b:c".
    if (colon > 0) {
        q->prefix = qname.left(colon);
        q->local = qname.mid(colon + 1);
    } else {
        q->local = qname;
    }
    table->insert(key, q);
    return q;
}

} // namespace qrx::xml
