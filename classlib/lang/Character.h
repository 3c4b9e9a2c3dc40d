#pragma once
// java.lang.Character. Nothing in the program makes one; the static case and digit tests are
// what it is used for. They know ASCII and the Latin-1 letters only.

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

    // 'a'..'z', 223..246 and 248..255.
    static bool isLowerCase(char16_t c);
    // 'A'..'Z', 192..214 and 216..222.
    static bool isUpperCase(char16_t c);
    // '0'..'9' only.
    static bool isDigit(char16_t c);
    // -1 unless 2 <= radix <= 36; digits give their value, letters (ch & 31) + 9, and a value not
    // below the radix gives -1. Latin-1 letters count as well: 192 is 9.
    static int32_t digit(char16_t c, int32_t radix);
    // c + 32 for an upper-case letter, c - 32 for a lower-case one, else c. So toUpperCase(223)
    // is 191 and toUpperCase(255) is 223.
    static char16_t toLowerCase(char16_t c);
    static char16_t toUpperCase(char16_t c);

    char16_t value;
};
