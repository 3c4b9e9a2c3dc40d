#include "tests/runtime/RuntimeFixture.h"

#include "classlib/lang/Character.h"
#include "classlib/lang/Integer.h"

using namespace tolv;

namespace {

using WrapperCharacter = RuntimeTest;
using C = java_lang_Character;

}

TEST_F(WrapperCharacter, CaseKnowsAsciiAndLatin1Letters)
{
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
        { 0xf7, false, false, 0xf7, 0xf7 }, // the division sign
        { 0xdf, true, false, 0xdf, 0xbf },  // sharp s maps to the inverted question mark
        { 0xff, true, false, 0xff, 0xdf },
        { 0x101, false, false, 0x101, 0x101 },
        { u'@', false, false, u'@', u'@' },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(C::isLowerCase(c.c), c.lower) << int(c.c);
        EXPECT_EQ(C::isUpperCase(c.c), c.upper) << int(c.c);
        EXPECT_EQ(C::toLowerCase(c.c), c.toLower) << int(c.c);
        EXPECT_EQ(C::toUpperCase(c.c), c.toUpper) << int(c.c);
    }
}

TEST_F(WrapperCharacter, Digits)
{
    struct Case {
        char16_t c;
        int32_t radix;
        int32_t expected;
    } cases[] = {
        { u'7', 10, 7 }, { u'7', 7, -1 }, { u'z', 36, 35 }, { u'z', 35, -1 }, { u'5', 1, -1 }, { u'5', 37, -1 },
        { u'A', 16, 10 }, { u'f', 16, 15 }, { u'g', 16, -1 }, { 0xc0, 36, 9 }, { u'-', 10, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(C::digit(c.c, c.radix), c.expected) << int(c.c) << " radix " << c.radix;
    EXPECT_TRUE(C::isDigit(u'0'));
    EXPECT_TRUE(C::isDigit(u'9'));
    EXPECT_FALSE(C::isDigit(0x0661)) << "only ASCII digits";
}

TEST_F(WrapperCharacter, ObjectMembers)
{
    C* a = C::create(u'a');
    EXPECT_EQ(a->charValue(), u'a');
    EXPECT_EQ(a->hashCode(), 97);
    EXPECT_TRUE(a->equals(C::create(u'a')));
    EXPECT_FALSE(a->equals(C::create(u'b')));
    EXPECT_FALSE(a->equals(java_lang_Integer::create(97)));
    EXPECT_FALSE(a->equals(nullptr));
    EXPECT_EQ(C::create(0x20ac)->toString()->toU16String(), u"\u20ac");
    EXPECT_EQ(C::create(0)->toString()->toU16String(), u"") << "a char[]'s text ends at its first 0";
}
