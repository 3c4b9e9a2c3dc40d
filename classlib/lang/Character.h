#pragma once
// java.lang.Character. Nothing in the program makes one; the static case and digit tests are
// what it is used for.

#include "runtime/Object.h"

#include <cstdint>

class String;

class java_lang_Character final : public Object {
public:
    static constexpr int32_t kClassId = 31;

    static java_lang_Character* create(char16_t value);
    void init(char16_t v);

    char16_t charValue() { return value; }
    int32_t hashCode() override;
    // True for a Character holding the same value.
    bool equals(Object* other) override;
    // A one-character String made through a one-element char[], so the 0 character gives the
    // empty String (a char[]'s text ends at its first 0).
    String* toString() override;

    // The case and digit tests of com_sun_cldc_i18n_uclc_DefaultCaseConverter: ASCII and the
    // Latin-1 letters only.
    static bool isLowerCase(char16_t c);
    static bool isUpperCase(char16_t c);
    static bool isDigit(char16_t c);
    static int32_t digit(char16_t c, int32_t radix);
    static char16_t toLowerCase(char16_t c);
    static char16_t toUpperCase(char16_t c);

    char16_t value;
};
