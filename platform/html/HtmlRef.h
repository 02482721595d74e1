#pragma once

#include <cstddef>
#include <utility>

namespace qrx::html {

// Counted reference to a model node. Nodes carry their own count, so a raw
// pointer handed out by the tree can be turned back into a reference at any time.
template <class T>
class HtmlRef
{
public:
    HtmlRef() = default;
    HtmlRef(std::nullptr_t) { }
    HtmlRef(T* p)
        : m_p(p)
    {
        if (m_p)
            m_p->addRef();
    }
    HtmlRef(const HtmlRef& o)
        : HtmlRef(o.m_p)
    { }
    HtmlRef(HtmlRef&& o) noexcept
        : m_p(std::exchange(o.m_p, nullptr))
    { }
    template <class U>
    HtmlRef(const HtmlRef<U>& o)
        : HtmlRef(static_cast<T*>(o.get()))
    { }
    template <class U>
    HtmlRef(HtmlRef<U>&& o) noexcept
        : m_p(static_cast<T*>(o.release()))
    { }
    ~HtmlRef()
    {
        if (m_p)
            m_p->releaseRef();
    }

    HtmlRef& operator=(HtmlRef o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    operator T*() const { return m_p; }
    // Gives up ownership without dropping the count.
    T* release() { return std::exchange(m_p, nullptr); }

private:
    T* m_p = nullptr;
};

} // namespace qrx::html
