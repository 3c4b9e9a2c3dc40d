/*
 * Tests Byte parsing and the wrapper's object members. parseByte reports errors as a pending
 * NumberFormatException, which each case reads and clears so it cannot reach the next case.
 */
#include "tests/runtime/RuntimeFixture.h"

#include "classlib/lang/Byte.h"
#include "classlib/lang/Integer.h"
#include "runtime/Exceptions.h"
#include "runtime/Throwable.h"

using namespace tolv;

namespace {

using WrapperByte = RuntimeTest;

}

TEST_F(WrapperByte, ParseByteRangeAndPendingException)
{
    // Values outside -128 to 127 return 0 and raise with the empty-text constant as the message.
    // Parsing stops at the first non-digit without raising, so "12x" gives 12. Empty text gives 0
    // and raises nothing.
    struct Case {
        std::u16string_view text;
        int8_t expected;
        bool raises;
    } cases[] = {
        { u"127", 127, false },
        { u"-128", -128, false },
        { u"128", 0, true },
        { u"-129", 0, true },
        { u"12x", 12, false },
        { u"", 0, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(java_lang_Byte::parseByte(newString(c.text)), c.expected) << std::string(c.text.begin(), c.text.end());
        java_lang_Throwable* pending = exceptionPending();
        clearPendingException();
        ASSERT_EQ(pending != nullptr, c.raises) << std::string(c.text.begin(), c.text.end());
        if (pending) {
            EXPECT_EQ(pending->classId, exc::NumberFormatException);
            EXPECT_EQ(pending->getMessage(), StaticClass::stringConstant(tolv::sc::kEmptyText));
        }
    }

    LogCapture capture;
    // With radix 16 the text is still read as decimal, so "10" gives 10, and a line about the base
    // is logged.
    EXPECT_EQ(java_lang_Byte::parseByte(newString(u"10"), 16), 10) << "decimal whatever the radix";
    EXPECT_TRUE(capture.contains("base == 10\n"));
}

TEST_F(WrapperByte, ObjectMembers)
{
    java_lang_Byte* minus = java_lang_Byte::create(-7);
    EXPECT_EQ(minus->hashCode(), -7);
    EXPECT_EQ(minus->byteValue(), -7);
    EXPECT_EQ(minus->toString()->toU16String(), u"-7");
    EXPECT_TRUE(minus->equals(java_lang_Byte::create(-7)));
    EXPECT_FALSE(minus->equals(java_lang_Byte::create(7)));
    EXPECT_FALSE(minus->equals(java_lang_Integer::create(-7)));
    EXPECT_FALSE(minus->equals(nullptr));
}
