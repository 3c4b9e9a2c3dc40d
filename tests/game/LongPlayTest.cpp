// A long run of play on the demo archive: races back to back, quick races and career events in
// turn, each through its results pages and menus back to the track map, as a player taps through
// them. After every race the heaps are measured after a full collection; what the game keeps
// between races must not grow from one race to the next.
//
// The number of races is QM_LONG_PLAY_RACES (default 4, which CI runs); a long run:
//
//   QM_LONG_PLAY_RACES=50 build/tests/test_game --gtest_filter='LongPlay.*'
//
// prints one line per race: the objects heap and the movable heap in use, the collections so far
// and the process's resident memory.

#include "tests/game/GameSessionFixture.h"

#include "game/base/Career.h"
#include "game/base/GameState.h"
#include "game/frontend/ResultsScreen.h"
#include "runtime/MemoryManager.h"
#include "runtime/ObjectManager.h"
#include "runtime/Runtime.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct RaceFigures {
    size_t objectsUsed = 0;
    size_t movableUsed = 0;
    size_t objects = 0;
    uint32_t collections = 0;
    size_t residentKiB = 0;
};

size_t residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

int racesToRun()
{
    const char* value = std::getenv("QM_LONG_PLAY_RACES");
    const int races = value ? std::atoi(value) : 4;
    return races >= 2 ? races : 2;
}

}

class LongPlay : public GameSession {
protected:
    // Frames between two taps of the player, so that every screen has drawn its page and
    // finished its animations before it is answered.
    static constexpr int kFramesBetweenTaps = 30;
    // Frames a race (the countdown, the ride to the finish, the ride-out) may take at most.
    static constexpr int64_t kRaceFrames = 6000;
    // How far the heaps in use after a race may lie above those of an earlier race of the same
    // kind: what a collection leaves behind depends on what the conservative scan of the stack
    // happens to see. Over 50 races the objects heap stayed within 1.2 KiB and the movable heap
    // within 1.4 KiB, and the object count rose by 4 over the first four races, then held.
    static constexpr size_t kObjectsSpread = 4096;
    static constexpr size_t kMovableSpread = 4096;
    static constexpr size_t kObjectCountSpread = 8;

    // Taps through the front end from the main menu into a race: a quick race on the first
    // track, or the first career event. True once the race is under way.
    bool enterRace(bool career)
    {
        if (!runUntilState(GameState::kStateMainMenu, 600))
            return false;
        waitFrames(kFramesBetweenTaps);
        tapMenuItem(career ? 1 : 0); // "Career" or "Quick race"
        if (!runUntilState(GameState::kStateTrackMap, 200))
            return false;
        // The first track's event: it is selected already, so a tap enters it; in a quick race a
        // second tap starts it, in the career the event selection opens and its tick (pressed
        // twice: the objectives, then the race) starts it.
        for (int taps = 0; taps < 8 && GameState::gameState != GameState::kStateRaceSetup
             && GameState::gameState != GameState::kStateLevelLoad && GameState::gameState != GameState::kStateCountdown;
             ++taps) {
            waitFrames(kFramesBetweenTaps * 2);
            if (GameState::gameState == GameState::kStateTrackMap)
                tap(148, 290);
            else if (GameState::gameState == GameState::kStateSelection)
                tap(30, 450);
        }
        // The load, then its ready screen: a tap starts the countdown.
        if (!runUntilState(GameState::kStateLevelLoad, 600))
            return false;
        for (int taps = 0; taps < 40 && GameState::gameState == GameState::kStateLevelLoad; ++taps) {
            waitFrames(kFramesBetweenTaps * 2);
            if (GameState::gameState == GameState::kStateLevelLoad)
                tap(320, 240);
        }
        return runUntilState(GameState::kStateRace, 600);
    }

    // The rider rides alone to the finish; then the results are tapped through, a high score is
    // entered under the name the entry proposes, and the results menu's "Continue" goes back to
    // the track map, whose back key leads to the main menu.
    bool finishRace()
    {
        if (!runUntilState(GameState::kStateResults, kRaceFrames))
            return false;
        for (int taps = 0; taps < 60 && GameState::gameState == GameState::kStateResults; ++taps) {
            waitFrames(kFramesBetweenTaps);
            if (GameState::gameState != GameState::kStateResults)
                break;
            switch (GameState::subState) {
            case 6:
                if (Career::resultsPage == ResultsScreen::kPageHighScores && Career::highScoreRank != -1 && !Career::highScoreStep)
                    tap(30, 450); // the name entry's tick
                else
                    tap(585, 470); // "Continue"
                break;
            case 7:
                tap(320, 240);
                break;
            case 8:
                tap(316, 135); // the results menu's "Continue"
                break;
            default:
                tap(585, 470);
                break;
            }
        }
        if (GameState::gameState == GameState::kStateCredits) {
            waitFrames(kFramesBetweenTaps);
            tapRightSoftKey();
        }
        if (!runUntilState(GameState::kStateTrackMap, 1200))
            return false;
        waitFrames(kFramesBetweenTaps);
        tap(595, 440); // the track map's back key
        return runUntilState(GameState::kStateMainMenu, 600);
    }

    void waitFrames(int frames)
    {
        for (int i = 0; i < frames; ++i)
            step();
    }

    static RaceFigures measure()
    {
        tolv::Runtime* runtime = tolv::Runtime::current();
        runtime->objects().gc(GcFlags::Force);
        RaceFigures figures;
        figures.objectsUsed = runtime->objectsHeap().heapUsed();
        figures.movableUsed = runtime->movableHeap().heapUsed();
        figures.objects = runtime->objects().objectCount();
        figures.collections = runtime->objects().collections();
        figures.residentKiB = residentKiB();
        return figures;
    }
};

TEST_F(LongPlay, RacesBackToBackKeepNothingFromOneRaceToTheNext)
{
    const int races = racesToRun();
    bootToMainMenu();
    std::vector<RaceFigures> after;
    for (int race = 0; race < races; ++race) {
        const bool career = race % 2 == 1;
        ASSERT_TRUE(enterRace(career)) << "race " << race + 1 << " did not start\n" << m_states->text();
        ASSERT_TRUE(finishRace()) << "race " << race + 1 << " did not end in the main menu\n" << m_states->text();
        after.push_back(measure());
        const RaceFigures& f = after.back();
        std::printf("race %3d (%s): objects heap %zu bytes in use (%zu objects), movable heap %zu bytes, %u collections, "
                    "resident %zu KiB\n",
                    race + 1, career ? "career" : "quick", f.objectsUsed, f.objects, f.movableUsed, f.collections, f.residentKiB);
    }
    EXPECT_FALSE(m_log->contains("NullPointer")) << m_log->text();

    // The first race of each kind loads what later races reuse (the career's pages, a second
    // track's art); from the third race on, the heaps in use after a race come back to the
    // level of the race of the same kind two races before.
    for (size_t i = 2; i < after.size(); ++i) {
        EXPECT_LE(after[i].objectsUsed, after[i - 2].objectsUsed + kObjectsSpread) << "race " << i + 1;
        EXPECT_LE(after[i].movableUsed, after[i - 2].movableUsed + kMovableSpread) << "race " << i + 1;
        EXPECT_LE(after[i].objects, after[i - 2].objects + kObjectCountSpread) << "race " << i + 1;
    }
    // Over the whole run, too: small steps must not add up.
    if (after.size() > 3) {
        EXPECT_LE(after.back().objectsUsed, after[after.size() % 2 ? 2 : 3].objectsUsed + kObjectsSpread);
        EXPECT_LE(after.back().movableUsed, after[after.size() % 2 ? 2 : 3].movableUsed + kMovableSpread);
    }
}

TEST_F(LongPlay, ARecordDamagedBetweenTwoRacesLosesNoProgress)
{
    const std::string record = m_save.path() + "/rms_save.rms_1.rms";
    auto storedCount = [&record] {
        std::vector<uint8_t> bytes = game_test::fileBytes(record);
        return bytes.size() < 303 ? -1 : int32_t(uint32_t(bytes[299]) << 24 | uint32_t(bytes[300]) << 16 | uint32_t(bytes[301]) << 8 | bytes[302]);
    };
    bootToMainMenu();
    // Objectives completed in earlier races (too few to unlock an event), and an objective of
    // the last event achieved; the first race saves them with its own results.
    Career::restoreCompletedObjectives(2);
    static_cast<BoolArray*>(Career::objectiveRecordsOrNew()->get(23))->set(5, 1);
    ASSERT_TRUE(enterRace(true)) << m_states->text();
    ASSERT_TRUE(finishRace()) << m_states->text();
    const int32_t completed = Career::completedObjectives;
    ASSERT_GE(completed, 2);
    ASSERT_EQ(storedCount(), completed);
    ASSERT_EQ(game_test::fileBytes(record).at(11 + 12 * 23 + 5), 1);

    // The record's marker is damaged on disk between the races.
    std::vector<uint8_t> damaged = game_test::fileBytes(record);
    damaged[0] = 0x23;
    std::ofstream(record, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));

    // Entering the event saves before its set-up reads the record: the career in memory is
    // written over the damaged record, and the set-up reads it back whole.
    ASSERT_TRUE(enterRace(true)) << m_states->text();
    EXPECT_EQ(Career::completedObjectives, completed);
    EXPECT_EQ(static_cast<BoolArray*>(Career::objectiveRecords->get(23))->get(5), 1);
    EXPECT_EQ(game_test::fileBytes(record).at(0), 0x22);
    EXPECT_EQ(storedCount(), completed);
    ASSERT_TRUE(finishRace()) << m_states->text();

    // The saves after it wrote the career over the damaged record.
    std::vector<uint8_t> saved = game_test::fileBytes(record);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved[0], 0x22);
    EXPECT_GE(storedCount(), completed);
    EXPECT_EQ(storedCount(), Career::completedObjectives);
    EXPECT_EQ(saved.at(11 + 12 * 23 + 5), 1);
}
