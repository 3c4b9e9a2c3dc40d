#pragma once
// The whole game on the headless host, driven frame by frame on the test thread: a virtual clock
<<<<<<< HEAD
// that only the frame loop's sleep moves, the demo archive, a fresh save folder, the loop driver
// and a state log. The loaders read the demo archive's packs. The game's own sound queue, sound
// settings, save record, sprites and generator run; the sound plays into a manual sink that only
// the test renders, so a sound ends when the test says, and the queue's carried-out commands are
// recorded. The screens the core calls are replaced by small fakes (FakeWorld) that behave as the
// core relies on: the loading bar skips the frame's sleep, message boxes answer taps on their yes
// and no rows, the main menu enters the state of the item tapped.
=======
// that only the frame loop's sleep moves, the demo archive's constants, descriptor, start-up and
// text packs plus empty sprite and font packs, a fresh save folder, the loop driver and a state
// log. The front-end screens are the game's own; the session's sprite pack is empty, so the
// front-end load's last step puts in two small menu sprites: a one-colour background (sprite 4)
// and the layout of the main menu's items (frame 27 of sprite 7). The other subsystems the core
// calls through its seams are replaced by small fakes (FakeWorld) that behave as the core relies
// on: a load step machine counts its steps, the sound queue records its commands and reports the
// music channel as the test says.
>>>>>>> wire-frontend

#include "game/core/FrameProbe.h"
#include "game/core/HalvixPlayer.h"
#include "game/core/InputQueue.h"
#include "game/core/LoopDriver.h"
#include "game/core/Quorvex.h"
#include "game/core/Util.h"
#include "game/core/cGame.h"
<<<<<<< HEAD
#include "game/core/seams/FrontEndSeam.h"
#include "game/core/seams/PromoSeam.h"
#include "game/data/StringTable.h"
#include "tests/sound/SoundFixture.h"
=======
#include "game/core/seams/LoaderSeam.h"
#include "game/core/seams/MathSeam.h"
#include "game/core/seams/RaceSeam.h"
#include "game/core/seams/SaveSeam.h"
#include "game/core/seams/SoundSeam.h"
#include "game/core/seams/SpriteSeam.h"
#include "game/sprites/ASprite.h"
>>>>>>> wire-frontend

#include "platform/app/ApplicationImpl.h"
#include "platform/app/InputScript.h"
#include "platform/app/ProcessStart.h"
#include "runtime/Log.h"
#include "runtime/StringConstants.h"
#include "runtime/Thread.h"
<<<<<<< HEAD
#include "tools/formats/BarReader.h"
#include "tools/formats/BarWriter.h"
#include "tools/formats/PackWriter.h"
#include "wince/AudioOutput.h"
=======
#include "tools/BarReader.h"
#include "tools/BarWriter.h"
#include "tools/PackWriter.h"
#include "tools/SpriteWriter.h"
>>>>>>> wire-frontend
#include "wince/Backend.h"
#include "wince/Clock.h"
#include "wince/HeadlessBackend.h"

#include <gtest/gtest.h>

<<<<<<< HEAD
#include <algorithm>
=======
#include <atomic>
>>>>>>> wire-frontend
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

<<<<<<< HEAD
// The archive the session plays: the demo archive the build makes.
inline std::vector<uint8_t> sessionArchive()
{
    return fileBytes(QM_DEMO_ARCHIVE);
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

// What the sound queue carried out, what the fakes saw and what they answer.
=======
// An archive name as the pool spells it ("/name"), without its leading '/'.
inline std::string entryName(const std::vector<std::string>& texts, int32_t constant)
{
    if (constant >= static_cast<int32_t>(texts.size()))
        return {};
    std::string name = texts[static_cast<size_t>(constant)];
    if (!name.empty() && name[0] == '/')
        name.erase(0, 1);
    return name;
}

// The demo archive without its promotion file (so the main menu shows no promotion items), with
// a sprite pack and a font pack of empty entries added where it has none (the loaders that would
// read them are fakes here).
inline std::vector<uint8_t> sessionArchive()
{
    std::vector<uint8_t> demo = fileBytes(QM_DEMO_ARCHIVE);
    tools::ArchiveIndex index = tools::readArchiveIndex(demo);
    tools::ArchiveWriter archive;
    std::vector<std::string> texts = poolTexts(tools::readArchiveEntry(demo, "constants.bin"));
    std::string promotion = entryName(texts, tolv::sc::kPromotionFile);
    std::u16string promotionName(promotion.begin(), promotion.end());
    for (const tools::ArchiveRecord& record : index.records) {
        auto data = tools::entryData(demo, record);
        if (data && std::u16string_view(record.name) != promotionName)
            archive.add(std::u16string_view(record.name), std::vector<uint8_t>(data->begin(), data->end()));
    }
    for (int32_t constant : { tolv::sc::kSpritePack, tolv::sc::kFontPack }) {
        if (constant >= static_cast<int32_t>(texts.size()))
            continue;
        std::string name = texts[static_cast<size_t>(constant)];
        if (!name.empty() && name[0] == '/')
            name.erase(0, 1);
        if (archive.contains(name))
            continue;
        tools::PackWriter pack;
        for (int i = 0; i < 40; ++i)
            pack.addEmpty();
        archive.add(std::string_view(name), pack.finish().base);
    }
    return archive.finish();
}

// The main menu's items in the session: their layout markers (frame 27 of sprite 7) at
// (kMenuItemX, kMenuItemY + p * kMenuItemStep) for shown position p, left of the message boxes'
// answer rows; the menu's background (sprite 4, frame 0) all kMenuColour, its other frames empty.
inline constexpr int32_t kMenuItemX = 100, kMenuItemY = 40, kMenuItemStep = 50;
inline constexpr uint32_t kMenuColour = 0xFF202060;

inline ASprite* menuSprite(const tools::sprite::Sprite& description)
{
    std::vector<uint8_t> bytes = tools::sprite::writeSprite(description);
    ByteArray* data = ByteArray::create(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        data->set(static_cast<int32_t>(i), static_cast<int8_t>(bytes[i]));
    ASprite* sprite = ASprite::create();
    sprite->load(data, 0, 0xFFFFFF, 1);
    return sprite;
}

// Sprites 4 and 7 of the main menu into cGame::sprites.
inline void installMenuSprites()
{
    using namespace tools::sprite;
    ObjectArray* sprites = cGame::sprites;
    if (!sprites)
        return;
    Sprite background;
    Module fill;
    fill.kind = ModuleKind::FillRect;
    fill.width = 640;
    fill.height = 480;
    fill.colour = kMenuColour;
    background.modules = { fill };
    background.frames = { { { { 0, 0, 0, 0 } }, {} } };
    // The frames the menus paint over and around it (up to 10 for the help pages), empty.
    background.frames.resize(16);
    sprites->set(4, menuSprite(background));
    Sprite layout;
    Module marker;
    marker.kind = ModuleKind::Marker;
    marker.width = 1;
    marker.height = 1;
    layout.modules = { marker };
    for (int32_t f = 0; f < 35; ++f) {
        Frame frame;
        for (int32_t p = 0; f == 27 && p < 9; ++p)
            frame.parts.push_back({ 0, kMenuItemX, kMenuItemY + p * kMenuItemStep, 0 });
        layout.frames.push_back(frame);
    }
    sprites->set(7, menuSprite(layout));
}

// The session's virtual clock. workInNextFrame(ms) makes the next frame take ms: the clock moves
// on by ms at its first reading after that frame's start was taken (cGame::frameStartTime).
class SessionClock : public wince::Clock {
public:
    SessionClock(uint32_t startTick, int64_t startWall, bool autoAdvance) : m_clock(startTick, startWall, autoAdvance) { }
    void workInNextFrame(uint32_t ms)
    {
        m_work = ms;
        m_startBefore = cGame::frameStartTime;
        m_armed = true;
    }
    uint32_t tickMs() override
    {
        if (m_armed && cGame::frameStartTime != m_startBefore) {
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

// What the fakes saw and what they answer.
>>>>>>> wire-frontend
struct FakeWorld {
    struct Command {
        int32_t channel;
        int32_t kind;
        int32_t sound;
    };
    std::vector<Command> commands;
<<<<<<< HEAD
    int32_t messageOpenedFrame = 0;
=======
    int stopAlls = 0;
    int soundUpdates = 0;
    bool musicPlaying = false;
    int32_t currentMusic = -1;
    std::vector<int32_t> played; // Util::playSound ids
    int settingsApplied = 0;
    int8_t musicOnWhenApplied = -1;
    int8_t effectsOnWhenApplied = -1;
    int saves = 0;
    int reads = 0;
    int logoFrames = 3;
    std::vector<int32_t> raceStatesRun;
>>>>>>> wire-frontend
};

inline int countCommands(const std::vector<FakeWorld::Command>& commands, int32_t channel, int32_t kind)
{
    return static_cast<int>(std::count_if(commands.begin(), commands.end(), [&](const auto& c) { return c.channel == channel && c.kind == kind; }));
}

}

class GameSession : public ::testing::Test {
protected:
    // The landscape box both forms of the message box take as yes: the full-screen question's
    // first row (245 .. 295) and the exit confirmation's (270 .. 310) share it.
    static constexpr int kYesX = 224, kYesY = 270, kAnswerW = 188, kAnswerH = 25;
    // Frames a freshly opened full-screen question ignores the stylus.
    static constexpr int kMessageDeafFrames = 7;

    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(QM_DEMO_ARCHIVE)) << "the demo archive is built by the demo_archive target";
        ASSERT_FALSE(m_data.path().empty());
        ASSERT_FALSE(m_save.path().empty());
        resetAllSeams();
        InputQueue::game().clear();
        m_world = {};
        installFakes();
        {
            std::vector<uint8_t> bytes = game_test::sessionArchive();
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
        game_test::FakeWorld* w = &m_world;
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
        resetAllSeams();
        InputQueue::game().clear();
    }

    // Without the driver the game runs on its own thread, as in the program.
    virtual bool useLoopDriver() const { return true; }

    // The fakes every session starts with; a test changes single hooks after SetUp.
    virtual void installFakes()
    {
        game_test::FakeWorld& w = m_world;
<<<<<<< HEAD

        auto& front = FrontEndSeam::hooks();
        front.clearScreen = [] { fill(0); };
        front.paintLoadingBar = [](int32_t, int32_t, int32_t value, int32_t max) {
            cGame::skipFrameSleep = 1;
            fill(0x003300 + (max ? value * 255 / max : 0));
        };
        front.openMessageBox = [&w](CharArray*, int32_t, int32_t) {
            cGame::messageAnswer = 0;
            w.messageOpenedFrame = cGame::frameCount;
        };
        auto answerByTouch = [&w] {
            if (cGame::frameCount - w.messageOpenedFrame < kMessageDeafFrames || !cGame::pointerReleasedFlag)
                return;
            if (cGame::isPointerInRect(kYesX, kYesY, kAnswerW, kAnswerH))
                cGame::messageAnswer = 1;
            else if (cGame::isPointerInRect(kNoX, kNoY, kAnswerW, kAnswerH))
                cGame::messageAnswer = -1;
        };
        front.paintMessageScreen = answerByTouch;
        front.paintMessageBox = [answerByTouch](int32_t, int32_t) { answerByTouch(); };
        front.paintTextLine = [](int32_t y, int32_t, int32_t, int32_t) { return y + 55; };
        front.mainMenuInput = [] { return cGame::pointerReleasedFlag != 0; };
        front.runMainMenu = [](bool chosen) {
            fill(0x202060);
            if (!chosen)
                return;
            static constexpr int32_t items[] = { 46, 35, 27, 3, 5, 15, 17, 16, 0 };
            int32_t row = cGame::hitTestRows(kMenuX, kMenuY, kMenuW, kMenuH, 0, kMenuStep, 9);
            cGame::clearPointers();
            if (row < 0)
                return;
            if (items[row] == 0)
                cGame::setState(cGame::kStateExitConfirm);
            else
                cGame::setState(items[row]);
        };
        auto backOnRightSoftKey = [] {
            if (cGame::isPointerInZone(14) && cGame::pointerReleasedFlag)
                cGame::setState(cGame::kStateMainMenu);
        };
        front.updateOptions = backOnRightSoftKey;
        front.paintOptions = [] { fill(0x404040); };
        front.handleMenuTouch = backOnRightSoftKey;
        front.paintDescription = [] { fill(0x606060); };
        front.paintScreen17 = [] { fill(0x808080); };

        PromoSeam::hooks().initialize = [](Object*, Object*, int32_t, int32_t, Object*) { };
=======
        auto& sound = SoundSeam::hooks();
        sound.initSound = [](int32_t, int32_t) { Util::channelVolume = IntArray::create(2); };
        sound.queueCommand = [&w](int32_t ch, int32_t kind, int32_t a, int32_t, int32_t, int32_t) { w.commands.push_back({ ch, kind, a }); };
        sound.stopAll = [&w] { ++w.stopAlls; };
        sound.update = [&w] { ++w.soundUpdates; };
        sound.getCurrentSound = [&w](int32_t ch) { return ch == 0 ? w.currentMusic : -1; };
        sound.isSoundPlayingGuarded = [&w](int32_t ch) { return ch == 0 && w.musicPlaying; };
        sound.playSound = [&w](int32_t id, int32_t ch, int32_t) {
            IntArray* volumes = Util::channelVolume;
            if (volumes && volumes->get(ch) != 0)
                w.played.push_back(id);
        };
        sound.applySoundSettings = [&w] {
            ++w.settingsApplied;
            w.musicOnWhenApplied = cGame::musicOn;
            w.effectsOnWhenApplied = cGame::effectsOn;
            if (IntArray* volumes = Util::channelVolume) {
                volumes->set(0, cGame::musicOn ? 100 : 0);
                volumes->set(1, cGame::effectsOn ? 100 : 0);
            }
        };
        sound.setMasterVolume = [](int32_t) { };

        auto& save = SaveSeam::hooks();
        save.saveLoad = [&w](bool write, bool) {
            (write ? w.saves : w.reads) += 1;
            return true;
        };
        save.resetProgress = [] { };
        save.isSaveBusy = [] { return false; };

        auto& loaders = LoaderSeam::hooks();
        loaders.loadSpriteSlot = [](int32_t, bool) { };
        loaders.freeSpriteSlot = [](int32_t) { };
        loaders.loadStartup = [](int32_t, int32_t, int32_t) { };
        loaders.loadFont = [](int32_t, int32_t) { };
        // The screens draw the archive's texts.
        loaders.loadTextTable = [] { cGame::loadTextTable(); };
        loaders.loadFrontEndStep = [] {
            cGame::loadStep += 1;
            if (cGame::loadStep < 22)
                return false;
            game_test::installMenuSprites();
            return true;
        };

        auto& sprites = SpriteSeam::hooks();
        sprites.getAFrameCount = [&w](Object*, int32_t) { return w.logoFrames; };
        sprites.paintAnimFrame = [](Object*, int32_t, int32_t, int32_t, int32_t, int32_t) { };
        sprites.paintFrame = [](Object*, int32_t, int32_t, int32_t, int32_t) { };
        sprites.buildModuleImages = [](Object*, int32_t, int32_t, int32_t, int32_t) { };
        sprites.freeSourceData = [](Object*) { };
        sprites.selectFontPalette = [](int32_t, int32_t) { };
        sprites.drawCharsFont = [](CharArray*, int32_t, int32_t, int32_t, int32_t) { };
        sprites.shareScratchBuffer = [](IntArray*) { };

        auto& race = RaceSeam::hooks();
        race.runRaceState = [&w](int32_t state) { w.raceStatesRun.push_back(state); };
        race.playerExists = [] { return false; };
        race.objectivesExist = [] { return false; };
        race.gravityUp = [] { return 20; };
        race.gravityDown = [] { return 10; };
        race.setTrickRecording = [](bool) { };
        race.recordComboKey = [](int32_t) { };

        MathSeam::hooks().randomRange = [](int32_t min, int32_t) { return min; };
>>>>>>> wire-frontend
    }

    static void fill(int32_t colour)
    {
        if (javax_microedition_lcdui_Graphics* g = cGame::currentGraphics) {
            g->setColor(colour);
            g->fillRect(0, 0, 640, 480);
        }
    }

    // A tone of `ms` milliseconds in sound slot `slot`, as the sound loads would read it (the
    // session's loaders are fakes). The boot must have made the queue and read the media types.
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
        return m_driver->runUntil([state] { return cGame::gameState == state; }, limit);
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
    // A tap on main menu item `item` (0..8) at its shown position: items that are hidden (the
    // promotion's, while it is not available) take none.
    void tapMenuItem(int item)
    {
        int position = 0;
        for (int i = 0; i < item; ++i)
            position += cGame::isMenuItemEnabled(i) ? 1 : 0;
        tap(game_test::kMenuItemX, game_test::kMenuItemY + position * game_test::kMenuItemStep);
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
        ASSERT_TRUE(runUntilState(cGame::kStateSoundQuestion)) << m_states->text();
        for (int i = 0; i < kMessageDeafFrames; ++i)
            step();
        tap(kYesX + kAnswerW / 2, kYesY + kAnswerH / 2);
        ASSERT_TRUE(runUntilState(cGame::kStateTitle, 10)) << m_states->text();
        tap(320, 240);
        ASSERT_TRUE(runUntilState(cGame::kStateMainMenu, 10)) << m_states->text();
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
    game_test::FakeWorld m_world;
    std::unique_ptr<wince::ScopedManualAudio> m_audio;
    bool m_started = false;
};
