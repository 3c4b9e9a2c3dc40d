#pragma once
// Helpers the drawing and image code share: a failed argument check logs its text and the stack,
// and wide intermediate results are clamped to the int range.

#include "runtime/Log.h"
#include "runtime/Exceptions.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace lcdui {

inline void logFailedCheck(const char* text)
{
    tolv::log("%s", text);
    tolv::printStackTrace();
}

inline int32_t saturate32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}
