// A whole race on the first demo track with five opponents: the runtime starts on the demo
// archive's constants as the program does, the level load reads the track, the sprites and the
// rider from the archive and sets the race up, and the headless harness runs the race states'
// frames with the player steered over the kickers by keys. Every opponent must finish and be
// recorded at most once; laps rise only at the wrap and at the lap line while the race runs; the
// ranking ends in track order; the player's place is the number of opponents home before it; and
// the first event's "three ramps" goal is met on the third kicker.

#include "game/machine/cGame.h"
#include "game/base/Career.h"
#include "game/base/CoreMaths.h"
#include "game/base/GameTables.h"
#include "game/base/KeyInput.h"
#include "game/machine/RaceStates.h"
#include "game/machine/StateMachine.h"
#include "game/data/LoadStatics.h"
#include "game/base/PackReader.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/TrackModel.h"
#include "game/race/cEntity.h"
#include "game/machine/LevelLoad.h"
#include "game/data/SceneSelection.h"
#include "game/data/StartupLoads.h"
#include "game/data/TrackTables.h"
#include "game/race/Objective.h"
#include "game/race/ObjectiveSetup.h"
#include "game/race/RaceStatics.h"
#include "game/sprites/ASprite.h"
#include "game/base/GameState.h"
#include "tests/game/DemoArchiveFolder.h"
#include "tests/game/race/RaceHarness.h"
#include "tests/runtime/RuntimeFixture.h"

#include "classlib/io/ProductPaths.h"
#include "classlib/io/ResourceInputStream.h"
#include "classlib/util/Random.h"
#include "runtime/Exceptions.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

using race_test::RaceHarness;

namespace {

constexpr int32_t kGlacierBowl = 0;
// The first event of the track: its route is the bowl (route 0), and one of its bonus goals asks
// for three kickers ridden in one race.
constexpr int32_t kFirstEvent = 0;
constexpr int32_t kOpponentEventType = 4;
constexpr int32_t kRampsKind = 13;
constexpr int32_t kKeyDown = 2;
// The player brakes at the start and lets the field go, so that it finishes among them.
constexpr int32_t kBrakeFrames = 300;
constexpr int32_t kKeyLeft = 3;
constexpr int32_t kKeyRight = 4;
constexpr int32_t kIdleKey = 6;

class DemoRaceTest : public RuntimeTest {
protected:
    tolv::RuntimeConfig config() override
    {
        tolv::RuntimeConfig c;
        c.objectsHeapSize = 8 << 20;
        c.movableHeapSize = 16 << 20;
        return c;
    }

    // The runtime starts with the archive's constants, so every static initialiser sees the
    // texts the program sees.
    void SetUp() override
    {
        const std::vector<uint8_t> archive = game_test::makeDemoDataFolder("QmDemoRace", m_folder);
        ASSERT_FALSE(archive.empty()) << QM_DEMO_ARCHIVE << " has not been built";
        // Every level load saves the record: into this test's folder, not the user's.
        ProductPaths::setSaveFolder((m_folder / "save").string());
        javax_microedition_io_ResourceInputStream::archiveFile = nullptr;
        wince::setClock(&m_clock);
        testing_support::installPool(tools::readConstants(tools::readArchiveEntry(archive, "/constants.bin")));
        m_runtime = tolv::Runtime::create(config());
        ASSERT_NE(m_runtime, nullptr);
        // The boot's loads: the maths tables of the start-up pack, then the game's data.
        StartupLoads::loadStartup();
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        cGame::initGameData();
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        // What the game's start makes before its loop runs: the key arrays and the generator.
        CoreMaths::random = java_util_Random::create(1);
        KeyInput::keySnapshot = ByteArray::create(KeyInput::kKeyArrayLength);
        KeyInput::keyState = ByteArray::create(KeyInput::kKeyArrayLength);
        ASprite::gcAfterLoad = false;
        // The race is one a player chose in the main menu, which ends the start-up attract mode.
        RaceProgressStatics::menuAttract = 0;
        ASprite::useLargeDecodeBuffer();
        tolv::setLogSink([this](const std::string& line) { m_log << line << '\n'; });
    }

    void TearDown() override
    {
        tolv::setLogSink(nullptr);
        RuntimeTest::TearDown();
        ProductPaths::setDataFolder("");
        ProductPaths::setSaveFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // What choosing the event on the selection screen and the loading state do: the event's
    // goals, then every step of the level load.
    void loadEvent(int32_t track, int32_t event)
    {
        SceneSelection::selectedTrack = track;
        SceneSelection::selectedEventSlot = event;
        ObjectiveSetup::setupEventObjectives(ObjectiveSetup::currentEventIndex());
        ASSERT_EQ(tolv::exceptionPending(), nullptr) << m_log.str();
        PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kSpritePack));
        GameState::loadStep = 0;
        LoadStatics::loadSubStep = 0;
        GameState::loadProgress = 0;
        for (int32_t n = 0; n < 2000; ++n) {
            if (LevelLoad::loadLevelStep())
                return;
            ASSERT_EQ(tolv::exceptionPending(), nullptr) << "load step " << GameState::loadStep << "\n" << m_log.str();
        }
        FAIL() << "the level load never finished";
    }

    // The goal of the current event that counts kickers, or null.
    static Objective* rampsGoal()
    {
        ObjectArray* list = Career::objectives;
        for (int32_t i = 0; list && i < list->count(); ++i) {
            Object* o = list->get(i);
            if (o && o->classId == Objective::kClassId && static_cast<Objective*>(o)->kind == kRampsKind)
                return static_cast<Objective*>(o);
        }
        return nullptr;
    }

    static cEntity* opponent(int32_t i) { return static_cast<cEntity*>(static_cast<ObjectArray*>(RaceStatics::opponents)->get(i)); }

    // The opponents past the race's lap count.
    static int32_t opponentsHome()
    {
        int32_t home = 0;
        for (int32_t i = 0; i < 5; ++i)
            home += opponent(i)->lap > RaceProgressStatics::lapCount ? 1 : 0;
        return home;
    }

    // The key script of one frame, written as the race goes: brake at the start, then steer for
    // the middle of the track, where the kickers lie, and tap a free key now and then so that
    // the idle rule never slows the rider.
    static void steer(RaceHarness& h)
    {
        cEntity* p = RaceStatics::player;
        std::vector<std::pair<int32_t, int32_t>>& keys = h.script[h.frameNumber];
        if (h.frameNumber < kBrakeFrames)
            keys.push_back({ kKeyDown, 1 });
        if (p->lateral > 60)
            keys.push_back({ kKeyLeft, 1 });
        else if (p->lateral < -60)
            keys.push_back({ kKeyRight, 1 });
        if (h.frameNumber % 150 == 100)
            keys.push_back({ kIdleKey, -1 });
    }

    std::filesystem::path m_folder;
    std::ostringstream m_log;
};

}

TEST_F(DemoRaceTest, OpponentsFinishAndRankInTrackOrderAndTheThirdKickerMeetsTheGoal)
{
    // The bowl's event raced against the field: the first event with the opponent race's type.
    IntArray* eventRow = static_cast<IntArray*>(static_cast<ObjectArray*>(Career::events)->get(6 * kGlacierBowl + kFirstEvent));
    ASSERT_NE(eventRow, nullptr);
    eventRow->set(3, kOpponentEventType);
    loadEvent(kGlacierBowl, kFirstEvent);
    ASSERT_EQ(GameState::loadStep, LevelLoad::kLastStep);
    Objective* goal = rampsGoal();
    ASSERT_NE(goal, nullptr) << "the first event has a goal of three kickers";
    ASSERT_EQ(goal->target, 3);

    RaceHarness h(42);
    h.start();
    ASSERT_TRUE(RaceProgressStatics::opponentsEnabled);
    const int32_t n = TrackTables::trackSegmentCount;
    const int32_t lapLine = n - 28;
    cEntity* p = RaceStatics::player;

    std::vector<int32_t> laps(5);
    for (int32_t i = 0; i < 5; ++i)
        laps[i] = opponent(i)->lap;
    int32_t rampsBefore = 0;
    int32_t goalFrame = -1;
    int32_t thirdRampFrame = -1;
    int32_t aheadAtFinish = -1;
    int32_t homeBeforePlayer = -1;
    int32_t playerLapAtFinish = -1;
    // After the player's finish the frames go on, the player coasting to a stop with no keys,
    // until the field is home and has stopped.
    int32_t stoppedFrames = 0;
    for (int32_t f = 0; f < 6000 && stoppedFrames < 50; ++f) {
        if (!RaceStatics::raceOver)
            steer(h);
        const bool wasOver = RaceStatics::raceOver;
        h.frame();
        if (!wasOver && RaceStatics::raceOver) {
            aheadAtFinish = RaceProgressStatics::opponentsAhead;
            homeBeforePlayer = opponentsHome();
            playerLapAtFinish = p->lap;
        }
        bool stopped = RaceStatics::raceOver && opponentsHome() == 5;
        for (int32_t i = 0; i < 5; ++i)
            stopped = stopped && opponent(i)->speed == 0;
        stoppedFrames = stopped ? stoppedFrames + 1 : 0;
        if (RaceStatics::rampsEntered == 3 && rampsBefore == 2)
            thirdRampFrame = h.frameNumber;
        rampsBefore = RaceStatics::rampsEntered;
        if (goal->achieved && goalFrame < 0)
            goalFrame = h.frameNumber;
        // Laps rise one at a time, at the wrap or on the lap line.
        for (int32_t i = 0; i < 5; ++i) {
            cEntity* o = opponent(i);
            if (o->lap != laps[i]) {
                EXPECT_EQ(o->lap, laps[i] + 1) << "opponent " << i << " frame " << h.frameNumber;
                // (Once the player is home, the escort may put a fallen opponent ten segments
                // behind it on its lap, past the lap count.)
                const bool atWrap = o->segment < 8;
                const bool atLine = o->segment >= lapLine && o->segment < lapLine + 8;
                if (!RaceStatics::raceOver) {
                    EXPECT_TRUE(atWrap || atLine) << "opponent " << i << " lap " << o->lap << " at segment " << o->segment;
                }
                laps[i] = o->lap;
            }
        }
    }
    ASSERT_GE(h.endFrame, 0) << "the player never finished: " << h.trace.back();
    EXPECT_EQ(playerLapAtFinish, RaceProgressStatics::lapCount + 1);
    EXPECT_EQ(opponentsHome(), 5) << h.trace.back();
    // Only the steps that cross the line record a finish, and an opponent at most once.
    EXPECT_GE(RaceProgressStatics::finishCount, 1);
    EXPECT_LE(RaceProgressStatics::finishCount, 5);

    // The kicker goal: met on the frame the third kicker is entered, not before.
    EXPECT_GE(RaceStatics::rampsEntered, 3);
    ASSERT_GT(thirdRampFrame, 0);
    EXPECT_EQ(goalFrame, thirdRampFrame);

    // With the field at a standstill the ranking is the track order; the player's place is the
    // number of opponents home before it.
    for (int32_t i = 0; i < 5; ++i) {
        for (int32_t j = 0; j < 5; ++j) {
            const cEntity* a = opponent(i);
            const cEntity* b = opponent(j);
            const bool ahead = a->lap > b->lap || (a->lap == b->lap && (a->segment > b->segment || (a->segment == b->segment && a->subPosition > b->subPosition)));
            if (ahead) {
                EXPECT_LT(a->racePosition, b->racePosition) << "opponent " << i << " is ahead of " << j;
            }
        }
    }
    for (int32_t k = 0; k < RaceProgressStatics::finishCount; ++k) {
        const int32_t who = RaceProgressStatics::finishOrder->get(k);
        EXPECT_GT(RaceProgressStatics::finishTimes->get(k), 0);
        if (k > 0) {
            EXPECT_GE(RaceProgressStatics::finishTimes->get(k), RaceProgressStatics::finishTimes->get(k - 1));
        }
        for (int32_t j = 0; j < k; ++j)
            EXPECT_NE(RaceProgressStatics::finishOrder->get(j), who) << "opponent " << who << " recorded twice";
    }
    EXPECT_EQ(aheadAtFinish, homeBeforePlayer);
    std::printf("demo race: third kicker on frame %d, player home on frame %d in place %d, field home by frame %d\n",
                thirdRampFrame, h.endFrame, aheadAtFinish + 1, h.frameNumber);
    EXPECT_FALSE(m_log.str().find("NullPointer") != std::string::npos) << m_log.str();
}
