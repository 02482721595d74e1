#pragma once

namespace qrx::xml {

// Test-only seam: makes one chosen tree change of the DOM fail as a refusal
// would (DomError E_FAIL, nothing changed), so that callers' roll-back paths
// can be exercised at every step. Counts the tree changes (insert, replace,
// remove, value and attribute-node changes) while armed. Off by default, and
// then costs one test of a flag per change.
class DomFaultInjection
{
public:
    // Starts counting; the k-th change from now fails, and so do the next
    // ones up to `failures` in all (k < 1: none fails).
    static void Arm(int k, int failures = 1);
    // Stops counting and failing.
    static void Disarm();
    // Changes counted since the last Arm.
    static int Count() { return s_count; }
    // Whether the armed failure has happened.
    static bool Fired() { return s_fired; }

    // Called by the tree changes before they change anything.
    static void Check()
    {
        if (s_armed)
            Step();
    }

    // Makes the k-th node allocation from now throw std::bad_alloc, as an exhausted heap
    // would, and every later one until Disarm (k < 1: none).
    static void ArmAllocationFailure(int k);
    // Called before a node is allocated.
    static void CheckAllocation()
    {
        if (s_allocArmed)
            StepAllocation();
    }

private:
    static void Step();
    static void StepAllocation();

    static inline bool s_armed = false;
    static inline bool s_fired = false;
    static inline int s_count = 0;
    static inline int s_failAt = 0;
    static inline int s_failUntil = 0;
    static inline bool s_allocArmed = false;
    static inline int s_allocCount = 0;
    static inline int s_allocFailAt = 0;
};

} // namespace qrx::xml
