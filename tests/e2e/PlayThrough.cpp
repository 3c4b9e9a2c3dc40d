/*
 * Runs the game binary headless as a child process over a script, then turns what the run leaves
 * behind into a PlayThrough: the state transitions, captured frame hashes and step count parsed
 * from the save folder's log.txt, plus the bytes of the save record. play and playOnData point
 * runScript at a stored script, while playRide first merges caller-built lines with a stored ride
 * script shifted to the ride's start into one sorted temporary script. ScratchFolder supplies the
 * save, capture and script folders and removes them on destruction unless QM_E2E_KEEP is set. The
 * query methods of PlayThrough only read the parsed transitions and log.
 */
#include "tests/e2e/PlayThrough.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <utility>
#include <unistd.h>

namespace e2e {

std::string readFile(const std::string& path)
{
    // Read in binary; a file that cannot be opened yields an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int timesIn(const std::string& text, const std::string& needle)
{
    int n = 0;
    // The search resumes one character past each hit, so overlapping hits count: "aa" in "aaa"
    // counts 2.
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

namespace {

std::string quoted(const std::string& text)
{
    // Single quotes keep a path with spaces one word for the shell.
    return "'" + text + "'";
}

}

// The save record: record 1 of the save store ("rms_save.rms" holds the index, each record has a
// file of its own).
const char* const kSaveRecordFile = "rms_save.rms_1.rms";

std::vector<uint8_t> readSaveRecord(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        // Only the exact record file counts; a missing folder or file returns an empty vector,
        // which the callers' checks against kSaveLength catch.
        if (name != kSaveRecordFile || !entry.is_regular_file())
            continue;
        std::string bytes = readFile(entry.path().string());
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    return {};
}

std::vector<std::string> PlayThrough::changes() const
{
    std::vector<std::string> pairs;
    for (const Transition& t : transitions)
        pairs.push_back(std::to_string(t.from) + ">" + std::to_string(t.to));
    return pairs;
}

std::vector<int32_t> PlayThrough::path() const
{
    // Only each transition's target state is kept, so the state the run starts in is not listed.
    std::vector<int32_t> states;
    for (const Transition& t : transitions)
        states.push_back(t.to);
    return states;
}

int64_t PlayThrough::frameOf(int32_t state, int64_t fromFrame) const
{
    for (const Transition& t : transitions) {
        // The first entry into `state` strictly after `fromFrame`; -1 when there is none, which
        // callers assert against.
        if (t.to == state && t.frame > fromFrame)
            return t.frame;
    }
    return -1;
}

std::vector<std::string> PlayThrough::faultLines() const
{
    // What the runtime and the frame loop write when managed code goes wrong.
    static const char* const kFaults[] = {
        "NullPointer",
        "ArithmeticException",
        "ArrayIndexOutOfBounds",
        "Array index out of range",
        "IndexOutOfBounds",
        "check cast",
        "length of array should be >= 0",
        "OperandStack underflow",
        "OperandStack overflow",
        "stacktrace:",
        "uncaught exception",
        "an exception left game state",
        "a throwable ended the frame loop",
        "an exception of the input handling was dropped",
        // A part of the game calling another that is missing.
        "is not available yet",
    };
    std::vector<std::string> found;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        for (const char* fault : kFaults) {
            if (line.find(fault) != std::string::npos) {
                found.push_back(line);
                // A line matching several fault texts is listed once.
                break;
            }
        }
    }
    return found;
}

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-e2e-XXXXXX").string();
    // mkdtemp fills in the Xs in place; on failure m_path stays empty and the destructor removes
    // nothing.
    if (mkdtemp(pattern.data()))
        m_path = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // QM_E2E_KEEP only has to be set, whatever its value, to keep the folder for a look after the
    // test.
    if (!m_path.empty() && !std::getenv("QM_E2E_KEEP")) {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
}

namespace {

PlayThrough runScript(const std::string& scriptPath, int64_t frames, const std::string& saveFolder, bool keypad,
                      const std::vector<int64_t>& captureFrames, const std::string& captureFolder,
                      const std::string& dataFolder = QM_E2E_DATA_DIR)
{
    PlayThrough run;
    run.saveFolder = saveFolder;
    std::string command = std::string(QM_QUELLMARK_BINARY) + " --headless --log --frames " + std::to_string(frames)
        + " --data " + quoted(dataFolder) + " --save " + quoted(saveFolder) + " --script " + quoted(scriptPath);
    if (keypad)
        command += " --keypad";
    for (int64_t frame : captureFrames)
        command += " --png-at " + quoted(std::to_string(frame) + ":" + captureFolder + "/" + std::to_string(frame) + ".png");
    // The console goes to a file of its own, read back only when the run left no log to tell
    // what happened.
    std::string console = (std::filesystem::temp_directory_path() / "qm-e2e-console-XXXXXX").string();
    // mkstemp creates the file; it is closed at once and only its name is used for the shell's
    // redirection.
    const int consoleFd = mkstemp(console.data());
    if (consoleFd >= 0) {
        ::close(consoleFd);
        command += " >" + quoted(std::as_const(console)) + " 2>&1";
    } else {
        console.clear();
        command += " >/dev/null 2>&1";
    }
    int status = std::system(command.c_str());
    // A run ended by a signal, or not ended normally, is given exit code -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.log = readFile(saveFolder + "/log.txt");
    // The log must end with its "steps:" line after a newline; without it the folder listing and
    // console text are kept in `trouble` for the failure messages.
    if (run.log.find("\nsteps: ") == std::string::npos) {
        // A run without its last line: say what the folder holds and what the program printed.
        std::error_code error;
        std::string listing;
        for (const auto& entry : std::filesystem::directory_iterator(saveFolder, error))
            listing += " " + entry.path().filename().string();
        run.trouble = "the run left no \"steps:\" line in its log: system() status " + std::to_string(status) + "; the save folder "
            + saveFolder + (std::filesystem::is_directory(saveFolder, error) ? " holds:" + listing : " is gone")
            + "\nits console:\n" + (console.empty() ? std::string("(not kept)") : readFile(console)) + "\n";
    }
    if (!console.empty())
        ::unlink(console.c_str());

    // The patterns are built once; the transition's four numbers are stored in the order frame,
    // from-state, to-state, return value.
    static const std::regex kTransition(R"(^frame (-?\d+): (-?\d+) -> (-?\d+) \(return (-?\d+)\)$)");
    static const std::regex kCapture(R"(^capture (\d+): ([0-9a-f]{16}) )");
    static const std::regex kSteps(R"(^steps: (\d+),)");
    std::istringstream lines(run.log);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, match, kTransition)) {
            run.transitions.push_back({ std::stoll(match[1]), std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4]) });
        } else if (std::regex_search(line, match, kCapture)) {
            // A later capture line for the same frame overwrites the earlier hash, and a later
            // "steps:" line overwrites the count.
            run.captures[std::stoll(match[1])] = match[2];
        } else if (std::regex_search(line, match, kSteps)) {
            run.steps = std::stoll(match[1]);
        }
    }
    // Read only after the program has exited, so the record is the one the run finished with.
    run.save = readSaveRecord(saveFolder);
    return run;
}

}

PlayThrough play(const std::string& scriptName, int64_t frames, const std::string& saveFolder,
                 const std::vector<int64_t>& captureFrames, const std::string& captureFolder)
{
    // Runs with touch input (keypad false).
    return runScript(std::string(QM_E2E_DIR) + "/scripts/" + scriptName + ".script", frames, saveFolder, false, captureFrames,
                     captureFolder);
}

PlayThrough playOnData(const std::string& scriptName, int64_t frames, const std::string& saveFolder, const std::string& dataFolder)
{
    // No capture frames; the game reads its data from `dataFolder` instead of the usual data
    // folder.
    return runScript(std::string(QM_E2E_DIR) + "/scripts/" + scriptName + ".script", frames, saveFolder, false, {}, {}, dataFolder);
}

PlayThrough playRide(const std::vector<std::string>& lines, int64_t rideStart, const std::string& ride, int64_t frames,
                     const std::string& saveFolder, bool keypad, const std::vector<int64_t>& captureFrames,
                     const std::string& captureFolder)
{
    std::vector<std::pair<int64_t, std::string>> events;
    auto add = [&events](const std::string& line, int64_t offset) {
        std::istringstream fields(line);
        int64_t at = 0;
        // Blank lines, '#' lines and lines not starting with a number are dropped; `rest` keeps
        // its leading space, so writing the time and then `rest` rebuilds the line.
        if (line.empty() || line[0] == '#' || !(fields >> at))
            return;
        std::string rest;
        std::getline(fields, rest);
        events.emplace_back(at + offset, rest);
    };
    for (const std::string& line : lines)
        add(line, 0);
    if (!ride.empty()) {
        std::istringstream rideLines(readFile(std::string(QM_E2E_DIR) + "/scripts/" + ride + ".script"));
        std::string line;
        // Ride lines are shifted by the ride's start: "2500 down ..." with rideStart 56000 becomes
        // 58500.
        while (std::getline(rideLines, line))
            add(line, rideStart);
    }
    // The stable sort keeps lines of the same time in the order added, the caller's taps before
    // the ride's.
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ScratchFolder scripts;
    const std::string path = scripts.path() + "/ride.script";
    {
        std::ofstream out(path);
        for (const auto& [at, rest] : events)
            out << at << rest << "\n";
    }
    return runScript(path, frames, saveFolder, keypad, captureFrames, captureFolder);
}

bool writeSaveRecord(const std::string& saveFolder, const std::vector<uint8_t>& bytes)
{
    const std::string path = saveFolder + "/" + kSaveRecordFile;
    std::error_code error;
    // The record is never created here, only overwritten whole, so the folder needs a run that
    // wrote one first.
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

std::string pathText(const std::vector<int32_t>& path)
{
    std::string text;
    for (int32_t state : path)
        text += (text.empty() ? "" : " -> ") + std::to_string(state);
    return text;
}

}
