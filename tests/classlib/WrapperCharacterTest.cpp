/*
 * Checks that Character's case and digit queries agree with the default case converter. It tests
 * chosen characters first, then every character below 0x180 across several radixes, and finally
 * the wrapper's object members.
 */
#include "tests/runtime/RuntimeFixture.h"

#include "classlib/i18n/DefaultCaseConverter.h"
#include "classlib/lang/Character.h"
#include "classlib/lang/Integer.h"

using namespace tolv;

namespace {

using WrapperCharacter = RuntimeTest;
using C = java_lang_Character;

}

TEST_F(WrapperCharacter, CaseAndDigitsAreTheConverters)
{
    // The rows show case mapping within Latin-1: é and Ä map both ways, while the multiplication
    // sign has no case. 0x101 and 0x3b1 count as neither lower nor upper and map to themselves.
    struct Case {
        char16_t c;
        bool lower;
        bool upper;
        char16_t toLower;
        char16_t toUpper;
    } cases[] = {
        { u'a', true, false, u'a', u'A' },
        { u'Z', false, true, u'z', u'Z' },
        { u'1', false, false, u'1', u'1' },
        { 0xe9, true, false, 0xe9, 0xc9 },
        { 0xc4, false, true, 0xe4, 0xc4 },
        { 0xd7, false, false, 0xd7, 0xd7 }, // the multiplication sign
        { 0x101, false, false, 0x101, 0x101 },
        { 0x3b1, false, false, 0x3b1, 0x3b1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(C::isLowerCase(c.c), c.lower) << int(c.c);
        EXPECT_EQ(C::isUpperCase(c.c), c.upper) << int(c.c);
        EXPECT_EQ(C::toLowerCase(c.c), c.toLower) << int(c.c);
        EXPECT_EQ(C::toUpperCase(c.c), c.toUpper) << int(c.c);
    }
    // Digits run up to radix 36, so 'z' is 35 in radix 36 but -1 in radix 35. Radix 1 gives -1.
    EXPECT_EQ(C::digit(u'z', 36), 35);
    EXPECT_EQ(C::digit(u'z', 35), -1);
    EXPECT_EQ(C::digit(u'5', 1), -1);
    EXPECT_TRUE(C::isDigit(u'9'));

    // One implementation: every answer is the case converter's.
    using Converter = com_sun_cldc_i18n_uclc_DefaultCaseConverter;
    // Radixes 1 and 37 sit on either side of the valid range. ASSERT stops at the first
    // disagreement instead of reporting hundreds.
    for (char16_t c = 0; c < 0x180; ++c) {
        ASSERT_EQ(C::isLowerCase(c), Converter::isLowerCase(c)) << int(c);
        ASSERT_EQ(C::isUpperCase(c), Converter::isUpperCase(c)) << int(c);
        ASSERT_EQ(C::isDigit(c), Converter::isDigit(c)) << int(c);
        ASSERT_EQ(C::toLowerCase(c), Converter::toLowerCase(c)) << int(c);
        ASSERT_EQ(C::toUpperCase(c), Converter::toUpperCase(c)) << int(c);
        for (int32_t radix : { 1, 2, 10, 16, 36, 37 })
            ASSERT_EQ(C::digit(c, radix), Converter::digit(c, radix)) << int(c) << " radix " << radix;
    }
}

TEST_F(WrapperCharacter, ObjectMembers)
{
    C* a = C::create(u'a');
    EXPECT_EQ(a->charValue(), u'a');
    // hashCode is the code unit, 97 for 'a'.
    EXPECT_EQ(a->hashCode(), 97);
    EXPECT_TRUE(a->equals(C::create(u'a')));
    EXPECT_FALSE(a->equals(C::create(u'b')));
    EXPECT_FALSE(a->equals(java_lang_Integer::create(97)));
    EXPECT_FALSE(a->equals(nullptr));
    EXPECT_EQ(C::create(0x20ac)->toString()->toU16String(), u"\u20ac");
    EXPECT_EQ(C::create(0)->toString()->toU16String(), u"") << "a char[]'s text ends at its first 0";
}
