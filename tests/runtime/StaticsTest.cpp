// Statics grouped by their owning struct: a value reset of the struct clears its statics, and
// only its own.

#include "RuntimeFixture.h"

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <gtest/gtest.h>

namespace {

// Four statics of different kinds, each tagged with Owned, so a reset of Owned must bring the int,
// bool, array reference and 64-bit value back to zero.
struct Owned {
    static inline tolv::Static<int32_t, Owned> count;
    static inline tolv::Static<bool, Owned> flag;
    static inline tolv::Static<IntArray*, Owned> table;
    static inline tolv::Static<int64_t, Owned> wide;
};

// Neighbour's count names its own owner and its table names none; a reset of Owned must leave both
// as they were.
struct Neighbour {
    static inline tolv::Static<int32_t, Neighbour> count;
    static inline tolv::Static<IntArray*> table;
};

using StaticsTest = RuntimeTest;

TEST_F(StaticsTest, AResetClearsEveryStaticOfItsOwnerAndNoOther)
{
    Owned::count = 7;
    Owned::flag = true;
    Owned::table = IntArray::create(3);
    Owned::wide = -5;
    Neighbour::count = 9;
    Neighbour::table = IntArray::create(2);

    tolv::resetStatics<Owned>();

    EXPECT_EQ(Owned::count, 0);
    EXPECT_FALSE(Owned::flag);
    EXPECT_EQ(Owned::table.get(), nullptr);
    EXPECT_EQ(Owned::wide, 0);
    EXPECT_EQ(Neighbour::count, 9);
    ASSERT_NE(Neighbour::table.get(), nullptr);
    EXPECT_EQ(Neighbour::table->count(), 2);
}

}

// With no loader the call succeeds and keeps the fixture's pool, a failing loader makes it fail,
// and a two-text loader replaces the whole pool.
TEST_F(StaticsTest, LoadStringConstantsRunsTheInstalledLoader)
{
    String* before = StaticClass::stringConstant(5);
    ASSERT_NE(before, nullptr);
    StaticClass::setPoolLoader(nullptr);
    EXPECT_TRUE(StaticClass::loadStringConstants()) << "without a loader";
    EXPECT_EQ(StaticClass::stringConstant(5), before) << "the pool is left as it is";

    StaticClass::setPoolLoader([] { return false; });
    EXPECT_FALSE(StaticClass::loadStringConstants());

    testing_support::installPool({ u"zero", u"one" });
    ASSERT_TRUE(StaticClass::loadStringConstants());
    ASSERT_NE(StaticClass::stringConstant(1), nullptr);
    EXPECT_EQ(StaticClass::stringConstant(1)->toUtf8(), "one");
    EXPECT_EQ(StaticClass::pool()->length, 2);
}
