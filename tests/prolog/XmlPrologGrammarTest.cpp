/*
 * Runs the prolog parser on short texts and checks what it leaves behind: the flattened result
 * tree, the handler's failure flag and, after a failed parse, the reason and place of the error. A
 * table covers the grammar, with one input per row; separate tests cover the recorded position of
 * quoted literals, the optional leaves for comments and white space, the place of an error, and
 * large or binary input. Every parse gets its own parser. What follows the prolog, such as the
 * root element, is not part of the tree and does not make a parse fail.
 */
#include "PrologTestUtil.h"

#include "prolog/XmlHandlerPelorin.h"
#include "prolog/XmlMonoParser.h"

#include <gtest/gtest.h>

using namespace qrx::prolog;
using namespace qrx::prolog::test;

namespace {

struct GrammarCase
{
    const char* input;
    bool ok;
    // An empty string in the failing rows, not null, since a std::string is made from it either
    // way. A failure after a finished declaration still leaves an empty tree, as the last row
    // shows.
    const char* tree;   // Compact() of the result tree
    // Null in the rows that succeed; it is read only after an expected failure.
    const char* reason; // for failures: the parser's reason
};

// A reason names the last alternative tried, which need not be where the mistake is. With an empty
// encoding value the encoding part does not match, the parser goes on to standalone, and the
// missing "standalone" is what it reports.
const GrammarCase kCases[] = {
    // Nothing of a prolog: success with an empty Prolog.
    {"", true, "Document(Prolog())", nullptr},
    {"<root/>", true, "Document(Prolog())", nullptr},
    {"plain text", true, "Document(Prolog())", nullptr},
    // Declarations.
    {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html PUBLIC \"P\" \"S\">\n<html/>", true,
     "Document(Prolog(XMLDecl(version=1.0 encoding=UTF-8) DocTypeDecl(Name=html ExternalID(PublicId=P SystemId=S))))",
     nullptr},
    {"<?xml version='1.0' standalone='no' encoding='x-1'?>", true,
     "Document(Prolog(XMLDecl(version=1.0 standalone=no encoding=x-1)))", nullptr},
    {"<?xml version=\"1.0\"?>", true, "Document(Prolog(XMLDecl(version=1.0)))", nullptr},
    {"<?xml version=\"1.0\" ?>", true, "Document(Prolog(XMLDecl(version=1.0)))", nullptr},
    {"<?xml version = \"1.0\"\tstandalone=\"yes\"\n?>", true, "Document(Prolog(XMLDecl(version=1.0 standalone=yes)))",
     nullptr},
    // A declaration that is not first is an ordinary processing instruction.
    {"<!-- c --><?xml version=\"1.0\"?>", true, "Document(Prolog(PI(PITarget=xml PIContent=version=\"1.0\")))",
     nullptr},
    {"<?XML version=\"1.0\"?>", true, "Document(Prolog(PI(PITarget=XML PIContent=version=\"1.0\")))", nullptr},
    // Document type declarations.
    {"<!DOCTYPE a SYSTEM 'a.dtd'><a/>", true, "Document(Prolog(DocTypeDecl(Name=a ExternalID(SystemId=a.dtd))))",
     nullptr},
    {"<!DOCTYPE a [<!ENTITY x \"y\">]><a/>", true, "Document(Prolog(DocTypeDecl(Name=a)))", nullptr},
    {"<!DOCTYPE a PUBLIC \"p\" 's' [ <!ELEMENT a ANY> ]>", true,
     "Document(Prolog(DocTypeDecl(Name=a ExternalID(PublicId=p SystemId=s))))", nullptr},
    {"<!DOCTYPE a SYSTEM \"\">", true, "Document(Prolog(DocTypeDecl(Name=a ExternalID(SystemId=))))", nullptr},
    {"<!doctype a SYSTEM \"x\">", true, "Document(Prolog())", nullptr},
    {"<!DOCTYPE a SYSTEM \"s\">\n<!-- after --> <?pi data?>\n<a/>", true,
     "Document(Prolog(DocTypeDecl(Name=a ExternalID(SystemId=s)) PI(PITarget=pi PIContent=data)))", nullptr},
    // Processing instructions and comments (comments filtered by default).
    {"<?pi ?>", true, "Document(Prolog(PI(PITarget=pi PIContent=)))", nullptr},
    {"<?pi?>", true, "Document(Prolog(PI(PITarget=pi)))", nullptr},
    {"<!---->", true, "Document(Prolog())", nullptr},
    // Failures: a construct began and broke off.
    {"<?xml-stylesheet href=\"a.xsl\"?>", false, "", "White Space is expected."},
    {"<?xml?>", false, "", "White Space is expected."},
    {"<?xmlversion=\"1.0\"?>", false, "", "White Space is expected."},
    {"<?xml encoding=\"UTF-8\" version=\"1.0\"?>", false, "", "\"version\" is expected."},
    {"<?xml version=\"1.0'?>", false, "", "Version Number is expected."},
    {"<?xml version=\"\"?>", false, "", "\"'\" is expected."},
    {"<?xml version=\"1 0\"?>", false, "", "\"'\" is expected."},
    {"<?xml version=\"1.0\" encoding=\"\"?>", false, "", "\"standalone\" is expected."},
    {"<?xml version=\"1.0\" encoding=\"8bit\"?>", false, "", "\"standalone\" is expected."},
    {"<?xml version=\"1.0\" standalone=\"maybe\"?>", false, "", "\"'\" is expected."},
    {"<?xml version=\"1.0\" foo=\"x\"?>", false, "", "\"standalone\" is expected."},
    {"<?xml version=\"1.0\"encoding=\"UTF-8\"?>", false, "", "White Space is expected."},
    {"<?xml version=\"1.0\" encoding=\"UTF-8\"standalone=\"yes\"?>", false, "", "White Space is expected."},
    {"<?xml version=\"1.0\"", false, "", "White Space is expected."},
    {"<!DOCTYPEa SYSTEM \"s\">", false, "", "White Space is expected."},
    {"<!DOCTYPE >", false, "", "Name is expected."},
    {"<!DOCTYPE a>", false, "", "White Space is expected."},
    {"<!DOCTYPE a >", false, "", "\">\" is expected."},
    {"<!DOCTYPE a[]>", false, "", "\"[\" is expected."},
    {"<!DOCTYPE a PUBLIC \"p\">", false, "", "\"[\" is expected."},
    {"<!DOCTYPE a SYSTEM s>", false, "", "\"[\" is expected."},
    {"<!DOCTYPE a SYSTEM \"s", false, "", "\"[\" is expected."},
    {"<!-- never closed", false, "", "\"-->\" is expected."},
    {"<?pi never closed", false, "", "\"?>\" is expected."},
    {"<? x?>", false, "", "PI Target is expected."},
    {"<!DOCTYPE a SYSTEM \"s\"><!-- x", false, "", "\"-->\" is expected."},
};

class GrammarTable : public ::testing::TestWithParam<GrammarCase>
{
};

TEST_P(GrammarTable, ParsesToTree)
{
    const GrammarCase& c = GetParam();
    XmlMonoParser parser;
    auto handler = std::make_shared<XmlHandlerPelorin>();
    // The handler has to be in place before Parse, as its flag is compared with the outcome.
    parser.SetHandler(handler);
    const bool ok = parser.Parse(SourceOver(QString::fromUtf8(c.input)));
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(handler->Failed(), !c.ok);
    EXPECT_EQ(Compact(parser.ResultTree()).toStdString(), std::string(c.tree));
    if (!c.ok) {
        ASSERT_TRUE(parser.GetError());
        EXPECT_EQ(parser.GetError()->Reason().toStdString(), std::string(c.reason));
    }
}

INSTANTIATE_TEST_SUITE_P(Prolog, GrammarTable, ::testing::ValuesIn(kCases));

// Walks down from the children of root, one element name per step, and gives an empty pointer as
// soon as a step finds nothing. The name of root itself is not checked, so a path into a result
// tree starts with Document.
LasNodePtr Leaf(const LasNodePtr& root, std::initializer_list<const char*> path)
{
    LasNodePtr n = root;
    for (const char* name : path) {
        if (!n)
            return {};
        n = n->FindChildElement(QString::fromLatin1(name));
    }
    return n;
}

TEST(PrologGrammar, LiteralLeavesRecordWhereTheTextInsideTheQuotesBegins)
{
    struct Case
    {
        QString input;
        QString value;
    };
    const Case cases[] = {
        {QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//P\" \"http://x/y.dtd\">"),
         QStringLiteral("http://x/y.dtd")},
        {QStringLiteral("<!DOCTYPE a PUBLIC 'p'\n\t'sys'>"), QStringLiteral("sys")},
        {QStringLiteral("<!DOCTYPE a PUBLIC \"p\" \"\">"), QString()},
        {QStringLiteral("\xFEFF<!DOCTYPE a PUBLIC \"p\" \"\U0001F600s\">"), QStringLiteral("\U0001F600s")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        XmlMonoParser parser;
        auto source = SourceOver(c.input);
        // The byte order mark is skipped in the source, yet it stays in c.input, so the checks
        // below hold only if the recorded index counts it.
        if (c.input.startsWith(QChar(0xFEFF)))
            source->Skip(1);
        ASSERT_TRUE(parser.Parse(source));
        const LasNodePtr sys =
            Leaf(parser.ResultTree(), {"Document", "Prolog", "DocTypeDecl", "ExternalID", "SystemId"});
        ASSERT_TRUE(sys);
        // An empty literal still has a text child, with an empty value.
        EXPECT_EQ(sys->FirstChild()->NodeValue(), c.value);
        // Counted from 1. In the second case the opening quote is character 25 and the first
        // letter of sys character 26, so i is 26; counted from 0, the text starts at 25 and the
        // quotes stand at 24 and 28.
        const int i = sys->InputSourceIndex;
        // The literal runs from the index for as many characters as the leaf holds,
        // and is closed by the same quote that opened it.
        EXPECT_EQ(c.input.mid(i - 1, c.value.size()), c.value);
        // With an empty value the two positions are neighbours: the opening quote and the closing
        // one right after it.
        EXPECT_EQ(c.input.at(i - 2), c.input.at(i - 1 + c.value.size()));
    }
}

TEST(PrologGrammar, OptionsAddCommentAndWhitespaceLeaves)
{
    XmlMonoParser parser;
    // By default comments are dropped and white space leaves no node, so both settings have to be
    // made before Parse.
    parser.FilterMeaningfulNodes = false;
    parser.PreserveWhiteSpace = true;
    ASSERT_TRUE(parser.Parse(
        SourceOver(QStringLiteral("<?xml version=\"1.0\" ?>\n<!---->\n<!DOCTYPE a SYSTEM \"s\" [\n<?pi ?>"))));
    // The opening bracket ends the declaration: the processing instruction after it becomes a
    // sibling of DocTypeDecl, and the text needs no closing bracket to parse.
    EXPECT_EQ(
        Compact(parser.ResultTree()).toStdString(),
        std::string("Document(Prolog(XMLDecl(Whitespace=  version=1.0 Whitespace= ) Whitespace=\\n Comment= "
                    "Whitespace=\\n DocTypeDecl(Whitespace=  Name=a Whitespace=  ExternalID(Whitespace=  SystemId=s) "
                    "Whitespace= ) PI(PITarget=pi Whitespace=  PIContent=)))"));
}

TEST(PrologGrammar, FailureIsLocatedAtTheLastTokenTried)
{
    XmlMonoParser parser;
    EXPECT_FALSE(parser.Parse(SourceOver(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE a PUBLIC \"p\">"))));
    ASSERT_TRUE(parser.GetError());
    EXPECT_EQ(parser.GetError()->Reason(), QStringLiteral("\"[\" is expected."));
    EXPECT_EQ(parser.GetError()->LineNumber(), 2);
    // Column 23, counted from 1, is the closing angle bracket of the second line: 9 characters for
    // <!DOCTYPE, 10 for blank, name, blank, PUBLIC and blank, and 3 for the quoted p come before
    // it.
    EXPECT_EQ(parser.GetError()->ColumnNumber(), 23);
}

TEST(PrologGrammar, BadInputEndsWithoutCrashOrHang)
{
    // Deep, huge and binary prologs: every one ends in a result, never a crash.
    const QString huge = QStringLiteral("<!--") + QString(2'000'000, QLatin1Char('-')) + QStringLiteral("x");
    QString manyPis;
    for (int i = 0; i < 20000; ++i)
        manyPis += QStringLiteral("<?p?><!--c-->");
    QString binary;
    // Noise that is the same on every run: i = 0 gives U+0000, i = 1 gives U+1EEF, and surrogates
    // come up without their partners. No construct starts at the first character, so the prolog is
    // empty and the parse succeeds.
    for (int i = 0; i < 4096; ++i)
        binary += QChar(static_cast<char16_t>((i * 7919) % 0xFFFF));
    // The row with 100000 brackets succeeds because the declaration ends at the first bracket; the
    // two rows with 100000 blanks fail because the text stops before the construct is closed.
    const struct
    {
        QString input;
        bool ok;
    } cases[] = {
        {huge, false},
        {manyPis + QStringLiteral("<a/>"), true},
        {QStringLiteral("<!DOCTYPE a [") + QString(100000, QLatin1Char('[')), true},
        {QStringLiteral("<!DOCTYPE a") + QString(100000, QLatin1Char(' ')), false},
        {binary, true},
        {QStringLiteral("<?xml version=\"1.0\"") + QString(100000, QLatin1Char(' ')), false},
    };
    for (const auto& c : cases) {
        XmlMonoParser parser;
        EXPECT_EQ(parser.Parse(SourceOver(c.input)), c.ok) << c.input.left(40).toStdString();
    }
}

} // namespace
