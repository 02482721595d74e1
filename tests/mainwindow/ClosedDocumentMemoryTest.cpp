// A closed document leaves nothing of itself in memory, whatever form edited it last: an edit
// form commits through the view, the commands and the shared toolkit, and any of them keeping
// a node would keep the whole document.

#include "FileFixture.h"

#include "document/InsertPosition.h"
#include "document/ModifyMode.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlElement.h"
#include "platform/html/HtmlEventSimulator.h"
#include "platform/xml/NodeImpl.h"

#include <QTest>

#include <functional>

namespace {

class ClosedDocumentMemory : public FileFixture
{
protected:
    // The form's fields in page order: a name INPUT comes before a value TEXTAREA.
    QList<qrx::html::HtmlElement*> Fields(frmView* view) const
    {
        QList<qrx::html::HtmlElement*> fields;
        for (const char* tag : {"INPUT", "TEXTAREA"})
            fields += view->HtmlBody()->getElementsByTagName(QLatin1String(tag));
        return fields;
    }
    void CloseAnsweringNo()
    {
        answer = 7;
        window->CloseActiveWindow();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qrx::xml::detail::awaitFreedTrees();
    }
};

struct FormCase
{
    const char* name;
    const char* select; // the node selected before the form opens
    std::function<bool(frmView&)> open;
    QStringList values; // what is typed into the fields, in order
    bool leftOpen = false;
};

bool EditNode(frmView& v)
{
    return v.BeginEdit(ModifyMode::Node);
}

TEST_F(ClosedDocumentMemory, NothingOfTheDocumentStaysAfterAnEditThroughEachForm)
{
    const QList<FormCase> cases{
        {"attribute value", "/r/item[1]/@n", EditNode, {"n", "2"}},
        {"attribute name", "/r/item[1]/@n", EditNode, {"m", "1"}},
        {"element name", "/r/item[1]", EditNode, {"entry"}},
        {"text", "/r/item[1]/text()", EditNode, {"other text"}},
        {"comment", "/r/comment()", EditNode, {" other note "}},
        {"processing instruction", "/r/processing-instruction()", EditNode, {"pi", "other"}},
        {"source",
         "/r/item[2]",
         [](frmView& v) { return v.BeginEdit(ModifyMode::Source); },
         {"<item n=\"9\">x</item>"}},
        {"new element",
         "/r/item[1]",
         [](frmView& v) { return v.BeginInsertElement(InsertPosition::Before); },
         {"added"}},
        {"new attribute", "/r/item[1]", [](frmView& v) { return v.BeginInsertAttribute(); }, {"k", "v"}},
        {"new text", "/r/item[1]", [](frmView& v) { return v.BeginInsertText(InsertPosition::LastChild); }, {"more"}},
        {"attribute value, form left open at close", "/r/item[1]/@n", EditNode, {"n", "3"}, true},
        {"text, form left open at close", "/r/item[1]/text()", EditNode, {"left open"}, true},
    };
    Start();
    QByteArray content = "<?xml version=\"1.0\"?>\n<r><!-- note --><?pi data?>";
    for (int i = 0; i < 500; ++i)
        content += "<item n=\"" + QByteArray::number(i) + "\">some text</item>";
    const QString path = Write(QStringLiteral("edited.xml"), content + "</r>\n");
    // An open adds the file to the recent list; the first one makes that entry for good.
    frmView* view = nullptr;
    ASSERT_TRUE(window->OpenFile(path, view));
    CloseAnsweringNo();
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const qint64 documents = qrx::xml::detail::liveDocumentCount();
        const qint64 nodes = qrx::xml::detail::liveNodeCount();
        ASSERT_TRUE(window->OpenFile(path, view));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->IsViewReady(); }));
        ASSERT_TRUE(view->SelectNodeByXPath(QLatin1String(c.select)));
        ASSERT_TRUE(c.open(*view));
        const QList<qrx::html::HtmlElement*> fields = Fields(view);
        ASSERT_EQ(fields.size(), c.values.size());
        for (int i = 0; i < fields.size(); ++i)
            fields[i]->setValue(c.values[i]);
        if (!c.leftOpen) {
            qrx::html::HtmlEventSimulator(view->HtmlDocument()).keyDown(fields.last(), 13, false, true);
            EXPECT_FALSE(view->EditSession().IsOpen()) << m().StatusMessage().toStdString();
        }
        CloseAnsweringNo();
        EXPECT_EQ(messages.size(), 1) << "the edit changed the document, and the close asked about it";
        EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 0);
        EXPECT_EQ(qrx::xml::detail::liveDocumentCount(), documents);
        EXPECT_EQ(qrx::xml::detail::liveNodeCount(), nodes);
    }
}

} // namespace
