/*
 * Computes the start-up pack's cosine and square-root tables entry by entry, each rounded to the
 * nearest integer.
 */
#include "tools/builder/MathTables.h"

#include <cmath>
#include <numbers>

namespace tools {

std::vector<int32_t> cosineTable(int32_t count)
{
    std::vector<int32_t> table;
    for (int32_t i = 0; i < count; ++i) {
        // 2048 angle units make a full turn.
        const long double angle = static_cast<long double>(i) * 2.0L * std::numbers::pi_v<long double> / 2048.0L;
        // Entry 0 gives 4096 and entry 512 (a quarter turn) gives 0. lround sends halves away from
        // zero.
        table.push_back(static_cast<int32_t>(std::lround(static_cast<double>(std::cos(angle) * 4096.0L))));
    }
    return table;
}

std::vector<int32_t> sqrtTable(int32_t count)
{
    std::vector<int32_t> table;
    for (int32_t i = 0; i < count; ++i)
        table.push_back(static_cast<int32_t>(std::lround(16.0 * std::sqrt(static_cast<double>(i)))));
    return table;
}

}
