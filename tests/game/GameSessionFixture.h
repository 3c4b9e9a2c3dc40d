#pragma once
// The whole game on the headless host, driven frame by frame on the test thread: a virtual clock
// that only the frame loop's sleep moves, the demo archive, a fresh save folder, the loop driver
// and a state log. The game runs as it is: the loaders read the demo archive's packs (its
// sprites, fonts and texts), the front-end screens, message boxes and promotion screen are the
// game's own, and so are the sound queue, sound settings, save record and generator. The sound
// plays into a manual sink that only the test renders, so a sound ends when the test says, and
// the queue's carried-out commands are recorded.

#include "game/machine/FrameProbe.h"
#include "game/base/HalvixPlayer.h"
#include "game/machine/InputQueue.h"
#include "game/machine/LoopDriver.h"
#include "game/machine/Quorvex.h"
#include "game/base/Util.h"
#include "game/base/LifecycleStatics.h"
#include "game/machine/StateMachine.h"
#include "game/frontend/MainMenu.h"
#include "game/base/StringTable.h"
#include "game/sprites/ASprite.h"
#include "game/base/GameState.h"
#include "tests/sound/SoundFixture.h"

#include "platform/app/ApplicationImpl.h"
#include "platform/app/InputScript.h"
#include "platform/app/ProcessStart.h"
#include "runtime/Log.h"
#include "runtime/StringConstants.h"
#include "runtime/Thread.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/BarWriter.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/PackWriter.h"
#include "tools/formats/SpriteReader.h"
#include "tools/formats/SpriteWriter.h"
#include "wince/AudioOutput.h"
#include "wince/Backend.h"
#include "wince/Clock.h"
#include "wince/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace game_test {

inline std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "QmGame-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The archive the session plays: the demo archive the build makes.
inline std::vector<uint8_t> sessionArchive()
{
    return fileBytes(QM_DEMO_ARCHIVE);
}

// The demo archive without its promotion file, so that the main menu shows no promotion items.
inline std::vector<uint8_t> archiveWithoutPromotion()
{
    std::vector<uint8_t> demo = fileBytes(QM_DEMO_ARCHIVE);
    std::vector<std::u16string> pool = tools::readConstants(tools::readArchiveEntry(demo, "/constants.bin"));
    std::u16string promotion = pool.at(static_cast<size_t>(tolv::sc::kPromotionFile));
    if (!promotion.empty() && promotion[0] == u'/')
        promotion.erase(0, 1);
    tools::ArchiveWriter archive;
    for (const tools::ArchiveRecord& record : tools::readArchiveIndex(demo).records) {
        auto data = tools::entryData(demo, record);
        if (data && std::u16string_view(record.name) != promotion)
            archive.add(std::u16string_view(record.name), std::vector<uint8_t>(data->begin(), data->end()));
    }
    return archive.finish();
}

// Where the main menu puts its items in `archive`: the marker points of frame 27 of the button
// sprite (sprite 7 of the sprite pack), one per shown item in order, read with the tools' readers
// (so a thread besides the game's can use them too).
inline std::vector<std::pair<int32_t, int32_t>> menuItemPoints(const std::vector<uint8_t>& archive)
{
    constexpr int32_t kButtonSprite = 7, kLayoutFrame = 27;
    constexpr uint8_t kNotAMarkerPoint = 0x10;
    std::vector<std::u16string> pool = tools::readConstants(tools::readArchiveEntry(archive, "/constants.bin"));
    tools::ArchiveIndex index = tools::readArchiveIndex(archive);
    const std::u16string& name = pool.at(static_cast<size_t>(tolv::sc::kSpritePack));
    const tools::ArchiveRecord* base = index.find(std::u16string_view(name));
    if (!base)
        return {};
    std::vector<std::span<const uint8_t>> files { *tools::entryData(archive, *base) };
    for (int32_t i = 1; i < tools::packFileCount(files[0]); ++i) {
        std::u16string subName = tools::subPackName(name, pool.at(static_cast<size_t>(tolv::sc::kSubPackSeparator)), i);
        const tools::ArchiveRecord* sub = index.find(std::u16string_view(subName));
        if (!sub)
            return {};
        files.push_back(*tools::entryData(archive, *sub));
    }
    tools::PackContents pack = tools::readPack(files);
    tools::sprite::Sprite buttons = tools::sprite::readSprite(pack.entries.at(kButtonSprite).payload);
    std::vector<std::pair<int32_t, int32_t>> points;
    for (const tools::sprite::FrameModule& part : buttons.frames.at(kLayoutFrame).parts) {
        if (!(part.flags & kNotAMarkerPoint) && buttons.modules.at(static_cast<size_t>(part.module)).kind == tools::sprite::ModuleKind::Marker)
            points.push_back({ part.x, part.y });
    }
    return points;
}

inline ByteArray* managedCopy(const std::vector<uint8_t>& bytes)
{
    ByteArray* array = ByteArray::create(static_cast<int32_t>(bytes.size()));
    if (array)
        std::memcpy(array->data, bytes.data(), bytes.size());
    return array;
}

// The index of `type` in the media-type table the boot read from the archive, or -1.
inline int32_t mediaTypeIndex(const char* type)
{
    ObjectArray* table = StringTable::packStrings;
    size_t length = std::strlen(type);
    for (int32_t i = 0; table && i < table->count(); ++i) {
        auto* entry = static_cast<ByteArray*>(table->get(i));
        if (entry && static_cast<size_t>(entry->count()) == length && std::memcmp(entry->data, type, length) == 0)
            return i;
    }
    return -1;
}

// A sprite the game loads from `description`.
inline ASprite* spriteOf(const tools::sprite::Sprite& description)
{
    ASprite* sprite = ASprite::create();
    sprite->load(managedCopy(tools::sprite::writeSprite(description)), 0, 0xFFFFFF, 1);
    return sprite;
}

// The session's virtual clock. workInNextFrame(ms) makes the next frame take ms: the clock moves
// on by ms at its first reading after that frame's start was taken (LifecycleStatics::frameStartTime).
class SessionClock : public wince::Clock {
public:
    SessionClock(uint32_t startTick, int64_t startWall, bool autoAdvance) : m_clock(startTick, startWall, autoAdvance) { }
    void workInNextFrame(uint32_t ms)
    {
        m_work = ms;
        m_startBefore = LifecycleStatics::frameStartTime;
        m_armed = true;
    }
    uint32_t tickMs() override
    {
        if (m_armed && LifecycleStatics::frameStartTime != m_startBefore) {
            m_armed = false;
            m_clock.advance(m_work);
        }
        return m_clock.tickMs();
    }
    int64_t wallMs() override { return m_clock.wallMs(); }
    void sleepMs(uint32_t ms) override { m_clock.sleepMs(ms); }
    bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t ms, const std::function<bool()>& ready) override
    {
        return m_clock.waitFor(lock, cv, ms, ready);
    }
    void advance(uint32_t ms) { m_clock.advance(ms); }
    void setAutoAdvance(bool on) { m_clock.setAutoAdvance(on); }

private:
    wince::VirtualClock m_clock;
    std::atomic<bool> m_armed { false };
    uint32_t m_work = 0;
    int64_t m_startBefore = 0;
};

// What the sound queue carried out.
struct SoundLog {
    struct Command {
        int32_t channel;
        int32_t kind;
        int32_t sound;
    };
    std::vector<Command> commands;
};

inline int countCommands(const std::vector<SoundLog::Command>& commands, int32_t channel, int32_t kind)
{
    return static_cast<int>(std::count_if(commands.begin(), commands.end(), [&](const auto& c) { return c.channel == channel && c.kind == kind; }));
}

}

class GameSession : public ::testing::Test {
protected:
    // The landscape box both forms of the message box take as yes: the full-screen question's
    // first row (245 .. 295) and the exit confirmation's (270 .. 310) share it.
    static constexpr int kYesX = 224, kYesY = 270, kAnswerW = 188, kAnswerH = 25;
    // Frames to let pass after a full-screen question opens before tapping it: it ignores the
    // stylus for seven frames, and the tap's press has to come after them, since the answer is
    // the button selected while the stylus was down.
    static constexpr int kMessageDeafFrames = 8;

    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(QM_DEMO_ARCHIVE)) << "the demo archive is built by the demo_archive target";
        ASSERT_FALSE(m_data.path().empty());
        ASSERT_FALSE(m_save.path().empty());
        InputQueue::game().clear();
        m_sounds = {};
        {
            std::vector<uint8_t> bytes = archive();
            std::ofstream out(m_data.path() + "/data.bar", std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        m_scopedClock = std::make_unique<wince::ScopedClock>(m_clock);
        m_startTick = m_clock.tickMs();
        wince::BackendConfig host;
        host.keyProfile = wince::KeyProfile::Device;
        m_backend = std::make_unique<wince::HeadlessBackend>(host);
        m_log = std::make_unique<tolv::LogCapture>();
        m_states = std::make_unique<StateLog>();
        if (useLoopDriver())
            m_driver = std::make_unique<GameLoopDriver>();
        LaunchOptions options;
        options.backend = m_backend.get();
        options.dataFolder = m_data.path();
        options.saveFolder = m_save.path();
        options.objectsHeapSize = 4 << 20;
        options.movableHeapSize = 8 << 20;
        ASSERT_EQ(startPlatform(options), StartResult::Started) << m_log->text();
        m_started = true;
        // The host's silent sink is replaced by one that plays only when the test renders.
        m_audio = std::make_unique<wince::ScopedManualAudio>();
        game_test::SoundLog* w = &m_sounds;
        HalvixPlayer::setCommandObserver([w](int32_t channel, const int32_t* c) { w->commands.push_back({ channel, c[0], c[1] }); });
    }

    void TearDown() override
    {
        if (m_started)
            shutdownPlatform();
        HalvixPlayer::setCommandObserver(nullptr);
        m_audio.reset();
        m_driver.reset();
        m_states.reset();
        m_log.reset();
        m_backend.reset();
        m_scopedClock.reset();
        InputQueue::game().clear();
    }

    // Without the driver the game runs on its own thread, as in the program.
    virtual bool useLoopDriver() const { return true; }

    // The archive in the session's data folder.
    virtual std::vector<uint8_t> archive() const { return game_test::sessionArchive(); }

    // A tone of `ms` milliseconds in sound slot `slot`, in place of what the sound loads read. The
    // boot must have made the queue and read the media types.
    static void putTone(int32_t slot, int32_t ms)
    {
        int32_t wave = game_test::mediaTypeIndex("audio/x-wav");
        ASSERT_GE(wave, 0);
        std::vector<uint8_t> pcm(static_cast<size_t>(22050 * ms / 1000), 200);
        HalvixPlayer::setSoundData(game_test::managedCopy(sound_test::waveFile(pcm, 1, 8, 22050)), wave, slot, 0);
    }

    bool step() { return m_driver->step(); }
    // Steps until the game is in `state`; false when it is not within `limit` steps.
    bool runUntilState(int32_t state, int64_t limit = 600)
    {
        return m_driver->runUntil([state] { return GameState::gameState == state; }, limit);
    }

    // Host events in the program's --script format, due `afterMs` from now.
    void script(const std::string& text)
    {
        std::vector<ScriptedEvent> events;
        std::string error;
        ASSERT_TRUE(parseInputScript(text, events, error)) << error;
        for (const ScriptedEvent& e : events)
            m_backend->schedule(elapsedMs() + e.atMs, e.event);
    }
    // The window point over a landscape point of the game.
    std::string windowPoint(int lx, int ly)
    {
        int wx = 0, wy = 0;
        m_backend->presentation().deviceToWindow(480 - ly, lx, wx, wy);
        return std::to_string(wx) + " " + std::to_string(wy);
    }
    // A tap (press, then release 100 ms later) at a landscape point, starting now.
    void tap(int lx, int ly)
    {
        std::string at = windowPoint(lx, ly);
        script("0 down " + at + "\n100 up " + at + "\n");
    }
    void tapRightSoftKey() { tap(600, 440); }
    // A tap on main menu item `item` (0..8) at the archive's marker of its shown position: items
    // that are hidden (the promotion's, while it is not available) take none.
    void tapMenuItem(int item)
    {
        int position = 0;
        for (int i = 0; i < item; ++i)
            position += MainMenu::isMenuItemEnabled(i) ? 1 : 0;
        std::vector<std::pair<int32_t, int32_t>> points = game_test::menuItemPoints(archive());
        ASSERT_LT(static_cast<size_t>(position), points.size()) << "the archive's menu layout has no marker for item " << item;
        tap(points[static_cast<size_t>(position)].first, points[static_cast<size_t>(position)].second);
    }

    uint32_t elapsedMs() { return m_clock.tickMs() - m_startTick; }

    // Compares the screen's hash; on a mismatch writes the screen as a PNG beside the test's
    // temporary files and says where, for a person to look at.
    void expectScreenHash(uint64_t expected, const std::string& name)
    {
        uint64_t actual = frame_probe::hashScreen();
        if (actual == expected)
            return;
        std::string png = (std::filesystem::temp_directory_path() / ("QmGame-" + name + ".png")).string();
        bool written = frame_probe::dumpScreenPng(png);
        ADD_FAILURE() << "screen " << name << ": hash " << std::hex << actual << ", expected " << expected
                      << (written ? "; the screen is in " + png : std::string("; no PNG could be written"));
    }

    // Through the start-up to the main menu, answering the sound question with yes.
    void bootToMainMenu()
    {
        ASSERT_TRUE(runUntilState(GameState::kStateSoundQuestion)) << m_states->text();
        for (int i = 0; i < kMessageDeafFrames; ++i)
            step();
        tap(kYesX + kAnswerW / 2, kYesY + kAnswerH / 2);
        ASSERT_TRUE(runUntilState(GameState::kStateTitle, 10)) << m_states->text();
        tap(320, 240);
        ASSERT_TRUE(runUntilState(GameState::kStateMainMenu, 10)) << m_states->text();
        // The tap that left the title is consumed; let the menu settle.
        step();
    }

    // Virtual time that only sleeps move (auto-advance), starting at a fixed tick.
    game_test::SessionClock m_clock { 1'000'000, 1'700'000'000'000, true };
    // The tick at the host's creation: script times count from it.
    uint32_t m_startTick = 0;
    std::unique_ptr<wince::ScopedClock> m_scopedClock;
    std::unique_ptr<wince::HeadlessBackend> m_backend;
    std::unique_ptr<tolv::LogCapture> m_log;
    std::unique_ptr<StateLog> m_states;
    std::unique_ptr<GameLoopDriver> m_driver;
    game_test::ScratchFolder m_data;
    game_test::ScratchFolder m_save;
    game_test::SoundLog m_sounds;
    std::unique_ptr<wince::ScopedManualAudio> m_audio;
    bool m_started = false;
};
