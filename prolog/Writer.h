#pragma once

#include <QString>

namespace qrx::prolog {

// Output sink of the parser's handlers. The interface's own members do nothing.
class Writer
{
public:
    virtual ~Writer() = default;
    virtual void WriteIt(const QString& sText) { Q_UNUSED(sText); }
    virtual void WriteLine(const QString& sText) { Q_UNUSED(sText); }
    virtual void CloseIt() { }
};

} // namespace qrx::prolog
