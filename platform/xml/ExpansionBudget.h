#pragma once

#include "platform/xml/DomError.h"

#include <QString>

#include <algorithm>

namespace qrx::xml::detail {

// What entity references may add to a load. libxml2 keeps each reference as one node, so its
// own amplification limit never sees the copies of the expansion made in our tree: a small file
// that references one large entity thousands of times would otherwise grow without bound.
class ExpansionBudget
{
public:
    static constexpr qint64 kFloor = 1000000;
    static constexpr qint64 kFactor = 10;
    static constexpr qint64 kNodeCost = 20; // a node counts as this many characters

    // Thrown when the budget is spent; the load is refused with this code and reason.
    struct Exceeded
    {
        HResult code;
        QString reason;
    };

    explicit ExpansionBudget(qint64 inputSize)
        : m_limit(std::max(kFloor, kFactor * inputSize))
    { }

    void charge(qint64 units)
    {
        m_used += units;
        if (m_used > m_limit)
            throw Exceeded{hr::ParseErrorBase + 89, // libxml2's code for its own amplification refusals
                           QStringLiteral("Maximum entity amplification factor exceeded: the entity "
                                          "references expand to more than %1 times the size of the "
                                          "document.")
                               .arg(kFactor)};
    }

private:
    qint64 m_limit;
    qint64 m_used = 0;
};

} // namespace qrx::xml::detail
