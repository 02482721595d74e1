#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Stops a run that executes script code longer than a limit. A thread of its
// own watches the clock and calls the interrupt function (on that thread) once
// the time spent in script code since the outermost run started reaches the
// limit. Time inside host calls (dialogs, editor work) does not count; script
// code that a host call runs again does.
//
// Runs and host calls are reported from the script's thread, properly nested.
class ScriptWatchdog
{
public:
    using Clock = std::chrono::steady_clock;

    // The limit of the control it stands in for.
    static constexpr std::chrono::milliseconds DefaultLimit{10'000};

    explicit ScriptWatchdog(std::function<void()> interrupt);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

    // Zero or negative: no limit.
    void SetLimit(std::chrono::milliseconds limit);
    std::chrono::milliseconds Limit() const;

    void RunStarted();
    void RunEnded();
    void HostCallStarted();
    void HostCallEnded();

    // True when the interrupt has been called since the outermost run started.
    bool Fired() const;
    // True while a run is on the stack.
    bool Active() const;

    // The watchdog whose run is on the stack, for host calls to report to; null
    // outside every run.
    static ScriptWatchdog* Current();

private:
    void Transition(bool push, bool script);
    void Watch();
    std::chrono::nanoseconds UsedLocked(Clock::time_point now) const;

    std::function<void()> m_interrupt;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_stop = false;
    std::chrono::milliseconds m_limit = DefaultLimit;
    // Frames on the stack: true for script, false for a host call.
    std::vector<bool> m_frames;
    std::chrono::nanoseconds m_used{0};
    Clock::time_point m_since;
    bool m_fired = false;
    // The watcher waits with no deadline (nothing counts now).
    bool m_watcherIdle = false;
    ScriptWatchdog* m_previous = nullptr;
};
