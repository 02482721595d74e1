#pragma once

#include <QtGlobal>

// How many rows the next slice of a reveal shows. Each slice is built and
// sent in one turn of the program's event loop, and the page takes it in one
// task, so a slice must fit in a time budget: the size follows the time the
// slices before it took per row, never less than the least size, growing at
// most twofold from one slice to the next (a fast slice may have been one of
// cheap rows).
class RevealPace
{
public:
    static constexpr qint64 kBudgetNs = 40'000'000;
    static constexpr int kLargest = 2000;

    // A new reveal: slices start at the least size.
    void Restart(int least);
    // A slice of that many rows took that long to build and send.
    void Record(int rows, qint64 nsecs);
    int NextRows() const { return m_next; }

private:
    int m_least = 1;
    int m_next = 1;
};
