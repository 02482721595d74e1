#include "TaskPaneFixture.h"
#include "PageOutline.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

using namespace taskpanetest;

QString Golden(const QString& name)
{
    QFile f(QDir(QStringLiteral(QRX_TEST_DATA_DIR)).filePath(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class PageBuild : public TaskPaneTest
{
protected:
    // The pane's outline against the expected one; on a difference the
    // outline built is written beside the test's files for a look.
    void ExpectOutline(const char* paneId, const QString& goldenName)
    {
        const QString actual = Outline(El(paneId));
        const QString expected = Golden(goldenName);
        if (actual != expected) {
            QFile out(QDir::temp().filePath(goldenName + QStringLiteral(".actual")));
            if (out.open(QIODevice::WriteOnly))
                out.write(actual.toUtf8());
            ADD_FAILURE() << goldenName.toStdString() << " differs; built: " << out.fileName().toStdString();
        }
    }
};

// German ui.xml items for every caption of the page but most operation
// names, which stay English.
QString German()
{
    return Golden(QStringLiteral("texts.de.txt"));
}

TEST_F(PageBuild, EveryPaneMatchesItsEnglishOutline)
{
    Start();
    const QPair<const char*, const char*> panes[] = {{"panePalette", "palette.en.txt"},
                                                     {"paneSearch", "search.en.txt"},
                                                     {"paneProcedure", "procedure.en.txt"},
                                                     {"paneBookmark", "bookmark.en.txt"},
                                                     {"paneTransform", "transform.en.txt"}};
    for (const auto& [paneId, golden] : panes) {
        SCOPED_TRACE(paneId);
        ExpectOutline(paneId, QLatin1String(golden));
    }
}

TEST_F(PageBuild, TheTextsFollowTheInterfaceLanguage)
{
    Start(QStringLiteral("de"), German());
    const QPair<const char*, const char*> panes[] = {{"panePalette", "palette.de.txt"},
                                                     {"paneSearch", "search.de.txt"},
                                                     {"paneProcedure", "procedure.de.txt"},
                                                     {"paneBookmark", "bookmark.de.txt"},
                                                     {"paneTransform", "transform.de.txt"}};
    for (const auto& [paneId, golden] : panes) {
        SCOPED_TRACE(paneId);
        ExpectOutline(paneId, QLatin1String(golden));
    }
    // The operation list's texts are the language's, its values never.
    HtmlElement* methods = El("proOpeMthSel");
    ASSERT_NE(methods, nullptr);
    QStringList options;
    for (int i = 0; i < methods->options().length(); ++i)
        options << methods->options().item(i)->value() + u'=' + methods->options().item(i)->text();
    EXPECT_EQ(options,
              QStringList({QStringLiteral("remove=Knoten entfernen"), QStringLiteral("copy=Copy Node"),
                           QStringLiteral("addElement=Add Element"), QStringLiteral("setAttribute=Set Attribute"),
                           QStringLiteral("addText=Add Text"), QStringLiteral("substitute=Substitute"),
                           QStringLiteral("replaceRegExp=Replace by Regular Expression"), QStringLiteral("case=Case"),
                           QStringLiteral("textFilter=Text Filter"), QStringLiteral("break=Abbrechen und weiter")}));
    // The one preset value is no UI text.
    EXPECT_EQ(El("bmkAddKeyTxt")->value(), QStringLiteral("bookmark"));
}

// A text overridden in ui.xml is shown as written, also where it goes into
// markup: it never becomes an element or an attribute of the page.
TEST_F(PageBuild, TextsInMarkupAreEscaped)
{
    Start(QStringLiteral("xx"),
          QStringLiteral(
              "<item lang='xx' name='11731' text='&lt;b id=&quot;bold&quot;&gt;up&lt;/b&gt; &amp;amp; &apos;on&apos;'/>"
              "<item lang='xx' name='11221' text='&lt;INPUT id=&quot;seaLocS&quot;/&gt;'/>"
              "<item lang='xx' name='11101' text='&lt;i&gt;Palette&lt;/i&gt;'/>"
              "<item lang='xx' name='2102' text=''/>"));
    EXPECT_EQ(El("bold"), nullptr);
    const qrx::html::HtmlNode* after = El("traSortOdrA")->nextSibling();
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(after->nodeType(), qrx::html::HtmlNode::TextNode);
    EXPECT_EQ(static_cast<const qrx::html::HtmlText*>(after)->data(),
              QStringLiteral(" <b id=\"bold\">up</b> &amp; 'on'"));
    // The location markup still holds exactly its four radios.
    EXPECT_EQ(Page().getElementsByName(QStringLiteral("seaLoc")).size(), 4);
    EXPECT_EQ(El("seaLocS")->getAttribute(QStringLiteral("value")).toString(), QStringLiteral("S"));
    EXPECT_TRUE(El("panePalette")->firstChild()->firstChild()->nodeType() == qrx::html::HtmlNode::TextNode);
    EXPECT_TRUE(El("panePalette")->getElementsByTagName(QStringLiteral("I")).isEmpty());
    // A missing text gives an empty caption; the element is there all the same.
    ASSERT_NE(El("palSeaBtn"), nullptr);
    EXPECT_EQ(El("palSeaBtn")->innerText(), QString());
}

TEST_F(PageBuild, FramePanesIdsAndListBindings)
{
    Start();
    HtmlElement* body = Page().body();
    EXPECT_EQ(body->style().cssText().trimmed(),
              QStringLiteral("background-color: #f8f8f8; margin: 0px; border-width: 0px;"));
    QStringList panes;
    for (HtmlElement* child : body->children())
        panes << child->id() + u':' + child->style().display();
    // All five built and visible until a tab is shown; Bookmark before Transform.
    EXPECT_EQ(panes, QStringList({QStringLiteral("panePalette:"), QStringLiteral("paneSearch:"),
                                  QStringLiteral("paneProcedure:"), QStringLiteral("paneBookmark:"),
                                  QStringLiteral("paneTransform:")}));

    // Every id once, those inside markup included.
    QHash<QString, int> ids;
    for (HtmlElement* e : body->getElementsByTagName(QStringLiteral("*")))
        if (!e->id().isEmpty())
            ++ids[e->id()];
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    EXPECT_EQ(ids.size(), 196);
    for (const char* id : {"seaPatSimElmPatTypeTW", "seaPatSimTxtPatIC", "opeRplcRegNodeXPath", "proOpeAddTxtTxt"})
        EXPECT_TRUE(ids.contains(QLatin1String(id))) << id;
    // The two prefixes of the bookmark pane are not interchangeable.
    EXPECT_EQ(El("bmkResSel"), nullptr);
    EXPECT_EQ(El("bkmCur"), nullptr);

    for (int i = 0; i < TaskPaneState::ListCount; ++i) {
        const auto list = TaskPaneList(i);
        EXPECT_EQ(State().ListBinder(list).node(), El(TaskPaneState::ListId(list).toLatin1().constData()))
            << TaskPaneState::ListId(list).toStdString();
    }
    EXPECT_EQ(State().currentOperationIndex, -1);
}

// Pressing a radio of one group clears only that group.
TEST_F(PageBuild, RadioGroupsAreSeparate)
{
    Start();
    auto sim = Sim();
    sim.click(El("seaLocF"));
    EXPECT_TRUE(El("seaLocF")->checked());
    EXPECT_FALSE(El("seaLocC")->checked());
    EXPECT_TRUE(El("seaPatMthS")->checked());
    EXPECT_TRUE(El("seaOpeS")->checked());
    sim.click(El("traSortOdrD"));
    EXPECT_FALSE(El("traSortOdrA")->checked());
    EXPECT_TRUE(El("seaLocF")->checked());
}

} // namespace
