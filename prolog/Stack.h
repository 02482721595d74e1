#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

namespace qrx::prolog {

// Last-in first-out list of shared objects; the last element is the top.
template <typename T>
class Stack
{
public:
    void Clear() { m_items.clear(); }
    void Push(std::shared_ptr<T> item) { m_items.push_back(std::move(item)); }

    // The top object, handed over to the caller; no object when the stack is empty.
    std::shared_ptr<T> Pop()
    {
        if (m_items.empty())
            return {};
        std::shared_ptr<T> top = std::move(m_items.back());
        m_items.pop_back();
        return top;
    }

    // 0 is the top; a depth outside the stack gives no object.
    std::shared_ptr<T> Item(qint32 depth) const
    {
        if (depth < 0 || depth >= Count())
            return {};
        return m_items[m_items.size() - 1 - static_cast<size_t>(depth)];
    }

    bool IsEmpty() const { return m_items.empty(); }
    qint32 Count() const { return static_cast<qint32>(m_items.size()); }

private:
    std::vector<std::shared_ptr<T>> m_items;
};

} // namespace qrx::prolog
