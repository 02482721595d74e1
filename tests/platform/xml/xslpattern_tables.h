/*
 * Two constant tables describe the XSL Pattern dialect by example: one pairs a pattern with an
 * XPath that has to find the same nodes, the other pairs a pattern with the name of the construct
 * it is refused for. Some rows of the first hold the same text in both columns, which pins down
 * syntax the two languages share.
 */
#pragma once

// XSL Patterns with their XPath equivalents, on the document of xpath_tables.h.

namespace qrx::xml::xpath::test {

// Pattern and xpath both start from what context finds: with /doc as context, chapter[0] means the
// first chapter child of doc.
struct PatternRow
{
    const char* context; // XPath from the document
    const char* pattern;
    const char* xpath; // selects the same nodes
};

// Pattern indexes count from 0 and XPath positions from 1, so index() $lt$ 2 accepts 0 and 1,
// which is position() < 3. The $i..$ operators ignore case: title $ilt$ 'c' keeps Body and drops
// Introduction, whereas plain character codes would put both capitals, 66 and 73, below 99. $all$
// becomes a double negation, which also holds for a para without a type. ancestor(x) yields the
// nearest match, hence the [1].
inline const PatternRow kXslPatterns[] = {
    {"/", "doc/chapter", "doc/chapter"},
    {"/doc", "chapter[0]", "chapter[1]"},
    {"/doc", "chapter[1]", "chapter[2]"},
    {"/doc", "chapter/para[end()]", "chapter/para[last()]"},
    {"/doc", "chapter[title $eq$ 'Introduction']", "chapter[title = 'Introduction']"},
    {"/doc", "chapter[title = 'Introduction']", "chapter[title = 'Introduction']"},
    {"/doc", "chapter[title $ieq$ 'INTRODUCTION']", "chapter[title = 'Introduction']"},
    {"/doc", "chapter[title $ine$ 'INTRODUCTION']", "chapter[title != 'Introduction']"},
    {"/", "//para[@n $ne$ 'p1']", "//para[@n != 'p1']"},
    {"/", "//para[index() $lt$ 2]", "//para[position() < 3]"},
    {"/", "//para[index() $le$ 0]", "//para[position() = 1]"},
    {"/", "//para[index() $gt$ 4]", "//para[position() > 5]"},
    {"/", "//para[index() $ge$ 4]", "//para[position() >= 5]"},
    {"/", "//para[index() > 4]", "//para[position() > 5]"},
    {"/", "//para[$not$ @type]", "//para[not(@type)]"},
    {"/", "//employee[@secretary $and$ @assistant]", "//employee[@secretary and @assistant]"},
    {"/", "//employee[@assistant $or$ @n = 'e2']", "//employee[@assistant or @n = 'e2']"},
    {"/", "//employee[@secretary and @assistant]", "//employee[@secretary and @assistant]"},
    {"/", "//*[nodeName() = 'item']", "//item"},
    {"/", "//*[nodeName() $ieq$ 'ITEM']", "//item"},
    {"/", "//*[nodeType() = 1 $and$ text() = 'a']", "//*[. = 'a']"},
    {"/", "//para[text() $ieq$ 'FIVE']", "//para[. = 'five']"},
    {"/", "//@*[value() = 'warning']", "//@*[. = 'warning']"},
    {"/", "//@*[nodeName() = 'type']", "//@type"},
    {"/", "//para[@type!value() = 'warning']", "//para[@type = 'warning']"},
    {"/", "//para[$all$ @type = 'warning']", "//para[not(@type != 'warning')]"},
    {"/", "//chapter[$any$ para = 'two']", "//chapter[para = 'two']"},
    {"/", "//chapter[$all$ para $ne$ 'two']", "//chapter[not(para = 'two')]"},
    {"/", "//chapter[title $ilt$ 'c']", "//chapter[title = 'Body']"},
    {"/", "//chapter[title $igt$ 'c']", "//chapter[title = 'Introduction']"},
    {"/", "//item[. $ige$ 'B']", "//item[. = 'b']"},
    {"/", "//item[. $ile$ 'A']", "//item[. = 'a']"},
    {"/", "/doc/element('chapter')", "/doc/chapter"},
    {"/", "/doc/element()", "/doc/*"},
    {"/", "//para/attribute('type')", "//para/@type"},
    {"/", "//para/attribute()", "//para/@*"},
    {"/", "//title/textnode()", "//title/text()"},
    {"/", "//title/text()", "//title/text()"},
    {"/doc/chapter[1]/title", "text()", "text()"},
    {"/", "//title/node()", "//title/node()"},
    {"/", "//item/ancestor(chapter)", "//item/ancestor::chapter[1]"},
    {"/", "//item/ancestor(section)/@n", "//item/ancestor::section[1]/@n"},
    {"//item[1]", "ancestor(chapter)/title", "ancestor::chapter[1]/title"},
    {"//item[1]", "ancestor(*)", "ancestor::*[1]"},
    {"/", "//item/ancestor(doc/chapter)", "//item/ancestor::chapter[1]"},
    {"/", "//para[@n = 'p5'] | //item", "//para[@n = 'p5'] | //item"},
    {"/", "(//para | //item)[0]", "(//para | //item)[1]"},
    {"/", "//para[0]", "//para[1]"},
    {"/", "//*[@*]", "//*[@*]"},
    {"//section[1]", ".", "."},
    {"/", "//section/.//para", "//section//para"},
    {"/", "//para[@type][end()]", "//para[@type][last()]"},
    {"/", "//chapter[para[end()] = 'two']", "//chapter[para[last()] = 'two']"},
};

struct UnsupportedRow
{
    const char* pattern;
    // A function appears by its bare name, position for position(), while an operator or axis mark
    // appears as written, such as + or ::.
    const char* construct; // what the message names
};

// Five of the seven rows are valid XPath 1.0, for example .. and //para[last()], so handing a
// pattern unchanged to an XPath engine would accept them.
inline const UnsupportedRow kXslUnsupported[] = {
    {"//para[position() = 1]", "position"},
    {"..", ".."},
    {"child::para", "::"},
    {"//para[@n $xor$ 'p1']", "$xor$"},
    {"//para[last()]", "last"},
    {"//para[1 + 1]", "+"},
    {"//para!foo()", "foo"},
};

} // namespace qrx::xml::xpath::test
