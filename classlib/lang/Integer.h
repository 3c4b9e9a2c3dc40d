#pragma once
// java.lang.Integer: the game's Hashtable keys and record-id holders. Parsing and formatting are
// the runtime's natives (inherited, so `java_lang_Integer::parseInt` reads as in Java).

#include "runtime/Numbers.h"
#include "runtime/Object.h"

#include <cstdint>

class String;

class java_lang_Integer final : public Object, public tolv::IntegerNatives {
public:
    static constexpr int32_t kClassId = 40;

    static java_lang_Integer* create(int32_t value);
    // Integer.valueOf(String): an Integer holding parseInt of the text; a null text gives 0.
    static java_lang_Integer* valueOf(String* s);

    void init(int32_t v);

    // True for a non-null Integer holding the same value.
    bool equals(Object* other) override;
    String* toString() override;
    // The value itself.
    int32_t hashCode() override;

    // The low 8 or 16 bits, sign-extended.
    virtual int8_t byteValue();
    virtual int16_t shortValue();
    virtual int32_t intValue();
    virtual int64_t longValue();

    using tolv::IntegerNatives::toString;

    int32_t value;
};
