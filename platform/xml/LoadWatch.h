#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>

namespace qrx::xml {

// Watches a load that runs on another thread and stops it: the loader reports how many bytes of
// the file it has read, then how many it has checked before the parse, then how many its parser
// has read (other steps of an open report their own stage), and at each report stops when
// cancel() was asked. The loader finds the watch of its thread through a Scope.
class LoadWatch
{
public:
    enum class Stage { Reading, Checking, Parsing, Copying };

    // Thrown on the loading thread at the first check after cancel().
    struct Cancelled
    {
    };

    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }
    Stage stage() const { return m_stage; }
    qint64 bytesRead() const { return m_read; }
    qint64 bytesTotal() const { return m_total; }

    // Called on the loading thread after each report (for tests that act mid-load).
    void setOnReport(std::function<void(LoadWatch&)> onReport) { m_onReport = std::move(onReport); }

    // The loader's side: records the position and throws Cancelled once cancel() was asked.
    void report(Stage stage, qint64 read, qint64 total);
    // The watch of the calling thread's load; null when nobody watches.
    static LoadWatch* current();
    // Reports on the current watch, if any.
    static void check(Stage stage, qint64 read, qint64 total);

    // Makes the watch the current one of the thread for its lifetime.
    class Scope
    {
    public:
        explicit Scope(LoadWatch* watch);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LoadWatch* m_previous;
    };

private:
    std::atomic<bool> m_cancelled = false;
    std::atomic<Stage> m_stage = Stage::Reading;
    std::atomic<qint64> m_read = 0;
    std::atomic<qint64> m_total = 0;
    std::function<void(LoadWatch&)> m_onReport;
};

} // namespace qrx::xml
