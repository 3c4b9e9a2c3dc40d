#pragma once
// What the play-through tests share beside running the program (PlayThrough.h): the save
// record's layout, the golden frames of tests/e2e/golden/<file>.txt, the checks every run gets,
// and the taps that lead to a race.

#include "tests/e2e/PlayThrough.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// The save record's layout (24 events): the marker, the sound and music settings, the objective
// flags (12 per event), the completed-objective count (big-endian), the event states, the rider
// choice items (6 categories x 6), the high scores (24 events x 5, big-endian) and their names
// (24 x 5 x 3), and the last name entered.
namespace record {
inline constexpr size_t kSaveLength = 1237;
inline constexpr size_t kEffectsOn = 2;
inline constexpr size_t kMusicOn = 3;
inline constexpr size_t kMusicTrack = 6;
inline constexpr size_t kPromoVisited = 7;
inline constexpr size_t kPromoLinkVisited = 8;
inline constexpr size_t kCreditsSeen = 9;
inline constexpr size_t kObjectiveFlags = 11;
inline constexpr size_t kCompletedCount = 299;
inline constexpr size_t kEventStates = 303;
inline constexpr size_t kChoiceItems = 358;
inline constexpr size_t kHighScores = 394;
inline constexpr size_t kHighScoreNames = 874;
inline constexpr size_t kLastName = 1234;
inline constexpr int kSlots = 5;
// An event's state byte while it is locked.
inline constexpr int8_t kLocked = 2;
// The completed-objective count that opens each event (6 x track + slot); a fresh career has the
// events of count 0 open.
inline constexpr int32_t kUnlockCounts[24] = { 0, 19, 42, 96, 12, 3, 10, 30, 72, 132, 48, 64, 7, 36, 88, 122, 24, 15, 0, 56, 112, 142, 104, 80 };
}

int32_t completedCount(const std::vector<uint8_t>& save);
// The objective flags of `event` that the record holds set; every other event's must be clear,
// and every flag 0 or 1.
int objectivesMet(const std::vector<uint8_t>& save, int event);
// A fresh record from a short run in `folder`, with `completed` objectives counted (none
// flagged), written back when the count is not 0.
void prepareRecord(const std::string& folder, int32_t completed);

struct Golden {
    std::string name;
    int64_t frame;
    std::string hash;
    std::string file; // the list it was read from
};
// The "name frame hash" lines of tests/e2e/golden/<file>.
std::vector<Golden> goldens(const std::string& file);
std::vector<int64_t> framesOf(const std::vector<Golden>& checkpoints);
// Each checkpoint's screen against its golden hash; the run's own PNGs are in `frames`. With
// QM_UPDATE_GOLDEN set, a frame that differs replaces its golden PNG and hash instead (look at
// the PNGs before committing them).
void expectGoldenFrames(const PlayThrough& run, const std::vector<Golden>& checkpoints, const ScratchFolder& frames);

// The common checks of every run: it ended normally, left a whole record and logged no fault.
void expectCleanRun(const PlayThrough& run);
// The log of a run in the desktop window that closed: one start and one end of the game, a sound
// device (SDL's dummy driver at least), no state log (that is the headless host's) and no fault.
void expectWindowedRunLog(const std::string& log);
// A scripted run on the record in `saveFolder` with the checkpoints of
// tests/e2e/golden/<script>.txt: a clean run along `path`, and the frames as their goldens.
PlayThrough playChecked(const char* script, int64_t frames, const std::string& saveFolder, const std::vector<int32_t>& path);

// A tap at (x, y) of the game's 640 x 480 picture, `at` ms from the start, as script lines.
std::vector<std::string> tap(int64_t at, int x, int y);
void append(std::vector<std::string>& lines, const std::vector<std::string>& more);
// From the start to the career's map (shown by 30 s): the sound question, the title, "Career".
std::vector<std::string> careerMapTaps();
// From the start to the event's race of the career: careerMapTaps, then mapRaceTaps from 30 s.
std::vector<std::string> careerRaceTaps(int event, int64_t& rideStart);
// From the map (the first track selected): the track, the event's icon, the tick twice (its
// objectives, then the load) and the ready screen's tap at `rideStart` (26 s after `at`).
std::vector<std::string> mapRaceTaps(int event, int64_t at, int64_t& rideStart);
// The taps from the start to a quick race on the track at (x, y) of the map: the sound question,
// the title, "Quick race", the track (selected, then entered), and the ready screen's tap at
// `start` that starts the countdown.
std::vector<std::string> quickRaceTaps(int x, int y, int64_t start);

}
