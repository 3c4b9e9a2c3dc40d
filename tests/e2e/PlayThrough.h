#pragma once
// Runs the program headless on the virtual clock with one of the input scripts beside these
// tests, and reads back what the run left: the state log, the captured frames' hashes, the log
// and the save record.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace e2e {

struct Transition {
    int64_t frame;
    int32_t from;
    int32_t to;
    int32_t returnState;
};

struct PlayThrough {
    int exitCode = -1;
    // log.txt of the save folder: the game's log, then the state changes and the last hash.
    std::string log;
    std::vector<Transition> transitions;
    // Captured frame -> the FNV-1a 64 hash of its screen, as printed ("capture F: HASH FILE").
    std::map<int64_t, std::string> captures;
    // The save record's bytes (record 1 of the save store); empty when there is none.
    std::vector<uint8_t> save;
    std::string saveFolder;
    // Steps the run made ("steps: N"); -1 when the line is missing.
    int64_t steps = -1;
    // When the log has no "steps:" line: the program's status, what the save folder holds and
    // what the program printed on its console; empty otherwise.
    std::string trouble;

    // Every change as "from>to", and the states entered, in order.
    std::vector<std::string> changes() const;
    std::vector<int32_t> path() const;
    // The frame of the first change into `state` after `fromFrame`; -1 when there is none.
    int64_t frameOf(int32_t state, int64_t fromFrame = -1) const;
    // The log lines that tell of a fault: a null reference, a division by zero, an index out of
    // bounds, a failed cast, a stack trace, an exception that ended a frame or a thread.
    std::vector<std::string> faultLines() const;
};

// A file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
// How often `needle` occurs in `text`.
int timesIn(const std::string& text, const std::string& needle);

// A fresh folder under the system's temporary folder, removed with its files when destroyed.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The script tests/e2e/scripts/<name>.script, `frames` presented frames at most, with a PNG of the
// screen at each frame of `captureFrames` written into `captureFolder` (as <frame>.png).
// `saveFolder` may hold a record from an earlier run.
PlayThrough play(const std::string& scriptName, int64_t frames, const std::string& saveFolder,
                 const std::vector<int64_t>& captureFrames = {}, const std::string& captureFolder = {});

// As play, on the archive in `dataFolder` (data.bar) instead of the demo archive.
PlayThrough playOnData(const std::string& scriptName, int64_t frames, const std::string& saveFolder, const std::string& dataFolder);

// A run of a script put together from two parts: `lines` ("<ms> <event>", at the times they
// give) and the lines of tests/e2e/scripts/<ride>.script, whose times count from `rideStart`
// (an empty ride adds none). With `keypad` the keyboard stands in for the phone's keypad, so
// the ride's key lines steer, jump and turn tricks.
PlayThrough playRide(const std::vector<std::string>& lines, int64_t rideStart, const std::string& ride, int64_t frames,
                     const std::string& saveFolder, bool keypad, const std::vector<int64_t>& captureFrames = {},
                     const std::string& captureFolder = {});

// The save record (record 1 of the save store) in `saveFolder`; empty when there is none.
std::vector<uint8_t> readSaveRecord(const std::string& saveFolder);

// Replaces the save record (record 1 of the save store) that an earlier run left in
// `saveFolder` with `bytes`; false when there is none or it cannot be written.
bool writeSaveRecord(const std::string& saveFolder, const std::vector<uint8_t>& bytes);

// "a -> b -> c" of a state path, for messages.
std::string pathText(const std::vector<int32_t>& path);

}
