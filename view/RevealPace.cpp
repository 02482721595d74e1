/*
 * Turns the measured time of one slice into the row count of the next.
 */
#include "view/RevealPace.h"

#include <algorithm>

void RevealPace::Restart(int least)
{
    m_least = std::max(1, least);
    m_next = m_least;
}

void RevealPace::Record(int rows, qint64 nsecs)
{
    if (rows <= 0)
        return;
    const qint64 perRow = std::max<qint64>(1, nsecs / rows);
    const qint64 fit = kBudgetNs / perRow;
    // The outer max keeps the upper bound from falling below m_least, as clamp requires.
    const qint64 upper = std::max<qint64>(m_least, std::min<qint64>(kLargest, qint64(rows) * 2));
    m_next = int(std::clamp<qint64>(fit, m_least, upper));
}
