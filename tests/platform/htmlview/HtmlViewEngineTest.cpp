#include "EngineTestSupport.h"

#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlSerializer.h"
#include "platform/htmlview/BlockingCall.h"
#include "platform/htmlview/HtmlView.h"
#include "platform/htmlview/PrintSupport.h"

#include "TestMain.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QPrinter>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <csignal>
#include <functional>
#include <sys/types.h>

using namespace qrx::html;

namespace {

qrx::test::BeforeApplication g_engine(&EngineSetup::beforeApplication);

struct ViewFixture : ::testing::Test
{
    void open(const HtmlPageTemplate& page)
    {
        view = new HtmlView(nullptr);
        widget.reset(view->widget());
        widget->resize(800, 600);
        widget->show();
        bool complete = false;
        QObject::connect(view, &HtmlHost::documentComplete, [&] { complete = true; });
        view->navigateInternal(page);
        ASSERT_TRUE(waitUntil([&] { return complete; })) << "the internal page never became ready";
        doc = view->document();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(view->readyState(), 4);
    }
    // The engine's input widget appears once the page has rendered.
    QWidget* input()
    {
        waitUntil([&] { return view->engineView()->focusProxy() != nullptr; }, 10000);
        return view->engineView()->focusProxy();
    }
    QPoint centerOf(HtmlElement* e) { return QPoint(e->offsetLeft() + 4, e->offsetTop() + e->offsetHeight() / 2); }
    QString mirrorText(const QJsonValue& v)
    {
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    }
    // A view page with one children's container, as a document view starts
    // one; sent to the page unless the test adds to it in the same turn.
    HtmlRef<HtmlElement> openViewWithList(bool send = true)
    {
        open(HtmlPageTemplate::view(QString()));
        if (HasFatalFailure())
            return {};
        auto list = doc->createElement(QStringLiteral("DIV"));
        list->setClassName(QStringLiteral("p1"));
        doc->body()->appendChild(list);
        if (send)
            doc->flush();
        return list;
    }
    // Plain rows "row 0" ... appended to list, not yet sent.
    void appendPlainRows(HtmlElement* list, int count)
    {
        for (int i = 0; i < count; ++i) {
            auto row = doc->createElement(QStringLiteral("DIV"));
            row->setInnerText(QStringLiteral("row %1").arg(i));
            list->appendChild(row);
        }
    }
    // Rows as a document view shows them, sent in one long insert into list;
    // the row at nestedAt holds a long list of its own.
    QList<HtmlRef<HtmlElement>> appendRows(HtmlElement* list, int count, int nestedAt = -1)
    {
        QList<HtmlRef<HtmlElement>> rows;
        for (int i = 0; i < count; ++i) {
            auto wrapper = doc->createElement(QStringLiteral("DIV"));
            auto row = doc->createElement(QStringLiteral("DIV"));
            row->setClassName(QStringLiteral("ndE"));
            auto icon = doc->createElement(QStringLiteral("SPAN"));
            icon->setInnerText(QStringLiteral("E"));
            auto text = doc->createElement(QStringLiteral("SPAN"));
            text->setInnerText(QStringLiteral("row %1").arg(i));
            row->appendChild(icon);
            row->appendChild(text);
            wrapper->appendChild(row);
            if (i == nestedAt) {
                auto nested = doc->createElement(QStringLiteral("DIV"));
                nested->setClassName(QStringLiteral("p2"));
                for (int j = 0; j < 80; ++j) {
                    auto sub = doc->createElement(QStringLiteral("DIV"));
                    sub->setInnerText(QStringLiteral("sub %1").arg(j));
                    nested->appendChild(sub);
                }
                wrapper->appendChild(nested);
            }
            list->appendChild(wrapper);
            rows << row;
        }
        doc->flush();
        return rows;
    }
    int pageElementCount()
    {
        int count = -1;
        view->page()->runJavaScript(QStringLiteral("document.getElementsByTagName('*').length"),
                                    [&](const QVariant& v) { count = v.toInt(); });
        waitUntil([&] { return count >= 0; });
        return count;
    }
    qsizetype modelElementCount() { return doc->body()->getElementsByTagName(QStringLiteral("*")).size(); }

    std::unique_ptr<QWidget> widget;
    HtmlView* view = nullptr;
    HtmlDocument* doc = nullptr;
};

// The page must mirror the model after any sequence of changes: this catches
// faults of every op, of the encoder and of the page's applier.
TEST_F(ViewFixture, pageMirrorsTheModelAfterRandomMutations)
{
    ASSERT_NO_FATAL_FAILURE(open(HtmlPageTemplate::blank()));
    QRandomGenerator rng(4242);
    QList<HtmlRef<HtmlElement>> pool;
    const char* tags[] = {"DIV", "SPAN", "INPUT", "SELECT", "TEXTAREA"};
    auto any = [&]() -> HtmlElement* {
        return pool.isEmpty() ? doc->body() : pool[rng.bounded(int(pool.size()))].get();
    };
    for (int step = 0; step < 400; ++step) {
        HtmlElement* e = any();
        switch (rng.bounded(14)) {
        case 0:
        case 1: {
            auto n = doc->createElement(QString::fromLatin1(tags[rng.bounded(5)]));
            if (n->is("INPUT") && rng.bounded(2))
                n->setType(rng.bounded(2) ? QStringLiteral("radio") : QStringLiteral("checkbox"));
            pool << n;
            HtmlElement* parent = rng.bounded(3) ? e : doc->body();
            if (!parent->is("INPUT") && !parent->is("SELECT") && !parent->is("TEXTAREA"))
                parent->insertBefore(n, rng.bounded(2) ? parent->firstChild() : nullptr);
            break;
        }
        case 2:
            if (e != doc->body())
                e->removeNode(rng.bounded(4) != 0);
            break;
        case 3:
            e->setClassName(QStringLiteral("c%1").arg(rng.bounded(4)));
            break;
        case 4:
            e->style().setDisplay(rng.bounded(2) ? QStringLiteral("none") : QString());
            break;
        case 5:
            e->setInnerText(rng.bounded(3) ? QStringLiteral("t%1").arg(step) : QString());
            break;
        case 6:
            if (e->is("SELECT")) {
                auto o = doc->createElement(QStringLiteral("OPTION"));
                o->setText(QStringLiteral("o%1").arg(step));
                o->setValue(QStringLiteral("v%1").arg(step));
                if (rng.bounded(3) == 0)
                    o->setSelected(true);
                e->add(o, rng.bounded(3) - 1);
            }
            break;
        case 7:
            if (e->is("SELECT"))
                e->setSize(rng.bounded(2) ? 1 : 5);
            break;
        case 8:
            if (e->is("SELECT"))
                e->setSelectedIndex(rng.bounded(3) - 1);
            else if (e->isTextControl())
                e->setValue(QStringLiteral("v%1").arg(step));
            break;
        case 9:
            if (e->isCheckable()) {
                e->setName(QStringLiteral("g%1").arg(rng.bounded(2)));
                e->setChecked(rng.bounded(2));
            }
            break;
        case 10:
            if (e->is("DIV") || e->is("SPAN"))
                e->setInnerHTML(QStringLiteral("<INPUT id='r%1' name='grp' type='radio' checked='true'/> x<BR>"
                                               "<DIV style='margin-left:1em'><INPUT type='checkbox'/> y</DIV>")
                                    .arg(step));
            break;
        case 11:
            e->setTitle(QStringLiteral("title %1").arg(step));
            e->runtimeStyle().setTextDecorationUnderline(rng.bounded(2));
            break;
        case 12:
            if (e != doc->body() && e->parentNode()) {
                auto r = e->removeNode(true);
                doc->body()->appendChild(r);
            }
            break;
        case 13: {
            // Moved with what it holds (and the form state in it), before any child.
            HtmlElement* to = any();
            if (e != doc->body() && !to->is("INPUT") && !to->is("SELECT") && !to->is("TEXTAREA"))
                to->insertBefore(HtmlRef<HtmlNode>(e), rng.bounded(2) ? to->firstChild() : nullptr);
        } break;
        }
        if (rng.bounded(25) == 0)
            QCoreApplication::processEvents(); // lets zero-timer flushes run between changes
    }
    const QJsonValue page = view->pullMirror();
    ASSERT_TRUE(page.isArray()) << "no mirror answer from the page";
    EXPECT_GT(doc->body()->getElementsByTagName(QStringLiteral("*")).size(), 10);
    EXPECT_EQ(mirrorText(page), mirrorText(HtmlSerializer::mirror(doc->body())));
}

TEST_F(ViewFixture, realClickReachesTheHandlerOfTheClickedElement)
{
    ASSERT_NO_FATAL_FAILURE(open(HtmlPageTemplate::view(QString())));
    QList<HtmlRef<HtmlElement>> rows;
    for (int i = 0; i < 5; ++i) {
        auto row = doc->createElement(QStringLiteral("DIV"));
        row->setInnerText(QStringLiteral("row %1").arg(i));
        doc->body()->appendChild(row);
        rows << row;
    }
    HtmlElement* clicked = nullptr;
    doc->body()->attachEvent(HtmlEventType::Click, [&](HtmlEvent& ev) {
        clicked = ev.srcElement();
        ev.srcElement()->setClassName(QStringLiteral("sel"));
        return true;
    });
    QWidget* in = input();
    ASSERT_NE(in, nullptr);
    clickAt(in, centerOf(rows[3]));
    ASSERT_TRUE(waitUntil([&] { return clicked != nullptr; }, 10000)) << "the click never arrived";
    EXPECT_EQ(clicked, rows[3].get());
    // The handler's change reached the page too.
    ASSERT_TRUE(waitUntil(
        [&] {
            const QJsonArray body = view->pullMirror().toArray();
            return body.at(4).toArray().at(3).toArray().at(1).toObject().value(QStringLiteral("class"))
                   == QStringLiteral("sel");
        },
        10000));
}

// A handler may read the page while it runs: the layout of what was clicked
// is answered (a read the page never answers gives 0 after a long wait).
TEST_F(ViewFixture, aHandlerReadsTheLayoutOfThePage)
{
    ASSERT_NO_FATAL_FAILURE(open(HtmlPageTemplate::view(QString())));
    auto row = doc->createElement(QStringLiteral("DIV"));
    row->setInnerText(QStringLiteral("a row to click"));
    doc->body()->appendChild(row);
    int height = -1;
    doc->body()->attachEvent(HtmlEventType::Click, [&](HtmlEvent& ev) {
        height = ev.srcElement()->offsetHeight();
        return true;
    });
    QWidget* in = input();
    ASSERT_NE(in, nullptr);
    clickAt(in, centerOf(row.get()));
    ASSERT_TRUE(waitUntil([&] { return height >= 0; }, 10000)) << "the click never arrived";
    EXPECT_GT(height, 0);
}

// The page's first user reads it as soon as it is told the page is there (a
// view opened on a bookmark scrolls to the node at once): the reads are
// answered, and no wait of the window goes unanswered.
TEST_F(ViewFixture, theFirstHandlerOfACompletePageReadsItsLayout)
{
    view = new HtmlView(nullptr);
    widget.reset(view->widget());
    widget->resize(800, 600);
    widget->show();
    const unsigned long long unanswered = BlockingCall::waitsUnanswered();
    int viewport = -1;
    int rowHeight = -1;
    QObject::connect(view, &HtmlHost::documentComplete, [&] {
        HtmlDocument* page = view->document();
        auto row = page->createElement(QStringLiteral("DIV"));
        row->setInnerText(QStringLiteral("a row shown at once"));
        page->body()->appendChild(row);
        rowHeight = row->offsetHeight();
        viewport = page->viewportHeight();
    });
    view->navigateInternal(HtmlPageTemplate::view(QString()));
    ASSERT_TRUE(waitUntil([&] { return viewport >= 0; })) << "the internal page never became ready";
    EXPECT_GT(rowHeight, 0);
    EXPECT_GT(viewport, 0);
    EXPECT_EQ(BlockingCall::waitsUnanswered(), unanswered);
}

TEST_F(ViewFixture, typedTextIsReadBackSynchronouslyAndBlockedKeysStayBlocked)
{
    ASSERT_NO_FATAL_FAILURE(open(HtmlPageTemplate::view(QString())));
    auto text = doc->createElement(QStringLiteral("DIV"));
    text->setInnerText(QStringLiteral("some text in the view"));
    doc->body()->appendChild(text);
    auto field = doc->createElement(QStringLiteral("INPUT"));
    doc->body()->appendChild(field);
    QList<int> keydowns;
    int keyups = 0;
    doc->body()->attachEvent(HtmlEventType::KeyDown, [&](HtmlEvent& ev) {
        keydowns << ev.keyCode();
        return true;
    });
    doc->body()->attachEvent(HtmlEventType::KeyUp, [&](HtmlEvent&) {
        ++keyups;
        return true;
    });
    QWidget* in = input();
    ASSERT_NE(in, nullptr);
    view->setFocus();
    field->focus();
    doc->flush();
    ASSERT_TRUE(view->ping());
    keyAt(in, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    keyAt(in, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    // A key's character reaches the field before its keyup.
    ASSERT_TRUE(waitUntil([&] { return keyups >= 2; }, 10000));
    ASSERT_TRUE(doc->syncFromPage());
    EXPECT_EQ(field->value(), QStringLiteral("ab"));
    EXPECT_EQ(doc->activeElement(), field.get());
    EXPECT_EQ(keydowns.first(), 65); // Windows key codes

    // Ctrl+A on the body would select the whole page; the page policy cancels it.
    field->blur();
    doc->flush();
    ASSERT_TRUE(view->ping());
    keyAt(in, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return keydowns.size() >= 3; }, 10000));
    bool done = false;
    QString selection = QStringLiteral("?");
    view->page()->runJavaScript(QStringLiteral("String(window.getSelection())"), [&](const QVariant& v) {
        selection = v.toString();
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }, 10000));
    EXPECT_EQ(selection, QString());
}

// When the renderer dies the view loads its page again and sends the whole
// model, including what changed while the page was gone.
TEST_F(ViewFixture, rendererCrashReloadsThePageAndMirrorsTheModelAgain)
{
    ASSERT_NO_FATAL_FAILURE(open(HtmlPageTemplate::blank()));
    auto list = doc->createElement(QStringLiteral("DIV"));
    list->setClassName(QStringLiteral("list"));
    for (int i = 0; i < 20; ++i) {
        auto row = doc->createElement(QStringLiteral("DIV"));
        row->setInnerText(QStringLiteral("row %1").arg(i));
        list->appendChild(row);
    }
    doc->body()->appendChild(list);
    auto field = doc->createElement(QStringLiteral("INPUT"));
    doc->body()->appendChild(field);
    field->setValue(QStringLiteral("typed before"));
    const QJsonValue before = view->pullMirror();
    ASSERT_TRUE(before.isArray());
    EXPECT_EQ(mirrorText(before), mirrorText(HtmlSerializer::mirror(doc->body())));

    const qint64 pid = view->page()->renderProcessPid();
    ASSERT_GT(pid, 0);
    bool terminated = false;
    QObject::connect(view->page(), &QWebEnginePage::renderProcessTerminated, [&] { terminated = true; });
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return terminated; }, 20000)) << "the renderer did not end";

    // The program keeps working on the same model meanwhile.
    HtmlDocument* same = view->document();
    ASSERT_EQ(same, doc);
    field->setValue(QStringLiteral("set while reloading"));
    list->lastChild()->removeNode(true);
    auto added = doc->createElement(QStringLiteral("SPAN"));
    added->setInnerText(QStringLiteral("added while reloading"));
    doc->body()->insertBefore(added, doc->body()->firstChild());

    ASSERT_TRUE(waitUntil([&] { return view->readyState() == 4; }, 30000)) << "the page never came back";
    EXPECT_NE(view->page()->renderProcessPid(), pid);
    const QJsonValue after = view->pullMirror();
    ASSERT_TRUE(after.isArray()) << "no mirror answer after the reload";
    EXPECT_EQ(mirrorText(after), mirrorText(HtmlSerializer::mirror(doc->body())));

    // Later changes flow as before.
    list->setClassName(QStringLiteral("changed"));
    EXPECT_EQ(mirrorText(view->pullMirror()), mirrorText(HtmlSerializer::mirror(doc->body())));
}

// A renderer that ends before its page ever came up, and again at once, is not started
// again and again: the view gives up and says so.
TEST_F(ViewFixture, aPageWhoseRendererNeverComesUpIsGivenUp)
{
    view = new HtmlView(nullptr);
    widget.reset(view->widget());
    bool gaveUp = false;
    QObject::connect(view, &HtmlHost::rendererGaveUp, [&] { gaveUp = true; });
    view->navigateInternal(HtmlPageTemplate::blank());
    // Before the page has loaded: no event has run since the navigation.
    ASSERT_EQ(view->document(), nullptr);
    emit view->page()->renderProcessTerminated(QWebEnginePage::CrashedTerminationStatus, 1);
    EXPECT_FALSE(gaveUp) << "one end of the renderer is recovered from";
    emit view->page()->renderProcessTerminated(QWebEnginePage::CrashedTerminationStatus, 1);
    EXPECT_TRUE(gaveUp) << "the view would start renderers without end";
    EXPECT_EQ(view->document(), nullptr);
}

// A renderer that ends again soon after the page was sent again is ended by
// what the model holds: the view gives up sending it, says so, and keeps the
// model, which goes on taking changes.
TEST_F(ViewFixture, aRendererThatEndsAgainIsNotSentThePageAgain)
{
    ASSERT_NO_FATAL_FAILURE(open(HtmlPageTemplate::blank()));
    auto row = doc->createElement(QStringLiteral("DIV"));
    row->setInnerText(QStringLiteral("row"));
    doc->body()->appendChild(row);
    doc->flush();
    bool gaveUp = false;
    QObject::connect(view, &HtmlHost::rendererGaveUp, [&] { gaveUp = true; });
    int loads = 0;
    QObject::connect(view->page(), &QWebEnginePage::loadStarted, [&] { ++loads; });

    const qint64 first = view->page()->renderProcessPid();
    ASSERT_GT(first, 0);
    ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return view->page()->renderProcessPid() != first && view->readyState() == 4; }, 30000))
        << "the page never came back";
    EXPECT_FALSE(gaveUp) << "one end of the renderer is recovered from";
    ASSERT_TRUE(view->ping());

    const qint64 second = view->page()->renderProcessPid();
    ASSERT_GT(second, 0);
    ASSERT_EQ(::kill(pid_t(second), SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return gaveUp; }, 30000)) << "the view went on sending the page";
    const int loadsWhenGivenUp = loads;
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(loads, loadsWhenGivenUp);
    EXPECT_NE(view->readyState(), 4);
    EXPECT_EQ(view->document(), doc);
    row->setInnerText(QStringLiteral("changed"));
    doc->flush();
    EXPECT_FALSE(view->ping());
}

// The page sent again after the renderer ended keeps long runs of rows
// waiting as the first page did, rather than building all of them at once.
TEST_F(ViewFixture, rendererCrashReloadKeepsLongRunsOfRowsWaiting)
{
    HtmlRef<HtmlElement> list;
    ASSERT_NO_FATAL_FAILURE(list = openViewWithList());
    appendRows(list.get(), 400, 390);
    ASSERT_LT(pageElementCount(), modelElementCount() / 2);

    const qint64 pid = view->page()->renderProcessPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return view->page()->renderProcessPid() != pid && view->readyState() == 4; }, 30000))
        << "the page never came back";
    ASSERT_TRUE(view->ping());
    EXPECT_LT(pageElementCount(), modelElementCount() / 2);
    EXPECT_EQ(mirrorText(view->pullMirror()), mirrorText(HtmlSerializer::mirror(doc->body())));
    // Rows alike those the old page had: the new page knows their shape only
    // when it is sent again.
    appendRows(list.get(), 100);
    EXPECT_EQ(mirrorText(view->pullMirror()), mirrorText(HtmlSerializer::mirror(doc->body())));
}

} // namespace

// A long insert of rows into a view's children's container reaches the page
// as trees that are built near the window only. Whatever later names a row
// not built yet (a change, a move, a read of its place) finds it, and the
// page still mirrors the model.
struct DeferredRowsCase
{
    const char* name;
    std::function<void(HtmlDocument*, HtmlElement* list, const QList<HtmlRef<HtmlElement>>& rows)> change;
};

void PrintTo(const DeferredRowsCase& c, std::ostream* os)
{
    *os << c.name;
}

class DeferredRowsTest : public ViewFixture, public ::testing::WithParamInterface<DeferredRowsCase>
{
};

TEST_P(DeferredRowsTest, rowsNotBuiltYetTakeChangesAndThePageMirrorsTheModel)
{
    HtmlRef<HtmlElement> list;
    ASSERT_NO_FATAL_FAILURE(list = openViewWithList());
    const QList<HtmlRef<HtmlElement>> rows = appendRows(list.get(), 400, 390);
    // The page has far fewer elements than the model until something asks for them.
    EXPECT_LT(pageElementCount(), modelElementCount() / 2);

    GetParam().change(doc, list.get(), rows);
    const QJsonValue page = view->pullMirror();
    ASSERT_TRUE(page.isArray()) << "no mirror answer from the page";
    EXPECT_EQ(mirrorText(page), mirrorText(HtmlSerializer::mirror(doc->body())));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DeferredRowsTest,
    ::testing::Values(
        DeferredRowsCase{
            "LabelOfAFarRowMarked",
            [](HtmlDocument*, HtmlElement*, const QList<HtmlRef<HtmlElement>>& rows) {
                static_cast<HtmlElement*>(rows[350]->firstChild())->setClassName(QStringLiteral("iconSel"));
            }},
        DeferredRowsCase{"FarRowRemoved",
                         [](HtmlDocument*, HtmlElement*, const QList<HtmlRef<HtmlElement>>& rows) {
                             rows[300]->parentElement()->removeNode(true);
                         }},
        DeferredRowsCase{"RowInsertedBeforeAFarRow",
                         [](HtmlDocument* doc, HtmlElement* list, const QList<HtmlRef<HtmlElement>>& rows) {
                             auto added = doc->createElement(QStringLiteral("DIV"));
                             added->setInnerText(QStringLiteral("added"));
                             list->insertBefore(added, rows[320]->parentElement());
                         }},
        DeferredRowsCase{"FarRowMovedToTheTop",
                         [](HtmlDocument*, HtmlElement* list, const QList<HtmlRef<HtmlElement>>& rows) {
                             list->insertBefore(HtmlRef<HtmlNode>(rows[390]->parentElement()), list->firstChild());
                         }},
        DeferredRowsCase{"TextOfAFarRowReplaced",
                         [](HtmlDocument*, HtmlElement*, const QList<HtmlRef<HtmlElement>>& rows) {
                             static_cast<HtmlElement*>(rows[260]->lastChild())->setInnerText(QStringLiteral("renamed"));
                         }},
        DeferredRowsCase{"FarRowPlacedBelowANearOne",
                         [](HtmlDocument*, HtmlElement*, const QList<HtmlRef<HtmlElement>>& rows) {
                             EXPECT_GT(rows[380]->offsetTop(), rows[2]->offsetTop());
                         }},
        DeferredRowsCase{"ContainerRemovedWithRowsNotBuilt",
                         [](HtmlDocument* doc, HtmlElement* list, const QList<HtmlRef<HtmlElement>>& rows) {
                             list->removeNode(true);
                             doc->flush();
                             // A handle of a row that left with it is no longer found.
                             static_cast<HtmlElement*>(rows[399]->firstChild())->setClassName(QStringLiteral("x"));
                             auto after = doc->createElement(QStringLiteral("DIV"));
                             after->setInnerText(QStringLiteral("after"));
                             doc->body()->appendChild(after);
                         }},
        DeferredRowsCase{"RowInAFarRowsOwnLongListMarked",
                         [](HtmlDocument*, HtmlElement*, const QList<HtmlRef<HtmlElement>>& rows) {
                             HtmlNode* nested = rows[390]->parentElement()->lastChild();
                             static_cast<HtmlElement*>(nested->childNodes().item(70))
                                 ->setClassName(QStringLiteral("iconSel"));
                         }},
        DeferredRowsCase{
            "FarRowsAlikeWithValuesOfTheirOwn",
            [](HtmlDocument* doc, HtmlElement* list, const QList<HtmlRef<HtmlElement>>&) {
                // A second long run of rows of the shape sent, with values unlike its.
                const QString odd[] = {QStringLiteral("0"), QStringLiteral("q\" b\\ \u00e9\t"), QStringLiteral("null")};
                for (int i = 0; i < 90; ++i) {
                    auto wrapper = doc->createElement(QStringLiteral("DIV"));
                    wrapper->setAttribute(QStringLiteral("data-v"), odd[i % 3]);
                    wrapper->runtimeStyle().setTextDecorationUnderline(i % 2 == 0);
                    auto row = doc->createElement(QStringLiteral("DIV"));
                    row->setClassName(QStringLiteral("ndE"));
                    auto icon = doc->createElement(QStringLiteral("SPAN"));
                    icon->setInnerText(QStringLiteral("E"));
                    auto text = doc->createElement(QStringLiteral("SPAN"));
                    text->setInnerText(odd[(i + 1) % 3]);
                    row->appendChild(icon);
                    row->appendChild(text);
                    wrapper->appendChild(row);
                    list->appendChild(wrapper);
                }
            }},
        DeferredRowsCase{"SecondLongInsertAfterTheFirst",
                         [](HtmlDocument* doc, HtmlElement* list, const QList<HtmlRef<HtmlElement>>&) {
                             for (int i = 0; i < 100; ++i) {
                                 auto more = doc->createElement(QStringLiteral("DIV"));
                                 more->setInnerText(QStringLiteral("more %1").arg(i));
                                 list->appendChild(more);
                             }
                         }}),
    [](const ::testing::TestParamInfo<DeferredRowsCase>& param) { return std::string(param.param.name); });

// Printing a view whose page keeps rows waiting in runs: the engine prints
// what is built, so every run must be built before it prints, on both ways
// to print. A listener of the page notes what waits when printing starts.
struct PrintCase
{
    const char* name;
    BrowserCommand command;
};

void PrintTo(const PrintCase& c, std::ostream* os)
{
    *os << c.name;
}

class PrintDeferredRows : public ViewFixture, public ::testing::WithParamInterface<PrintCase>
{
};

TEST_P(PrintDeferredRows, everyWaitingRowIsBuiltBeforeThePagePrints)
{
    HtmlRef<HtmlElement> list;
    ASSERT_NO_FATAL_FAILURE(list = openViewWithList());
    appendPlainRows(list.get(), 200);
    doc->flush();
    ASSERT_TRUE(view->ping());
    bool probing = false;
    int waiting = -1;
    view->page()->runJavaScript(
        QStringLiteral("window.__printed = null; window.addEventListener('beforeprint', function () {"
                       " window.__printed = [document.getElementsByClassName('qrxRun').length,"
                       " document.body.textContent.indexOf('row 199') >= 0,"
                       " document.body.textContent.indexOf('added last') >= 0]; });"
                       "document.getElementsByClassName('qrxRun').length"),
        [&](const QVariant& v) {
            waiting = v.toInt();
            probing = true;
        });
    ASSERT_TRUE(waitUntil([&] { return probing; }));
    ASSERT_GT(waiting, 0) << "no rows wait in the page: nothing to show";

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("view.pdf"));
    // A coarse printer: the engine draws each page as an image.
    auto toPdf = [pdf](QPrinter* printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setResolution(48);
    };
    PrintSupport::Dialogs dialogs;
    dialogs.choosePrinter = [&](QPrinter* printer, QWidget*) {
        toPdf(printer);
        return true;
    };
    dialogs.preview = [&](QWebEngineView* engine, QWidget*) {
        QPrinter printer;
        toPdf(&printer);
        bool finished = false;
        auto c = QObject::connect(engine, &QWebEngineView::printFinished, [&](bool) { finished = true; });
        engine->print(&printer);
        const bool ok = waitUntil([&] { return finished; }, 120000);
        QObject::disconnect(c);
        return ok;
    };
    PrintSupport::setDialogs(dialogs);
    // A row that reaches the model in the same turn as the command is
    // printed too.
    auto added = doc->createElement(QStringLiteral("DIV"));
    added->setInnerText(QStringLiteral("added last"));
    list->appendChild(added);
    EXPECT_TRUE(view->execWB(GetParam().command, BrowserCommandOption::DoDefault, QVariant()));
    PrintSupport::setDialogs({});
    EXPECT_GT(QFileInfo(pdf).size(), 0);

    QVariant printed;
    bool read = false;
    view->page()->runJavaScript(QStringLiteral("window.__printed"), [&](const QVariant& v) {
        printed = v;
        read = true;
    });
    ASSERT_TRUE(waitUntil([&] { return read; }));
    const QVariantList atPrint = printed.toList();
    ASSERT_EQ(atPrint.size(), 3) << "the page never started printing";
    EXPECT_EQ(atPrint.at(0).toInt(), 0) << "runs of rows still waited when the page printed";
    EXPECT_TRUE(atPrint.at(1).toBool()) << "the last row of the long insert was not in the page when it printed";
    EXPECT_TRUE(atPrint.at(2).toBool()) << "the row added with the command was not in the page when it printed";
}

INSTANTIATE_TEST_SUITE_P(Commands, PrintDeferredRows,
                         ::testing::Values(PrintCase{"Print", BrowserCommand::Print},
                                           PrintCase{"PrintPreview", BrowserCommand::PrintPreview}),
                         [](const ::testing::TestParamInfo<PrintCase>& param) {
                             return std::string(param.param.name);
                         });

// A page that does not build its rows in time fails the print and tells the
// user: no empty preview passes for a print. The page is kept busy past a
// short print timeout.
TEST_P(PrintDeferredRows, aPageThatDoesNotAnswerInTimeFailsThePrintAndSaysSo)
{
    HtmlRef<HtmlElement> list;
    ASSERT_NO_FATAL_FAILURE(list = openViewWithList(false));
    appendPlainRows(list.get(), 200);
    doc->flush();
    ASSERT_TRUE(view->ping());

    QStringList reported;
    bool previewed = false;
    PrintSupport::Dialogs dialogs;
    dialogs.choosePrinter = [](QPrinter*, QWidget*) { return true; };
    dialogs.preview = [&](QWebEngineView*, QWidget*) { return previewed = true; };
    dialogs.reportFailure = [&](const QString& message, QWidget*) { reported << message; };
    PrintSupport::setDialogs(dialogs);
    view->setPrintTimeout(200);
    view->page()->runJavaScript(QStringLiteral("var t0 = Date.now(); while (Date.now() - t0 < 2000) {}"));
    EXPECT_FALSE(view->execWB(GetParam().command, BrowserCommandOption::DoDefault, QVariant()));
    PrintSupport::setDialogs({});
    EXPECT_EQ(reported.size(), 1) << "the user was not told the print failed";
    EXPECT_FALSE(previewed) << "a preview of a page not ready was shown";
    // The page answers again once it is free, and a later print can succeed.
    EXPECT_TRUE(waitUntil([&] { return view->ping(); }, 10000));
    view->setPrintTimeout(120000);
    EXPECT_TRUE(view->readyForPrint());
}
