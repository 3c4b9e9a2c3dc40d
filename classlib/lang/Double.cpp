/*
 * A Double wrapper built either by valueOf from text or by create from a value. The narrower
 * conversions all pass through the 32-bit d2i conversion first.
 */
#include "classlib/lang/Double.h"

#include "runtime/Class.h"
#include "runtime/JavaMath.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"

TOLV_REGISTER_CLASS(java_lang_Double, 33);

java_lang_Double* java_lang_Double::create(double v)
{
    auto* object = tolv::allocObject<java_lang_Double>();
    if (!object)
        return nullptr;
    object->init(v);
    return object;
}

java_lang_Double* java_lang_Double::valueOf(String* s)
{
    if (!s) {
        tolv::log("java_lang_Double::valueOf(): param0 is NULL, returning 0.0 Double.\n");
        // A null text still yields an object, holding 0.0, instead of raising.
        return create(0.0);
    }
    double v = parseDouble(s);
    return create(v);
}

void java_lang_Double::init(double v)
{
    value = v;
}

String* java_lang_Double::toString()
{
    return String::valueOf(value);
}

int8_t java_lang_Double::byteValue()
{
    // Example: 300.7 becomes 300 through d2i, then i2b keeps the low 8 bits, giving 44.
    return tolv::i2b(tolv::d2i(value));
}

int16_t java_lang_Double::shortValue()
{
    return tolv::i2s(tolv::d2i(value));
}

int32_t java_lang_Double::intValue()
{
    return tolv::d2i(value);
}

int64_t java_lang_Double::longValue()
{
    // Converts directly to 64 bits, so the result is not limited to the int range.
    return tolv::d2l(value);
}

float java_lang_Double::floatValue()
{
    return static_cast<float>(value);
}

bool java_lang_Double::isNaN()
{
    return isNaN(value);
}

bool java_lang_Double::isInfinite()
{
    return isInfinite(value);
}
