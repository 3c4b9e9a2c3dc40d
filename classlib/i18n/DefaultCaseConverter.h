#pragma once
// The case and digit tables behind Character's static tests: ASCII and the Latin-1 letters,
// nothing beyond.
//
// Two Latin-1 letters have no upper-case partner inside Latin-1: sharp s (223) and y with
// diaeresis (255). Their upper case is themselves; shifting them by 32 like the other letters
// would give an inverted question mark and sharp s.
//
// digit reads every letter the tables know by its low five bits, as it reads 'a'..'z': the
// Latin-1 letters count too, so 'À' and 'à' are 9 and 'á' is 10 in a radix large enough.
//
// Everything is static and the class has no instances: nothing can make one, and no C++ class
// is bound to its class id. It keeps the Java class's field initialiser and constructor body,
// which have nothing to set.

#include "runtime/Object.h"

#include <cstdint>

class com_sun_cldc_i18n_uclc_DefaultCaseConverter final : public Object {
public:
    static constexpr int32_t kClassId = 14;

    com_sun_cldc_i18n_uclc_DefaultCaseConverter() = delete;

    // The field initialiser and the constructor body: the class has no fields, so neither
    // changes anything.
    void initFields();
    void init();

    // 'a'..'z', 223..246 and 248..255.
    static bool isLowerCase(char16_t ch);
    // 'A'..'Z', 192..214 and 216..222.
    static bool isUpperCase(char16_t ch);
    // ch + 32 for an upper-case letter, else ch.
    static char16_t toLowerCase(char16_t ch);
    // ch - 32 for a lower-case letter that has an upper-case partner, else ch.
    static char16_t toUpperCase(char16_t ch);
    // '0'..'9' only.
    static bool isDigit(char16_t ch);
    // -1 unless 2 <= radix <= 36; '0'..'9' give 0..9, every letter (ch & 31) + 9 (ASCII letters
    // 10..35 in either case, Latin-1 letters 9..40); a value not below the radix, and every other
    // character, give -1.
    static int32_t digit(char16_t ch, int32_t radix);
};
