#pragma once
// The statics and static functions that format numbers for the screen: digit groups, signed
// numbers, times and fixed-point decimals, with the punctuation of the current language taken from
// the string constants.
//
// Thousands separator by language index: 0 and 9 the "," (constant 292), 1, 4 and 8 the "."
// (constant 291), every other language constant 275; languages 2, 5, 6 and 10 leave digit texts
// of fewer than 5 characters ungrouped. Decimal separator: "." for languages 0 and 9, "," for the
// others.

#include "runtime/Statics.h"

#include <cstdint>

class String;

struct NumberFormat {
    // The current language (0 at start); the language selection sets it.
    static tolv::Static<int32_t> languageIndex;
    // The number formats follow language from now on.
    static void useLanguage(int32_t language) { languageIndex = language; }

    static String* groupDigits(String* digits);
    // The grouped digits of |value|, the minus sign (constant 293) in front when negative.
    static String* formatNumber(int64_t value);
    // "m:ss.t" from milliseconds (constants 302, 38 and 291).
    static String* formatTime(int64_t ms);
    // value / divisor with its fractional digits up to the last non-zero one. A divisor of 0 gives
    // the text of 0.
    static String* formatDecimal(int32_t value, int32_t divisor);
};
