/*
 * Keeps the one generator QuickSort draws its pivots from, clock-seeded on first use; a fixed seed
 * makes the sequence repeatable.
 */
#include "core/CommonSort.h"

#include <QDateTime>

#include <random>

namespace {
std::mt19937& generator()
{
    static std::mt19937 g(quint32(QDateTime::currentMSecsSinceEpoch()));
    return g;
}
} // namespace

void CommonSort::Randomize(quint32 seed)
{
    generator().seed(seed);
}

double CommonSort::Rnd()
{
    return std::generate_canonical<double, 32>(generator());
}
