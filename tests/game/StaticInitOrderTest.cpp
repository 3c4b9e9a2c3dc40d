// The start-up order of the class initialisers across the runtime, the class library and the
// game: eleven steps, each class at its own step and place.

#include "classlib/lang/Boolean.h"
#include "classlib/lang/Runtime.h"
#include "game/base/BuildDef.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/PlayerColor.h"
#include "game/base/Util.h"
#include "game/frontend/promo/Bazaro.h"
#include "game/race/RaceConstants.h"
#include "game/race/cEntity.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/ASpriteInstance.h"
#include "runtime/StaticClass.h"
#include "runtime/System.h"
#include "tests/game/GameDataFixture.h"

#include <vector>

using StaticInitOrderTest = RuntimeTest;

TEST_F(StaticInitOrderTest, ClassesInitialiseAtTheirStepsInTheirOrder)
{
    struct Expected {
        const char* name;
        StaticClass::Initializer initializer;
        int32_t step;
    };
    // In running order; steps 3 and 4 (cGame's tables, Util's save offsets) are the game
    // tables' own and are left out here.
    const Expected order[] = {
        { "BuildDef", &BuildDef::staticInit, 1 },
        { "ASprite", &ASprite::staticInit, 2 },
        { "Util", &Util::staticInit, 5 },
        { "cEntity", &cEntity::staticInit, 5 },
        { "PlayerColor", &PlayerColor::staticInit, 5 },
        { "Game", &Game::staticInit, 7 },
        { "Util's fixed-point constants", &Util::initFixedPoint, 7 },
        { "Util's colour tables", &Util::initColourTables, 7 },
        { "Vantor", &Vantor::staticInit, 7 },
        { "java_lang_System", &java_lang_System::initStatics, 7 },
        { "java_lang_Boolean", &java_lang_Boolean::initStatics, 7 },
        { "Bazaro", &Bazaro::staticInit, 7 },
        { "Util's derived constants", &Util::initDerivedConstants, 8 },
        { "HalvixPlayer", &HalvixPlayer::staticInit, 9 },
        { "java_lang_Runtime", &java_lang_Runtime::initStatics, 10 },
        { "Entity", &Entity::staticInit, 10 },
        { "ASpriteInstance", &ASpriteInstance::staticInit, 11 },
    };
    std::vector<StaticClass::InitializerPlace> places = StaticClass::initializers();
    auto indexOf = [&](StaticClass::Initializer f) {
        for (size_t i = 0; i < places.size(); ++i) {
            if (places[i].initializer == f)
                return static_cast<int64_t>(i);
        }
        return int64_t { -1 };
    };
    int64_t previous = -1;
    const char* previousName = "(start)";
    for (const Expected& e : order) {
        int64_t at = indexOf(e.initializer);
        ASSERT_GE(at, 0) << e.name << " is not registered";
        EXPECT_EQ(places[static_cast<size_t>(at)].step, e.step) << e.name;
        EXPECT_GT(at, previous) << e.name << " runs before " << previousName;
        previous = at;
        previousName = e.name;
    }
}

TEST_F(StaticInitOrderTest, LastStepsLeaveTheirValues)
{
    EXPECT_EQ(HalvixPlayer::channelCount, 2);
    EXPECT_EQ(ASpriteInstance::tickLength, 270);
    IntArray* table = ASpriteInstance::initTable;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->length, 8);
    EXPECT_EQ(std::vector<int32_t>(table->elements(), table->elements() + 8), (std::vector<int32_t> { 0, 2, 1, 3, 5, 7, 3, 6 }));
    ASSERT_NE(java_lang_System::out.get(), nullptr);
    EXPECT_EQ(java_lang_System::out.get(), java_lang_System::err.get());
}
