#include "EditTestSupport.h"

#include "document/Document.h"
#include "platform/html/HeadlessHtmlHost.h"
#include "platform/html/HtmlDocument.h"

#include <functional>

namespace viewtest {
namespace {

// A reveal of more rows than one slice shows the first slice at once and the
// rest in later turns of the event loop; whatever the user or the document
// does in between must leave the view as consistent as a reveal done in one go.
struct SliceCase
{
    const char* name;
    // Runs after the first slice, while the rest is still to come.
    std::function<void(EditFixture&)> meanwhile;
    const char* selected; // at the end (an insertion clears it); null: nothing
    const char* shown;    // the root's children at the end
};

void PrintTo(const SliceCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr int kRows = 10;
constexpr int kSlice = 3;

QString Rows()
{
    QString xml = QStringLiteral("<r>");
    for (int i = 1; i <= kRows; ++i)
        xml += QStringLiteral("<c%1/>").arg(i);
    return xml + QStringLiteral("</r>");
}

// "E:c1 | E:c2 | ... " over the rows given, in order.
QString Shown(std::initializer_list<int> rows)
{
    QStringList parts;
    for (int i : rows)
        parts << (i == 0 ? QStringLiteral("…") : QStringLiteral("E:c%1").arg(i));
    return QStringLiteral("E:r[p1: ") + parts.join(QStringLiteral(" | ")) + QLatin1Char(']');
}

const QString kAll = Shown({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});

DomNode Remove(EditFixture& f, const QString& xpath)
{
    DomNode parent = f.Select(QStringLiteral("/r"));
    const DomNode gone = parent.removeChild(f.Select(xpath));
    f.document->NotifyNodeRemoved(gone, parent);
    return gone;
}

const SliceCase kSliceCases[] = {
    {"left alone, every row comes and the root stays selected", [](EditFixture&) {}, "/r", "all"},
    {"a click on a shown row selects it at once and keeps it",
     [](EditFixture& f) {
         f.simulator->click(f.view->ContentSpanOf(f.DivOf(QStringLiteral("/r/c2"))));
         EXPECT_EQ(f.view->SelectedNode(), f.Select(QStringLiteral("/r/c2")));
     },
     "/r/c2", "all"},
    {"a click on the placeholder selects the first row it hides",
     [](EditFixture& f) {
         f.simulator->click(
             f.view->ContentSpanOf(f.view->PlaceholderAfter(f.DivOf(QStringLiteral("/r/c3")), DomNodeType::Element)));
         EXPECT_EQ(f.view->SelectedNode(), f.Select(QStringLiteral("/r/c4")));
     },
     "/r/c4", "all"},
    {"a row still to come that is removed is skipped", [](EditFixture& f) { Remove(f, QStringLiteral("/r/c5")); }, "/r",
     "E:r[p1: E:c1 | E:c2 | E:c3 | E:c4 | E:c6 | E:c7 | E:c8 | E:c9 | E:c10]"},
    {"a row appended meanwhile comes too",
     [](EditFixture& f) {
         DomNode r = f.Select(QStringLiteral("/r"));
         const DomNode added = r.appendChild(f.document->DomDocument().createElement(QStringLiteral("c11")));
         f.document->NotifyNodeInserted(added, r, DomNode());
     },
     nullptr, "E:r[p1: E:c1 | E:c2 | E:c3 | E:c4 | E:c5 | E:c6 | E:c7 | E:c8 | E:c9 | E:c10 | E:c11]"},
    {"the last row shown, moved away, ends the walk of its old siblings",
     [](EditFixture& f) {
         DomNode c1 = f.Select(QStringLiteral("/r/c1"));
         const DomNode moved = c1.appendChild(Remove(f, QStringLiteral("/r/c3")));
         f.document->NotifyNodeInserted(moved, c1, DomNode());
     },
     nullptr, nullptr},
    {"a full render drops the rest",
     [](EditFixture& f) {
         ASSERT_TRUE(f.view->RefreshView());
         EXPECT_FALSE(f.view->Renderer().IsRevealing());
     },
     nullptr, "E:r[p1: E:c1 | …]"},
    {"printing shows the rest first: the page prints what the model holds",
     [](EditFixture& f) {
         f.view->PrintPreviewView();
         EXPECT_FALSE(f.view->Renderer().IsRevealing());
         EXPECT_EQ(Compact(*f.view), kAll);
     },
     "/r", "all"},
};

class RevealSlices : public EditFixture, public ::testing::WithParamInterface<SliceCase>
{
};

TEST_P(RevealSlices, WhatHappensBetweenSlicesLeavesTheViewConsistent)
{
    const SliceCase& c = GetParam();
    OpenEdit(Rows());
    view->Renderer().SetRevealSliceRows(kSlice);
    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r"))));
    ASSERT_TRUE(view->ExpandToLevel(1));
    // The first slice at once, one placeholder for the rows still to come.
    ASSERT_TRUE(view->Renderer().IsRevealing());
    EXPECT_EQ(Compact(*view), Shown({1, 2, 3, 0}));
    EXPECT_EQ(view->SelectedNode(), Select(QStringLiteral("/r")));
    ExpectInvariants();

    c.meanwhile(*this);
    ExpectInvariants();
    ASSERT_TRUE(WaitFor([&] { return !view->Renderer().IsRevealing(); })) << "the reveal never finished";
    EXPECT_EQ(view->SelectedNode(), c.selected ? Select(QString::fromUtf8(c.selected)) : DomNode());
    if (c.shown) {
        const QString shown = QString::fromUtf8(c.shown);
        EXPECT_EQ(Compact(*view), shown == QLatin1String("all") ? kAll : shown);
    }
    ExpectInStep();
}

INSTANTIATE_TEST_SUITE_P(Meanwhile, RevealSlices, ::testing::ValuesIn(kSliceCases),
                         [](const auto& instance) { return "case" + std::to_string(instance.index); });

// Each slice reaches the page as a batch of its own, the next one only once
// the page has confirmed all but the last batch sent: a click then waits for
// one slice there, not for the whole reveal.
TEST_F(EditFixture, SlicesWaitWhileThePageHasTwoToTake)
{
    // Rows enough for more slices than may wait in the page at once.
    constexpr int kMany = 40;
    QString xml = QStringLiteral("<r>");
    QStringList all;
    for (int i = 1; i <= kMany; ++i) {
        xml += QStringLiteral("<c%1/>").arg(i);
        all << QStringLiteral("E:c%1").arg(i);
    }
    OpenEdit(xml + QStringLiteral("</r>"));
    view->Renderer().SetRevealSliceRows(kSlice);
    auto* host = qobject_cast<qrx::html::HeadlessHtmlHost*>(view->WebBrowser1());
    ASSERT_NE(host, nullptr);
    host->setAppliedSeq(view->HtmlDocument()->lastFlushedSeq());
    ASSERT_TRUE(view->ExpandToLevel(0));
    view->HtmlDocument()->flush();
    const quint64 first = view->HtmlDocument()->lastFlushedSeq();
    // The page has not confirmed the first slice: two more are built and
    // sent, the next waits.
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(view->HtmlDocument()->lastFlushedSeq(), first + 2);
    EXPECT_TRUE(view->Renderer().IsRevealing());
    host->setAppliedSeq(first + 1);
    ASSERT_TRUE(WaitFor([&] {
        host->setAppliedSeq(view->HtmlDocument()->lastFlushedSeq());
        return !view->Renderer().IsRevealing();
    }));
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r[p1: ") + all.join(QStringLiteral(" | ")) + QLatin1Char(']'));
}

// The slices still to come belong to the view's page: a view that unloads
// or is destroyed between them renders nothing more, and its timer does not
// outlive it.
TEST_F(EditFixture, AViewThatGoesBetweenSlicesRevealsNoMore)
{
    OpenEdit(Rows());
    view->Renderer().SetRevealSliceRows(kSlice);
    ASSERT_TRUE(view->ExpandToLevel(0));
    ASSERT_TRUE(view->Renderer().IsRevealing());
    view->Unload();
    EXPECT_FALSE(view->Renderer().IsRevealing());
    EXPECT_EQ(view->Renderer().Links().HtmlNodeOf(Select(QStringLiteral("/r"))), nullptr)
        << "unloading drops the links";

    simulator.reset();
    Open(Rows());
    view->Renderer().SetRevealSliceRows(kSlice);
    ASSERT_TRUE(view->ExpandToLevel(0));
    ASSERT_TRUE(view->Renderer().IsRevealing());
    view.reset();
    // Slices would be due now.
    WaitFor([] { return false; }, 50);
}

} // namespace
} // namespace viewtest
