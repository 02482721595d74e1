#pragma once

#include "platform/xml/DomError.h"

#include <QString>

#include <functional>

namespace qrx::test {

// The code a DOM call fails with (0 when it succeeds), and its description when asked.
inline qrx::xml::HResult codeOf(const std::function<void()>& f, QString* text = nullptr)
{
    try {
        f();
    } catch (const qrx::xml::DomError& e) {
        if (text)
            *text = e.description();
        return e.hresult();
    }
    return 0;
}

} // namespace qrx::test
