#include "core/NodeTypeTables.h"

namespace {

struct Texts
{
    const char* div;
    const char16_t* label;
    const char* span;
};

// Index = node type.
const Texts kTexts[] = {
    {"", u"", ""},           {"ndE", u"E", "ntE"},
    {"ndA", u"A", "ntA"},    {"ndT", u"T", "ntT"},
    {"ndCD", u"CD", "ntCD"}, {"ndER", u"ER", "ntER"},
    {"ndEn", u"En", "ntEn"}, {"ndP", u"P", "ntP"},
    {"ndC", u"C", "ntC"},    {"ndD", u"D", "ntD"},
    {"ndDT", u"DT", "ntDT"}, {"ndDF", u"DF", "ntDF"},
    {"ndN", u"N", "ntN"},    {"ndCl", u"\u30FB\u30FB\u30FB", "ntCl"},
};

bool inTexts(int t)
{
    return t >= 0 && t <= NodeTypeTables::Placeholder;
}

// Bit c of a row allows child type c. Elements and document fragments take
// elements, text, CDATA, entity references, processing instructions and
// comments; a document takes elements, processing instructions and comments.
constexpr unsigned bit(int t)
{
    return 1u << t;
}
constexpr unsigned kContent = bit(1) | bit(3) | bit(4) | bit(5) | bit(7) | bit(8);
constexpr unsigned kAllowed[13] = {
    0, kContent, 0, 0, 0, 0, 0, 0, 0, bit(1) | bit(7) | bit(8), 0, kContent, 0,
};

} // namespace

QString NodeTypeTables::DivClass(int t)
{
    return inTexts(t) ? QString::fromLatin1(kTexts[t].div) : QString();
}

QString NodeTypeTables::LabelClass(int t)
{
    return inTexts(t) ? QString::fromLatin1(kTexts[t].span) : QString();
}

QString NodeTypeTables::TypeLabel(int t)
{
    return inTexts(t) ? QString::fromUtf16(kTexts[t].label) : QString();
}

bool NodeTypeTables::Allowed(qrx::xml::DomNodeType parentType, qrx::xml::DomNodeType childType)
{
    // A code cast from a number outside the DOM's types is refused, not read
    // past the table.
    const int parent = int(parentType), child = int(childType);
    if (parent < 0 || parent > 12 || child < 0 || child > 12)
        return false;
    return kAllowed[parent] & bit(child);
}
