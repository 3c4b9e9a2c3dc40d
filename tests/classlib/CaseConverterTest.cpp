#include "tests/runtime/RuntimeFixture.h"

#include "classlib/i18n/DefaultCaseConverter.h"
#include "runtime/Class.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

using Converter = com_sun_cldc_i18n_uclc_DefaultCaseConverter;
using CaseConverterObjects = RuntimeTest;

bool inRange(int32_t c, int32_t first, int32_t last)
{
    return c >= first && c <= last;
}

// The letter ranges, written out independently of the converter.
bool expectLower(int32_t c)
{
    return inRange(c, 'a', 'z') || inRange(c, 223, 246) || inRange(c, 248, 255);
}

bool expectUpper(int32_t c)
{
    return inRange(c, 'A', 'Z') || inRange(c, 192, 214) || inRange(c, 216, 222);
}

int32_t expectDigitValue(int32_t c)
{
    if (inRange(c, '0', '9'))
        return c - '0';
    if (inRange(c, 'a', 'z'))
        return c - 'a' + 10;
    if (inRange(c, 'A', 'Z'))
        return c - 'A' + 10;
    // The Latin-1 letters by their low five bits: 192 and 224 are 9, 223 and 255 are 40.
    if (expectLower(c) || expectUpper(c))
        return (c & 31) + 9;
    return -1;
}

}

TEST(CaseConverter, TableOverAsciiLatin1AndLatinExtendedA)
{
    for (int32_t c = 0; c <= 0x17F; ++c) {
        auto ch = static_cast<char16_t>(c);
        SCOPED_TRACE(c);
        EXPECT_EQ(Converter::isLowerCase(ch), expectLower(c));
        EXPECT_EQ(Converter::isUpperCase(ch), expectUpper(c));
        EXPECT_EQ(Converter::isDigit(ch), inRange(c, '0', '9'));

        char16_t lower = expectUpper(c) ? static_cast<char16_t>(c + 32) : ch;
        EXPECT_EQ(Converter::toLowerCase(ch), lower);
        // Sharp s and y with diaeresis have no upper-case partner in Latin-1.
        bool hasUpper = expectLower(c) && c != 223 && c != 255;
        char16_t upper = hasUpper ? static_cast<char16_t>(c - 32) : ch;
        EXPECT_EQ(Converter::toUpperCase(ch), upper);
        if (hasUpper) {
            EXPECT_TRUE(Converter::isUpperCase(upper)) << "the partner is itself a letter";
        }

        for (int32_t radix = 1; radix <= 37; ++radix) {
            int32_t value = expectDigitValue(c);
            bool valid = radix >= 2 && radix <= 36 && value >= 0 && value < radix;
            ASSERT_EQ(Converter::digit(ch, radix), valid ? value : -1) << "radix " << radix;
        }
    }
}

TEST(CaseConverter, NamedCases)
{
    struct Case {
        char16_t in;
        char16_t lower;
        char16_t upper;
    } cases[] = {
        { 196, 228, 196 }, // 'Ä' -> 'ä'
        { 215, 215, 215 }, // the multiplication sign is no letter
        { 247, 247, 247 }, // nor the division sign
        { 223, 223, 223 }, // 'ß' stays 'ß'
        { 255, 255, 255 }, // 'ÿ' stays 'ÿ'
        { 224, 224, 192 }, // 'à' -> 'À'
        { 0x100, 0x100, 0x100 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Converter::toLowerCase(c.in), c.lower) << int(c.in);
        EXPECT_EQ(Converter::toUpperCase(c.in), c.upper) << int(c.in);
    }
    EXPECT_EQ(Converter::digit(u'z', 36), 35);
    EXPECT_EQ(Converter::digit(u'z', 35), -1);
    EXPECT_EQ(Converter::digit(u'5', 1), -1);
    EXPECT_EQ(Converter::digit(192, 36), 9) << "'À'";
    EXPECT_EQ(Converter::digit(224, 10), 9) << "'à'";
    EXPECT_EQ(Converter::digit(225, 11), 10) << "'á'";
    EXPECT_EQ(Converter::digit(225, 10), -1) << "'á' is 10, not below radix 10";
    EXPECT_EQ(Converter::digit(215, 36), -1) << "the multiplication sign is no letter";
    EXPECT_EQ(Converter::digit(223, 36), -1) << "'ß' is 40";
}

// The class has static methods only and no instances: nothing can make one, and the runtime
// binds no instance layout to its class id.
TEST_F(CaseConverterObjects, TheClassHasNoInstances)
{
    EXPECT_FALSE(std::is_default_constructible_v<Converter>);
    Class* record = StaticClass::classById(Converter::kClassId);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->instanceSize(), 0u);
    EXPECT_EQ(tolv::newInstanceById(Converter::kClassId), nullptr);
}
