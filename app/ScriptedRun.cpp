#include "app/ScriptedRun.h"

#include "game/machine/FrameProbe.h"
#include "game/machine/LoopDriver.h"
#include "game/machine/FrameDriver.h"
#include "game/base/Career.h"
#include "game/base/GameState.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/GameTables.h"
#include "game/base/KeyInput.h"
#include "game/race/Objective.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceTiming.h"
#include "game/race/RaceView.h"
#include "game/race/TrickScoring.h"
#include "game/race/cEntity.h"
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
#include <functional>
#include <limits>
#include <set>
#include <string>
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
    // Every line drawn is also handed to `also` (when given), in the order it is drawn.
    explicit RunRecord(std::function<void(std::u16string_view)> also = {})
    {
        text_probe::setObserver([this, also](std::u16string_view line) {
            m_drawn.insert(std::u16string(line));
            if (also)
                also(line);
        });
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

// With QM_RIDE_LOG set (and not 0), a line for every frame of a ride (the countdown, the race, a
// fall's respawn, the race's end pause), so that two rides can be compared frame by frame:
//   "ride F S: keys=K,... FIELD=VALUE ... hud: LINE | LINE ..."
// F the frame, S the state whose handler ran in it; the keys the frame read (game keys 1 to 14);
// the trick key buffer; the player's place on the track, motion, rider state and trick, and his
// place among the riders; the score and the trick combination; the race statistics and the race
// record; each objective as achieved:progress:pending:target:repeats and this race's new flags;
// the HUD's banner (animation:frame:finished, ":text" with a text) and the lines of text the
// frame drew, in their order. Nothing of what the random generator draws for the picture (spray,
// the score burst's place) is in it, nor anything of the opponents but the player's place.
class RideRecord {
public:
    RideRecord()
    {
        const char* value = std::getenv("QM_RIDE_LOG");
        m_on = value && *value && std::string_view(value) != "0";
    }
    // A line of text drawn in the frame running now.
    void drawn(std::u16string_view line)
    {
        if (m_on)
            m_lines.emplace_back(line);
    }

    // After each step of the run.
    void note()
    {
        if (!m_on)
            return;
        const long long frame = static_cast<long long>(GameState::frameCounter);
        if (frame == m_frame)
            return;
        m_frame = frame;
        // The frame ran the handler of the state the step before left: a change of state takes
        // effect in the next frame.
        const int32_t state = m_state;
        m_state = GameState::gameState;
        cEntity* p = RaceStatics::player;
        const bool riding = state == GameState::kStateCountdown || state == GameState::kStateRace
            || state == GameState::kStateRespawn || state == GameState::kStateRaceEndPause;
        if (riding && p) {
            m_line = "ride " + std::to_string(frame) + " " + std::to_string(state) + ":";
            noteInput();
            noteRider(p);
            noteScore();
            noteHud();
            m_text += m_line + "\n";
        }
        m_lines.clear();
    }
    const std::string& text() const { return m_text; }

private:
    void field(const char* name, int64_t value) { m_line += std::string(" ") + name + "=" + std::to_string(value); }
    void list(const char* name, IntArray* values)
    {
        m_line += std::string(" ") + name + "=";
        for (int32_t i = 0; values && i < values->count(); ++i)
            m_line += (i ? "," : "") + std::to_string(values->get(i));
    }

    void noteInput()
    {
        m_line += " keys=";
        for (int32_t k = 1; k < KeyInput::kGameKeys; ++k)
            m_line += (k > 1 ? "," : "") + std::to_string(KeyInput::snapshotOf(k));
        field("crec", TrickScoring::comboRecording);
        field("ccount", TrickScoring::comboCount);
        field("ctime", TrickScoring::comboTimeout);
        list("ckeys", GameTables::comboKeys);
    }

    void noteRider(cEntity* p)
    {
        field("seg", p->segment);
        field("sub", p->subPosition);
        field("lap", p->lap);
        field("lat", p->lateral);
        field("h", p->height);
        field("plat", p->platformHeight);
        field("spd", p->speed);
        field("tgt", p->targetSpeed);
        field("vs", p->verticalSpeed);
        field("gear", p->gear);
        field("lean", p->lean);
        field("turn", p->turnAngle);
        field("rate", p->turnRate);
        field("rateB", p->turnRateB);
        field("ret", p->turnReturnRate);
        field("st", p->state);
        field("fall", p->fallen);
        field("air", p->airborne);
        field("grind", p->grinding);
        field("surf", p->onSurface);
        field("face", p->facingLeft);
        field("trick", p->trickPending ? p->trickId : -1);
        field("phase", p->trickPhase);
        field("anim", p->anim);
        field("bal", p->balance);
        field("place", RaceProgressStatics::opponentsAhead);
    }

    void noteScore()
    {
        field("score", Career::score);
        field("land", TrickScoring::landingScore);
        field("boost", RaceStatics::boostMeter);
        field("combo", TrickScoring::comboPoints);
        field("base", TrickScoring::trickBasePoints);
        field("idx", TrickScoring::trickIndex);
        field("run", TrickScoring::trickInProgress);
        field("pts", TrickScoring::trickPoints);
        field("shown", TrickScoring::displayedScore);
        field("ramps", RaceStatics::rampsEntered);
        field("falls", RaceStatics::fallCount);
        field("time", RaceTiming::raceTimeMs);
        list("stats", Career::raceStats);
        list("record", TrickScoring::raceEventRecord);
        m_line += " obj=";
        ObjectArray* objectives = Career::objectives;
        for (int32_t i = 0; objectives && i < objectives->count(); ++i) {
            Object* object = objectives->get(i);
            if (!object || object->classId != Objective::kClassId)
                continue;
            Objective* o = static_cast<Objective*>(object);
            m_line += (i ? "," : "") + std::to_string(o->achieved) + ":" + std::to_string(o->progress) + ":" + std::to_string(o->pending)
                + ":" + std::to_string(o->target) + ":" + std::to_string(o->repeatsDone);
        }
        m_line += "/";
        BoolArray* fresh = Career::objectiveNewFlags;
        for (int32_t i = 0; fresh && i < fresh->count(); ++i)
            m_line += fresh->get(i) ? "1" : "0";
    }

    void noteHud()
    {
        ASpriteInstance* banner = RaceView::hudBanner;
        m_line += " banner=";
        if (banner) {
            m_line += std::to_string(banner->anim) + ":" + std::to_string(banner->aframe) + ":" + std::to_string(banner->finished);
            if (RaceView::hudBannerText)
                m_line += ":text";
        } else {
            m_line += "none";
        }
        m_line += " hud:";
        for (size_t i = 0; i < m_lines.size(); ++i)
            m_line += (i ? " | " : " ") + logText(m_lines[i]);
    }

    bool m_on = false;
    long long m_frame = -1;
    int32_t m_state = -1;
    std::vector<std::u16string> m_lines;
    std::string m_line;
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
    RideRecord ride;
    RunRecord record([&ride](std::u16string_view line) { ride.drawn(line); });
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
        ride.note();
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
        ride.note();
        record.note();
        torture.note();
    }
    uint64_t newest = ~uint64_t { 0 };
    wince::backend().screen().copyIfNewer(newest, screen);
    if (!options.framePng.empty())
        writeFramePng(options.framePng, screen, wince::backend().screen().width(), wince::backend().screen().height());
    std::printf("%s", record.text().c_str());
    std::printf("%s", ride.text().c_str());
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
