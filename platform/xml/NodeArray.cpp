/*
 * Keeps a growable pointer list in one heap block, counts included; the nodes pointed to are never
 * freed here.
 */
#include "platform/xml/NodeArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace qrx::xml::detail {

NodeArray::~NodeArray()
{
    std::free(m);
}

void NodeArray::grow(size_t capacity)
{
    const size_t bytes = sizeof(Block) + capacity * sizeof(NodeImpl*);
    auto* b = static_cast<Block*>(m ? std::realloc(m, bytes) : std::malloc(bytes));
    // m still holds the old block, so a failed growth loses nothing.
    if (!b)
        throw std::bad_alloc();
    if (!m)
        b->size = 0;
    b->capacity = quint32(capacity);
    m = b;
}

void NodeArray::push_back(NodeImpl* n)
{
    const size_t size = this->size();
    // After reserve(3), the fourth push grows the capacity to 6.
    if (!m || size == m->capacity)
        grow(size < 2 ? 2 : size * 2);
    items()[m->size++] = n;
}

NodeImpl** NodeArray::erase(NodeImpl** at)
{
    NodeImpl** last = end();
    // Order is kept; `at` must not be end().
    std::memmove(at, at + 1, size_t(last - at - 1) * sizeof(NodeImpl*));
    --m->size;
    return at;
}

void NodeArray::clear()
{
    std::free(m);
    m = nullptr;
}

} // namespace qrx::xml::detail
