#pragma once

#include <QtGlobal>

#include <atomic>

namespace qrx::xml {

// The allocator of libxml2 and libxslt. Every block they hold is counted, so that an operation
// can be seen to leave nothing behind; and a thread may carry a budget past which its
// allocations are refused. libxml2 reports a refused block as an error and unwinds, so a
// transform's limit holds inside one long library call too, where no other check reaches.
class LibxmlMemory
{
public:
    enum class Refusal : int { None, OverLimit, BlockTooLarge, Closed };

    // What one thread may still take. Its allocations and frees are counted against it.
    struct Budget
    {
        qint64 limit = 0;      // bytes the thread may hold beyond what it held at the start
        qint64 blockLimit = 0; // the largest single block
        qint64 used = 0;       // the thread's own count; nobody else touches it
        qint64 peak = 0;       // the most `used` has been
        // Set by any thread: every further allocation is refused (the work was told to stop).
        std::atomic<bool> closed{false};
        // The first refusal, for the thread that waits for the work to read.
        std::atomic<Refusal> refused{Refusal::None};
    };

    // Puts the counting allocator in place: once, at start-up, before any thread uses the
    // libraries (a block taken before frees as well after, but would not be counted).
    static void install();

    // The bytes the libraries hold now, on every thread.
    static qint64 liveBytes();

    // The budget the calling thread's allocations count against from now on (nullptr: none).
    // Returns the one it replaces.
    static Budget* exchangeThreadBudget(Budget* budget);
};

} // namespace qrx::xml
