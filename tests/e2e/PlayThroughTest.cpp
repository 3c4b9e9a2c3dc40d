// Whole play-throughs of the program: headless, on the virtual clock, driven by the input scripts
// in tests/e2e/scripts. Each checks the game's state sequence, the save record the run leaves and
// that the log tells of no fault. The quick race also compares the screen at its checkpoints with
// the golden frames in tests/e2e/golden (scripts/update-e2e-goldens.sh writes them); so does the
// race against the opponents (tests/e2e/golden/opponent-race.txt says how its frames are made).

#include "game/base/CareerTables.h"
#include "tests/e2e/PlayChecks.h"
#include "tests/support/GcTorture.h"
#include "tools/formats/BarReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <sys/wait.h>

namespace {

using e2e::PlayThrough;
using e2e::ScratchFolder;
using namespace e2e::record;
using e2e::append;
using e2e::completedCount;
using e2e::expectCleanRun;
using e2e::expectGoldenFrames;
using e2e::framesOf;
using e2e::Golden;
using e2e::goldens;
using e2e::objectivesMet;
using e2e::prepareRecord;
using e2e::tap;

int32_t highScore(const std::vector<uint8_t>& save, int event, int slot)
{
    size_t at = kHighScores + 4 * static_cast<size_t>(kSlots * event + slot);
    return static_cast<int32_t>(uint32_t(save[at]) << 24 | uint32_t(save[at + 1]) << 16 | uint32_t(save[at + 2]) << 8 | save[at + 3]);
}

std::string highScoreName(const std::vector<uint8_t>& save, int event, int slot)
{
    size_t at = kHighScoreNames + 3 * static_cast<size_t>(kSlots * event + slot);
    return std::string(save.begin() + static_cast<std::ptrdiff_t>(at), save.begin() + static_cast<std::ptrdiff_t>(at + 3));
}

// The table a fresh record holds for every event.
const int32_t kDefaultScores[kSlots] = { 5000, 4000, 3000, 2000, 1000 };
const char* const kDefaultNames[kSlots] = { "AAA", "BBB", "CCC", "DDD", "EEE" };

// A fresh save record, made by booting and leaving: the exit's own tests run that path under the
// collector's torture mode, so this run does without it (tests/support/GcTorture.h).
PlayThrough freshRecordWithoutTorture(const std::string& folder)
{
    test_support::WithoutGcTorture plain;
    return e2e::play("exit", 2000, folder);
}

}

// One scripted row on the record in `save`: the checkpoints of tests/e2e/golden/<script>.txt, a
// clean run along `path`, the record's own check, and the frames against their goldens.
void playRow(const char* script, int64_t frames, const ScratchFolder& save, const std::vector<int32_t>& path,
             const std::function<void(const std::vector<uint8_t>&)>& check)
{
    PlayThrough run = e2e::playChecked(script, frames, save.path(), path);
    if (run.save.size() == kSaveLength)
        check(run.save);
}

TEST(PlayThroughTest, QuickRaceFromBootThroughTheResultsBackToTheMainMenu)
{
    // Every frame under the collector's torture mode, when the build has it: the boot, the front end's
    // loads, a quick race, its results and the reload after it (tests/support/GcTorture.h).
    test_support::WithWholeGcTorture whole;
    ScratchFolder save;
    ScratchFolder frames;
    std::vector<Golden> checkpoints = goldens("hashes.txt");
    ASSERT_EQ(checkpoints.size(), 8u) << "tests/e2e/golden/hashes.txt";

    PlayThrough run = e2e::play("quick-race", 3000, save.path(), framesOf(checkpoints), frames.path());
    expectCleanRun(run);
    // Start-up, the sound question, the title, the main menu, the track map, the race set-up and
    // load, the countdown, the race with one fall, the results, and back through the front end's
    // load to the track map and the main menu.
    const std::vector<int32_t> expected = { 1, 2, 8, 10, 12, 13, 35, 48, 9, 49, 63, 60, 64, 60, 40, 42, 50, 8, 35, 13 };
    EXPECT_EQ(run.path(), expected) << e2e::pathText(run.path());

    // The race, ridden without a trick, scores only its one jump: it enters the first event's
    // table last, under the name as the first tap on the page left it, and the lowest default
    // drops out.
    ASSERT_EQ(run.save.size(), kSaveLength);
    EXPECT_GT(highScore(run.save, 0, kSlots - 1), kDefaultScores[kSlots - 1]);
    EXPECT_LT(highScore(run.save, 0, kSlots - 1), kDefaultScores[kSlots - 2]);
    EXPECT_EQ(highScoreName(run.save, 0, kSlots - 1), "Z??");
    for (int slot = 0; slot < kSlots - 1; ++slot) {
        EXPECT_EQ(highScore(run.save, 0, slot), kDefaultScores[slot]) << "slot " << slot;
        EXPECT_EQ(highScoreName(run.save, 0, slot), kDefaultNames[slot]) << "slot " << slot;
    }
    EXPECT_EQ(std::string(run.save.begin() + kLastName, run.save.end()), "Z??");
    // Another event's table is untouched.
    EXPECT_EQ(highScore(run.save, 1, 0), kDefaultScores[0]);

    expectGoldenFrames(run, checkpoints, frames);
}

TEST(PlayThroughTest, TheRaceAgainstOpponentsShowsThemOnTheGridAndOnTheWay)
{
    // Every frame under the collector's torture mode, when the build has it: the race against riders
    // (tests/support/GcTorture.h).
    test_support::WithWholeGcTorture whole;
    ScratchFolder save;
    ScratchFolder frames;
    // A fresh record from a short run, changed to what a player finds after completing three
    // objectives of the first event: the count of 3 has opened the first track's sixth event, the
    // only one with opponents.
    PlayThrough fresh = freshRecordWithoutTorture(save.path());
    ASSERT_EQ(fresh.save.size(), kSaveLength) << "no save record in " << save.path();
    std::vector<uint8_t> record = fresh.save;
    for (size_t j = 0; j < 3; ++j)
        record[kObjectiveFlags + j] = 1;
    record[kCompletedCount + 3] = 3;
    const size_t opponentEvent = 5;
    ASSERT_EQ(record[kEventStates + opponentEvent], 2) << "locked in a fresh record";
    record[kEventStates + opponentEvent] = 0;
    ASSERT_TRUE(e2e::writeSaveRecord(save.path(), record));

    std::vector<Golden> checkpoints = goldens("opponent-race.txt");
    ASSERT_EQ(checkpoints.size(), 3u) << "tests/e2e/golden/opponent-race.txt";
    PlayThrough run = e2e::play("opponent-race", 1510, save.path(), framesOf(checkpoints), frames.path());
    expectCleanRun(run);
    // ... the main menu, the track map, the event selection, the race set-up and load, the
    // countdown and the race.
    const std::vector<int32_t> expected = { 1, 2, 8, 10, 12, 13, 35, 59, 48, 9, 49, 63, 60 };
    EXPECT_EQ(run.path(), expected) << e2e::pathText(run.path());
    // The grid during the countdown, then two moments of the race with opponents near the rider.
    expectGoldenFrames(run, checkpoints, frames);
}

TEST(PlayThroughTest, CareerRaceUnlocksARiderChoiceAndReturnsToTheTrackMap)
{
    ScratchFolder save;
    PlayThrough run = e2e::play("career", 3400, save.path());
    expectCleanRun(run);
    // ... the main menu, the track map, the event selection, the race, the results (their
    // objective, goal and unlock pages) and back to the track map.
    const std::vector<int32_t> expected = { 1, 2, 8, 10, 12, 13, 35, 59, 48, 9, 49, 63, 60, 64, 60, 40, 42, 50, 8, 35 };
    EXPECT_EQ(run.path(), expected) << e2e::pathText(run.path());
    ASSERT_EQ(run.save.size(), kSaveLength);

    // Finishing the first event freed one rider choice item (category 3, the second item): it is
    // saved as new (2); every other item is locked (0) or available (1) as in a fresh record.
    EXPECT_EQ(run.save[kChoiceItems + 6 * 3 + 1], 2);
    int newItems = 0;
    for (size_t i = 0; i < 36; ++i) {
        EXPECT_LE(run.save[kChoiceItems + i], 2) << "item " << i;
        newItems += run.save[kChoiceItems + i] == 2;
    }
    EXPECT_EQ(newItems, 1);
    // The first event stays open; a career race enters no high score.
    EXPECT_EQ(run.save[kEventStates + 0], 0);
    EXPECT_EQ(highScore(run.save, 0, 0), kDefaultScores[0]);
}

TEST(PlayThroughTest, ObjectivesMetInACareerRaceAreSavedAndCounted)
{
    // A record with 112 objectives completed and none of them flagged, so that the second
    // track's sixth event (event 11) is open.
    ScratchFolder save;
    PlayThrough first = freshRecordWithoutTorture(save.path());
    ASSERT_EQ(first.save.size(), kSaveLength);
    std::vector<uint8_t> prepared = first.save;
    const int32_t before = 112;
    for (size_t k = 0; k < 4; ++k)
        prepared[kCompletedCount + k] = static_cast<uint8_t>(before >> (24 - 8 * k));
    {
        std::ofstream out(save.path() + "/rms_save.rms_1.rms", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(prepared.data()), static_cast<std::streamsize>(prepared.size()));
    }

    PlayThrough run = e2e::play("career-objectives", 3100, save.path());
    expectCleanRun(run);
    const std::vector<int32_t> expected = { 1, 2, 8, 10, 12, 13, 35, 59, 48, 9, 49, 63, 60, 40, 42 };
    EXPECT_EQ(run.path(), expected) << e2e::pathText(run.path());
    ASSERT_EQ(run.save.size(), kSaveLength);

    // The objectives the race met are flagged for its event, and each raised the count.
    const int event = 11;
    int met = 0;
    for (size_t j = 0; j < 12; ++j) {
        uint8_t flag = run.save[kObjectiveFlags + 12 * event + j];
        EXPECT_LE(flag, 1) << "objective " << j;
        met += flag;
    }
    EXPECT_GE(met, 1) << "a race that finishes without a fall meets the event's no-fall objective";
    for (size_t i = 0; i < 12 * 24; ++i) {
        if (i / 12 != static_cast<size_t>(event)) {
            EXPECT_EQ(run.save[kObjectiveFlags + i], 0) << "event " << i / 12 << " objective " << i % 12;
        }
    }
    int32_t count = 0;
    for (size_t k = 0; k < 4; ++k)
        count = count << 8 | run.save[kCompletedCount + k];
    EXPECT_EQ(count, before + met);
}


// Paths the demo content opens beyond the first quick race and the menus: the fork of the fourth
// track's first route (each branch, the right one over a bench, an ice step and a deck), a
// quick race in falling snow, the promotion's direct link, and the end of the career through the
// credits and the promotion teaser. Each ride's checkpoints are in tests/e2e/golden/<script>.txt
// (renewed as tests/e2e/golden/opponent-race.txt says).
TEST(PlayThroughTest, TheDemoContentsOtherPathsEachRunToTheirEnd)
{
    // Record-store bytes a run leaves, checked per path.
    using SaveCheck = std::function<void(const std::vector<uint8_t>&)>;
    const auto placedOnTopOf = [&](int tableEvent) -> SaveCheck {
        return [=](const std::vector<uint8_t>& save) {
        // The race's score enters that event's table under the name as it stood ("???"), in
        // order, pushing the lowest default out; every other event's table is as a fresh record
        // has it.
        int entered = -1;
        for (int slot = 0; slot < kSlots; ++slot) {
            if (highScoreName(save, tableEvent, slot) == "???")
                entered = slot;
            if (slot > 0) {
                EXPECT_GE(highScore(save, tableEvent, slot - 1), highScore(save, tableEvent, slot)) << "slot " << slot;
            }
        }
        ASSERT_GE(entered, 0) << "the race's score is not in event " << tableEvent << "'s table";
        for (int slot = 0; slot < kSlots; ++slot) {
            if (slot != entered) {
                EXPECT_EQ(highScore(save, tableEvent, slot), kDefaultScores[slot < entered ? slot : slot - 1]) << "slot " << slot;
            }
        }
        for (int event = 0; event < 24; ++event) {
            if (event != tableEvent) {
                EXPECT_EQ(highScore(save, event, 0), kDefaultScores[0]) << "event " << event;
            }
        }
        };
    };
    const SaveCheck unfinished = [&](const std::vector<uint8_t>& save) {
        // No score entered a table and no objective counted.
        for (int event = 0; event < 24; ++event)
            EXPECT_EQ(highScore(save, event, 0), kDefaultScores[0]) << "event " << event;
        EXPECT_EQ(completedCount(save), 0);
    };
    struct Row {
        const char* script;
        int64_t frames;
        // Objectives counted in the record the run starts from (-1: a fresh folder).
        int32_t preparedCount;
        std::vector<int32_t> path;
        SaveCheck check;
        // Under the collector's torture mode, when the build has it: not for a row whose path
        // another row runs under it (tests/support/GcTorture.h).
        bool torture = true;
    };
    const Row rows[] = {
        // The race load and countdown, the race to the finish, the results, and back through the
        // front end's load to the track map. Each branch, ridden without a trick, scores below
        // the table: it stays a fresh record's.
        { "fork-right", 2700, -1, { 1, 2, 8, 10, 12, 13, 35, 48, 9, 49, 63, 60, 40, 42, 50, 8, 35 }, unfinished },
        // The same load, results and way back as fork-right's.
        { "fork-left", 2700, -1, { 1, 2, 8, 10, 12, 13, 35, 48, 9, 49, 63, 60, 40, 42, 50, 8, 35 }, unfinished, false },
        // The first quick race left from its pause menu (52, 53, 50) for the main menu, a second
        // one chosen: its race in the snow, ridden upright by the auto-straighten.
        { "snow", 2700, -1, { 1, 2, 8, 10, 12, 13, 35, 48, 9, 49, 63, 60, 52, 53, 50, 8, 13, 35, 48, 9, 49, 63, 60 },
          unfinished },
        // A quick race on the first track that smashes a snowman and rides over a flag's pickup
        // (which draws nothing), with a fall on the way (64), into the first event's table.
        { "objects-race", 2700, -1, { 1, 2, 8, 10, 12, 13, 35, 48, 9, 49, 63, 60, 64, 60, 40, 42, 50, 8, 35 },
          placedOnTopOf(0) },
        // The direct-link state (5), back on the main menu, which opens the options again.
        { "promo-direct", 900, -1, { 1, 2, 8, 10, 12, 13, 5, 13, 15, 13 },
          [](const std::vector<uint8_t>& save) {
              EXPECT_EQ(save[kPromoLinkVisited], 1);
              EXPECT_EQ(save[kPromoVisited], 0);
          } },
        // The career race and its results, the race unload (50) and front-end load (8) into the
        // credits (17), the teaser (37), the promotion screen (3, 4) and the main menu.
        { "career-end", 5200, 287, { 1, 2, 8, 10, 12, 13, 35, 59, 48, 9, 49, 63, 60, 40, 42, 50, 8, 17, 37, 3, 4, 8, 13 },
          [](const std::vector<uint8_t>& save) {
              EXPECT_EQ(completedCount(save), 288);
              EXPECT_EQ(save[kCreditsSeen], 1);
              EXPECT_EQ(save[kPromoVisited], 1);
          },
          // promo-pages rides the same path and more.
          false },
        // As career-end, with the promotion screen's pages, its two lists and a row's link.
        { "promo-pages", 5500, 287, { 1, 2, 8, 10, 12, 13, 35, 59, 48, 9, 49, 63, 60, 40, 42, 50, 8, 17, 37, 3, 4, 8, 13 },
          [](const std::vector<uint8_t>& save) {
              EXPECT_EQ(completedCount(save), 288);
              EXPECT_EQ(save[kPromoVisited], 1);
          } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        ScratchFolder save;
        if (row.preparedCount >= 0) {
            PlayThrough fresh = freshRecordWithoutTorture(save.path());
            ASSERT_EQ(fresh.save.size(), kSaveLength) << "no save record in " << save.path();
            std::vector<uint8_t> record = fresh.save;
            for (size_t k = 0; k < 4; ++k)
                record[kCompletedCount + k] = static_cast<uint8_t>(row.preparedCount >> (24 - 8 * k));
            ASSERT_TRUE(e2e::writeSaveRecord(save.path(), record));
        }
        std::optional<test_support::WithoutGcTorture> plain;
        if (!row.torture)
            plain.emplace();
        playRow(row.script, row.frames, save, row.path, row.check);
    }
}

TEST(PlayThroughTest, OptionsCreditsAndHelpEachReturnToTheMainMenu)
{
    ScratchFolder save;
    PlayThrough run = e2e::play("menus", 2600, save.path());
    expectCleanRun(run);
    const std::vector<int32_t> expected = { 1, 2, 8, 10, 12, 13, 15, 13, 17, 13, 16, 13 };
    EXPECT_EQ(run.path(), expected) << e2e::pathText(run.path());
    // Opened from the menu, the credits start again once their last line has left the top: the
    // first names scroll in a second time, after the closing line.
    const std::string firstNames = " 17: The Quellmark team\n";
    const size_t first = run.log.find(firstNames);
    ASSERT_NE(first, std::string::npos) << "the credits did not scroll";
    const size_t closing = run.log.find(" 17: See you on the mountain!\n", first);
    ASSERT_NE(closing, std::string::npos) << "the credits did not reach their last line";
    EXPECT_NE(run.log.find(firstNames, closing), std::string::npos) << "the credits did not start again";
    ASSERT_EQ(run.save.size(), kSaveLength);
    // The options changed: effects still on, music off, the first tune instead of a random one.
    EXPECT_EQ(run.save[kEffectsOn], 1);
    EXPECT_EQ(run.save[kMusicOn], 0);
    EXPECT_EQ(run.save[kMusicTrack], 0);
}

TEST(PlayThroughTest, PauseRestartAndLeaveTheRace)
{
    ScratchFolder save;
    PlayThrough run = e2e::play("pause", 1800, save.path());
    expectCleanRun(run);
    // The race, paused (52), restart confirmed (53) into a new countdown (63) and race, paused
    // again, leave confirmed: the race unloads (50) and the front end loads the main menu.
    const std::vector<int32_t> expected = { 1, 2, 8, 10, 12, 13, 35, 48, 9, 49, 63, 60, 52, 53, 63, 60, 52, 53, 50, 8, 13 };
    EXPECT_EQ(run.path(), expected) << e2e::pathText(run.path());
    ASSERT_EQ(run.save.size(), kSaveLength);
    // A race left before its finish enters no score.
    for (int slot = 0; slot < kSlots; ++slot) {
        EXPECT_EQ(highScore(run.save, 0, slot), kDefaultScores[slot]) << "slot " << slot;
        EXPECT_EQ(highScoreName(run.save, 0, slot), kDefaultNames[slot]) << "slot " << slot;
    }
}

TEST(PlayThroughTest, ATourOfTheRiderChoiceResetPauseMenusLifecycleAndStatistics)
{
    // A fresh record, for the rider choice the reset must bring back.
    ScratchFolder freshSave;
    PlayThrough fresh = e2e::play("exit", 900, freshSave.path());
    ASSERT_EQ(fresh.save.size(), kSaveLength);

    ScratchFolder save;
    PlayThrough run = e2e::play("tour", 4000, save.path());
    expectCleanRun(run);
    // The rider choice (27) and back; options (15), reset progress confirmed (38); a quick race
    // paused (52) into its options (54) and help (56), resumed (51); the window minimised pauses
    // it again, resumed; one fall (64); the results (42) with the statistics pages, then leaving
    // the race (53, 50) for the main menu.
    const std::vector<int32_t> expected = { 1, 2, 8, 10, 12, 13, 27, 13, 15, 38, 15, 13, 35, 48, 9, 49, 63, 60, 52, 54, 52, 56,
                                            52, 51, 60, 52, 51, 60, 64, 60, 40, 42, 53, 50, 8, 13 };
    EXPECT_EQ(run.path(), expected) << e2e::pathText(run.path());
    ASSERT_EQ(run.save.size(), kSaveLength);
    // The item taken on the rider screen was undone by the reset.
    EXPECT_TRUE(std::equal(run.save.begin() + kChoiceItems, run.save.begin() + kHighScores, fresh.save.begin() + kChoiceItems))
        << "the rider choice is not a fresh record's after the reset";
    // The race after the reset enters the first event's table: its lowest default is gone.
    EXPECT_NE(highScore(run.save, 0, kSlots - 1), kDefaultScores[kSlots - 1]);
    // The race's options (54): recentring off, then the rail hops and the sound effects each
    // turned off and on again, in that order.
    size_t at = 0;
    for (const char* row : { "Recentre: off", "Rail hops: off", "Rail hops: on", "Effects: off", "Effects: on" }) {
        at = run.log.find(std::string(" 54: ") + row + "\n", at);
        ASSERT_NE(at, std::string::npos) << "the race's options did not show \"" << row << "\" next";
    }
}

TEST(PlayThroughTest, ExitAskedDeclinedThenConfirmedEndsTheProgram)
{
    ScratchFolder save;
    const int64_t limit = 2000;
    PlayThrough run = e2e::play("exit", limit, save.path());
    expectCleanRun(run);
    // The exit confirmation (11) is entered without a logged change; "No" returns to the main
    // menu, "Yes" quits (0) and the loop ends (-1).
    const std::vector<std::string> expected = { "0>1", "1>2", "2>8", "8>10", "10>12", "12>13", "11>13", "11>0", "0>-1" };
    EXPECT_EQ(run.changes(), expected);
    // The program ended on its own, long before the frame limit.
    EXPECT_LT(run.steps, limit / 2);
}

TEST(PlayThroughTest, APngAtThatIsNotFrameColonFileIsRefused)
{
    for (const char* bad : { "shot.png", "12", ":shot.png", "12:", "-3:shot.png", "x1:shot.png" }) {
        // Built up piece by piece: GCC 12 warns of a bounds overrun (a false one) in the chain of +.
        std::string command(QM_QUELLMARK_BINARY);
        command += " --headless --frames 1 --png-at '";
        command += bad;
        command += "' >/dev/null 2>&1";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << bad;
    }
}

namespace {

// The taps of a career ride: the sound question, the title, "Career", the track on the map (one
// tap for the track the map has selected, two for another), the event screen's tick twice (the
// objectives, then the load), and the ready screen's tap that starts the countdown.
struct CareerTrack {
    int track;
    int x;
    int y;
    bool selectedOnMap;
    int32_t completedBefore; // objectives a prepared record has completed; 0: a fresh record
    int event;               // the track's first event that this count opens
};

const CareerTrack kCareerTracks[] = {
    { 0, 148, 290, true, 0, 0 },
    { 1, 235, 185, false, 12, 6 },
    { 2, 425, 180, false, 12, 12 },
    { 3, 500, 290, false, 0, 18 },
};

// The taps up to the start of a career race on the track's first event (with sixthEvent, its
// sixth: the icon at the top right of the event selection); rideStart is set to the time of the
// tap that starts the countdown.
std::vector<std::string> careerTaps(const CareerTrack& t, int64_t& rideStart, bool sixthEvent = false)
{
    std::vector<std::string> lines = e2e::careerMapTaps();
    append(lines, tap(30000, t.x, t.y));
    int64_t at = 34000;
    if (!t.selectedOnMap) {
        append(lines, tap(32000, t.x, t.y));
        at = 36000;
    }
    if (sixthEvent) {
        append(lines, tap(at, 465, 58));
        at += 4000;
    }
    append(lines, tap(at, 30, 450));
    append(lines, tap(at + 4000, 30, 450));
    rideStart = at + 18000;
    append(lines, tap(rideStart, 320, 240));
    return lines;
}


bool finished(const PlayThrough& run)
{
    const int64_t race = run.frameOf(60);
    return race >= 0 && run.frameOf(40, race) >= 0 && run.frameOf(42, race) >= 0;
}

}

TEST(PlayThroughTest, TheFirstEventOfEveryTrackIsWonByRidingWellAndNotByLeavingTheKeys)
{
    // On every track, the first event the career opens: a keypad ride that jumps and turns a
    // trick in every jump meets at least three of its objectives; the same race ridden without a
    // key meets none. The record keeps the flags of that event only, and the count grows by them.
    // The rides are about what they reach, on paths the other play-throughs run under the
    // collector's torture mode (each track's load and race, a career race's results), so they
    // run without it (tests/support/GcTorture.h).
    test_support::WithoutGcTorture plain;
    for (const CareerTrack& t : kCareerTracks) {
        struct Ride {
            const char* script;
            bool well;
        };
        for (const Ride ride : { Ride { "keypad-tricks", true }, Ride { "", false } }) {
            SCOPED_TRACE("track " + std::to_string(t.track) + (ride.well ? ", with tricks" : ", without a key"));
            ScratchFolder save;
            prepareRecord(save.path(), t.completedBefore);
            int64_t start = 0;
            const std::vector<std::string> taps = careerTaps(t, start);
            PlayThrough run = e2e::playRide(taps, start, ride.script, 2800, save.path(), true);
            expectCleanRun(run);
            EXPECT_TRUE(finished(run)) << e2e::pathText(run.path());
            ASSERT_EQ(run.save.size(), kSaveLength);
            const int met = objectivesMet(run.save, t.event);
            std::printf("track %d, event %d, %s: %d objectives met\n", t.track, t.event, ride.well ? "with tricks" : "without a key", met);
            if (ride.well) {
                EXPECT_GE(met, 3);
            } else {
                EXPECT_EQ(met, 0);
            }
            EXPECT_EQ(completedCount(run.save), t.completedBefore + met);
        }
    }
}

TEST(PlayThroughTest, ACareerRaceWhoseObjectivesOpenEventsShowsThemOnTheUnlockedPage)
{
    // Every frame under the collector's torture mode, when the build has it: a career race's results
    // and unlock pages (tests/support/GcTorture.h).
    test_support::WithWholeGcTorture whole;
    // The first event ridden with tricks from a fresh record: its objectives count past 3, which
    // opens the first track's race against the riders. The results turn their pages to the page
    // of opened events (a golden frame, tests/e2e/golden/career-unlocked.txt says how it is
    // made), then "Back to the career" leads to the track map, which marks that event new.
    ScratchFolder save;
    ScratchFolder frames;
    int64_t start = 0;
    std::vector<std::string> taps = careerTaps(kCareerTracks[0], start);
    for (int64_t at = 130000; at <= 146000; at += 2000)
        append(taps, tap(at, 585, 470));
    append(taps, tap(154000, 316, 135));

    std::vector<Golden> checkpoints = goldens("career-unlocked.txt");
    ASSERT_EQ(checkpoints.size(), 1u) << "tests/e2e/golden/career-unlocked.txt";
    PlayThrough run = e2e::playRide(taps, start, "keypad-tricks", 3300, save.path(), true, framesOf(checkpoints), frames.path());
    expectCleanRun(run);
    const std::vector<int32_t> expected = { 1, 2, 8, 10, 12, 13, 35, 59, 48, 9, 49, 63, 60, 64, 60, 40, 42, 50, 8, 35 };
    EXPECT_EQ(run.path(), expected) << e2e::pathText(run.path());
    ASSERT_EQ(run.save.size(), kSaveLength);
    const int met = objectivesMet(run.save, 0);
    EXPECT_GE(met, 3);
    EXPECT_EQ(completedCount(run.save), met);
    const size_t opponentEvent = 5;
    EXPECT_EQ(run.save[kEventStates + opponentEvent], 1) << "the race against the riders, opened and new";
    expectGoldenFrames(run, checkpoints, frames);
}

TEST(PlayThroughTest, AQuickRaceWithTricksOutscoresTheSameRaceWithoutAKey)
{
    // The quick race of every track twice, once with the keypad ride of a trick in every jump and
    // once without a key; each score enters the track's table under the name entered ("ZB?" in
    // first place, where the tick confirms it; "Z??" below, where the first tap does), and each ride
    // prints its score (ctest -V shows them). Landed tricks must be worth far more than the
    // airtime of the jumps the track gives a rider who does nothing; a third ride on the first
    // track, whose one jump ends in a fall, loses points. The first track is ridden from a fresh
    // record; the others from a record whose table for the track starts at the lowest score, so
    // that any score enters it, and that counts the objectives that open the second and third.
    struct QuickTrack {
        int track;
        const char* name;
        int x;
        int y;
        int32_t completedBefore;
    };
    const QuickTrack tracks[] = {
        { 0, "Glacier Bowl", 148, 290, 0 },
        { 1, "Pine Ridge", 235, 185, 12 },
        { 2, "Dusk Canyon", 425, 180, 12 },
        { 3, "Night Couloir", 500, 290, 0 },
    };
    const int64_t start = 50000;
    const auto quickTaps = [start](int x, int y) {
        std::vector<std::string> taps = e2e::quickRaceTaps(x, y, start);
        // Results, then the name entry as in the quick-race script, after the longest of the rides
        // (Pine Ridge ridden without a key, whose rider falls twice on the way).
        append(taps, tap(155000, 585, 470));
        append(taps, tap(158000, 325, 358));
        append(taps, tap(159000, 410, 409));
        append(taps, tap(160000, 325, 460));
        append(taps, tap(161000, 325, 460));
        append(taps, tap(163000, 30, 450));
        return taps;
    };
    const auto scoreOf = [](const std::vector<uint8_t>& save, int event) {
        for (int slot = 0; slot < kSlots; ++slot) {
            if (highScoreName(save, event, slot) == (slot == 0 ? "ZB?" : "Z??"))
                return highScore(save, event, slot);
        }
        return -1;
    };
    const auto lowestTable = [](std::vector<uint8_t>& record, int event) {
        for (size_t k = 0; k < 4 * kSlots; ++k)
            record[kHighScores + 4 * kSlots * static_cast<size_t>(event) + k] = k % 4 == 0 ? 0x80 : 0;
    };
    int32_t firstTrackWithoutAKey = -1;
    for (const QuickTrack& t : tracks) {
        const int event = 6 * t.track;
        int32_t scores[2] = { -1, -1 };
        const char* const rides[2] = { "keypad-tricks", "" };
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(std::string(t.name) + (i == 0 ? ", with tricks" : ", without a key"));
            ScratchFolder save;
            if (t.track != 0) {
                PlayThrough fresh = freshRecordWithoutTorture(save.path());
                ASSERT_EQ(fresh.save.size(), kSaveLength) << "no save record in " << save.path();
                std::vector<uint8_t> record = fresh.save;
                for (size_t k = 0; k < 4; ++k)
                    record[kCompletedCount + k] = static_cast<uint8_t>(t.completedBefore >> (24 - 8 * k));
                lowestTable(record, event);
                ASSERT_TRUE(e2e::writeSaveRecord(save.path(), record));
            }
            // The first ride runs under the collector's torture mode; the others ride the same
            // path to other scores, without it (tests/support/GcTorture.h).
            std::optional<test_support::WithoutGcTorture> plain;
            if (t.track != 0 || i != 0)
                plain.emplace();
            PlayThrough run = e2e::playRide(quickTaps(t.x, t.y), start, rides[i], 3400, save.path(), true);
            expectCleanRun(run);
            EXPECT_TRUE(finished(run)) << e2e::pathText(run.path());
            ASSERT_EQ(run.save.size(), kSaveLength);
            scores[i] = scoreOf(run.save, event);
            std::printf("quick race, %s, %s: %d points\n", t.name, i == 0 ? "with tricks" : "without a key", scores[i]);
        }
        SCOPED_TRACE(t.name);
        ASSERT_GT(scores[0], 0) << "the ride with tricks made no entry in the table";
        ASSERT_GE(scores[1], 0) << "the ride without a key made no entry in the table";
        EXPECT_GE(scores[0], 4 * scores[1]) << scores[0] << " with tricks, " << scores[1] << " without";
        EXPECT_GE(scores[0] - scores[1], 6000) << scores[0] << " with tricks, " << scores[1] << " without";
        if (t.track == 0)
            firstTrackWithoutAKey = scores[1];
    }

    // A fall costs: the ride whose one jump ends in a fall loses more than it earned, so its
    // score is below zero, under the ride without a key. Its record's table for the event starts
    // at the lowest score, so that any score enters it.
    ScratchFolder save;
    PlayThrough fresh = freshRecordWithoutTorture(save.path());
    ASSERT_EQ(fresh.save.size(), kSaveLength) << "no save record in " << save.path();
    std::vector<uint8_t> record = fresh.save;
    lowestTable(record, 0);
    ASSERT_TRUE(e2e::writeSaveRecord(save.path(), record));
    PlayThrough fall = [&] {
        test_support::WithoutGcTorture plain;
        return e2e::playRide(quickTaps(tracks[0].x, tracks[0].y), start, "keypad-fall", 3400, save.path(), true);
    }();
    expectCleanRun(fall);
    EXPECT_TRUE(finished(fall)) << e2e::pathText(fall.path());
    ASSERT_EQ(fall.save.size(), kSaveLength);
    ASSERT_EQ(highScoreName(fall.save, 0, 0), "ZB?") << "the ride with the fall made no entry in the table";
    const int32_t fallScore = highScore(fall.save, 0, 0);
    EXPECT_LT(fallScore, 0) << "the fall's landing costs more than the race earned";
    EXPECT_LT(fallScore, firstTrackWithoutAKey);
}

TEST(PlayThroughTest, AKeypadRideThatTucksBetweenJumpsMeetsThePlaceGoalsAgainstTheRiders)
{
    // The race against the five riders of each of the first three tracks (the sixth event), opened
    // by a record with enough objectives counted: a keypad ride that tucks between plain jumps
    // wins, which meets all three tiers of the place goal (first, second and third place or
    // better); the same race ridden without a key ends below third and meets none of them.
    struct Race {
        const CareerTrack& track;
        int event;
        int32_t completedBefore; // what opens the event
    };
    const Race races[] = { { kCareerTracks[0], 5, 3 }, { kCareerTracks[1], 11, 64 }, { kCareerTracks[2], 17, 15 } };
    for (const Race& race : races) {
        // The event's first goal is the place, and its hardest tier asks for first: meeting it is
        // winning.
        const int32_t* goal = career_tables::kEventGoals[2 * race.event];
        ASSERT_EQ(goal[0], career_tables::kPlace) << "event " << race.event;
        ASSERT_EQ(goal[3], 1) << "event " << race.event;
        for (const bool keys : { true, false }) {
            SCOPED_TRACE("event " + std::to_string(race.event) + (keys ? ", keypad-race" : ", without a key"));
            ScratchFolder save;
            PlayThrough fresh = freshRecordWithoutTorture(save.path());
            ASSERT_EQ(fresh.save.size(), kSaveLength) << "no save record in " << save.path();
            std::vector<uint8_t> record = fresh.save;
            for (size_t k = 0; k < 4; ++k)
                record[kCompletedCount + k] = static_cast<uint8_t>(race.completedBefore >> (24 - 8 * k));
            record[kEventStates + static_cast<size_t>(race.event)] = 0;
            ASSERT_TRUE(e2e::writeSaveRecord(save.path(), record));

            int64_t start = 0;
            const std::vector<std::string> taps = careerTaps(race.track, start, true);
            // Only the race on the third track with the keys runs under the collector's torture
            // mode, on every frame: the third track's level load and the only race against riders
            // on that track among the play-throughs; the first track's has a test of its own, and
            // the rest ride the same paths to other places (tests/support/GcTorture.h).
            std::optional<test_support::WithoutGcTorture> plain;
            std::optional<test_support::WithWholeGcTorture> whole;
            if (race.event != 17 || !keys)
                plain.emplace();
            else
                whole.emplace();
            PlayThrough run = e2e::playRide(taps, start, keys ? "keypad-race" : "", 3600, save.path(), true);
            expectCleanRun(run);
            EXPECT_TRUE(finished(run)) << e2e::pathText(run.path());
            ASSERT_EQ(run.save.size(), kSaveLength);
            const size_t first = kObjectiveFlags + 12 * static_cast<size_t>(race.event);
            for (size_t tier = 0; tier < 3; ++tier)
                EXPECT_EQ(run.save[first + tier], keys ? 1 : 0) << "place goal, tier " << tier;
            const int met = objectivesMet(run.save, race.event);
            EXPECT_EQ(completedCount(run.save), race.completedBefore + met);
        }
    }
}

// Side paths a player meets off the main roads: a locked event's needs, a career race's objectives
// pop-up and its quit question declined, a quick race restarted from its results menu (once
// declined), a rider choice item the career freed taken on the rider screen, and a save record
// that cannot be used. Checkpoints are in tests/e2e/golden/<script>.txt (renewed as
// tests/e2e/golden/opponent-race.txt says).
TEST(PlayThroughTest, SidePathsOfTheCareerTheResultsAndTheRiderChoice)
{
    using SaveCheck = std::function<void(const std::vector<uint8_t>&)>;
    const size_t newGloves = kChoiceItems + 6 * 3 + 1;
    struct Row {
        const char* script;
        int64_t frames;
        // Changes a fresh record before the run (none: a fresh folder).
        std::function<void(std::vector<uint8_t>&)> prepare;
        std::vector<int32_t> path;
        SaveCheck check;
    };
    const Row rows[] = {
        // The event selection (59) and back to the map (35), the career race's pause menu (52), the
        // objectives pop-up (58), the quit and leave questions (53); then the quick race's results
        // (42) asked twice to restart (53), the rider reloaded (41) for the countdown (63), and left.
        { "side-paths", 5500, nullptr,
          { 1, 2, 8, 10, 12, 13, 35, 59, 35, 59, 48, 9, 49, 63, 60, 52, 58, 52, 53, 52, 53, 50, 8, 13, 35, 48, 9, 49, 63, 60, 64, 60,
            40, 42, 53, 42, 53, 41, 63, 60, 52, 53, 50, 8, 13 },
          [](const std::vector<uint8_t>& save) {
              // The first race's score entered the table once, before the restart; the career race
              // left early entered nothing and met no objective.
              EXPECT_EQ(highScoreName(save, 0, kSlots - 1), "Z??");
              for (int slot = 0; slot < kSlots - 1; ++slot)
                  EXPECT_EQ(highScore(save, 0, slot), kDefaultScores[slot]) << "slot " << slot;
              EXPECT_EQ(completedCount(save), 0);
          } },
        // The gloves' second item, saved as new (2), is taken: it is saved as available (1).
        { "rider-new-item", 900, [&](std::vector<uint8_t>& record) { record[newGloves] = 2; }, { 1, 2, 8, 10, 12, 13, 27, 13 },
          [&](const std::vector<uint8_t>& save) { EXPECT_EQ(save[newGloves], 1); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        ScratchFolder save;
        if (row.prepare) {
            PlayThrough fresh = freshRecordWithoutTorture(save.path());
            ASSERT_EQ(fresh.save.size(), kSaveLength) << "no save record in " << save.path();
            std::vector<uint8_t> record = fresh.save;
            row.prepare(record);
            ASSERT_TRUE(e2e::writeSaveRecord(save.path(), record));
        }
        playRow(row.script, row.frames, save, row.path, row.check);
    }
}

TEST(PlayThroughTest, ASaveRecordThatCannotBeUsedIsSetAsideAndTheGameStartsFresh)
{
    // Records a player's folder may hold after a crash or a copy gone wrong: cut short, and whole
    // but with a wrong marker. Each is kept beside the store as it was, and the game goes on with
    // a fresh record.
    ScratchFolder freshFolder;
    PlayThrough fresh = e2e::play("exit", 2000, freshFolder.path());
    ASSERT_EQ(fresh.save.size(), kSaveLength);
    std::vector<uint8_t> wrongMarker = fresh.save;
    wrongMarker[0] = 0x7E;
    for (size_t i = kHighScores; i < kHighScores + 20; ++i)
        wrongMarker[i] = 0xFF;
    const std::vector<std::vector<uint8_t>> damaged = { std::vector<uint8_t>(fresh.save.begin(), fresh.save.begin() + 40), wrongMarker };
    for (const std::vector<uint8_t>& bad : damaged) {
        SCOPED_TRACE(std::to_string(bad.size()) + " bytes");
        ScratchFolder save;
        e2e::play("exit", 2000, save.path());
        ASSERT_TRUE(e2e::writeSaveRecord(save.path(), bad));
        PlayThrough run = e2e::play("exit", 2000, save.path());
        expectCleanRun(run);
        EXPECT_NE(run.log.find("is not used"), std::string::npos) << run.log;
        std::ifstream kept(save.path() + "/rms_save.rms_1.rms.bad", std::ios::binary);
        ASSERT_TRUE(kept.good()) << "nothing set aside in " << save.path();
        std::vector<uint8_t> keptBytes((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
        EXPECT_EQ(keptBytes, bad);
        ASSERT_EQ(run.save.size(), kSaveLength);
        EXPECT_EQ(run.save, fresh.save);
    }
}

TEST(PlayThroughTest, ARiderParameterEntryReadOnlyInPartKeepsWhatItHoldsAndTheRaceRuns)
{
    // Every frame under the collector's torture mode, when the build has it: the load of a rider
    // parameter entry that cannot be read whole (tests/support/GcTorture.h).
    test_support::WithWholeGcTorture whole;
    // The archive as a damaged install may hold it: the rider parameters' pack overwritten in
    // its middle, from the mode speeds on, so that the step count asks for more steps than the
    // entry holds. The loader keeps the fields it read, says where the entry ended, stands the
    // default inertia in for the one it could not read, and the quick race is ridden to its
    // results.
    std::vector<uint8_t> archive;
    {
        std::ifstream in(std::string(QM_E2E_DATA_DIR) + "/data.bar", std::ios::binary);
        archive.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const tools::ArchiveIndex index = tools::readArchiveIndex(archive);
    ASSERT_TRUE(index.ok());
    const tools::ArchiveRecord* rider = index.find(std::string_view("rider.pk"));
    ASSERT_NE(rider, nullptr);
    ASSERT_GE(rider->size, 40);
    for (int32_t i = 20; i < 40; ++i)
        archive[static_cast<size_t>(rider->offset + i)] = 0xFF;
    ScratchFolder data;
    {
        std::ofstream out(data.path() + "/data.bar", std::ios::binary);
        out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    }

    ScratchFolder save;
    PlayThrough run = e2e::playOnData("quick-race", 2400, save.path(), data.path());
    expectCleanRun(run);
    EXPECT_NE(run.log.find("loadPlayerParams: pack /rider.pk, entry 0 ends inside the speed steps"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("the default inertia (60) stands in"), std::string::npos) << run.log;
    const int64_t race = run.frameOf(60);
    EXPECT_GE(race, 0) << e2e::pathText(run.path());
    EXPECT_GE(run.frameOf(42, race), 0) << e2e::pathText(run.path());
}
