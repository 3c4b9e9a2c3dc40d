/*
 * Reads and forges the save record, loads golden frame lists and checks a run's captured frames
 * against them, applies the checks common to every run, and builds the tap lines that lead from
 * the start to a race. Each tap is a pair of script lines that callers join with append and hand
 * to playRide, and careerRaceTaps is careerMapTaps followed by mapRaceTaps. goldens reads a list,
 * framesOf turns it into the frames the run must capture, and expectGoldenFrames compares the
 * captured hashes or, with QM_UPDATE_GOLDEN set, rewrites them. prepareRecord needs its
 * boot-and-exit run first, because writeSaveRecord only overwrites a record file that already
 * exists.
 */
#include "tests/e2e/PlayChecks.h"
#include "tests/support/GcTorture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {

int32_t completedCount(const std::vector<uint8_t>& save)
{
    // The four bytes are read big-endian: 00 00 00 28 gives 40. A record shorter than the field
    // stops the loop early, and an empty one gives 0.
    int32_t count = 0;
    for (size_t k = 0; k < 4 && record::kCompletedCount + k < save.size(); ++k)
        count = count << 8 | save[record::kCompletedCount + k];
    return count;
}

int objectivesMet(const std::vector<uint8_t>& save, int event)
{
    int met = 0;
    // Walks all 288 flags (12 per event, 24 events) as far as the record reaches; flag i belongs
    // to event i / 12, objective i % 12, so i = 30 is event 2, objective 6.
    for (size_t i = 0; i < 12 * 24 && record::kObjectiveFlags + i < save.size(); ++i) {
        const uint8_t flag = save[record::kObjectiveFlags + i];
        EXPECT_LE(flag, 1) << "event " << i / 12 << " objective " << i % 12;
        // Only the asked event's bytes are added up; any set flag elsewhere fails the test, so
        // this only fits a record that held no flags before the ride, as prepareRecord leaves it.
        if (static_cast<int>(i / 12) == event) {
            met += flag;
        } else {
            EXPECT_EQ(flag, 0) << "event " << i / 12 << " objective " << i % 12;
        }
    }
    return met;
}

void prepareRecord(const std::string& folder, int32_t completed)
{
    // Booting and leaving: the exit's own tests run that path under the collector's torture mode,
    // so this run does without it (tests/support/GcTorture.h).
    PlayThrough fresh = [&] {
        // Scoped inside the lambda so the torture mode is off for this one run only and back for
        // whatever the caller runs next.
        test_support::WithoutGcTorture plain;
        return play("exit", 2000, folder);
    }();
    ASSERT_EQ(fresh.save.size(), record::kSaveLength) << "no save record in " << folder;
    // A count of 0 leaves the fresh record exactly as the program wrote it.
    if (completed == 0)
        return;
    std::vector<uint8_t> bytes = fresh.save;
    // Shifts of 24, 16, 8 and 0 write the count big-endian, the order completedCount reads it back
    // in: 42 becomes 00 00 00 2A.
    for (size_t k = 0; k < 4; ++k)
        bytes[record::kCompletedCount + k] = static_cast<uint8_t>(completed >> (24 - 8 * k));
    ASSERT_TRUE(writeSaveRecord(folder, bytes));
}

std::vector<Golden> goldens(const std::string& file)
{
    std::vector<Golden> list;
    std::ifstream in(std::string(QM_E2E_DIR) + "/golden/" + file);
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and '#' lines are skipped; a line without all three fields is dropped
        // without a word, and a missing list yields an empty vector, which callers check by its
        // size.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Golden g;
        g.file = file;
        if (fields >> g.name >> g.frame >> g.hash)
            list.push_back(g);
    }
    return list;
}

std::vector<int64_t> framesOf(const std::vector<Golden>& checkpoints)
{
    std::vector<int64_t> frames;
    for (const Golden& g : checkpoints)
        frames.push_back(g.frame);
    return frames;
}

namespace {

// Writes this run's frame as the golden one: its PNG beside the list, its hash into the list.
void renewGolden(const Golden& g, const std::string& hash, const ScratchFolder& frames)
{
    const std::string folder = std::string(QM_E2E_DIR) + "/golden/";
    std::error_code error;
    // The scratch PNG is named by frame number, as runScript asked for it with --png-at; the
    // golden copy is named by the checkpoint's name.
    std::filesystem::copy_file(frames.path() + "/" + std::to_string(g.frame) + ".png", folder + g.name + ".png",
                               std::filesystem::copy_options::overwrite_existing, error);
    ASSERT_FALSE(error) << g.name << ": " << error.message();
    std::ifstream in(folder + g.file);
    std::string text, line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        int64_t frame = -1;
        // Every line is copied as it is except the one whose name and frame both match this
        // checkpoint, which gets the new hash.
        if (line.empty() || line[0] == '#' || !(fields >> name >> frame) || name != g.name || frame != g.frame)
            text += line + "\n";
        else
            text += g.name + " " + std::to_string(g.frame) + " " + hash + "\n";
    }
    // Closed before the same list is reopened for writing.
    in.close();
    std::ofstream(folder + g.file) << text;
    std::printf("renewed tests/e2e/golden/%s.png (frame %lld) in %s\n", g.name.c_str(), static_cast<long long>(g.frame), g.file.c_str());
}

}

void expectGoldenFrames(const PlayThrough& run, const std::vector<Golden>& checkpoints, const ScratchFolder& frames)
{
    for (const Golden& g : checkpoints) {
        auto it = run.captures.find(g.frame);
        // An ASSERT in a void function returns from this function only, so the checkpoints after a
        // missing frame go unchecked.
        ASSERT_NE(it, run.captures.end()) << g.name << ": no frame " << g.frame;
        // In update mode a differing frame is renewed and its check skipped, so the run passes; a
        // matching hash is checked as usual either way.
        if (std::getenv("QM_UPDATE_GOLDEN") && it->second != g.hash) {
            renewGolden(g, it->second, frames);
            continue;
        }
        EXPECT_EQ(it->second, g.hash) << g.name << " (frame " << g.frame << ") differs from tests/e2e/golden/" << g.name
                                      << ".png; this run's frame: " << frames.path() << "/" << g.frame
                                      << ".png (QM_E2E_KEEP=1 keeps it)";
    }
}

void expectCleanRun(const PlayThrough& run)
{
    EXPECT_EQ(run.exitCode, 0);
    // steps stays 0 unless runScript parsed a "steps:" line, so a failure here prints the log and
    // the trouble runScript gathered.
    EXPECT_GT(run.steps, 0) << run.log << run.trouble;
    std::vector<std::string> faults = run.faultLines();
    std::string shown;
    for (size_t i = 0; i < faults.size() && i < 6; ++i)
        shown += "\n  " + faults[i];
    EXPECT_TRUE(faults.empty()) << faults.size() << " fault lines in " << run.saveFolder << "/log.txt, the first:" << shown;
    ASSERT_EQ(run.save.size(), record::kSaveLength) << "no save record in " << run.saveFolder;
    // The record's first byte, its marker, must be 0x22.
    EXPECT_EQ(run.save[0], 0x22);
}

void expectWindowedRunLog(const std::string& log)
{
    PlayThrough windowed;
    windowed.log = log;
    // faultLines only reads the log, so a PlayThrough holding just this log reuses it for a
    // windowed run.
    const std::vector<std::string> faults = windowed.faultLines();
    // The message, and with it faults.front(), is only built when the assertion fails, that is
    // when the list is not empty.
    EXPECT_TRUE(faults.empty()) << faults.front();
    EXPECT_EQ(timesIn(log, "Application::startApp"), 1) << log;
    EXPECT_EQ(timesIn(log, "Application::destoryMIDlet"), 1) << log;
    EXPECT_EQ(timesIn(log, "no audio device"), 0) << log;
    EXPECT_EQ(timesIn(log, "steps:"), 0) << log;
}

PlayThrough playChecked(const char* script, int64_t frames, const std::string& saveFolder, const std::vector<int32_t>& path)
{
    // The captures live in a scratch folder that is removed on return unless QM_E2E_KEEP is set.
    ScratchFolder shots;
    const std::vector<Golden> checkpoints = goldens(std::string(script) + ".txt");
    EXPECT_FALSE(checkpoints.empty()) << "tests/e2e/golden/" << script << ".txt";
    PlayThrough run = play(script, frames, saveFolder, framesOf(checkpoints), shots.path());
    expectCleanRun(run);
    EXPECT_EQ(run.path(), path) << pathText(run.path());
    expectGoldenFrames(run, checkpoints, shots);
    return run;
}

std::vector<std::string> tap(int64_t at, int x, int y)
{
    // The release follows 50 ms after the press: tap(8000, 320, 270) gives "8000 down 320 270" and
    // "8050 up 320 270".
    return { std::to_string(at) + " down " + std::to_string(x) + " " + std::to_string(y),
             std::to_string(at + 50) + " up " + std::to_string(x) + " " + std::to_string(y) };
}

void append(std::vector<std::string>& lines, const std::vector<std::string>& more) { lines.insert(lines.end(), more.begin(), more.end()); }

std::vector<std::string> mapRaceTaps(int event, int64_t at, int64_t& rideStart)
{
    std::vector<std::string> lines;
    append(lines, tap(at, 148, 290));
    // Icons sit 60 px apart and rise slightly, the integer division applied to 7 * event: event 3
    // lands at (345, 65 - 21 / 5) = (345, 61), event 0 at (165, 65).
    append(lines, tap(at + 4000, 165 + 60 * event, 65 - 7 * event / 5));
    append(lines, tap(at + 8000, 30, 450));
    append(lines, tap(at + 12000, 30, 450));
    // The ride script's times count from this tap: with at = 30000 the countdown starts at 56 s.
    rideStart = at + 26000;
    append(lines, tap(rideStart, 320, 240));
    return lines;
}

std::vector<std::string> careerMapTaps()
{
    std::vector<std::string> lines;
    append(lines, tap(8000, 320, 270));
    append(lines, tap(20000, 240, 320));
    append(lines, tap(26000, 480, 76));
    return lines;
}

std::vector<std::string> careerRaceTaps(int event, int64_t& rideStart)
{
    std::vector<std::string> lines = careerMapTaps();
    append(lines, mapRaceTaps(event, 30000, rideStart));
    return lines;
}

std::vector<std::string> quickRaceTaps(int x, int y, int64_t start)
{
    std::vector<std::string> lines;
    append(lines, tap(8000, 320, 270));
    append(lines, tap(20000, 240, 320));
    // The third tap is the same column as the career's "Career" tap but higher, at y = 34; the
    // track is then tapped twice 2 s apart to select and enter it.
    append(lines, tap(26000, 480, 34));
    append(lines, tap(30000, x, y));
    append(lines, tap(32000, x, y));
    append(lines, tap(start, 320, 240));
    return lines;
}

}
