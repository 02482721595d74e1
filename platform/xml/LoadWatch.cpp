/*
 * Reports load progress to the watch that a Scope has made current on this thread; without one,
 * check() does nothing.
 */
#include "platform/xml/LoadWatch.h"

#include <algorithm>

namespace qrx::xml {

namespace {

thread_local LoadWatch* g_current = nullptr;

} // namespace

void LoadWatch::report(Stage stage, qint64 read, qint64 total)
{
    m_stage = stage;
    m_total = total;
    // Reading 120 of 100 is reported as 100.
    m_read = std::min(read, total);
    if (m_onReport)
        m_onReport(*this);
    // Tested after the callback, so a cancellation made there stops the load at once.
    if (m_cancelled)
        throw Cancelled();
}

LoadWatch* LoadWatch::current()
{
    return g_current;
}

void LoadWatch::check(Stage stage, qint64 read, qint64 total)
{
    if (g_current)
        g_current->report(stage, read, total);
}

LoadWatch::Scope::Scope(LoadWatch* watch)
    : m_previous(g_current)
{
    g_current = watch;
}

LoadWatch::Scope::~Scope()
{
    // Restoring the earlier watch lets scopes nest.
    g_current = m_previous;
}

} // namespace qrx::xml
