/*
 * Charges elapsed time to script code and calls the interrupt from a second thread once the limit
 * is used up. The script's thread reports frames through Transition, which banks the time spent so
 * far and restarts the clock; Watch sleeps for the time left, then works it out again. Both
 * threads share the frames, times and flags under m_mutex. The interrupt runs with that mutex
 * held, so it must not call back into methods that lock it.
 */
#include "platform/script/ScriptWatchdog.h"

namespace {
ScriptWatchdog* s_current = nullptr;
}

ScriptWatchdog::ScriptWatchdog(std::function<void()> interrupt)
    : m_interrupt(std::move(interrupt))
{ }

ScriptWatchdog::~ScriptWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so the watcher cannot test m_stop, miss the notify and then wait
        // forever.
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (s_current == this)
        s_current = m_previous;
}

void ScriptWatchdog::SetLimit(std::chrono::milliseconds limit)
{
    {
        std::lock_guard lock(m_mutex);
        m_limit = limit;
    }
    m_wake.notify_all();
}

std::chrono::milliseconds ScriptWatchdog::Limit() const
{
    std::lock_guard lock(m_mutex);
    return m_limit;
}

ScriptWatchdog* ScriptWatchdog::Current()
{
    return s_current;
}

bool ScriptWatchdog::Fired() const
{
    std::lock_guard lock(m_mutex);
    return m_fired;
}

bool ScriptWatchdog::Active() const
{
    std::lock_guard lock(m_mutex);
    return !m_frames.empty();
}

std::chrono::nanoseconds ScriptWatchdog::UsedLocked(Clock::time_point now) const
{
    // With 3 s of script banked, a host call on top keeps the answer at 3 s however long it lasts.
    if (!m_frames.empty() && m_frames.back())
        return m_used + (now - m_since);
    return m_used;
}

void ScriptWatchdog::Transition(bool push, bool script)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        const Clock::time_point now = Clock::now();
        // Must come before the stack changes, because UsedLocked judges the elapsed stretch by the
        // old top frame.
        m_used = UsedLocked(now);
        if (push) {
            // Only the outermost frame starts a fresh budget; nested runs go on spending the same
            // one.
            if (m_frames.empty()) {
                m_used = {};
                m_fired = false;
                m_previous = s_current;
                s_current = this;
            }
            m_frames.push_back(script);
        } else if (!m_frames.empty()) {
            m_frames.pop_back();
            if (m_frames.empty() && s_current == this)
                s_current = m_previous;
        }
        m_since = now;
        if (!m_thread.joinable() && !m_frames.empty())
            m_thread = std::thread([this] { Watch(); });
        // The watcher only needs waking when it waits without a deadline and
        // the clock runs again; a deadline that comes early is merely
        // recomputed. Waking it on every host call would cost a thread switch each.
        wake = m_watcherIdle && !m_frames.empty() && m_frames.back();
    }
    if (wake)
        m_wake.notify_all();
}

void ScriptWatchdog::RunStarted()
{
    Transition(true, true);
}
void ScriptWatchdog::RunEnded()
{
    Transition(false, true);
}
void ScriptWatchdog::HostCallStarted()
{
    Transition(true, false);
}
void ScriptWatchdog::HostCallEnded()
{
    Transition(false, false);
}

void ScriptWatchdog::Watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        // m_fired limits the interrupt to one call per outermost run.
        const bool counting = !m_frames.empty() && m_frames.back() && !m_fired && m_limit.count() > 0;
        if (!counting) {
            m_watcherIdle = true;
            m_wake.wait(lock);
            m_watcherIdle = false;
            continue;
        }
        const Clock::time_point now = Clock::now();
        // With a limit of 10 s and 4 s used, this waits 6 s.
        const std::chrono::nanoseconds left = m_limit - UsedLocked(now);
        if (left.count() > 0) {
            m_wake.wait_for(lock, left);
            continue;
        }
        m_fired = true;
        // Under the lock, so that the script's thread cannot move on to a host
        // call (or end the run) halfway through.
        m_interrupt();
    }
}
