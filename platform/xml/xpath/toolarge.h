#pragma once

#include <exception>

namespace qrx::xml::xpath {

// Thrown by the evaluator when one node set would hold more nodes than its bound: the evaluation
// stops where it is and hands out nothing. The selection entry point turns it into DomError
// E_OUTOFMEMORY naming the bound.
class XPathTooLarge : public std::exception
{
public:
    const char* what() const noexcept override { return "The selection needs more memory than it may take."; }
};

} // namespace qrx::xml::xpath
