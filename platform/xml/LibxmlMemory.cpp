#include "platform/xml/LibxmlMemory.h"

#include <libxml/xmlmemory.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <malloc.h>

namespace qrx::xml {

namespace {

std::atomic<qint64> g_live{0};
thread_local LibxmlMemory::Budget* t_budget = nullptr;

// Keeps the first reason. A stopped call refuses block after block: only the first writes.
void refuse(LibxmlMemory::Budget& b, LibxmlMemory::Refusal why)
{
    LibxmlMemory::Refusal none = LibxmlMemory::Refusal::None;
    if (b.refused.load(std::memory_order_relaxed) == none)
        b.refused.compare_exchange_strong(none, why);
}

// Whether the calling thread may grow by `growth` bytes in a block of `size`.
bool allowed(size_t size, qint64 growth)
{
    LibxmlMemory::Budget* b = t_budget;
    if (!b)
        return true;
    if (b->closed.load(std::memory_order_relaxed)) {
        refuse(*b, LibxmlMemory::Refusal::Closed);
        return false;
    }
    if (qint64(size) > b->blockLimit) {
        refuse(*b, LibxmlMemory::Refusal::BlockTooLarge);
        return false;
    }
    if (growth > 0 && b->used + growth > b->limit) {
        refuse(*b, LibxmlMemory::Refusal::OverLimit);
        return false;
    }
    return true;
}

void counted(qint64 delta)
{
    g_live.fetch_add(delta, std::memory_order_relaxed);
    if (LibxmlMemory::Budget* b = t_budget) {
        b->used += delta;
        b->peak = std::max(b->peak, b->used);
    }
}

void* countedMalloc(size_t size)
{
    if (!allowed(size, qint64(size)))
        return nullptr;
    void* p = std::malloc(size);
    if (p)
        counted(qint64(malloc_usable_size(p)));
    return p;
}

void* countedRealloc(void* p, size_t size)
{
    const qint64 before = p ? qint64(malloc_usable_size(p)) : 0;
    // A block that shrinks is never refused: libxml2 trims its buffers that way at their end.
    if (qint64(size) > before && !allowed(size, qint64(size) - before))
        return nullptr;
    void* q = std::realloc(p, size);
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

LibxmlMemory::Budget* LibxmlMemory::exchangeThreadBudget(Budget* budget)
{
    Budget* previous = t_budget;
    t_budget = budget;
    return previous;
}

} // namespace qrx::xml
