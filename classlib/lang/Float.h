#pragma once
// java.lang.Float. Nothing in the program makes one. Its text is the string constant
// sc::kFloatText whatever the value.

#include "runtime/Object.h"

#include <cstdint>

class String;

class java_lang_Float final : public Object {
public:
    static constexpr int32_t kClassId = 36;

    static java_lang_Float* create(float value);
    void init(float v);

    // True for a non-null Float whose value compares equal (so NaN equals nothing, and 0.0
    // equals -0.0).
    bool equals(Object* other) override;
    String* toString() override;

    // Toward zero.
    int32_t intValue();
    float floatValue() { return value; }

    float value;
};
