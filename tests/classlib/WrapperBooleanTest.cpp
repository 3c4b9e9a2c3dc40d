/*
 * Checks the Boolean wrapper's shared TRUE and FALSE instances, its values, hash codes, equality
 * and texts.
 */
#include "tests/runtime/RuntimeFixture.h"

#include "classlib/lang/Boolean.h"
#include "classlib/lang/Integer.h"

using namespace tolv;

namespace {

using WrapperBoolean = RuntimeTest;

}

TEST_F(WrapperBoolean, SharedInstancesComeFromTheStaticInitialiser)
{
    java_lang_Boolean* yes = java_lang_Boolean::TRUE;
    java_lang_Boolean* no = java_lang_Boolean::FALSE;
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(no, nullptr);
    EXPECT_TRUE(yes->booleanValue());
    EXPECT_FALSE(no->booleanValue());
    EXPECT_EQ(yes->hashCode(), 1);
    EXPECT_EQ(no->hashCode(), 0);
    // equals compares values, and rejects an Integer of 1 and null.
    EXPECT_TRUE(java_lang_Boolean::create(true)->equals(yes));
    EXPECT_FALSE(java_lang_Boolean::create(false)->equals(yes));
    EXPECT_FALSE(yes->equals(java_lang_Integer::create(1)));
    EXPECT_FALSE(yes->equals(nullptr));

    // After a torture collection, the static TRUE holds the same object with its value intact.
    objects().collectForTorture();
    EXPECT_EQ(java_lang_Boolean::TRUE.get(), yes) << "the statics keep them";
    EXPECT_EQ(yes->value, 1);
}

TEST_F(WrapperBoolean, TextsAreThePooledConstants)
{
    // toString returns the pooled string constants themselves, compared by pointer.
    EXPECT_EQ(java_lang_Boolean::create(true)->toString(), StaticClass::stringConstant(tolv::sc::kTrueText));
    EXPECT_EQ(java_lang_Boolean::FALSE->toString(), StaticClass::stringConstant(tolv::sc::kFalseText));
    EXPECT_EQ(java_lang_Boolean::TRUE->toString()->toU16String(), u"true");
}
