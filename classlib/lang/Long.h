#pragma once
// java.lang.Long. Nothing in the program makes one; its members exist as operations of the class.
// The hash code is the low 32 bits of the value, not the exclusive-or of its halves.

#include "runtime/Numbers.h"
#include "runtime/Object.h"

#include <cstdint>

class String;

class java_lang_Long final : public Object, public tolv::LongNatives {
public:
    static constexpr int32_t kClassId = 42;

    static java_lang_Long* create(int64_t value);
    void init(int64_t v);

    // True for a non-null Long whose longValue is equal in all 64 bits.
    bool equals(Object* other) override;
    String* toString() override;
    int32_t hashCode() override;

    virtual int64_t longValue();

    using tolv::LongNatives::toString;

    int64_t value;
};
