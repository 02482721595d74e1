// Whole pages written for these tests (forms, tables, nested lists, scripts,
// references, broken markup), converted and compared with the XHTML expected
// of them. Set QRX_UPDATE_CORPUS=1 to write what the conversion gives as the
// new expectation, then review the difference before committing it.
#include "XhtmlTestSupport.h"

#include "prolog/EntityCatalog.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

using namespace xhtml_test;
using namespace Qt::StringLiterals;

namespace {

using Kind = PageConversionNode::Kind;

QString ReadUtf8(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The top-level nodes of a saved page as the browser hands them over: the
// document type and comments around the root as comment markup, the root
// element as its outer HTML.
PageConversionInput SplitPage(const QString& text)
{
    PageConversionInput page;
    qsizetype at = 0;
    auto skipBlanks = [&] {
        while (at < text.size() && text.at(at).isSpace())
            ++at;
    };
    auto takeUntil = [&](const QString& end) {
        const qsizetype stop = text.indexOf(end, at);
        const qsizetype next = stop < 0 ? text.size() : stop + end.size();
        const QString piece = text.mid(at, next - at);
        at = next;
        return piece;
    };
    for (skipBlanks(); at < text.size(); skipBlanks()) {
        if (text.mid(at, 4) == u"<!--"_s) {
            page.append({Kind::Comment, u"!"_s, takeUntil(u"-->"_s)});
        } else if (text.mid(at, 2) == u"<!"_s) {
            page.append({Kind::Comment, u"!"_s, takeUntil(u">"_s)});
        } else {
            qsizetype nameEnd = at + 1;
            while (nameEnd < text.size() && text.at(nameEnd).isLetterOrNumber())
                ++nameEnd;
            const QString name = text.mid(at + 1, nameEnd - at - 1).toUpper();
            qsizetype end = text.lastIndexOf(u"</"_s + name, -1, Qt::CaseInsensitive);
            end = end < at ? text.size() : text.indexOf(u'>', end) + 1;
            page.append({Kind::Element, name, text.mid(at, end - at)});
            at = end;
        }
    }
    return page;
}

QString NamespaceAwareError(const QString& xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? reader.errorString() + u" at line "_s + QString::number(reader.lineNumber()) : QString();
}

struct Page
{
    const char* name;
    // Authored pages leave out end tags that a parent's end tag then closes,
    // which counts as improper nesting.
    bool nestsProperly;
};

const Page kPages[] = {
    {"forms", false}, {"tables", false}, {"lists", false}, {"scripts", true}, {"entities", true}, {"broken", false},
};

} // namespace

TEST(XhtmlCorpusTest, PagesConvertToTheExpectedXhtml)
{
    const QString folder = QStringLiteral(QRX_TEST_DATA_DIR "/corpus/");
    const bool update = qEnvironmentVariableIntValue("QRX_UPDATE_CORPUS") == 1;
    for (const Page& page : kPages) {
        const QString name = QString::fromLatin1(page.name);
        XmlTools tools;
        XhtmlTools xhtml(tools);
        xhtml.SetEncoding(u"UTF-8"_s);
        xhtml.SetBaseUrl(u"http://example.test/pages/"_s + name + u".html"_s);
        xhtml.SetResolveUrls(true);
        EXPECT_EQ(xhtml.ConvertPage(SplitPage(ReadUtf8(folder + name + u".html"_s))), page.nestsProperly) << page.name;
        const DomDocument dom = xhtml.ResultDocument();
        ASSERT_FALSE(dom.isNull()) << page.name;
        QString actual = dom.xml();
        // The expectations hold no local DTD location, whatever catalog an
        // earlier test in this process loaded.
        const QString location = qrx::prolog::EntityCatalog::Shared().ResolvePublicId(dom.doctype().publicId());
        if (!location.isEmpty())
            actual.replace(u"'"_s + location + u"'"_s, u"''"_s);
        const QString expectedPath = folder + name + u".xhtml"_s;
        if (update) {
            QFile out(expectedPath);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(actual.toUtf8());
        }
        const QString expected = ReadUtf8(expectedPath);
        EXPECT_EQ(actual, expected) << page.name;
        EXPECT_EQ(NamespaceAwareError(expected), QString()) << page.name;
        DomDocument reparsed = tools.CreateDomDocument(false, false, true);
        EXPECT_TRUE(reparsed.loadXML(actual)) << page.name << ": " << reparsed.parseError().reason.toStdString();

        // Filtered at either level, the page stays XML.
        for (int level : {1, 2}) {
            DomDocument filtered = tools.CreateDomDocument(false, false, true);
            ASSERT_TRUE(filtered.loadXML(actual));
            XhtmlTools(tools).FilterXhtml(filtered.documentElement(), level);
            EXPECT_EQ(NamespaceAwareError(filtered.xml()), QString()) << page.name << " level " << level;
        }
    }
}
