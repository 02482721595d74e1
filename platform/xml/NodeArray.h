#pragma once

#include <QtGlobal>

#include <cstddef>

namespace qrx::xml::detail {

struct NodeImpl;

// A list of node pointers in the room of one pointer: every element carries its attributes
// this way, and most have few or none (a std::vector would cost three pointers each).
class NodeArray
{
public:
    NodeArray() = default;
    ~NodeArray();
    NodeArray(const NodeArray&) = delete;
    NodeArray& operator=(const NodeArray&) = delete;

    NodeImpl** begin() { return m ? items() : nullptr; }
    NodeImpl** end() { return m ? items() + m->size : nullptr; }
    NodeImpl* const* begin() const { return m ? items() : nullptr; }
    NodeImpl* const* end() const { return m ? items() + m->size : nullptr; }
    size_t size() const { return m ? m->size : 0; }
    bool empty() const { return size() == 0; }
    NodeImpl*& operator[](size_t i) { return items()[i]; }
    NodeImpl* operator[](size_t i) const { return items()[i]; }

    // Room for at least n without another allocation (exactly n when it has to grow). Inline:
    // a load asks for every element, most of which have no attributes.
    void reserve(size_t n)
    {
        if (n > (m ? m->capacity : 0))
            grow(n);
    }
    void push_back(NodeImpl* n);
    NodeImpl** erase(NodeImpl** at);
    void clear();

private:
    // The pointers follow the header in the same allocation.
    struct Block
    {
        quint32 size;
        quint32 capacity;
    };
    NodeImpl** items() const { return reinterpret_cast<NodeImpl**>(m + 1); }
    void grow(size_t capacity);

    Block* m = nullptr;
};

} // namespace qrx::xml::detail
