#pragma once

#include "platform/xml/xpath/cancelled.h"

#include <functional>
#include <utility>

namespace qrx::xml::xpath {

// The steps of one evaluation (a node visited, an expression entered, a node sorted or merged):
// every kStepsPerCheck-th asks the continue check, and a false answer throws XPathCancelled.
// The evaluator and the node model's sort count on the same one, so that no stretch of work goes
// unchecked however the evaluation spends its time.
class StepCounter
{
public:
    // A step costs tens of nanoseconds, so a cancel is seen within a fraction of a millisecond
    // while the question stays cheap.
    static constexpr unsigned kStepsPerCheck = 4096;

    void setCheck(std::function<bool()> check) { m_check = std::move(check); }

    void step()
    {
        if (++m_steps % kStepsPerCheck == 0 && m_check && !m_check())
            throw XPathCancelled();
    }

private:
    std::function<bool()> m_check;
    unsigned m_steps = 0;
};

} // namespace qrx::xml::xpath
