#pragma once

#include <QtGlobal>

#include <memory>

namespace qrx::prolog {

// One reading position in the decoded text. Lines, columns and the index all start
// at 1; columns count UTF-16 units.
class InputSourcePosition
{
public:
    qint32 LineNumber = 1;
    qint32 ColumnNumber = 1;
    qint32 InputSourceIndex = 1;

    std::shared_ptr<InputSourcePosition> Clone() const { return std::make_shared<InputSourcePosition>(*this); }
};

} // namespace qrx::prolog
