// The tables Util's initialiser makes beside its constants: the texts of string constants 5 to 23
// and the zeroed int and long tables.

#include "game/base/Util.h"
#include "runtime/StaticClass.h"
#include "tests/game/GameDataFixture.h"

using UtilTablesTest = RuntimeTest;

TEST_F(UtilTablesTest, InitialiserHoldsConstantsFiveToTwentyThreeInOrder)
{
    ObjectArray* texts = Util::constantTexts;
    ASSERT_NE(texts, nullptr);
    ASSERT_EQ(texts->count(), 19);
    for (int32_t i = 0; i < 19; ++i) {
        String* expected = StaticClass::stringConstant(5 + i);
        ASSERT_NE(expected, nullptr) << "constant " << 5 + i;
        auto* text = static_cast<String*>(texts->get(i));
        ASSERT_NE(text, nullptr) << "element " << i;
        EXPECT_EQ(text->toUtf8(), expected->toUtf8()) << "element " << i << " is constant " << 5 + i;
    }
}

TEST_F(UtilTablesTest, InitialiserMakesSixteenEntryTablesOfZeros)
{
    ASSERT_NE(Util::intTable.get(), nullptr);
    EXPECT_EQ(Util::intTable->count(), 16);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(Util::intTable->get(i), 0);
    for (Long64Array* table : { Util::longTableA.get(), Util::longTableB.get(), Util::longTableC.get() }) {
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->count(), 16);
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_EQ(table->get(i), 0);
    }
    // Three tables, not one table under three names.
    EXPECT_NE(Util::longTableA.get(), Util::longTableB.get());
    EXPECT_NE(Util::longTableB.get(), Util::longTableC.get());
}
