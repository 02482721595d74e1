#pragma once

#include <QtGlobal>

namespace qrx::xml {

// The allocator of libxml2 and libxslt. Every block they hold is counted, so that an operation
// can be seen to leave nothing behind. The libraries are never handed a refused block: they do
// not survive one (Debian's libxml2 2.9 and libxslt 1.1 dereference the null). Work that must
// be bounded or stopped runs in a process of its own, which ends where a block cannot be had.
class LibxmlMemory
{
public:
    // Why a process bounded by endProcessWhenExhausted ends.
    enum class Exhaustion { OutOfMemory, BlockTooLarge };
    // Ends the process; never returns.
    using EndProcess = void (*)(Exhaustion);

    // Puts the counting allocator in place: once, at start-up, before any thread uses the
    // libraries (a block taken before frees as well after, but would not be counted).
    static void install();

    // The bytes the libraries hold now, on every thread.
    static qint64 liveBytes();

    // For a process that may end at any moment (the transform worker): a block larger than
    // `blockLimit`, or one the system does not give, ends the process through `end` instead of
    // reaching the libraries as a null. Installs the allocator too.
    static void endProcessWhenExhausted(qint64 blockLimit, EndProcess end);
    // For such a process that cannot bound its address space: once the libraries hold more than
    // `liveLimit` bytes, it ends as out of memory.
    static void endProcessPast(qint64 liveLimit);
};

} // namespace qrx::xml
