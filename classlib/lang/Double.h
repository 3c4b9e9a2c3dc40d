#pragma once
// java.lang.Double, as Double.valueOf makes them. equals and hashCode stay Object's: two Doubles
// holding the same value are different objects with different hash codes. The text is "%f".

#include "runtime/Numbers.h"
#include "runtime/Object.h"

#include <cstdint>

class String;

class java_lang_Double final : public Object, public tolv::DoubleNatives {
public:
    static constexpr int32_t kClassId = 33;

    static java_lang_Double* create(double value);
    // atof of the text's low bytes. A null text logs a line and gives 0.0.
    static java_lang_Double* valueOf(String* s);

    void init(double v);

    String* toString() override;

    // Through a 32-bit conversion toward zero, then the low 8 or 16 bits sign-extended.
    virtual int8_t byteValue();
    virtual int16_t shortValue();
    virtual int32_t intValue();
    virtual int64_t longValue();
    // The nearest single-precision value.
    virtual float floatValue();
    double doubleValue() { return value; }

    using tolv::DoubleNatives::isInfinite;
    using tolv::DoubleNatives::isNaN;
    bool isNaN();
    bool isInfinite();

    double value;
};
