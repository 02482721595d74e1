#pragma once

#include "core/IComparable.h"

#include <QtGlobal>

#include <utility>

// The shared sorter: an in-place quicksort with a random pivot and a moving
// hole. Items that compare equal to the pivot are split between both sides,
// so runs of equal keys give balanced partitions, and the smaller side is
// sorted by recursion and the larger one by iteration, so the stack depth stays
// logarithmic. The order of equal items is not preserved.
class CommonSort
{
public:
    // Sorts items[first..last] (inclusive) in place. Elements are pointers (or
    // smart pointers) to IComparable objects. Nothing happens when first is not
    // below last.
    template <class Container>
    static void QuickSort(Container& items, qsizetype first, qsizetype last);

    // Seeds the process-wide pseudo-random generator used for pivots (start-up
    // seeds it from the clock).
    static void Randomize(quint32 seed);
    // A pseudo-random number in [0, 1).
    static double Rnd();
};

template <class Container>
void CommonSort::QuickSort(Container& a, qsizetype lo, qsizetype hi)
{
    while (lo < hi) {
        qsizetype k = lo + qsizetype(Rnd() * double(hi - lo + 1));
        if (k > hi)
            k = hi;
        auto pivot = std::move(a[k]);
        a[k] = std::move(a[lo]);
        // The hole is at lo.
        qsizetype L = lo;
        qsizetype H = hi;
        while (true) {
            while (H > L && a[H]->CompareTo(*pivot) > 0)
                --H;
            if (H <= L)
                break;
            a[L] = std::move(a[H]); // the hole moves to H
            ++L;
            while (L < H && a[L]->CompareTo(*pivot) < 0)
                ++L;
            if (L >= H) {
                L = H;
                break;
            }
            a[H] = std::move(a[L]); // the hole moves to L
            --H;
        }
        a[L] = std::move(pivot);
        if (L - lo < hi - L) {
            QuickSort(a, lo, L - 1);
            lo = L + 1;
        } else {
            QuickSort(a, L + 1, hi);
            hi = L - 1;
        }
    }
}
