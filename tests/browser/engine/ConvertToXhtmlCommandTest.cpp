// The Convert to XHTML command of a browser window: the wizard's choices reach
// the metadata and the output; the new document's title, the proposed file name
// and the folder the save dialog remembers.
#include "browser/frmBrowser.h"
#include "browser/frmXhtmlConv.h"
#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "core/Manager.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "platform/htmlview/EngineSetup.h"

#include "../../platform/htmlview/EngineTestSupport.h"
#include "LoopbackServer.h"
#include "SettingsFixture.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using qrx::xml::DomDocument;
using qrx::xml::DomElement;
using qrx::xml::DomNode;

namespace {

qrx::test::BeforeApplication g_engine(&qrx::html::EngineSetup::beforeApplication);

class ConvertToXhtmlCommand : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        if (HasFatalFailure())
            return;
        server.Page(QStringLiteral("/"), "<html><head><title>Home</title></head><body><p>x</p></body></html>");
        server.Page(QStringLiteral("/page.html"),
                    "<html><head><title>A page</title></head><body><p>y</p></body></html>");
        window.resize(400, 300);
        window.show();
        window.Host.RunDialog = [this](QDialog& dialog) {
            auto& wizard = static_cast<frmXhtmlConv&>(dialog);
            wizard.SelectOutputMode(output);
            wizard.MetadataList()->setCurrentIndex(int(metadata));
            wizard.OkClicked();
            wizard.OkClicked();
            return int(wizard.result());
        };
        window.Host.OpenDomInNewWindow = [this](const DomDocument& dom, const QString& title) {
            opened = dom;
            openedTitle = title;
        };
        window.Host.ShowMessage = [this](const QString& text) { messages << text; };
    }
    void TearDown() override
    {
        if (held)
            DocumentGlobals::DocumentList().Remove(held.get());
        SettingsFixture::TearDown();
    }

    void Show(const QString& path)
    {
        const QString url = server.Url(path);
        bool complete = false;
        QObject::connect(&window, &frmBrowser::DocumentComplete,
                         [&](const QString& done) { complete = complete || done == url; });
        window.NavigateTo(url);
        ASSERT_TRUE(waitUntil([&] { return complete; }));
    }

    LoopbackServer server;
    frmBrowser window;
    XhtmlOutputMode output = XhtmlOutputMode::NewDocument;
    XhtmlMetadataMode metadata = XhtmlMetadataMode::None;
    DomDocument opened;
    QString openedTitle;
    QStringList messages;
    std::shared_ptr<Document> held;
};

} // namespace

TEST_F(ConvertToXhtmlCommand, MetadataAsMetaElementsOrRdf)
{
    ASSERT_NO_FATAL_FAILURE(Show(QStringLiteral("/page.html")));
    const QString source = server.Url(QStringLiteral("/page.html"));
    const QRegularExpression date(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:?\\d\\d$"));
    struct Case
    {
        XhtmlMetadataMode mode;
        QString headEnd; // the head's last element: what the metadata added
    };
    const Case cases[] = {
        {XhtmlMetadataMode::None, QStringLiteral("title")},
        {XhtmlMetadataMode::MetaElements, QStringLiteral("meta")},
        {XhtmlMetadataMode::Rdf, QStringLiteral("rdf:RDF")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        metadata = c.mode;
        opened = DomDocument();
        window.ConvertToXhtml();
        ASSERT_FALSE(opened.isNull());
        const DomNode head = opened.documentElement().selectSingleNode(QStringLiteral("*[local-name()='head']"));
        ASSERT_FALSE(head.isNull());
        EXPECT_EQ(head.lastChild().nodeName(), c.headEnd);
        if (c.mode == XhtmlMetadataMode::MetaElements) {
            QStringList names, contents;
            for (DomNode n = head.firstChild(); n; n = n.nextSibling()) {
                if (n.nodeName() != u"meta" || !n.toElement().getAttribute("name").startsWith(u"DC."))
                    continue;
                names << n.toElement().getAttribute("name");
                contents << n.toElement().getAttribute("content");
                EXPECT_EQ(n.attributes().item(0).nodeName(), u"name");
            }
            EXPECT_EQ(names, (QStringList{"DC.Title", "DC.Source", "DC.Date"}));
            ASSERT_EQ(contents.size(), 3);
            EXPECT_EQ(contents[0], u"A page");
            EXPECT_EQ(contents[1], source);
            EXPECT_TRUE(date.match(contents[2]).hasMatch()) << contents[2].toStdString();
        } else if (c.mode == XhtmlMetadataMode::Rdf) {
            const DomElement rdf = head.lastChild().toElement();
            EXPECT_EQ(rdf.getAttribute("xmlns:dc"), u"http://purl.org/dc/elements/1.1/");
            const DomElement description = rdf.firstChild().toElement();
            EXPECT_EQ(description.nodeName(), u"rdf:Description");
            EXPECT_EQ(description.getAttribute("rdf:about"), source);
            EXPECT_EQ(description.getAttribute("dc:title"), u"A page");
            EXPECT_TRUE(date.match(description.getAttribute("dc:date")).hasMatch());
        }
    }
    EXPECT_TRUE(messages.isEmpty());
}

// The new document is named after the page's file; a title in use gets "_2".
TEST_F(ConvertToXhtmlCommand, NewDocumentTitleIsTheFileNameMadeUnique)
{
    ASSERT_NO_FATAL_FAILURE(Show(QStringLiteral("/page.html")));
    window.ConvertToXhtml();
    EXPECT_EQ(openedTitle, u"page.html");
    held = std::make_shared<Document>();
    held->SetTitle(QStringLiteral("page.html"));
    DocumentGlobals::DocumentList().Add(held);
    window.ConvertToXhtml();
    EXPECT_EQ(openedTitle, u"page_2.html");
}

// An address without a file name proposes "index.html"; the chosen folder is
// remembered for the next time, and the file holds the page.
TEST_F(ConvertToXhtmlCommand, SaveToFileProposesIndexHtmlAndRemembersTheFolder)
{
    ASSERT_NO_FATAL_FAILURE(Show(QStringLiteral("/")));
    output = XhtmlOutputMode::SaveToFile;
    const QString folder = qrx::test::TempRoot() + QStringLiteral("/saved");
    QDir().mkpath(folder);
    QStringList asked;
    window.Host.ShowSaveFileDialog = [&](const QString& initial, const QString& proposed, QString& path) {
        asked << initial + QLatin1Char('|') + proposed;
        path = folder + QStringLiteral("/home.html");
        return true;
    };
    window.ConvertToXhtml();
    window.ConvertToXhtml();
    EXPECT_EQ(asked, (QStringList{"|index.html", folder + "|index.html"}));
    QFile saved(folder + QStringLiteral("/home.html"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("<title>Home</title>"));
    EXPECT_TRUE(opened.isNull());
}
