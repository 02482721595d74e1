// The Convert to XHTML command of a browser window: the wizard's choices reach
// the metadata and the output; the new document's title, the proposed file name,
// the folder the save dialog remembers and how the saved file replaces another,
// the append to a document, and the warning about improperly nested tags.
#include "browser/frmBrowser.h"
#include "browser/frmXhtmlConv.h"
#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "core/Manager.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "document/ManagerEdits.h"
#include "platform/fs/FsFaults.h"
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

#include <cerrno>
#include <functional>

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
            if (!appendTarget.isEmpty())
                wizard.OutputList()->setEditText(appendTarget);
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
        window.Host.ReportCommandResult = [this](bool ok) { reports << ok; };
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
    QString appendTarget; // the wizard's append target, typed in
    QList<bool> reports;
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

// The proposed name names no file in the folder the dialog starts in, so that Enter alone never
// writes over one (the page's own file among them).
TEST_F(ConvertToXhtmlCommand, SaveToFileProposesANameNoFileHas)
{
    ASSERT_NO_FATAL_FAILURE(Show(QStringLiteral("/page.html")));
    output = XhtmlOutputMode::SaveToFile;
    struct Case
    {
        QStringList present; // files in the folder
        const char* proposed;
    };
    const Case cases[] = {
        {{}, "page.html"},
        {{"other.html"}, "page.html"},
        {{"page.html"}, "page-1.html"},
        {{"page.html", "page-1.html", "page-3.html"}, "page-2.html"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present.join(u' ').toStdString());
        const QString folder = qrx::test::TempRoot() + QStringLiteral("/proposed/") + QString::number(++n);
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& name : c.present) {
            QFile f(folder + QLatin1Char('/') + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("<p>kept</p>");
        }
        m().SetParamString(m().GetSettingsObject(QStringLiteral("FormBrowser"), true),
                           QStringLiteral("FileSaveAsDialogInitialPath"), folder);
        QString proposed;
        window.Host.ShowSaveFileDialog = [&](const QString&, const QString& name, QString&) {
            proposed = name;
            return false;
        };
        window.ConvertToXhtml();
        EXPECT_EQ(proposed, QLatin1String(c.proposed));
        for (const QString& name : c.present) {
            QFile f(folder + QLatin1Char('/') + name);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), "<p>kept</p>");
        }
    }
}

// With no folder remembered for the command, the dialog opens where the main window's last file
// dialog left off (File > Open in the page's own folder, say): the name proposed is free there,
// and the dialog is told to open in that very folder.
TEST_F(ConvertToXhtmlCommand, SaveToFileProposesANameFreeInTheFolderTheDialogOpensIn)
{
    ASSERT_NO_FATAL_FAILURE(Show(QStringLiteral("/page.html")));
    output = XhtmlOutputMode::SaveToFile;
    const QString opensIn = qrx::test::TempRoot() + QStringLiteral("/visited");
    ASSERT_TRUE(QDir().mkpath(opensIn));
    QFile own(opensIn + QStringLiteral("/page.html"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    QStringList askedFor;
    window.Host.SaveDialogFolder = [&](const QString& folder) {
        askedFor << folder;
        return opensIn;
    };
    QString initial, proposed;
    window.Host.ShowSaveFileDialog = [&](const QString& folder, const QString& name, QString&) {
        initial = folder;
        proposed = name;
        return false;
    };
    window.ConvertToXhtml();
    EXPECT_EQ(askedFor, QStringList{QString()});
    EXPECT_EQ(initial, opensIn);
    EXPECT_EQ(proposed, QStringLiteral("page-1.html"));
}

// The converted page replaces a file as every save does: whole or not at
// all, through a link to its target, never over a read-only file; a failure
// tells the user why and names the file.
TEST_F(ConvertToXhtmlCommand, SaveToFileReplacesTheFileSafely)
{
    ASSERT_NO_FATAL_FAILURE(Show(QStringLiteral("/page.html")));
    output = XhtmlOutputMode::SaveToFile;
    const QByteArray old = "<p>old</p>";
    struct Case
    {
        const char* name;
        // The save dialog chose a symbolic link to the file.
        bool viaLink;
        // Runs on the target, which holds old.
        std::function<void(const QString& file)> arrange;
        bool replaced;
        const char* told; // part of the message, "" when none is expected
    };
    const Case cases[] = {
        {"plain", false, [](const QString&) {}, true, ""},
        {"read-only", false, [](const QString& f) { QFile::setPermissions(f, QFileDevice::ReadOwner); }, false,
         "read-only"},
        {"full disk", false,
         [](const QString&) {
             FsFaults::SetHook([](FsFaults::Step step, const QString&) {
                 return step == FsFaults::Step::WriteTemporary ? ENOSPC : 0;
             });
         },
         false, "not enough free space"},
        {"symbolic link", true, [](const QString&) {}, true, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = qrx::test::TempRoot() + QStringLiteral("/replace/") + QString::number(++n);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/page.html");
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        QString chosen = file;
        if (c.viaLink) {
            chosen = folder + QStringLiteral("/link.html");
            ASSERT_TRUE(QFile::link(file, chosen));
        }
        c.arrange(file);
        window.Host.ShowSaveFileDialog = [&](const QString&, const QString&, QString& path) {
            path = chosen;
            return true;
        };
        messages.clear();
        window.ConvertToXhtml();
        FsFaults::SetHook({});

        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray now = saved.readAll();
        if (c.replaced) {
            EXPECT_TRUE(now.contains("<title>A page</title>")) << now.toStdString();
        } else {
            EXPECT_EQ(now, old);
        }
        if (*c.told) {
            EXPECT_EQ(messages.size(), 1);
            const QString told = messages.value(0);
            EXPECT_TRUE(told.contains(QLatin1String(c.told))) << told.toStdString();
            EXPECT_TRUE(told.contains(QDir::toNativeSeparators(file))) << told.toStdString();
        } else {
            EXPECT_EQ(messages, QStringList());
        }
        // Nothing beside the file: no temporary file, and a link stays a link.
        QStringList expected{QStringLiteral("page.html")};
        if (c.viaLink)
            expected.prepend(QStringLiteral("link.html"));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expected);
        if (c.viaLink) {
            EXPECT_TRUE(QFileInfo(chosen).isSymLink());
        }
    }
}

// Appended to a document: the page's html element, without its character
// set meta element, becomes the last child of the node the XPath selects
// ("/*", the root), as one undoable step, and is selected.
TEST_F(ConvertToXhtmlCommand, AppendToDocumentInsertsTheHtmlElementAsOneStep)
{
    server.Page(QStringLiteral("/meta.html"),
                "<html><head><meta http-equiv='Content-Type' content='text/html; charset=utf-8'>"
                "<title>M</title></head><body><p>z</p></body></html>");
    ASSERT_NO_FATAL_FAILURE(Show(QStringLiteral("/meta.html")));
    const QString folder = qrx::test::TempRoot() + QStringLiteral("/append");
    ASSERT_TRUE(QDir().mkpath(folder));
    appendTarget = folder + QStringLiteral("/target.xml");
    {
        QFile f(appendTarget);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<doc><first/></doc>");
    }
    held = std::make_shared<Document>();
    ASSERT_TRUE(held->OpenFile(appendTarget));
    DocumentGlobals::DocumentList().Add(held);
    QString selected;
    ManagerEdits::SelectNodeInDocument = [&](const std::shared_ptr<Document>& document, const QString& xpath) {
        EXPECT_EQ(document, held);
        selected = xpath;
        return true;
    };
    output = XhtmlOutputMode::AppendToDocument;
    window.ConvertToXhtml();
    ManagerEdits::SelectNodeInDocument = nullptr;

    const DomElement root = held->DomDocument().documentElement();
    const DomNode html = root.lastChild();
    ASSERT_EQ(html.nodeName(), u"html");
    EXPECT_EQ(html.previousSibling().nodeName(), u"first");
    EXPECT_FALSE(html.selectSingleNode(QStringLiteral(".//*[local-name()='title']")).isNull());
    EXPECT_TRUE(html.selectSingleNode(QStringLiteral(".//*[local-name()='meta']")).isNull());
    EXPECT_EQ(held->UndoDepth(), 1);
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_EQ(held->DomDocument().selectSingleNode(selected), html) << selected.toStdString();
    EXPECT_TRUE(opened.isNull());
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_TRUE(held->Undo());
    EXPECT_EQ(root.lastChild().nodeName(), u"first");
}

// Improper nesting: the status says the result may be corrupted and the
// result is still delivered; the command also says it in a message box, the
// conversion that scripts get does not. A well-nested page says nothing.
TEST_F(ConvertToXhtmlCommand, ImproperNestingWarnsAndStillDelivers)
{
    // A prefix the page never declares, as word processors write them: the
    // element cannot be made and its content goes to its parent.
    server.Page(QStringLiteral("/bad.html"),
                "<html><head><title>Bad</title></head><body><p>a<o:p>b</o:p></p></body></html>");
    const QString warning = m().GetUiText(UiTextId::SinceTheSourcesSomeHTMLTags);
    for (const char* page : {"/page.html", "/bad.html"}) {
        ASSERT_NO_FATAL_FAILURE(Show(QLatin1String(page)));
        const bool bad = QLatin1String(page) == QLatin1String("/bad.html");
        for (const bool command : {true, false}) {
            SCOPED_TRACE(std::string(page) + (command ? " by the command" : " for scripts"));
            m().ClearStatus();
            messages.clear();
            reports.clear();
            opened = DomDocument();
            DomDocument result;
            if (command) {
                window.ConvertToXhtml();
                result = opened;
            } else {
                result = window.GetXhtmlDocument();
            }
            ASSERT_FALSE(result.isNull());
            EXPECT_FALSE(result.documentElement().selectSingleNode(QStringLiteral(".//*[local-name()='p']")).isNull());
            EXPECT_EQ(m().StatusOk(), !bad);
            EXPECT_EQ(m().StatusMessage(), bad ? warning : QString());
            EXPECT_EQ(messages, bad && command ? QStringList{warning} : QStringList());
            EXPECT_EQ(reports, QList<bool>{!bad});
        }
    }
}
