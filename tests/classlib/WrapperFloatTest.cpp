/*
 * Tests Float: toString returns one pooled constant whatever the value, intValue truncates and
 * saturates, and equals compares as floats.
 */
#include "tests/runtime/RuntimeFixture.h"

#include "classlib/lang/Double.h"
#include "classlib/lang/Float.h"

#include <cmath>
#include <limits>

using namespace tolv;

namespace {

using WrapperFloat = RuntimeTest;

}

TEST_F(WrapperFloat, TextIsConstant374WhateverTheValue)
{
    String* text = StaticClass::stringConstant(tolv::sc::kFloatText);
    for (float value : { 0.0f, 1.5f, -3.25e10f, std::numeric_limits<float>::quiet_NaN() })
        EXPECT_EQ(java_lang_Float::create(value)->toString(), text) << value;
}

TEST_F(WrapperFloat, IntValueAndEquality)
{
    EXPECT_EQ(java_lang_Float::create(3.9f)->intValue(), 3);
    EXPECT_EQ(java_lang_Float::create(-3.9f)->intValue(), -3);
    EXPECT_EQ(java_lang_Float::create(1e20f)->intValue(), 2147483647);
    EXPECT_EQ(java_lang_Float::create(std::nanf(""))->intValue(), 0);

    EXPECT_TRUE(java_lang_Float::create(1.5f)->equals(java_lang_Float::create(1.5f)));
    EXPECT_TRUE(java_lang_Float::create(0.0f)->equals(java_lang_Float::create(-0.0f))) << "a float comparison";
    java_lang_Float* nan = java_lang_Float::create(std::nanf(""));
    // NaN is unequal even to the same object, because equals compares the values as floats. A
    // Double of equal value is rejected.
    EXPECT_FALSE(nan->equals(nan));
    EXPECT_FALSE(java_lang_Float::create(1.5f)->equals(java_lang_Double::create(1.5)));
    EXPECT_FALSE(java_lang_Float::create(1.5f)->equals(nullptr));
}
