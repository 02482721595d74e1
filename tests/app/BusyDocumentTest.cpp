// Work that lets window events run holds its document: while it runs, a client of the
// session bus cannot change the document or close its window, and a close asked by the
// window system waits for the work to end.
#include "document/DocumentHold.h"
#include "document/ManagerEdits.h"
#include "document/SelectionWatch.h"
#include "scripting/Application.h"
#include "tools/ManagerTools.h"
#include "tools/TransformWatch.h"

#include "AutomatedWindowFixture.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

constexpr int kElements = 5000;

class BusyDocumentTest : public AutomatedWindowFixture
{
protected:
    void SetUp() override
    {
        AutomatedWindowFixture::SetUp();
        // Each box answers No: a close goes without saving.
        answer = 7;
        SelectionWatch::SetShowAfter(0);
        TransformWatch::SetShowAfter(0);
    }
    void TearDown() override
    {
        SelectionWatch::SetShowAfter(400);
        TransformWatch::SetShowAfter(400);
        AutomatedWindowFixture::TearDown();
    }

    // Calls from a second process, one line per call.
    static QStringList Call(const QStringList& arguments)
    {
        return qrx::test::RunServing(QStringLiteral(QRX_BUS_CALL), arguments)
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Elements enough that an XPath over them asks its watch, keys in ascending order.
    static QString Elements()
    {
        QString xml = QStringLiteral("<r>");
        for (int i = 0; i < kElements; ++i)
            xml += QStringLiteral("<a k='%1'/>").arg(i);
        return xml + QStringLiteral("</r>");
    }

    void Tools(const QString& searches, const QString& procedures = QString())
    {
        Write(m().SettingsFolder() + QStringLiteral("/tools.xml"),
              (QStringLiteral("<tools><searches>") + searches + QStringLiteral("</searches><procedures>") + procedures
               + QStringLiteral("</procedures></tools>"))
                  .toUtf8());
        ManagerTools& t = ManagerTools::Shared();
        t.LoadTools();
        t.SetWindowServices(window.get());
    }

};

// Each kind of work over the active document; meanwhile (from the first events it lets
// run) a second client deletes the selected root, sets a value, inserts, closes the window,
// and the window system closes it. Each member answers busy, the document stays as the
// work leaves it, a read answers, and the window closes once the work has ended.
TEST_F(BusyDocumentTest, MembersThatChangeOrCloseAnswerBusyWhileWorkHoldsTheDocument)
{
    const QString styleSheet =
        Write(QStringLiteral("copy.xsl"),
              "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
              "<xsl:template match='/'><xsl:copy-of select='.'/></xsl:template></xsl:stylesheet>");
    QByteArray large = "<r>";
    while (large.size() < 5 * 1024 * 1024)
        large += "<b k='1'/>";
    const QString largeFile = Write(QStringLiteral("large.xml"), large + "</r>");
    Tools(QStringLiteral("<search><location type='current'/><searchNode pattern='//a'/></search>"
                         "<search><location type='current'/><searchNode pattern='//a'/>"
                         "<onResult type='execute' idref='p1'/></search>"),
          QStringLiteral("<procedure id='p1'><operations>"
                         "<operation method='setAttribute' nodeName='x' nodeValue='1'/></operations></procedure>"));

    const struct
    {
        const char* kind;
        std::function<void(frmView*)> run;
        // Whether the work holds the active document's window.
        bool holdsTheWindow;
        // What the work itself may leave in the document by the time the close cancels it.
        const char* ownEdit = nullptr;
    } kinds[] = {
        {"search", [](frmView*) { ManagerTools::Shared().RunSearch(QStringLiteral("s1"), {}); }, true},
        {"view selection",
         [](frmView* view) { view->MoveSelection(NavigationCode::XPathFromDocument, QStringLiteral("//a[last()]")); },
         true},
        {"transform",
         [&](frmView* view) {
             ManagerTools::Shared().TransformXslt(view->Document()->DomDocument(), {}, {}, 0, styleSheet, {}, 1, {}, 0);
         },
         true},
        {"sort",
         [](frmView* view) {
             ManagerEdits::SortNodes(view->Document().get(), QStringLiteral("//a"), QStringLiteral("@k"),
                                     SortKey::Number, true);
         },
         true},
        {"procedure", [](frmView*) { ManagerTools::Shared().RunSearch(QStringLiteral("s2"), {}); }, true, " x=\"1\""},
    };
    const char* busy = "failed Quorix.Error.Busy: ";
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        frmView* view = OpenView(Elements());
        const std::shared_ptr<Document> document = view->Document();
        ASSERT_TRUE(view->SelectXmlNode(document->DomDocument().documentElement()));
        const QString before = document->DomDocument().xml();
        QPointer<QMdiSubWindow> frame = SubWindowOf(view);

        bool ran = false;
        bool held = false;
        bool frameStayed = false;
        QStringList lines;
        QTimer::singleShot(0, window.get(), [&] {
            ran = true;
            held = DocumentHold::Any();
            lines = Call({"EditCommand",
                          "i:4",
                          "i:0",
                          ";;",
                          "SetXmlNodeValue",
                          "s:/r/a[1]/@k",
                          "i:1",
                          "i:0",
                          "s:9",
                          ";;",
                          "EditInsertNode",
                          "i:1",
                          "i:1",
                          "s:e",
                          "s:",
                          ";;",
                          "WindowCommand",
                          "i:1",
                          ";;",
                          "GetXmlNodeType",
                          "s:/r",
                          "i:1",
                          "i:0"});
            if (k.holdsTheWindow) {
                frame->close();
                frameStayed = !frame.isNull() && frame->isVisible();
            }
        });
        k.run(view);
        ASSERT_TRUE(ran) << "the work let no events run";
        EXPECT_TRUE(held);
        ASSERT_EQ(lines.size(), 5) << lines.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(lines[i].startsWith(QLatin1String(busy))) << lines[i].toStdString();
        EXPECT_EQ(lines[4], QStringLiteral("= 1"));
        // The procedure may have reached some hits before the close's cancel: only the
        // client's changes must be missing.
        QString after = document->DomDocument().xml();
        if (k.ownEdit)
            after.remove(QString::fromLatin1(k.ownEdit));
        EXPECT_EQ(after, before);
        EXPECT_FALSE(DocumentHold::Any());
        if (k.holdsTheWindow) {
            EXPECT_TRUE(frameStayed) << "the close waits for the work";
            EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isNull() || !frame->isVisible(); }))
                << "the close comes again once the work has ended";
        }
        for (QMdiSubWindow* w : window->MdiArea()->subWindowList())
            w->close();
    }
}

// A large file opens (its load holds its own new document only): meanwhile a second
// client edits, refreshes and saves the active document, which takes each as ever, and the
// large file opens.
TEST_F(BusyDocumentTest, WorkOnOneDocumentLeavesAnotherToItsEdits)
{
    QByteArray large = "<r>";
    while (large.size() < 5 * 1024 * 1024)
        large += "<b k='1'/>";
    const QString largeFile = Write(QStringLiteral("large.xml"), large + "</r>");
    const QString smallFile = Write(QStringLiteral("small.xml"), "<r><a k='0'/></r>");
    ASSERT_TRUE(window->OpenFile(smallFile));
    frmView* view = nullptr;
    ASSERT_TRUE(window->GetActiveView(view));
    const std::shared_ptr<Document> document = view->Document();

    bool ran = false;
    bool held = false;
    QStringList lines;
    QTimer::singleShot(0, window.get(), [&] {
        ran = true;
        held = DocumentHold::Any();
        lines = Call({"SetXmlNodeValue", "s:/r/a[1]/@k", "i:1", "i:0", "s:9", ";;", "WindowCommand", "i:6", ";;",
                      "FileCommand", "i:4", "i:0"});
    });
    ASSERT_TRUE(window->OpenFile(largeFile));
    ASSERT_TRUE(ran) << "the open let no events run";
    EXPECT_TRUE(held);
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines, QStringList({"= true", "= true", "= true"}));
    EXPECT_EQ(document->DomDocument().selectSingleNode(QStringLiteral("/r/a/@k")).nodeValue(), QStringLiteral("9"));
    EXPECT_TRUE(document->IsSavedFileUnchanged()) << "the save did not reach the file";
    EXPECT_EQ(window->MdiArea()->subWindowList().size(), 2);
}

} // namespace
