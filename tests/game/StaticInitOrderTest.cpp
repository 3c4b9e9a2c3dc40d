// The start-up order of the class initialisers across the runtime, the class library and the
// game: eleven steps, each class at its own step and place; and the game's classes and MIDlet,
// which the game registers before the first runtime starts.

#include "classlib/lang/Boolean.h"
#include "classlib/lang/Runtime.h"
#include "game/base/BuildDef.h"
#include "game/base/Career.h"
#include "game/base/CoreMaths.h"
#include "game/base/GameTables.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/PlayerColor.h"
#include "game/base/SaveRecord.h"
#include "game/base/Util.h"
#include "game/data/SceneSelection.h"
#include "game/frontend/TrackMap.h"
#include "game/frontend/promo/Bazaro.h"
#include "game/machine/Quorvex.h"
#include "game/machine/StartUp.h"
#include "game/machine/cGame.h"
#include "game/race/Objective.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/TrickScoring.h"
#include "game/race/cEntity.h"
#include "game/render/RenderStatics.h"
#include "game/render/SceneLayerStatics.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/ASpriteInstance.h"
#include "game/sprites/BitmapFont.h"
#include "platform/app/MIDletRegistry.h"
#include "runtime/Class.h"
#include "runtime/StaticClass.h"
#include "runtime/System.h"
#include "tests/game/GameDataFixture.h"

#include <iterator>
#include <vector>

using StaticInitOrderTest = RuntimeTest;

// Every registered initialiser must appear in the table with its step and place, in running order,
// and with none left over.
TEST_F(StaticInitOrderTest, ClassesInitialiseAtTheirStepsInTheirOrder)
{
    // Each row pairs an initialiser with the step and the place within that step that it is
    // expected to be registered at.
    struct Expected {
        const char* name;
        StaticClass::Initializer initializer;
        int32_t step;
        int32_t order;
    };
    // In running order: every initialiser of the game and the class library's three between them.
    // Initialisers of the same place run in the order the game lists them.
    const Expected order[] = {
        { "BuildDef", &BuildDef::staticInit, 1, 1 },
        { "ASprite", &ASprite::staticInit, 2, 1 },
        { "the maths constants", &CoreMaths::initMathConstants, 3, 1 },
        { "the text tables", &GameTables::initTextTables, 3, 2 },
        { "the scenery tables", &GameTables::initSceneryTables, 3, 3 },
        { "the menu tables", &GameTables::initMenuTables, 3, 4 },
        { "the career tables", &Career::initCareerTables, 3, 5 },
        { "the trick tables", &GameTables::initTrickTables, 3, 6 },
        { "the objective tables", &GameTables::initObjectiveTables, 3, 7 },
        { "the game's scalars", &GameTables::initScalars, 3, 8 },
        { "the default scene", &SceneSelection::initDefaultScene, 3, 8 },
        { "the track map", &TrackMap::initTrackMap, 3, 9 },
        { "the back buffer", &GameTables::initBackBuffer, 3, 10 },
        { "the render statics", &RenderStatics::initRenderStatics, 3, 40 },
        { "the scene layer statics", &SceneLayerStatics::initSceneLayerStatics, 3, 41 },
        { "Util's save layout", &Util::initCareerSaveLayout, 4, 1 },
        { "the save tables", &SaveRecord::initSaveTables, 4, 2 },
        { "Util", &Util::staticInit, 5, 1 },
        { "cEntity", &cEntity::staticInit, 5, 2 },
        { "PlayerColor", &PlayerColor::staticInit, 5, 3 },
        { "the trick scoring", &TrickScoring::initTrickScoring, 6, 4 },
        { "Game", &Game::staticInit, 7, 1 },
        { "Util's fixed-point constants", &Util::initFixedPoint, 7, 2 },
        { "Util's colour tables", &Util::initColourTables, 7, 3 },
        { "Vantor", &Vantor::staticInit, 7, 4 },
        { "java_lang_System", &java_lang_System::initStatics, 7, 5 },
        { "java_lang_Boolean", &java_lang_Boolean::initStatics, 7, 6 },
        { "Bazaro", &Bazaro::staticInit, 7, 7 },
        { "Util's derived constants", &Util::initDerivedConstants, 8, 1 },
        { "HalvixPlayer", &HalvixPlayer::staticInit, 9, 1 },
        { "java_lang_Runtime", &java_lang_Runtime::initStatics, 10, 0 },
        { "Entity", &Entity::staticInit, 10, 2 },
        { "the race statics", &RaceStatics::initRaceStatics, 10, 4 },
        { "attract mode", &RaceProgressStatics::initMenuAttract, 10, 4 },
        { "ASpriteInstance", &ASpriteInstance::staticInit, 11, 1 },
    };
    // This is a snapshot of the registry in running order; the indices into it below stand for run
    // positions.
    std::vector<StaticClass::InitializerPlace> places = StaticClass::initializers();
    // A linear search by function pointer that returns the initialiser's index, or -1 when it is
    // not registered.
    auto indexOf = [&](StaticClass::Initializer f) {
        for (size_t i = 0; i < places.size(); ++i) {
            if (places[i].initializer == f)
                return static_cast<int64_t>(i);
        }
        return int64_t { -1 };
    };
    // Starting from -1, the first row only has to be registered; every later row must come
    // strictly after the row before it.
    int64_t previous = -1;
    const char* previousName = "(start)";
    for (const Expected& e : order) {
        int64_t at = indexOf(e.initializer);
        ASSERT_GE(at, 0) << e.name << " is not registered";
        EXPECT_EQ(places[static_cast<size_t>(at)].step, e.step) << e.name;
        EXPECT_EQ(places[static_cast<size_t>(at)].order, e.order) << e.name;
        // Rows that share a step and place, such as the two at step 3 place 8, are held to the
        // table's order by this check alone.
        EXPECT_GT(at, previous) << e.name << " runs before " << previousName;
        previous = at;
        previousName = e.name;
    }
    // Each row was found at a distinct, increasing index, so an equal count means the registry
    // holds exactly these initialisers.
    EXPECT_EQ(places.size(), std::size(order)) << "an initialiser runs that the table does not name";
}

// These are values the last steps leave behind, checked after start-up has run.
TEST_F(StaticInitOrderTest, LastStepsLeaveTheirValues)
{
    EXPECT_EQ(HalvixPlayer::channelCount, 2);
    EXPECT_EQ(ASpriteInstance::tickLength, 270);
    IntArray* table = ASpriteInstance::initTable;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->length, 8);
    EXPECT_EQ(std::vector<int32_t>(table->elements(), table->elements() + 8), (std::vector<int32_t> { 0, 2, 1, 3, 5, 7, 3, 6 }));
    ASSERT_NE(java_lang_System::out.get(), nullptr);
    // System.out and System.err are the same object.
    EXPECT_EQ(java_lang_System::out.get(), java_lang_System::err.get());
}

// Each game class must be findable by its id, and its record's instance size must equal the C++
// type's size.
TEST_F(StaticInitOrderTest, GameClassesAndMidletAreRegistered)
{
    struct Bound {
        const char* name;
        int32_t classId;
        size_t instanceSize;
    };
    const Bound classes[] = {
        { "ASprite", ASprite::kClassId, sizeof(ASprite) },
        { "ASpriteInstance", ASpriteInstance::kClassId, sizeof(ASpriteInstance) },
        { "BitmapFont", BitmapFont::kClassId, sizeof(BitmapFont) },
        { "cEntity", cEntity::kClassId, sizeof(cEntity) },
        { "Objective", Objective::kClassId, sizeof(Objective) },
        { "HalvixPlayer", HalvixPlayer::kClassId, sizeof(HalvixPlayer) },
        { "Bazaro", Bazaro::kClassId, sizeof(Bazaro) },
        { "cGame", cGame::kClassId, sizeof(cGame) },
        { "Quorvex", Quorvex::kClassId, sizeof(Quorvex) },
    };
    for (const Bound& c : classes) {
        Class* record = StaticClass::classById(c.classId);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->instanceSize(), c.instanceSize) << c.name << " is not bound to its class id";
        // Only ids that have an allocation initialiser are constructed; the others are checked by
        // size alone.
        if (tolv::hasAllocInit(c.classId)) {
            Object* made = tolv::newInstanceById(c.classId);
            ASSERT_NE(made, nullptr) << c.name;
            EXPECT_EQ(made->classId, c.classId) << c.name;
        }
    }
    // The MIDlet name resolves to Quorvex's factory function.
    EXPECT_EQ(MIDletRegistry::find(u"Quorvex"), &Quorvex::create);
}

// The game canvas as the runtime makes it: a Canvas, a Displayable and an Object, and a Runnable
// whose interface word castInterface hands out for the Runnable's id alone.
TEST_F(StaticInitOrderTest, TheCanvasIsARunnableCanvas)
{
    // The canvas is made by id, the same way the runtime makes it.
    Object* made = tolv::newInstanceById(cGame::kClassId);
    ASSERT_NE(made, nullptr);
    for (int32_t classId : { 83, 87, 0, 46 })
        EXPECT_TRUE(tolv::instanceOf(made, classId)) << classId;
    for (int32_t classId : { 57, 85, 84 })
        EXPECT_FALSE(tolv::instanceOf(made, classId)) << classId;
    auto* canvas = static_cast<cGame*>(made);
    // The pointer is compared after a static_cast to java_lang_Runnable, so castInterface must
    // return the interface subobject, not the object's own address.
    EXPECT_EQ(made->castInterface(java_lang_Runnable::kInterfaceId), static_cast<java_lang_Runnable*>(canvas));
    // Any other id, including 0, yields null from castInterface.
    for (int32_t id : { 57, 85, 97, 106, 0 })
        EXPECT_EQ(made->castInterface(id), nullptr) << id;
}

// Registering again must not duplicate any initialiser, so the registry's size is unchanged.
TEST_F(StaticInitOrderTest, RegisteringTheGameAgainAddsNothing)
{
    const size_t before = StaticClass::initializers().size();
    StartUp::registerGame();
    EXPECT_EQ(StaticClass::initializers().size(), before);
}
