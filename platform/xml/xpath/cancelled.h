#pragma once

#include <exception>

namespace qrx::xml::xpath {

// Thrown by the evaluator when its continue check answers false: the evaluation stops where it
// is and hands out nothing. The selection entry point turns it into DomError E_ABORT.
class XPathCancelled : public std::exception
{
public:
    const char* what() const noexcept override { return "The selection was cancelled."; }
};

} // namespace qrx::xml::xpath
