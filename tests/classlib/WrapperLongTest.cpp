/*
 * Tests Long's hash, its 64-bit equality, its text, and parsing through a 32-bit conversion.
 */
#include "tests/runtime/RuntimeFixture.h"

#include "classlib/lang/Integer.h"
#include "classlib/lang/Long.h"

using namespace tolv;

namespace {

using WrapperLong = RuntimeTest;

}

TEST_F(WrapperLong, HashIsTheLowWordAndEqualsComparesAllBits)
{
    java_lang_Long* value = java_lang_Long::create((int64_t { 1 } << 32) + 5);
    // hashCode is the low 32 bits, so 2^32 + 5 hashes to 5. equals still compares all 64 bits, so
    // this value is not equal to 5.
    EXPECT_EQ(value->hashCode(), 5) << "not the exclusive-or of the halves";
    EXPECT_EQ(java_lang_Long::create(-1)->hashCode(), -1);
    EXPECT_TRUE(value->equals(java_lang_Long::create((int64_t { 1 } << 32) + 5)));
    EXPECT_FALSE(value->equals(java_lang_Long::create(5)));
    EXPECT_FALSE(java_lang_Long::create(5)->equals(java_lang_Integer::create(5)));
    EXPECT_FALSE(value->equals(nullptr));
    EXPECT_EQ(value->longValue(), (int64_t { 1 } << 32) + 5);
}

TEST_F(WrapperLong, TextsAndParsing)
{
    EXPECT_EQ(java_lang_Long::create(int64_t { 1 } << 40)->toString()->toU16String(), u"1099511627776");
    EXPECT_EQ(java_lang_Long::toString(int64_t { -1 })->toU16String(), u"-1");
    EXPECT_EQ(java_lang_Long::parseLong(newString(u"-12")), -12);
    // 4294967296 does not fit in 32 bits, so parseLong returns the int maximum.
    EXPECT_EQ(java_lang_Long::parseLong(newString(u"4294967296")), 2147483647) << "through the saturating 32-bit conversion";
}
