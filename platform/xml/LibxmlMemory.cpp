/*
 * Counts the bytes libxml2 holds by wrapping malloc, realloc, free and strdup. Sizes come from
 * malloc_usable_size, so a free subtracts what the block really occupied, not what was asked for.
 * Once an end function is set, a block that is too large or refused, or a total past the live
 * limit, calls it.
 */
#include "platform/xml/LibxmlMemory.h"

#include <libxml/xmlmemory.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <malloc.h>

namespace qrx::xml {

namespace {

std::atomic<qint64> g_live{0};
// Set once, before the libraries run, by a process that ends where a block cannot be had.
qint64 g_blockLimit = 0;
std::atomic<qint64> g_liveLimit{0};
// While this is null no limit applies and blocks are only counted.
LibxmlMemory::EndProcess g_end = nullptr;

void counted(qint64 delta)
{
    // fetch_add returns the total before the addition, so delta is added once more.
    const qint64 live = g_live.fetch_add(delta, std::memory_order_relaxed) + delta;
    const qint64 limit = g_liveLimit.load(std::memory_order_relaxed);
    // Only growth can trip the limit, and 0 means no limit: at 1000, a total of 1000 passes and
    // 1001 does not.
    if (delta > 0 && limit > 0 && live > limit && g_end)
        g_end(LibxmlMemory::Exhaustion::OutOfMemory);
}

// A block past the bound ends a bounded process before the libraries see anything.
void checkSize(size_t size)
{
    if (g_end && g_blockLimit > 0 && qint64(size) > g_blockLimit)
        g_end(LibxmlMemory::Exhaustion::BlockTooLarge);
}

void* given(void* p)
{
    if (!p && g_end)
        g_end(LibxmlMemory::Exhaustion::OutOfMemory);
    return p;
}

void* countedMalloc(size_t size)
{
    checkSize(size);
    void* p = given(std::malloc(size));
    if (p)
        counted(qint64(malloc_usable_size(p)));
    return p;
}

void* countedRealloc(void* p, size_t size)
{
    checkSize(size);
    // Read before realloc, which may free p; growth from 24 to 40 usable bytes then counts 16.
    const qint64 before = p ? qint64(malloc_usable_size(p)) : 0;
    void* q = given(std::realloc(p, size));
    if (q)
        counted(qint64(malloc_usable_size(q)) - before);
    return q;
}

void countedFree(void* p)
{
    if (!p)
        return;
    counted(-qint64(malloc_usable_size(p)));
    std::free(p);
}

char* countedStrdup(const char* s)
{
    const size_t n = std::strlen(s) + 1;
    auto* d = static_cast<char*>(countedMalloc(n));
    if (d)
        std::memcpy(d, s, n);
    return d;
}

} // namespace

void LibxmlMemory::install()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlMemSetup(countedFree, countedMalloc, countedRealloc, countedStrdup); });
}

qint64 LibxmlMemory::liveBytes()
{
    return g_live.load(std::memory_order_relaxed);
}

void LibxmlMemory::endProcessWhenExhausted(qint64 blockLimit, EndProcess end)
{
    // Both are plain variables, so they are set before other threads allocate.
    g_blockLimit = blockLimit;
    g_end = end;
    install();
}

void LibxmlMemory::endProcessPast(qint64 liveLimit)
{
    g_liveLimit.store(liveLimit, std::memory_order_relaxed);
}

} // namespace qrx::xml
