#pragma once

#include "prolog/Writer.h"

#include <memory>

namespace qrx::prolog {

// A handler that can be given an output sink. The interface's own member does nothing.
class ParserHandler
{
public:
    virtual ~ParserHandler() = default;
    virtual void SetWriter(std::shared_ptr<Writer> writer) { Q_UNUSED(writer); }
};

} // namespace qrx::prolog
