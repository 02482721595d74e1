#pragma once

#include <memory>

namespace qrx::xml {

// Frees a libxml2 object with its own free function when the owner goes, also when a load or a
// query is left by an exception. One owner type instead of a hand-written guard at each use.
template <auto FreeFunction>
struct LibxmlFree
{
    template <typename T>
    void operator()(T* object) const
    {
        FreeFunction(object);
    }
};

template <typename T, auto FreeFunction>
using LibxmlOwned = std::unique_ptr<T, LibxmlFree<FreeFunction>>;

} // namespace qrx::xml
