/*
 * Counts tree changes and node allocations in static state and throws at the chosen ones; both
 * share s_fired, so arming either clears it.
 */
#include "platform/xml/DomFaultInjection.h"

#include "platform/xml/DomError.h"

#include <new>

namespace qrx::xml {

void DomFaultInjection::Arm(int k, int failures)
{
    s_armed = true;
    s_fired = false;
    s_count = 0;
    s_failAt = k;
    // The range is inclusive: Arm(3, 2) fails changes 3 and 4.
    s_failUntil = k + failures - 1;
}

void DomFaultInjection::Disarm()
{
    // s_count and s_fired are left alone, so they can be read after disarming.
    s_armed = false;
    s_failAt = 0;
    s_allocArmed = false;
    s_allocFailAt = 0;
}

void DomFaultInjection::ArmAllocationFailure(int k)
{
    s_allocArmed = k > 0;
    s_fired = false;
    s_allocCount = 0;
    s_allocFailAt = k;
}

void DomFaultInjection::StepAllocation()
{
    if (++s_allocCount >= s_allocFailAt) {
        s_fired = true;
        throw std::bad_alloc();
    }
}

void DomFaultInjection::Step()
{
    ++s_count;
    if (s_failAt > 0 && s_count >= s_failAt && s_count <= s_failUntil) {
        s_fired = true;
        throw DomError(hr::E_FAIL, QStringLiteral("Injected failure of a tree change."));
    }
}

} // namespace qrx::xml
