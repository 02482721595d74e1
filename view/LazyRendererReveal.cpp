// Reveals of many rows: the first slice at once, the rest in later turns of
// the event loop, each sized to a time budget.

#include "view/LazyRenderer.h"

#include "view/frmView.h"

#include "platform/html/HtmlDocument.h"

#include <QTimer>

#include <limits>

namespace {

// How often a reveal looks whether the page has taken its last slice, and
// how long it waits for that at most.
constexpr int kRevealPollMs = 4;
constexpr qint64 kRevealPageWaitMs = 2000;
// How many rows a slice renders between looks at its clock.
constexpr int kRevealClockRows = 16;

} // namespace

void LazyRenderer::RenderLevels(const DomNode& node, int levels)
{
    m_reveal.Start(node, levels);
    m_revealPace.Restart(m_revealSliceRows);
    RevealSlice(m_revealSliceRows);
    if (m_reveal.AtEnd())
        return;
    if (!m_revealTimer) {
        m_revealTimer = std::make_unique<QTimer>();
        m_revealTimer->setSingleShot(true);
        // The timer goes with the renderer, so the slot never outlives it.
        QObject::connect(m_revealTimer.get(), &QTimer::timeout, m_revealTimer.get(), [this] { ContinueReveal(); });
    }
    m_revealWait.start();
    m_revealTimer->start(0);
}

int LazyRenderer::RevealSlice(int rows, const QElapsedTimer* clock)
{
    DomNode child;
    int shown = 0;
    while (shown < rows && m_reveal.Next(child)) {
        RenderNodeInPlace(child, DomNode(), nullptr);
        ++shown;
        // Rows cost unevenly (the first touch of fresh memory, a table that
        // grows): the budget, not the size the pace foresaw, ends a slice.
        if (clock && shown % kRevealClockRows == 0 && clock->nsecsElapsed() >= RevealPace::kBudgetNs)
            break;
    }
    return shown;
}

void LazyRenderer::ContinueReveal()
{
    qrx::html::HtmlDocument* doc = m_view.HtmlDocument();
    if (!m_view.IsViewReady() || !doc || m_reveal.AtEnd() || !m_reveal.InDocument()) {
        m_reveal.Clear();
        return;
    }
    // The page works on the slices sent while the next is built; no more
    // than two wait there, each small enough (see RevealPace) that a click
    // queued behind them is still answered soon. A page
    // that stops confirming (a renderer that went away) is waited for no
    // longer than a blocking read would be.
    if (doc->isWaitingForPage() || (doc->unappliedBatches() > 2 && m_revealWait.elapsed() < kRevealPageWaitMs)) {
        m_revealTimer->start(kRevealPollMs);
        return;
    }
    // The page builds only the rows near the window, so a slice costs what
    // building and sending its rows costs: as many as fit in the budget.
    QElapsedTimer spent;
    spent.start();
    const int rows = RevealSlice(m_revealPace.NextRows(), &spent);
    const bool done = m_reveal.AtEnd();
    doc->flush();
    m_revealPace.Record(rows, spent.nsecsElapsed());
    m_revealWait.start();
    if (!done)
        m_revealTimer->start(0);
}

bool LazyRenderer::IsRevealing()
{
    return !m_reveal.AtEnd();
}

void LazyRenderer::FinishReveal()
{
    if (m_revealTimer)
        m_revealTimer->stop();
    RevealSlice(std::numeric_limits<int>::max());
}

void LazyRenderer::CancelReveal()
{
    if (m_revealTimer)
        m_revealTimer->stop();
    m_reveal.Clear();
}
