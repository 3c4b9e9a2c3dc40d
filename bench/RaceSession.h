#pragma once
// The set-up the race benchmarks share: the whole game booted in-process on the headless host
// with the demo archive the build makes (build/data/data.bar), driven frame by frame on the
// calling thread by the game's loop driver, on a virtual clock that only the loop's sleeps move,
// through the taps a player makes: the sound question, the title, quick race, the first track of
// the map and its confirmation. The one thing changed behind the game's back is the event: when
// the race set-up state is entered, the track's race against five opponents is chosen (a quick
// race never draws it, and a fresh save has it locked). The level load and the race set-up then
// run as they do for a player, on the demo track, and every later frame is a real race frame.
//
// Each session only reads build/data; its save folder is a temporary folder of its own,
// removed at the end. Log lines are counted, not
// printed, so the benchmark output stays readable (NullPointer lines and the heaps' failure
// lines are counted apart).
//
// The C++ `operator new` calls of the calling thread are counted by tests/platform/NewCounter.cpp,
// which every program that includes this header links, so the benchmarks can say what a frame
// takes from the C library besides the managed heaps.

#include "game/base/HalvixPlayer.h"
#include "game/machine/LoopDriver.h"
#include "game/machine/StartUp.h"
#include "game/machine/StateMachine.h"
#include "game/base/TouchInput.h"
#include "game/data/SceneSelection.h"
#include "game/race/RaceProgressStatics.h"
#include "game/frontend/EventProgress.h"
#include "game/base/GameState.h"
#include "platform/app/ProcessStart.h"
#include "runtime/Log.h"
#include "tests/platform/NewCounter.h"
#include "runtime/MemoryManager.h"
#include "runtime/ObjectManager.h"
#include "runtime/Runtime.h"
#include "wince/Clock.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>

namespace bench_race {

// Times in ms of the virtual clock from the host's start; coordinates are the game's 640 x 480
// picture. The taps are those of a person going to a quick race on the first track.
constexpr const char* kRaceScript = "8000 down 320 270\n8050 up 320 270\n"     // sound on
                                    "20000 down 240 320\n20050 up 240 320\n"   // the title
                                    "26000 down 480 34\n26050 up 480 34\n"     // quick race
                                    "30000 down 148 290\n30050 up 148 290\n"   // the first event
                                    "32000 down 148 290\n32050 up 148 290\n";  // start it

// The race script, then a stylus tap every two seconds of the race from 40 s on (the race
// frames of the benchmarks run from 36.4 s, 20 frames after the GO, to 81.4 s), each held for
// 100 ms, in turn on the right steering control, on empty snow, on the left steering control
// and on the corner box (points of the ground layout; a tap while airborne meets the air
// controls instead). One tap on the right steering control comes before, at 35.6 s, outside the
// measured frames, so that whatever a process does once at its first key release is not counted.
inline std::string raceFrameTaps()
{
    static constexpr int kPoints[][2] = { { 520, 370 }, { 320, 200 }, { 445, 370 }, { 600, 440 } };
    std::string script = std::string(kRaceScript) + "35600 down 520 370\n35700 up 520 370\n";
    for (int i = 0; i < 23; ++i) {
        const int t = 40000 + 2000 * i;
        const int* p = kPoints[i % 4];
        const std::string at = " " + std::to_string(p[0]) + " " + std::to_string(p[1]) + "\n";
        script += std::to_string(t) + " down" + at + std::to_string(t + 100) + " up" + at;
    }
    return script;
}
inline const std::string kRaceFrameScript = raceFrameTaps();

// The race frames the frame benchmarks measure, from 20 frames after the GO: 45 s of racing.
// With the auto-straighten option on (its start value) the player crosses the finish line after
// 820 to 890 of them on the demo tracks, and the race runs on for 140 frames after it (the
// finish music, the result banner, the rider coasting to a stop) before the results: every one
// of the 900 is a race frame, the finish line's included, on every demo track.
constexpr int64_t kRaceFrames = 900;

inline double processCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Called once the race is under way: a place for a debugger to stop before it looks at what
// the race frames allocate (`break bench_race::raceUnderWay`).
[[gnu::noinline]] inline void raceUnderWay()
{
    asm volatile("");
}

// What the managed runtime holds at one moment.
struct HeapCounts {
    size_t objects = 0;       // registered objects
    size_t objectsUsed = 0;   // bytes in use in the objects heap
    size_t movableUsed = 0;   // bytes in use in the movable heap
    size_t movableBlocks = 0; // blocks of the movable heap, free ones included
    uint32_t collections = 0;

    static HeapCounts now()
    {
        tolv::Runtime* r = tolv::Runtime::current();
        HeapCounts c;
        c.objects = r->objects().objectCount();
        c.objectsUsed = r->objectsHeap().heapUsed();
        c.movableUsed = r->movableHeap().heapUsed();
        c.movableBlocks = r->movableHeap().blockCount();
        c.collections = r->objects().collections();
        return c;
    }
};

class RaceSession {
public:
    // The slot of a track's race against five opponents.
    static constexpr int32_t kOpponentsEvent = 5;

    // `track` >= 0 races on that demo track instead of the one the map's tap chose (the weather
    // stays the chosen track's).
    // `opponents` >= 0 races only that many of the opponents (the others stay at the start,
    // neither updated nor painted): the race's opponent count is set when the countdown begins.
    explicit RaceSession(size_t objectsHeap = tolv::RuntimeConfig {}.objectsHeapSize,
                         size_t movableHeap = tolv::RuntimeConfig {}.movableHeapSize, const std::string& script = kRaceScript,
                         int32_t track = -1, int32_t opponents = -1)
        : m_clock(kStartTick, kStartWallMs, true)
        , m_scopedClock(m_clock)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "QmBench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        m_folder = pattern;
        std::ofstream(m_folder / "race.script") << script;
        tolv::setLogSink([this](const std::string& line) {
            ++m_logLines;
            if (line.find("NullPointer") != std::string::npos)
                ++m_nullPointers;
            if (line.find("totalFragmentSizeNeeded=") != std::string::npos)
                ++m_heapFailures;
            m_lastLog = line;
        });
        GameState::setTransitionObserver([this, track, opponents](int64_t, int32_t from, int32_t to, int32_t) {
            m_path += std::to_string(to) + ' ';
            // A quick race draws one of the track's first five events, none of which has
            // opponents; the race set-up is given the track's opponents event instead.
            if (to == GameState::kStateRaceSetup) {
                if (track >= 0)
                    SceneSelection::selectedTrack = track;
                SceneSelection::selectedEventSlot = kOpponentsEvent;
                EventProgress::currentEvent = 6 * SceneSelection::selectedTrack + kOpponentsEvent;
            }
            if (to == GameState::kStateCountdown && opponents >= 0)
                RaceProgressStatics::opponentCount = opponents;
            if (from == GameState::kStateCountdown && to == GameState::kStateRace)
                m_raceStarted = true;
        });
        m_driver = std::make_unique<GameLoopDriver>();
        LaunchOptions options;
        options.headless = true;
        options.dataFolder = std::filesystem::path(QM_DEMO_ARCHIVE).parent_path().string();
        options.saveFolder = (m_folder / "save").string();
        std::filesystem::create_directories(options.saveFolder);
        options.inputScript = (m_folder / "race.script").string();
        options.objectsHeapSize = objectsHeap;
        options.movableHeapSize = movableHeap;
        StartUp::registerGame();
        m_started = startPlatform(options) == StartResult::Started;
    }

    ~RaceSession()
    {
        HalvixPlayer::setCommandObserver(nullptr);
        if (m_started)
            shutdownPlatform();
        m_driver.reset();
        GameState::setTransitionObserver(nullptr);
        tolv::setLogSink(nullptr);
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }

    RaceSession(const RaceSession&) = delete;
    RaceSession& operator=(const RaceSession&) = delete;

    bool started() const { return m_started; }
    // One frame of the game (the platform's pass, then the game's update, paint and flush).
    bool step() { return m_driver->step(); }

    // Steps until the countdown has handed over to the race, then `after` more frames.
    bool runToRace(int32_t after = 20, int64_t limit = 3000)
    {
        if (!m_started || !m_driver->runUntil([this] { return m_raceStarted; }, limit))
            return false;
        for (int32_t i = 0; i < after; ++i)
            if (!step())
                return false;
        raceUnderWay();
        return racing();
    }

    // Counts what the race frames do besides riding, from now on: the play commands the sound
    // queue carries out (music and effects) and those of the effects channel, the stylus presses
    // the game took in the race and those that touched a control.
    void watchRaceActivity()
    {
        m_plays = m_effects = 0;
        HalvixPlayer::setCommandObserver([this](int32_t channel, const int32_t* command) {
            m_plays += command[0] == HalvixPlayer::Play;
            m_effects += channel == HalvixPlayer::kEffectsChannel && command[0] == HalvixPlayer::Play;
        });
        m_wasPressed = TouchInput::pointerPressedFlag != 0;
        m_presses = m_controlPresses = 0;
    }
    // One frame, with the counts of watchRaceActivity.
    bool stepWatched()
    {
        const bool more = step();
        const bool pressed = TouchInput::pointerPressedFlag != 0;
        if (pressed && !m_wasPressed && racing()) {
            ++m_presses;
            m_controlPresses += TouchInput::touchedControl != -1;
        }
        m_wasPressed = pressed;
        return more;
    }
    uint64_t plays() const { return m_plays; }
    uint64_t effects() const { return m_effects; }
    uint64_t presses() const { return m_presses; }
    uint64_t controlPresses() const { return m_controlPresses; }

    // Steps until the game enters `state`.
    bool runToState(int32_t state, int64_t limit = 3000)
    {
        return m_started && m_driver->runUntil([state] { return GameState::gameState == state; }, limit);
    }

    // The race is under way: riding, or down after a fall.
    static bool racing() { return GameState::gameState == GameState::kStateRace || GameState::gameState == GameState::kStateRespawn; }

    const std::string& statePath() const { return m_path; }
    uint64_t logLines() const { return m_logLines; }
    uint64_t nullPointers() const { return m_nullPointers; }
    // Allocations a heap could not serve even after a collection (and for the movable heap a
    // compaction): the objects heap then answers null, the movable heap the C library.
    uint64_t heapFailures() const { return m_heapFailures; }
    const std::string& lastLog() const { return m_lastLog; }
    uint32_t virtualMs() { return m_clock.tickMs() - kStartTick; }

private:
    static constexpr uint32_t kStartTick = 1'000'000;
    static constexpr int64_t kStartWallMs = 1'700'000'000'000;

    wince::VirtualClock m_clock;
    wince::ScopedClock m_scopedClock;
    std::unique_ptr<GameLoopDriver> m_driver;
    std::filesystem::path m_folder;
    std::string m_path;
    std::string m_lastLog;
    uint64_t m_logLines = 0;
    uint64_t m_nullPointers = 0;
    uint64_t m_heapFailures = 0;
    bool m_started = false;
    bool m_raceStarted = false;
    bool m_wasPressed = false;
    uint64_t m_plays = 0;
    uint64_t m_effects = 0;
    uint64_t m_presses = 0;
    uint64_t m_controlPresses = 0;
};

}
