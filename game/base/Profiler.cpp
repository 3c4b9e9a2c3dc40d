/*
 * Records nested marks in parallel arrays indexed by mark number. profileBegin fills slot
 * profileCount with the label, start tick and current depth, and pushes that slot onto
 * profileStack. profileEnd pops the stack and writes the end tick into the popped slot, so every
 * end closes the latest open begin.
 */
#include "game/base/Profiler.h"

#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "wince/Kernel.h"

void Profiler::profileBegin(Object* label)
{
    if (!profiling)
        return;
    ObjectArray* labels = profileLabels;
    Long64Array* starts = profileStarts;
    ShortArray* parents = profileParents;
    ShortArray* stack = profileStack;
    if (!tolv::nullCheck(labels) || !tolv::nullCheck(starts) || !tolv::nullCheck(parents) || !tolv::nullCheck(stack))
        return;
    const int32_t count = profileCount;
    const int32_t depth = profileDepth;
    labels->set(count, label);
    starts->set(count, static_cast<int64_t>(wince::GetTickCount()));
    // The value stored is the nesting depth at the time of the begin, not the slot of the
    // enclosing mark.
    parents->set(count, static_cast<int16_t>(depth));
    stack->set(depth, static_cast<int16_t>(count));
    profileCount = count + 1;
    profileDepth = depth + 1;
}

void Profiler::profileEnd()
{
    if (!profiling)
        return;
    Long64Array* ends = profileEnds;
    ShortArray* stack = profileStack;
    if (!tolv::nullCheck(ends) || !tolv::nullCheck(stack))
        return;
    const int32_t depth = profileDepth - 1;
    profileDepth = depth;
    ends->set(stack->get(depth), static_cast<int64_t>(wince::GetTickCount()));
}
