#include "app/ScriptedRun.h"

#include "game/machine/FrameProbe.h"
#include "game/machine/LoopDriver.h"
#include "game/machine/FrameDriver.h"
#include "game/base/GameState.h"
#include "game/base/HalvixPlayer.h"
#include "game/sprites/TextProbe.h"

#include "platform/app/ApplicationImpl.h"
#include "platform/app/FramePng.h"
#include "runtime/Runtime.h"
#include "wince/AudioSinks.h"
#include "wince/Backend.h"
#include "wince/Clock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string_view>
#include <vector>

namespace {

// A fixed start, so the game's random seeds repeat from run to run.
constexpr uint32_t kStartTick = 1'000'000;
constexpr int64_t kStartWallMs = 1'700'000'000'000;

// The line as the log shows it: UTF-8, a control unit (a markup or frame code's lead-in and its
// argument below 32) as \xNN.
std::string logText(std::u16string_view units)
{
    std::string out;
    char escape[8];
    for (char16_t c : units) {
        if (c < 0x20 || c == u'\\') {
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
            out += escape;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// What a scripted run tells beside its state changes: the texts the screens show and the music
// channel's tune, each from the frame it changes on.
//   "text F S: LINE"   a line of text drawn in frame F (game state S) that the previous frame
//                      did not draw; the race's own states (the countdown and the race, whose
//                      HUD counts every frame) are left out
//   "music F: N"       from frame F the music channel plays sound N ("music F: none": nothing)
// and at the end "sound peak: P", the largest magnitude of a sample the run's sound reached.
class RunRecord {
public:
    RunRecord()
    {
        text_probe::setObserver([this](std::u16string_view line) { m_drawn.insert(std::u16string(line)); });
    }
    ~RunRecord() { text_probe::setObserver(nullptr); }
    RunRecord(const RunRecord&) = delete;
    RunRecord& operator=(const RunRecord&) = delete;

    // After each step of the run.
    void note()
    {
        const long long frame = static_cast<long long>(GameState::frameCounter);
        const int32_t state = GameState::gameState;
        if (frame != m_frame) {
            if (state != GameState::kStateRace && state != GameState::kStateCountdown) {
                for (const std::u16string& line : m_drawn) {
                    if (!m_previous.count(line))
                        m_text += "text " + std::to_string(frame) + " " + std::to_string(state) + ": " + logText(line) + "\n";
                }
            }
            m_previous.swap(m_drawn);
            m_drawn.clear();
            m_frame = frame;
        }
        const int32_t music = HalvixPlayer::isPlaying(0) ? HalvixPlayer::getCurrentSound(0) : -1;
        if (music != m_music) {
            m_text += "music " + std::to_string(frame) + ": " + (music < 0 ? std::string("none") : std::to_string(music)) + "\n";
            m_music = music;
        }
    }
    const std::string& text() const { return m_text; }

private:
    std::set<std::u16string> m_drawn;
    std::set<std::u16string> m_previous;
    long long m_frame = -1;
    int32_t m_music = -1;
    std::string m_text;
};

// The collector's torture mode over a scripted run. With QM_GC_TORTURE on, QM_GC_TORTURE_WINDOW=K
// keeps it to the K frames from each change of game state and from each scripted input the host
// handles: a screen's, a load's or a race's first frames and what a tap or a key starts. The
// frames after those repeat the same work at many times its cost; the play-throughs that follow a
// load or a race through under the whole mode set the variable to 0 (tests/support/GcTorture.h).
// Without the variable, or with 0, the mode stays as the start set it.
class TortureWindow {
public:
    TortureWindow()
    {
        const char* value = std::getenv("QM_GC_TORTURE_WINDOW");
        if (value && *value)
            m_frames = std::strtoll(value, nullptr, 10);
    }

    // After each step of the run.
    void note()
    {
        tolv::Runtime* runtime = tolv::Runtime::current();
        if (m_frames <= 0 || !runtime)
            return;
        if (!m_begun) {
            m_begun = true;
            m_on = runtime->torture();
        }
        if (!m_on)
            return;
        const int32_t state = GameState::gameState;
        const size_t pending = wince::backend().pendingEvents();
        if (state != m_state || pending < m_pending)
            m_left = m_frames;
        m_state = state;
        m_pending = pending;
        runtime->setTorture(m_left > 0);
        if (m_left > 0)
            --m_left;
    }

private:
    long long m_frames = 0;
    bool m_begun = false;
    bool m_on = false;
    int32_t m_state = -1;
    size_t m_pending = std::numeric_limits<size_t>::max();
    long long m_left = 0;
};

}

bool takeFrameCaptures(int& argc, char** argv, std::vector<FrameCapture>& captures, std::string& message)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) != "--png-at") {
            argv[kept++] = argv[i];
            continue;
        }
        if (i + 1 >= argc) {
            message = "--png-at needs FRAME:FILE";
            return false;
        }
        std::string pair = argv[++i];
        size_t colon = pair.find(':');
        char* end = nullptr;
        long long frame = colon == std::string::npos ? -1 : std::strtoll(pair.c_str(), &end, 10);
        if (colon == std::string::npos || colon == 0 || end != pair.c_str() + colon || frame < 0
            || colon + 1 >= pair.size()) {
            message = "--png-at needs FRAME:FILE, not \"" + pair + "\"";
            return false;
        }
        captures.push_back({ frame, pair.substr(colon + 1) });
    }
    argc = kept;
    argv[kept] = nullptr;
    return true;
}

bool wantsScriptedRun(const LaunchOptions& options)
{
    return options.headless && (!options.inputScript.empty() || options.frameLimit > 0);
}

int runScripted(const LaunchOptions& options, const std::vector<FrameCapture>& captures)
{
    wince::VirtualClock clock(kStartTick, kStartWallMs, true);
    wince::ScopedClock scopedClock(clock);
    GameLoopDriver driver;
    StateLog states;
    RunRecord record;
    TortureWindow torture;
    switch (startPlatform(options)) {
    case StartResult::AlreadyRunning:
        return 0;
    case StartResult::Failed:
        return -1;
    case StartResult::Started:
        break;
    }
    std::vector<uint16_t> screen;
    std::vector<bool> written(captures.size(), false);
    size_t left = captures.size();
    while (left > 0 && driver.step()) {
        record.note();
        torture.note();
        for (size_t i = 0; i < captures.size(); ++i) {
            if (written[i] || GameState::frameCounter < captures[i].frame)
                continue;
            uint64_t newest = ~uint64_t { 0 };
            wince::backend().screen().copyIfNewer(newest, screen);
            writeFramePng(captures[i].file, screen, wince::backend().screen().width(), wince::backend().screen().height());
            std::printf("capture %lld: %016llx %s\n", static_cast<long long>(captures[i].frame),
                        static_cast<unsigned long long>(frame_probe::fnv1a64(screen.data(), screen.size())),
                        captures[i].file.c_str());
            written[i] = true;
            --left;
        }
    }
    // With every capture written the rest runs without looking at the screen.
    while (driver.step()) {
        record.note();
        torture.note();
    }
    uint64_t newest = ~uint64_t { 0 };
    wince::backend().screen().copyIfNewer(newest, screen);
    if (!options.framePng.empty())
        writeFramePng(options.framePng, screen, wince::backend().screen().width(), wince::backend().screen().height());
    std::printf("%s", record.text().c_str());
    std::printf("%s", states.text().c_str());
    // The log closes with the platform: the sound's peak is told while it is open (the sound the
    // null sink had not yet taken when the game ended is a few milliseconds at most).
    std::printf("sound peak: %d\n", wince::NullAudioSink::peakSample());
    std::printf("steps: %lld, last frame hash: %016llx\n", static_cast<long long>(driver.steps()),
                static_cast<unsigned long long>(frame_probe::fnv1a64(screen.data(), screen.size())));
    std::fflush(stdout);
    int code = ApplicationImpl::instance().exitCode();
    shutdownPlatform();
    return code;
}
