#include "game/base/BuildDef.h"

#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/StaticClass.h"

// Defined here, not inline in the header, so that any code using them links this file and
// with it the static initialiser that sets them.
tolv::Static<int32_t> BuildDef::fixedShift;
tolv::Static<int32_t> BuildDef::visibleRows;
tolv::Static<int32_t> BuildDef::frameStepLimit;
tolv::Static<int32_t> BuildDef::historyIndex;
tolv::Static<IntArray*> BuildDef::historyA;
tolv::Static<IntArray*> BuildDef::historyB;
tolv::Static<IntArray*> BuildDef::historyC;
tolv::Static<IntArray*> BuildDef::historyD;

void BuildDef::staticInit()
{
    // The limit is computed before the shift is set; the order is what makes it 0.
    frameStepLimit = tolv::jdiv(tolv::jshl(200, fixedShift), 1000);
    fixedShift = 12;
    visibleRows = 14;
}

void BuildDef::resetHistory()
{
    historyIndex = 0;
    historyA = IntArray::create(kHistorySize);
    historyB = IntArray::create(kHistorySize);
    historyC = IntArray::create(kHistorySize);
    historyD = IntArray::create(kHistorySize);
}

void BuildDef::dropHistory()
{
    historyA = nullptr;
    historyB = nullptr;
    historyC = nullptr;
    historyD = nullptr;
}

void BuildDef::pushHistory(int32_t a, int32_t b, int32_t c, int32_t d)
{
    IntArray* ringA = historyA;
    IntArray* ringB = historyB;
    IntArray* ringC = historyC;
    IntArray* ringD = historyD;
    if (!tolv::nullCheck(ringA) || !tolv::nullCheck(ringB) || !tolv::nullCheck(ringC) || !tolv::nullCheck(ringD))
        return;
    const int32_t i = historyIndex;
    ringA->set(i, a);
    ringB->set(i, b);
    ringC->set(i, c);
    ringD->set(i, d);
    historyIndex = tolv::jrem(i + 1, kHistorySize);
}
