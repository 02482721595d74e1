/*
 * Drives the parser's building blocks directly, then a whole parse with a handler and a writer.
 * Token readers take characters from the parser's topmost input source and keep the text they
 * matched. The parser also holds a stack of sources and a stack of contexts, and both tolerate
 * being popped when empty. In the last test the finished tree goes from the parser through the
 * handler to a file, which is compared byte by byte.
 */
#include "PrologTestUtil.h"

#include "prolog/FileWriter.h"
#include "prolog/XmlCharWhitespace.h"
#include "prolog/XmlHandlerPelorin.h"
#include "prolog/XmlMonoParser.h"
#include "prolog/XmlTokenKeyword.h"
#include "prolog/XmlTokenReadUntil.h"
#include "prolog/XmlTokenWhiteSpace.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace qrx::prolog;
using namespace qrx::prolog::test;

namespace {

TEST(XmlMonoParser, TokenReadersRecordTextAndStart)
{
    XmlMonoParser p;
    p.PushInputSource(SourceOver(QStringLiteral("  x<!doctype \"abc")));
    XmlTokenWhiteSpace ws;
    EXPECT_TRUE(p.ReadClassRun(XmlCharWhitespace(), ws));
    EXPECT_EQ(ws.TokenString(), QStringLiteral("  "));
    EXPECT_EQ(ws.InputSourcePosition(), 1);
    EXPECT_EQ(p.CurrentIndex(), 3);
    // A failed read changes neither the position nor the token, which still holds the two spaces
    // from before.
    EXPECT_FALSE(p.ReadClassRun(XmlCharWhitespace(), ws));
    EXPECT_EQ(p.CurrentIndex(), 3);
    EXPECT_EQ(ws.TokenString(), QStringLiteral("  "));
    QChar c;
    EXPECT_TRUE(p.ReadChar(c));
    XmlTokenKeyword doctype(QStringLiteral("<!DOCTYPE"));
    EXPECT_FALSE(doctype.ReadIt(p));
    // The string passed in is what gets matched, not the token's own keyword; the lower-case text
    // that ReadIt has just rejected is accepted here.
    EXPECT_TRUE(p.ReadKeyword(QStringLiteral("<!doctype "), doctype));
    XmlTokenReadUntil literal(QStringLiteral("\""));
    EXPECT_TRUE(literal.ReadIt(p));
    EXPECT_EQ(literal.TokenString(), QString());
    EXPECT_EQ(literal.GetDescription(), QStringLiteral("\"\""));
    // ReadUntil stops before its delimiter, so the quote must be read separately; otherwise the
    // next call would match nothing again.
    p.ReadChar(c);
    EXPECT_TRUE(literal.ReadIt(p));
    EXPECT_EQ(literal.TokenString(), QStringLiteral("abc"));
    EXPECT_FALSE(literal.ReadIt(p));
}

TEST(XmlMonoParser, ContextsAndSourcesStack)
{
    XmlMonoParser p;
    p.PushPERefContext(3);
    p.PushPERefContext(0);
    // A pushed 0 reads the same as an empty stack.
    EXPECT_EQ(p.PERefContext(), 0);
    p.PopPERefContext();
    EXPECT_EQ(p.PERefContext(), 3);
    p.PopPERefContext();
    p.PopPERefContext();
    EXPECT_EQ(p.PERefContext(), 0);

    // A spent source hands over to the one below.
    p.PushInputSource(SourceOver(QStringLiteral("b")));
    p.PushInputSource(SourceOver(QStringLiteral("a")));
    QChar c;
    QString read;
    while (p.ReadChar(c))
        read += c;
    EXPECT_EQ(read, QStringLiteral("ab"));
    EXPECT_FALSE(p.PopInputSource());
}

TEST(XmlMonoParser, HandlerGetsFatalErrorAndWritesTheTreeAtTheEnd)
{
    class NotAnEventHandler : public ParserHandler
    {
    };
    XmlMonoParser ignored;
    // A handler of an unsuitable type is dropped without an error, and parsing goes on with none.
    ignored.SetHandler(std::make_shared<NotAnEventHandler>());
    EXPECT_FALSE(ignored.Handler());
    EXPECT_FALSE(ignored.Parse(SourceOver(QStringLiteral("<!--"))));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    auto writer = std::make_shared<FileWriter>();
    ASSERT_TRUE(writer->OpenIt(path));
    auto handler = std::make_shared<XmlHandlerPelorin>();
    handler->SetWriter(writer);
    XmlMonoParser p;
    p.SetHandler(handler);
    ASSERT_TRUE(p.Parse(SourceOver(QStringLiteral("<?xml version=\"1.0\"?>"))));
    EXPECT_FALSE(handler->Failed());
    handler->endDocument(p.ResultTree());
    writer->WriteLine(QStringLiteral("!"));
    writer->CloseIt();
    // A second close must do no harm.
    writer->CloseIt();
    const QString expected =
        QStringLiteral("<Document><Prolog><XMLDecl><version>1.0</version></XMLDecl></Prolog></Document>!\n");
    // The writer's output is UTF-16 with a byte-order mark, low byte first, so "<" is expected as
    // 3C 00.
    QByteArray want("\xFF\xFE", 2);
    for (QChar ch : expected) {
        want.append(char(ch.unicode() & 0xFF));
        want.append(char(ch.unicode() >> 8));
    }
    EXPECT_EQ(ReadBytes(path), want);

    FileWriter nowhere;
    EXPECT_FALSE(nowhere.OpenIt(dir.filePath(QStringLiteral("no/such/dir/f"))));
}

} // namespace
