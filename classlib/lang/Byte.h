#pragma once
// java.lang.Byte. Nothing in the program makes one; parseByte is what it is used for. Parsing is
// always decimal (the radix is only checked by Integer.parseInt, which logs another one).

#include "runtime/Object.h"

#include <cstdint>

class String;

class java_lang_Byte final : public Object {
public:
    static constexpr int32_t kClassId = 30;

    static java_lang_Byte* create(int8_t value);
    void init(int8_t v);

    // The value, sign-extended.
    int32_t hashCode() override;
    String* toString() override;
    // True for a Byte whose byteValue is the same.
    bool equals(Object* other) override;

    virtual int8_t byteValue();

    // Integer.parseInt of the text; outside -128..127 raises NumberFormatException (message
    // the empty text, sc::kEmptyText) and returns 0.
    static int8_t parseByte(String* s, int32_t radix);
    // parseByte(s, 10): when that raised, 0 with the exception left pending for the caller.
    static int8_t parseByte(String* s);

    int8_t value;
};
