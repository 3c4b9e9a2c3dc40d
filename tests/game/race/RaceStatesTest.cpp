// The race states on the real race and renderer over a fixture track, frame by frame through the
// state machine (prologue, handler, epilogue) on a virtual 50 ms clock: the countdown's phases and
// camera ease, the pause menu and its questions, a restart, the respawn after a fall, the lap
// times, the finish and the wait before the results.

#include "game/base/HalvixPlayer.h"
#include "game/machine/InputQueue.h"
#include "game/base/SaveRecord.h"
#include "game/base/SoundSettings.h"
#include "game/base/Career.h"
#include "game/machine/FrameDriver.h"
#include "game/base/GameTables.h"
#include "game/base/KeyInput.h"
#include "game/base/LifecycleStatics.h"
#include "game/machine/RaceStates.h"
#include "game/machine/StateMachine.h"
#include "game/base/Util.h"
#include "game/data/SceneSelection.h"
#include "game/data/TrackTables.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/MessageBox.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceSetup.h"
#include "game/race/RaceStatics.h"
#include "game/race/cEntity.h"
#include "game/render/RaceHud.h"
#include "game/render/RenderStatics.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/CachedFrames.h"
#include "game/race/Objective.h"
#include "game/base/StringTable.h"
#include "game/render/SceneLayerStatics.h"
#include "game/base/GameState.h"
#include "game/machine/InputEvents.h"
#include "game/race/RaceTiming.h"
#include "game/race/TrickScoring.h"
#include "game/race/RaceView.h"
#include "tests/game/CharMap.h"
#include "tests/game/race/RaceProgressFixture.h"
#include "tests/sound/SoundFixture.h"

#include "classlib/io/ProductPaths.h"
#include "classlib/rms/FailingStoreFileSystem.h"
#include "classlib/rms/PosixStoreFileSystem.h"
#include "classlib/rms/RecordStore.h"
#include "classlib/rms/StoreFileSystem.h"
#include "platform/lcdui/Image.h"
#include "platform/lcdui/PixelFormat.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/StringConstants.h"
#include "tools/formats/SpriteWriter.h"
#include "wince/AudioOutput.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

namespace {

using race_test::kN;
constexpr int32_t kTick = 204; // (50 << 12) / 1000
constexpr int32_t kFinishMusic = 7;

// The menu font (font 1) of the tests: frame k >= 2 draws kGlyphChars[k] as one dot whose colour
// names the glyph and the palette, frame 1 the fallback glyph, frame 0 the metrics.
constexpr char16_t kGlyphChars[] = { 0, 0, u'T', u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9' };
constexpr int32_t kGlyphCount = 13;
constexpr int32_t kFontPalettes = 4;

uint32_t glyphColour(int32_t k, int32_t p) { return 0xFF00FC00u | uint32_t(k * 18) << 16 | uint32_t(p * 64); }
int32_t onScreen(uint32_t argb) { return static_cast<int32_t>(lcdui::argbFromRgb565(lcdui::toRgb565(argb))); }

ASprite* dotFont()
{
    using namespace tools::sprite;
    Sprite d;
    Module marker { ModuleKind::Marker, 0, 0, 0, {}, {}, {} };
    d.modules.push_back(marker);
    for (int32_t k = 0; k < kGlyphCount; ++k) {
        Module dot;
        dot.width = dot.height = 1;
        dot.pixels = { static_cast<uint8_t>(k) };
        d.modules.push_back(dot);
    }
    d.frames.push_back({ { { 0, 0, 0, 0 }, { 0, 0, 10, 0 }, { 0, 0, 12, 0 } }, {} });
    for (int32_t k = 1; k < kGlyphCount; ++k)
        d.frames.push_back({ { { 0, 6, 0, 0 }, { 1 + k, 0, 0, 0 } }, {} });
    for (int32_t p = 0; p < kFontPalettes; ++p) {
        std::vector<uint32_t> palette;
        for (int32_t k = 0; k < kGlyphCount; ++k)
            palette.push_back(glyphColour(k, p));
        d.palettes.push_back(palette);
    }
    d.encoding = kPacked4;
    std::vector<uint8_t> bytes = writeSprite(d);
    ByteArray* data = ByteArray::create(static_cast<int32_t>(bytes.size()));
    std::memcpy(data->data, bytes.data(), bytes.size());
    ASprite::gcAfterLoad = false;
    ASprite* font = ASprite::create();
    font->load(data, 0, 0xFFFFFF, 1);
    for (int32_t p = 0; p < kFontPalettes; ++p)
        font->buildModuleImages(p, 0, -1, -1);
    font->setCharMap(game_test::bucketCharMap(kGlyphChars, 2, kGlyphCount));
    return font;
}

// The HUD's idle pulse counts this start delay down by the frame's step in every HUD paint of
// the countdown and the race.
constexpr int32_t kPulseDelay = 1 << 30;

struct Transition {
    int64_t frame;
    int32_t from;
    int32_t to;
};

struct Command {
    int32_t channel;
    int32_t kind;
};

}

// The host's file system, counting the writes of the save store's record (record 1): each ends
// with the new file renamed over the record's file.
class CountingStoreFileSystem : public rms::PosixStoreFileSystem {
public:
    int renameFile(const std::string& from, const std::string& to) override
    {
        if (to.size() >= 6 && to.compare(to.size() - 6, 6, "_1.rms") == 0)
            ++recordWrites;
        return PosixStoreFileSystem::renameFile(from, to);
    }
    int recordWrites = 0;
};

class RaceStatesTest : public RaceProgressTest {
protected:
    tolv::RuntimeConfig config() override
    {
        tolv::RuntimeConfig c;
        c.objectsHeapSize = 8 << 20;
        c.movableHeapSize = 16 << 20;
        return c;
    }

    void SetUp() override
    {
        RaceProgressTest::SetUp();
        makeRidingPlayer();
        makeField(-1, 0);
        RaceProgressStatics::lapCount = 1;
        Career::careerMode = 0;
        SaveRecord::musicOn = 1;
        SaveRecord::effectsOn = 1;
        GameTables::cameraSlopeOffset = 6;
        GameTables::stateListA = intArray({ 3, 18, 6, 5, 4, 7, 8 });
        GameTables::stateListB = intArray({ 3, 6, 5, 4, 7, 8 });
        GameTables::stateListC = intArray({ 11, 12, 20, 21 });
        LifecycleStatics::menuSelections = IntArray::create(10);
        LifecycleStatics::menuHighlight = BoolArray::create(10);
        LifecycleStatics::eventCounters = IntArray::create(22);
        Career::objectives = nullptr;
        LifecycleStatics::running = 1;

        allocateRowTables();
        backBuffer = javax_microedition_lcdui_Image::createImage(640, 480);
        GameTables::backBufferGraphics = backBuffer->getGraphics();
        CachedFrames::textureTiles = ObjectArray::create(348);
        CachedFrames::textureSizes = ObjectArray::create(348);
        TrackTables::fogStart = TrackTables::kNoFog;
        RaceHud::hudPulsePhase = -1;
        RaceHud::hudPulseDelay = kPulseDelay;

        installSound();
        installSaveStore();
        ASprite::useLargeDecodeBuffer();
        LifecycleStatics::fonts = ObjectArray::create(7);
        LifecycleStatics::fonts->set(1, dotFont());
        InputQueue::game().clear();
        GameState::setTransitionObserver([this](int64_t frame, int32_t from, int32_t to, int32_t) {
            transitions.push_back({ frame, from, to });
        });
    }

    void TearDown() override
    {
        GameState::setTransitionObserver(nullptr);
        HalvixPlayer::setQueueObserver(nullptr);
        InputQueue::game().clear();
        RaceProgressTest::TearDown();
        m_audio.reset();
        rms::StoreFileSystem::install(nullptr);
        ProductPaths::setSaveFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(m_saveFolder, ignored);
    }

    // The real sound queue with the settings applied (music and effects on), playing into a
    // manual sink that only the test renders; every command is recorded as it is queued. The
    // finish music (sound 7) is a tone that lasts until the test plays it to its end.
    void installSound()
    {
        m_audio = std::make_unique<wince::ScopedManualAudio>();
        // The media-type names are read in the string table's encoding, as the archive's pool
        // names it; without it no name matches and the player made is a silent one that never
        // ends.
        StaticClass::pool()->set(tolv::sc::kTextEncoding, tolv::newString(std::u16string_view(u"UTF-8")));
        ObjectArray* types = ObjectArray::create(ByteArray::kClassId, 1);
        const char wav[] = "audio/x-wav";
        types->set(0, bytes(std::vector<uint8_t>(wav, wav + sizeof wav - 1)));
        StringTable::packStrings = types;
        Util::initSound(22, 100);
        HalvixPlayer::setSoundData(bytes(sound_test::waveFile(std::vector<uint8_t>(22050, 200), 1, 8, 22050)), 0, kFinishMusic, 0);
        SoundSettings::applySoundSettings();
        HalvixPlayer::setQueueObserver([this](int32_t channel, const int32_t* c) {
            commands.push_back({ channel, c[0] });
            if (c[0] == HalvixPlayer::Play)
                played.push_back({ channel, c[1] });
        });
    }
    static ByteArray* bytes(const std::vector<uint8_t>& v)
    {
        ByteArray* array = ByteArray::create(static_cast<int32_t>(v.size()));
        std::memcpy(array->data, v.data(), v.size());
        return array;
    }
    // The finish music plays to its end.
    void endMusic() { m_audio->renderMs(1500); }

    // The save record in a record store of the test's own folder.
    void installSaveStore()
    {
        std::string folder = (std::filesystem::temp_directory_path() / "QmRaceStates-XXXXXX").string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_saveFolder = folder;
        ProductPaths::setSaveFolder(m_saveFolder.string());
        rms::StoreFileSystem::install(&m_files);
        for (auto [n, text] : { std::pair { tolv::sc::kStoreFilePrefix, u"rms_" }, std::pair { tolv::sc::kStoreFileExtension, u".rms" },
                                std::pair { tolv::sc::kStoreRecordSeparator, u"_" }, std::pair { tolv::sc::kSaveStoreName, u"Career" } })
            StaticClass::pool()->set(n, tolv::newString(std::u16string_view(text)));
        Util::initSaveLayout(Util::kCareerEventCount);
        SaveRecord::initSaveTables();
    }

    // The texts font 1 left on the back buffer, one per row of its glyph dots, read left to
    // right, with the row's y.
    std::vector<std::pair<int32_t, std::string>> textRows()
    {
        std::map<int32_t, int32_t> glyphOf;
        for (int32_t k = 1; k < kGlyphCount; ++k)
            for (int32_t p = 0; p < kFontPalettes; ++p)
                glyphOf[onScreen(glyphColour(k, p))] = k;
        IntArray* rgb = IntArray::create(640 * 480);
        backBuffer->getRGB(rgb, 0, 640, 0, 0, 640, 480);
        std::map<int32_t, std::string> rows;
        for (int32_t y = 0; y < 480; ++y) {
            for (int32_t x = 0; x < 640; ++x) {
                auto found = glyphOf.find(rgb->get(y * 640 + x));
                if (found != glyphOf.end())
                    rows[y] += found->second >= 2 ? static_cast<char>(kGlyphChars[found->second]) : '?';
            }
        }
        return { rows.begin(), rows.end() };
    }

    static void allocateRowTables()
    {
        constexpr int32_t R = RenderStatics::kVisibleRows;
        for (auto* t : { &RenderStatics::rowSegment, &RaceView::rowStepX, &RaceView::rowStepZ, &RaceView::rowStepY,
                         &RenderStatics::rowHeading, &RenderStatics::rowClipLimit, &RaceView::rowDrop, &RenderStatics::rowDropScreen,
                         &RenderStatics::rowDropScreenNext, &RenderStatics::rowLeftSide, &RenderStatics::rowRightSide })
            *t = IntArray::create(2 * R + 2);
        for (auto* t : { &RaceView::rowX, &RaceView::rowZ, &RaceView::rowY, &RenderStatics::rowScale, &RenderStatics::rowClipLeft,
                         &RenderStatics::rowClipWidth, &RenderStatics::rowScreenX, &RenderStatics::rowScreenY, &RenderStatics::rowScreenWidth })
            *t = IntArray::create(2 * R + 3);
        RenderStatics::rowQuarterScale = IntArray::create(8 * R + 12);
        RenderStatics::rowEntityCount = ShortArray::create(2 * R + 2);
        ObjectArray* lists = ObjectArray::create(2 * R + 2);
        for (int32_t r = 0; r < 2 * R + 2; ++r)
            lists->set(r, ObjectArray::create(RenderStatics::kRowListLength));
        RenderStatics::rowEntities = lists;
    }

    // One frame as the frame driver runs it, 50 ms after the last.
    void frame()
    {
        LifecycleStatics::frameTime = LifecycleStatics::frameTime + 50;
        GameState::frameDelta = 50;
        GameState::frameCount += 1;
        GameState::frameCounter += 1;
        GameState::currentGraphics = GameTables::backBufferGraphics;
        FrameDriver::takeQueuedInput();
        StateMachine::runStateMachine();
        ASSERT_EQ(tolv::exceptionPending(), nullptr) << "state " << GameState::gameState;
        InputEvents::updateKeyHold();
        GameState::stateEntered = GameState::stateChanged;
        GameState::stateChanged = 0;
        ++frames;
    }

    // Frames until the game is in `state`; false when it is not within `limit` frames.
    bool runUntil(int32_t state, int32_t limit = 400)
    {
        for (int32_t i = 0; i < limit && GameState::gameState != state; ++i) {
            frame();
            if (HasFatalFailure())
                return false;
        }
        return GameState::gameState == state;
    }

    // The stylus as the platform delivers it: portrait points through the input queue, one
    // pointer transition taken per frame. (lx, ly) is a point of the landscape picture.
    static void post(InputEvent::Kind kind, int32_t lx, int32_t ly)
    {
        InputEvent e { kind, 480 - ly, lx, 0 };
        InputQueue::game().post(e);
    }
    // A tap: pressed in the next frame, released in the one after.
    static void tap(int32_t lx, int32_t ly)
    {
        post(InputEvent::Kind::PointerPressed, lx, ly);
        post(InputEvent::Kind::PointerReleased, lx, ly);
    }
    static void press(int32_t lx, int32_t ly) { post(InputEvent::Kind::PointerPressed, lx, ly); }
    // A tap's two frames.
    void tapFrames(int32_t lx, int32_t ly)
    {
        tap(lx, ly);
        frame();
        frame();
    }
    // The question box's yes (1) or no (-1) row tapped.
    void answerQuestion(int32_t answer) { tapFrames(320, answer == 1 ? kYesRowY : kNoRowY); }
    static constexpr int32_t kYesRowY = 250;
    static constexpr int32_t kNoRowY = 315;
    // The text of the question box opened last (empty when none was opened).
    static std::string question()
    {
        CharArray* text = MessageBox::messageText;
        return text ? plain(text) : std::string();
    }

    // The race from the level load's "ready" screen: set up as the load leaves it, then the
    // countdown, the phases at the start of each of its frames recorded.
    std::vector<int32_t> runCountdown()
    {
        std::vector<int32_t> phases;
        GameState::gameState = GameState::kStateLevelLoad;
        RaceSetup::initRace();
        GameState::setState(GameState::kStateCountdown);
        while (GameState::gameState == GameState::kStateCountdown && phases.size() < 200) {
            phases.push_back(GameState::raceStartPhase);
            frame();
            if (HasFatalFailure())
                break;
        }
        return phases;
    }

    void startRace()
    {
        runCountdown();
        ASSERT_EQ(GameState::gameState, GameState::kStateRace);
    }

    // The HUD paints of the countdown and race frames so far, read from the idle pulse's delay.
    static int32_t hudPaints() { return (kPulseDelay - RaceHud::hudPulseDelay) / kTick; }

    int32_t countCommands(int32_t channel, int32_t kind) const
    {
        return static_cast<int32_t>(std::count_if(commands.begin(), commands.end(), [&](const Command& c) { return c.channel == channel && c.kind == kind; }));
    }

    bool playedSound(int32_t channel, int32_t id) const
    {
        return std::find(played.begin(), played.end(), std::pair<int32_t, int32_t> { channel, id }) != played.end();
    }

    javax_microedition_lcdui_Image* backBuffer = nullptr;
    std::vector<Transition> transitions;
    std::vector<Command> commands;
    std::vector<std::pair<int32_t, int32_t>> played;
    std::unique_ptr<wince::ScopedManualAudio> m_audio;
    std::filesystem::path m_saveFolder;
    CountingStoreFileSystem m_files;
    int32_t frames = 0;
};

TEST_F(RaceStatesTest, TheCountdownRunsItsPhasesForOneStepEachThenGoesThroughGoToTheRace)
{
    std::vector<int32_t> phases = runCountdown();
    ASSERT_EQ(GameState::gameState, GameState::kStateRace);
    std::vector<int32_t> order;
    for (int32_t p : phases)
        if (order.empty() || order.back() != p)
            order.push_back(p);
    EXPECT_EQ(order, (std::vector<int32_t> { 0, 1, 5, 6, 7, 8 }));
    // One step is 1 s: its 204-unit frames until the phase time passes 4096, and the next
    // step's first frame is the frame in which the last one ends.
    for (int32_t p : { 5, 6, 7 })
        EXPECT_EQ(std::count(phases.begin(), phases.end(), p), 21) << "phase " << p;
    EXPECT_EQ(std::count(phases.begin(), phases.end(), 8), 1);

    // GO: the start sound, gear 1 at a standstill, the camera at its base distance, the GO
    // overlay on, and the start's control time.
    EXPECT_TRUE(playedSound(1, 12));
    cEntity* p = RaceStatics::player;
    EXPECT_EQ(p->gear, 1);
    EXPECT_EQ(RaceView::cameraDistance, Game::cameraDistanceBase.get());
    EXPECT_EQ(RaceView::cameraPitch, 0);
    EXPECT_EQ(RaceStates::goOverlay, 1);
    EXPECT_EQ(cEntity::controlTimer, 10240);
    EXPECT_EQ(RaceStatics::viewOffset, 0) << "the view offset rises to 0 during the last two steps";

    // The GO overlay stays twice a step: it goes in the frame its time passes 8192.
    int32_t goFrames = 0;
    while (RaceStates::goOverlay && goFrames < 100) {
        frame();
        ++goFrames;
    }
    EXPECT_EQ(goFrames, 41);
    EXPECT_EQ(hudPaints(), static_cast<int32_t>(phases.size()) + goFrames) << "one HUD paint in every frame";
}

TEST_F(RaceStatesTest, CountdownCameraEaseAndOverlayTimingTables)
{
    struct Ease {
        int32_t k, t, distanceBefore;
        int32_t pitch, distance;
    };
    // f = min(4096, ((t + kD) << 12) / 3D), e = (4096 - f)^2 >> 12; pitch = 6 + (-28 e >> 12);
    // the distance moves in by ((4096 - e) x 1100 >> 12) x 9 / 100, not below the base 180.
    const Ease eases[] = {
        { 0, 0, 400, 6 - 28, 400 },          // e = 4096: level 5 degrees down, no approach yet
        { 0, 204, 400, -22, 397 },           // f = 68, e = 3961: (135 x 1100 >> 12) = 36 -> 3
        { 1, 2048, 400, 6 + (-28 * 1024 >> 12), 400 - 74 }, // f = 2048, e = 1024: 825 -> 74
        { 2, 4096, 400, 6, 400 - 99 },       // f = 4096, e = 0: 1100 -> 99
        { 2, 4096, 200, 6, 180 },            // clamped at the base
    };
    for (const Ease& c : eases) {
        SCOPED_TRACE(testing::Message() << "k " << c.k << " t " << c.t);
        RaceView::cameraDistance = c.distanceBefore;
        RaceStates::cameraDistanceOffset = 0;
        RaceStates::easeCountdownCamera(c.k, c.t);
        EXPECT_EQ(RaceView::cameraPitch, c.pitch);
        EXPECT_EQ(RaceView::cameraDistance, c.distance);
    }

    struct Overlay {
        int32_t t, alpha, scale;
    };
    // Fade over 1024 (alpha (t << 8) / 1024, capped at 150, at least 1); zoom from 2.0 to 1.0
    // over 2048.
    const Overlay overlays[] = {
        { 0, 1, 8192 },
        { 512, 128, 8192 - 1024 },
        { 700, 150, 8192 - 1400 },
        { 2048, 150, 4096 },
        { 9000, 150, 4096 },
    };
    for (const Overlay& c : overlays) {
        EXPECT_EQ(RaceStates::overlayAlpha(c.t), c.alpha) << c.t;
        EXPECT_EQ(RaceStates::overlayScale(c.t), c.scale) << c.t;
    }
}

TEST_F(RaceStatesTest, APauseTapOpensThePauseMenuInTheSameFrameAndTheRightSoftKeyClosesItOnThePress)
{
    startRace();
    for (int i = 0; i < 10; ++i)
        frame();
    // The press does not pause; the release does, and its frame already runs the menu instead
    // of the race.
    cEntity* p = RaceStatics::player;
    auto position = [p] { return std::pair<int32_t, int32_t> { p->segment, p->subPosition }; };
    auto beforePress = position();
    tap(30, 30);
    frame();
    ASSERT_EQ(GameState::gameState, GameState::kStateRace);
    auto atRelease = position();
    ASSERT_NE(atRelease, beforePress) << "the race ran in the frame of the press";
    commands.clear();
    transitions.clear();
    frame();
    ASSERT_EQ(GameState::gameState, GameState::kStatePauseMenu);
    ASSERT_EQ(transitions.size(), 1u);
    EXPECT_EQ(transitions[0].from, GameState::kStateRace);
    EXPECT_EQ(GameState::pauseReturnState, GameState::kStateRace);
    EXPECT_EQ(countCommands(0, HalvixPlayer::Stop), 1);
    EXPECT_EQ(countCommands(1, HalvixPlayer::Stop), 1);
    // The menu was painted in that frame: the six items of the quick race, 55 pixels apart.
    std::vector<std::string> drawn;
    std::vector<int32_t> rowsY;
    for (const auto& [y, text] : textRows()) {
        drawn.push_back(text);
        rowsY.push_back(y);
    }
    EXPECT_EQ(drawn, (std::vector<std::string> { "T3", "T6", "T5", "T4", "T7", "T8" }));
    for (size_t i = 1; i < rowsY.size(); ++i)
        EXPECT_EQ(rowsY[i] - rowsY[i - 1], 55);

    // The race is frozen behind the menu, from the frame of the release on.
    EXPECT_EQ(position(), atRelease);
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(position(), atRelease);

    // The right soft key: on the press, without a release.
    press(600, 440);
    frame();
    EXPECT_EQ(GameState::gameState, GameState::kStateLeavePause);
    EXPECT_TRUE(playedSound(1, 10));
    frame();
    EXPECT_EQ(GameState::gameState, GameState::kStateRace);
}

TEST_F(RaceStatesTest, PauseMenuRowsLeadToTheirStatesAndQuestions)
{
    struct Case {
        int32_t row;
        int32_t state;
        const char* question;
    };
    // The quick race's items 3, 6, 5, 4, 7, 8; rows 55 pixels apart from y 88.
    const Case cases[] = {
        { 0, GameState::kStateLeavePause, nullptr },
        { 1, GameState::kStateRaceConfirm, "T37" },
        { 2, GameState::kStateRaceOptions, nullptr },
        { 3, GameState::kStateRaceHelp, nullptr },
        { 4, GameState::kStateRaceConfirm, "T36" },
        { 5, GameState::kStateRaceConfirm, "T38" },
    };
    startRace();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        GameState::setState(GameState::kStatePauseMenu);
        frame();
        MessageBox::messageText = nullptr;
        played.clear();
        tapFrames(300, 88 + 55 * c.row + 20);
        EXPECT_EQ(GameState::gameState, c.state);
        EXPECT_TRUE(playedSound(1, 9));
        EXPECT_EQ(question(), c.question ? c.question : "");
    }
}

TEST_F(RaceStatesTest, TheRaceOptionsToggleTheRowSelectedWhileTheStylusWasDown)
{
    struct Case {
        int32_t pressedRow;
        int32_t releasedRow;
        int32_t effectsOn;
        int32_t musicOn;
    };
    // The option rows are 55 pixels apart from y 122, 40 high, from x 206.
    const Case cases[] = {
        { 0, 1, 0, 1 }, // pressed on the effects row, lifted over the music row: effects off
        { 1, 0, 1, 0 }, // pressed on the music row, lifted over the effects row: music off
    };
    startRace();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pressed " << c.pressedRow << ", released " << c.releasedRow);
        SaveRecord::effectsOn = 1;
        SaveRecord::musicOn = 1;
        GameState::setState(GameState::kStatePauseMenu);
        frame();
        tapFrames(300, 88 + 55 * 2 + 20);
        ASSERT_EQ(GameState::gameState, GameState::kStateRaceOptions);
        frame();
        press(300, 142 + 55 * c.pressedRow);
        frame();
        post(InputEvent::Kind::PointerReleased, 300, 142 + 55 * c.releasedRow);
        frame();
        EXPECT_EQ(SaveRecord::effectsOn, c.effectsOn);
        EXPECT_EQ(SaveRecord::musicOn, c.musicOn);
    }
}

TEST_F(RaceStatesTest, ConfirmationAnswersRestartLeaveQuitOrGoBack)
{
    struct Case {
        int32_t row;
        int32_t answer;
        int32_t state;
    };
    const Case cases[] = {
        { 1, 1, GameState::kStateCountdown },     // restart
        { 4, 1, GameState::kStateLeaveRace }, // leave the race
        { 5, 1, GameState::kStateQuit },          // quit the game
        { 4, -1, GameState::kStatePauseMenu },    // no: back to the menu
    };
    startRace();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " answer " << c.answer);
        GameState::setState(GameState::kStatePauseMenu);
        frame();
        tapFrames(300, 88 + 55 * c.row + 20);
        ASSERT_EQ(GameState::gameState, GameState::kStateRaceConfirm);
        frame();
        EXPECT_EQ(GameState::gameState, GameState::kStateRaceConfirm) << "no answer yet";
        answerQuestion(c.answer);
        EXPECT_EQ(GameState::gameState, c.state);
        GameState::setState(GameState::kStateRace);
        frame();
    }
}

TEST_F(RaceStatesTest, RestartFromThePauseMenuRunsTheCountdownAgainFromPhaseZero)
{
    startRace();
    for (int i = 0; i < 60; ++i)
        frame();
    cEntity* p = RaceStatics::player;
    ASSERT_GT(RaceTiming::raceTimeMs, 0);
    tapFrames(30, 30);
    tapFrames(300, 88 + 55 + 20);
    answerQuestion(1);
    ASSERT_EQ(GameState::gameState, GameState::kStateCountdown);
    EXPECT_EQ(GameState::raceStartPhase, 0);
    EXPECT_EQ(RaceTiming::raceTimeMs, 0);
    EXPECT_EQ(p->segment, kN - 10) << "initRace puts the player before the start line again";
    std::vector<int32_t> phases;
    while (GameState::gameState == GameState::kStateCountdown && phases.size() < 200) {
        phases.push_back(GameState::raceStartPhase);
        frame();
    }
    std::vector<int32_t> order;
    for (int32_t ph : phases)
        if (order.empty() || order.back() != ph)
            order.push_back(ph);
    EXPECT_EQ(order, (std::vector<int32_t> { 0, 1, 5, 6, 7, 8 }));
    // The GO overlay of the first race had left the phase time past two steps: the step "3"
    // still lasts a whole step.
    EXPECT_EQ(std::count(phases.begin(), phases.end(), 5), 21);
    EXPECT_EQ(GameState::gameState, GameState::kStateRace);
}

TEST_F(RaceStatesTest, AFallIntoAGapRespawnsOnTheExpectedSegmentAfterTheBlackScreen)
{
    struct Case {
        const char* name;
        int32_t segment;
        int32_t zoneAt;      // segment given zone kind 0x4000, -1 none
        int32_t steepAt;     // segment of slope 170, -1 none
        int32_t railAt;      // segment of a rail across the middle, -1 none
        int32_t lateral;
        int32_t expectSegment;
        int32_t expectLateral;
    };
    const Case cases[] = {
        { "three segments back", 30, -1, -1, -1, 0, 27, 0 },
        { "in a safe zone: after the last safe segment", 30, 30, -1, -1, 0, 18, 0 },
        { "segment 3 stays", 3, -1, -1, -1, 0, 3, 0 },
        { "steep slope ahead: 30 segments before it", 40, -1, 47, -1, 0, 17, 0 },
        { "steep slope just behind", 40, -1, 36, -1, 0, 6, 0 },
        { "rail at the new place, rider right of centre", 30, -1, -1, 27, 50, 27, 320 },
        { "rail at the new place, rider left of centre", 30, -1, -1, 27, -50, 27, -320 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        track() = race_test::TrackBuilder(kN, 22, 400);
        if (c.zoneAt >= 0)
            track().segment(c.zoneAt).flags = 0x4000;
        if (c.steepAt >= 0)
            track().segment(c.steepAt).slope = 170;
        if (c.railAt >= 0)
            track().rail(c.railAt, -100, 100, 0);
        buildTrack();
        RaceStatics::lastSafeSegment = 20;
        startRace();
        cEntity* p = RaceStatics::player;
        p->lap = 1;
        p->segment = c.segment;
        p->subPosition = 100;
        p->lateral = c.lateral;
        p->fallen = true;
        p->inState = true;
        p->speed = 0;
        RaceStatics::respawning = true;
        RaceStatics::respawnTimer = Game::respawnDelay;
        GameState::setStateWithReturn(GameState::kStateRespawn, GameState::kStateRace);
        // 200 ms of black screen: 819 units, 204 a frame.
        int32_t black = 0;
        while (GameState::gameState == GameState::kStateRespawn && black < 20) {
            frame();
            ++black;
        }
        EXPECT_EQ(black, 5);
        ASSERT_EQ(GameState::gameState, GameState::kStateRace);
        EXPECT_EQ(p->segment, c.expectSegment);
        EXPECT_EQ(p->subPosition, 100);
        EXPECT_EQ(p->lateral, c.expectLateral);
        EXPECT_FALSE(p->fallen);
        EXPECT_FALSE(p->inState);
        EXPECT_FALSE(RaceStatics::respawning);
    }
}

TEST_F(RaceStatesTest, AStopAfterAnOrdinaryFallResumesWhereTheRiderLies)
{
    startRace();
    cEntity* p = RaceStatics::player;
    p->segment = 30;
    p->fallen = true;
    RaceStatics::respawning = false;
    RaceStatics::respawnTimer = Game::respawnDelay;
    GameState::setStateWithReturn(GameState::kStateRespawn, GameState::kStateRace);
    frame();
    EXPECT_EQ(GameState::gameState, GameState::kStateRace);
    EXPECT_EQ(RaceStatics::respawnTimer, -1);
    EXPECT_EQ(p->segment, 30);
    EXPECT_FALSE(p->fallen);
}

TEST_F(RaceStatesTest, TheFirstLapBecomesTheBestLapAndOnlyAFasterLapReplacesIt)
{
    startRace();
    // The race set-up makes every race one lap long; this one has three.
    RaceProgressStatics::lapCount = 3;
    cEntity* p = RaceStatics::player;
    struct Lap {
        int64_t ms;
        int64_t best;
    };
    // Lap 1 (after the start line) in 75,000 ms; then slower, then faster.
    const Lap laps[] = { { 75000, 75000 }, { 80000, 75000 }, { 70000, 70000 } };
    int32_t done = 0;
    for (int32_t f = 0; f < 6000 && done < 3; ++f) {
        int32_t lap = p->lap;
        // The lap time the banner reads after this frame's 49 ms.
        if (lap >= 1)
            RaceTiming::lapTimeMs = laps[done].ms - 49;
        frame();
        ASSERT_FALSE(HasFatalFailure());
        if (p->lap != lap && lap >= 1) {
            SCOPED_TRACE(done);
            EXPECT_EQ(RaceTiming::lapTimes->get(lap - 1), laps[done].ms);
            EXPECT_EQ(RaceStates::bestLapMs, laps[done].best);
            EXPECT_EQ(RaceTiming::lapTimeMs, 0);
            EXPECT_EQ(RaceStates::lapBannerLap, p->lap);
            ++done;
        }
        if (f % 150 == 100)
            key(6, -1);
    }
    EXPECT_EQ(done, 3);
}

TEST_F(RaceStatesTest, ATurnRequestTurnsTheRiderOnceAfterTheFrame)
{
    startRace();
    cEntity* p = RaceStatics::player;
    const bool facing = p->facingLeft;
    p->turnRequest = true;
    frame();
    EXPECT_EQ(p->facingLeft, !facing);
    EXPECT_FALSE(p->turnRequest);
    frame();
    EXPECT_EQ(p->facingLeft, !facing) << "one request turns the rider once";
}

TEST_F(RaceStatesTest, ACompletedLapMarksTheFirstWordAndTheBannerWaitsForTheSecond)
{
    startRace();
    RaceProgressStatics::lapCount = 3;
    RaceView::raceWord = 0;
    RaceView::secondRaceWord = 0;
    cEntity* p = RaceStatics::player;
    for (int32_t f = 0; f < 6000 && p->lap < 2; ++f) {
        frame();
        ASSERT_FALSE(HasFatalFailure());
        if (f % 150 == 100)
            key(6, -1);
    }
    ASSERT_EQ(p->lap, 2);
    EXPECT_EQ(RaceView::raceWord, -1);
    EXPECT_EQ(RaceStates::lapBannerLap, 2);
    // The lap raised the banner's 4000 ms, but the second word is not -1: no banner.
    EXPECT_EQ(RaceStates::lapBannerTime, 0);
    EXPECT_EQ(RaceView::secondRaceWord, 0) << "the race itself never sets it";

    // With the second word at -1 the banner counts down its time, 49 ms a frame.
    RaceView::secondRaceWord = -1;
    RaceStates::lapBannerTime = 4000;
    frame();
    EXPECT_EQ(RaceStates::lapBannerTime, 4000 - 49);
    frame();
    EXPECT_EQ(RaceStates::lapBannerTime, 4000 - 2 * 49);
    // Back at 0, the time left is dropped.
    RaceView::secondRaceWord = 0;
    frame();
    EXPECT_EQ(RaceStates::lapBannerTime, 0);
}

TEST_F(RaceStatesTest, ALapBeyondTheTableKeepsItsTimeOutOfIt)
{
    startRace();
    RaceProgressStatics::lapCount = 10;
    cEntity* p = RaceStatics::player;
    // The fourth completed lap has no slot in the long[3]: the race goes on, its time counts
    // for the best lap only.
    p->lap = 4;
    p->segment = kN - 29; // the line of the later laps is at segment kN - 28
    p->subPosition = 250;
    p->speed = race_test::riderSpeed(60);
    RaceStates::lapBannerLap = 4;
    RaceStates::bestLapMs = 90000;
    for (int32_t f = 0; f < 5 && p->lap == 4; ++f) {
        RaceTiming::lapTimeMs = 60000 - 49;
        frame();
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_EQ(p->lap, 5);
    EXPECT_EQ(RaceStates::lapBannerLap, 5);
    EXPECT_EQ(RaceStates::bestLapMs, 60000);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(RaceTiming::lapTimes->get(i), 0);
}

TEST_F(RaceStatesTest, AFinishInTheAirWaitsForTheLanding)
{
    startRace();
    cEntity* p = RaceStatics::player;
    p->lap = RaceProgressStatics::lapCount + 1;
    p->height = 600;
    p->jumpPeak = 600;
    p->airborne = true;
    int32_t airFrames = 0;
    for (int32_t f = 0; f < 100 && !RaceStatics::raceOver; ++f) {
        bool inAir = p->airborne;
        frame();
        ASSERT_FALSE(HasFatalFailure());
        if (inAir) {
            ++airFrames;
            EXPECT_FALSE(RaceStatics::raceOver) << "frame " << f << " began in the air";
        }
    }
    EXPECT_GT(airFrames, 3);
    ASSERT_TRUE(RaceStatics::raceOver);
    EXPECT_TRUE(playedSound(0, 7)) << "the finish music";
    EXPECT_GE(countCommands(0, HalvixPlayer::Stop), 1);
}

TEST_F(RaceStatesTest, TheFinishKeepsTheRailRidePointsAmongTheRaceStatistics)
{
    startRace();
    TrickScoring::grabPointsTotal = 340;
    RaceStatics::player->lap = RaceProgressStatics::lapCount + 1;
    for (int32_t f = 0; f < 100 && !RaceStatics::raceOver; ++f)
        frame();
    ASSERT_TRUE(RaceStatics::raceOver);
    EXPECT_GE(TrickScoring::grabPointsTotal, 340);
    EXPECT_EQ(Career::raceStats->get(7), TrickScoring::grabPointsTotal);
}

TEST_F(RaceStatesTest, TheResultsOpenOnlyAfterTheRiderStoppedAndTheWaitPassed)
{
    struct Case {
        const char* name;
        bool musicOn;
        int32_t musicFrames;   // frames the finish music plays after the stop; -1 never ends
        bool riderStops;       // the standing gear has no speed, so the rider coasts to 0
        int32_t stoppedFrames; // frames of the stopped rider up to and with the one that leaves
        int32_t finishFrames;  // frames from the finish up to and with the one that leaves
    };
    // The time-out counts from the finish: 1 + 204 k >= 7 x 4096 at the 141st frame, a second
    // past the end of the demo's finish music.
    const Case cases[] = {
        { "music off: 4000 units", false, 0, true, 21, -1 },
        { "music on: 6500 units", true, 0, true, 33, -1 },
        { "music on and still playing: until it ends", true, 45, true, 46, -1 },
        { "a finish music that never ends: the time-out", true, -1, true, -1, 141 },
        { "a rider that never stops: the time-out", false, 0, false, 0, 141 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveRecord::musicOn = c.musicOn ? 1 : 0;
        SoundSettings::applySoundSettings();
        HalvixPlayer::requestStop(0);
        HalvixPlayer::update();
        // A setting only a save brings to the store.
        SaveRecord::savedSettingA = SaveRecord::savedSettingA + 1;
        startRace();
        cEntity* p = RaceStatics::player;
        p->gearSpeeds->set(0, c.riderStops ? 0 : race_test::riderSpeed(10));
        p->lap = RaceProgressStatics::lapCount + 1;
        p->speed = race_test::riderSpeed(60);
        int32_t savesBefore = m_files.recordWrites;
        int32_t stopped = 0;
        int32_t sinceFinish = 0;
        for (int32_t guard = 0; GameState::gameState == GameState::kStateRace && guard < 2000; ++guard) {
            if (p->speed <= 0 && p->height <= 0) {
                // The finish music plays on for musicFrames frames of the stopped rider.
                if (stopped == c.musicFrames)
                    endMusic();
                ++stopped;
            } else {
                EXPECT_EQ(stopped, 0) << "the rider coasts to a stop and stays";
            }
            frame();
            ASSERT_FALSE(HasFatalFailure());
            if (RaceStatics::raceOver)
                ++sinceFinish;
        }
        EXPECT_EQ(GameState::gameState, GameState::kStateSpriteReload);
        EXPECT_EQ(GameState::returnState, GameState::kStateResults);
        if (c.stoppedFrames >= 0) {
            EXPECT_EQ(stopped, c.stoppedFrames);
        }
        if (c.finishFrames >= 0) {
            EXPECT_EQ(sinceFinish, c.finishFrames);
        }
        EXPECT_GT(m_files.recordWrites, savesBefore) << "the progress is saved while the results wait";
        if (c.musicOn && c.musicFrames != 0) {
            EXPECT_EQ(HalvixPlayer::getCurrentSound(0), kFinishMusic);
        }
        GameState::setState(GameState::kStateRace);
    }
}

// The host's file system failing the reads of chosen files, counting the opens of the store.
class OpenCountingStoreFileSystem : public rms::FailingStoreFileSystem {
public:
    int lockFile(const std::string& path, int& fd) override
    {
        ++opens;
        return FailingStoreFileSystem::lockFile(path, fd);
    }
    int opens = 0;
};

// A career the load could not read for a passing reason (no file handles left) is not written
// over in that run: every save is refused, the saves of the finish and of every frame of the
// wait after it among them. The refusal is logged once in the run, and the waiting frames leave
// the store alone once it has refused their bytes.
TEST_F(RaceStatesTest, ASaveRefusedForTheRunIsLoggedOnceAndNotRetriedThroughTheWait)
{
    SaveRecord::savedSettingA = 41;
    ASSERT_TRUE(SaveRecord::saveLoad(true, true));
    const std::string record = (m_saveFolder / "rms_career.rms_1.rms").string();
    auto recordBytes = [&record] {
        std::ifstream in(record, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::vector<uint8_t> career = recordBytes();
    ASSERT_FALSE(career.empty());
    OpenCountingStoreFileSystem files;
    struct Installed {
        Installed(rms::StoreFileSystem& fs, rms::StoreFileSystem& after) : m_after(after) { rms::StoreFileSystem::install(&fs); }
        ~Installed() { rms::StoreFileSystem::install(&m_after); }
        rms::StoreFileSystem& m_after;
    } installed(files, m_files);
    tolv::LogCapture log;
    files.failReadsOf(record, EMFILE);
    EXPECT_FALSE(SaveRecord::saveLoad(false, true));
    files.restoreReadsOf(record);

    SaveRecord::savedSettingA = 42;
    startRace();
    cEntity* p = RaceStatics::player;
    p->gearSpeeds->set(0, 0);
    p->lap = RaceProgressStatics::lapCount + 1;
    for (int32_t f = 0; f < 100 && !RaceStatics::raceOver; ++f)
        frame();
    ASSERT_TRUE(RaceStatics::raceOver);
    const int32_t opensAtTheFinish = files.opens;
    int32_t waitFrames = 0;
    for (; GameState::gameState == GameState::kStateRace && waitFrames < 400; ++waitFrames)
        frame();
    EXPECT_EQ(GameState::gameState, GameState::kStateSpriteReload);
    EXPECT_GT(waitFrames, 20);
    // The frame that leaves the race saves in the state it leaves for, where the save is tried.
    EXPECT_LE(files.opens - opensAtTheFinish, 1) << "the waiting frames retried the refused save";
    // A save of the menus later in the run is refused as well, without a line.
    GameState::gameState = GameState::kStateMainMenu;
    SaveRecord::savedSettingA = 43;
    EXPECT_FALSE(SaveRecord::saveLoad(true, true));

    auto lines = [&log](const std::string& needle) {
        int count = 0;
        std::string text = log.text();
        for (size_t at = 0; (at = text.find(needle, at)) != std::string::npos; at = text.find('\n', at))
            ++count;
        return count;
    };
    EXPECT_EQ(lines("it is not written over"), 1) << log.text();
    EXPECT_EQ(lines("the store failed while writing the record"), 1) << log.text();
    EXPECT_EQ(recordBytes(), career);
    EXPECT_FALSE(std::filesystem::exists(record + ".bad"));
}

TEST_F(RaceStatesTest, ObjectivesAreCheckedInTheRaceStatesUntilTheFinishAndJudgedOnceWhenTheResultsOpen)
{
    // One objective that every race frame's check meets (at least 0 ramps entered) and one that
    // only the end-of-race judgement meets (no fall). Clearing `achieved` before a frame shows
    // whether that frame judged it.
    Objective* during = Objective::create(1, 13, 0, 1, 200, false, 0, 0);
    Objective* atEnd = Objective::create(0, 4, 0, 0, 200, false, 0, 0);
    ObjectArray* list = ObjectArray::create(Objective::kClassId, Objective::kCount);
    list->set(0, during);
    list->set(1, atEnd);
    Career::objectives = list;
    BoolArray* flags = BoolArray::create(Objective::kCount);
    Career::objectiveNewFlags = flags;
    startRace();
    for (int i = 0; i < 5; ++i) {
        during->achieved = 0;
        flags->set(0, 0);
        frame();
        EXPECT_EQ(during->achieved, 1) << "frame " << i;
        EXPECT_EQ(flags->get(0), 1) << "the check stores its result in the race's flags";
        EXPECT_EQ(atEnd->achieved, 0) << "judged only at the end";
    }
    // Every race state from 60 on checks them, in the frame it is handled.
    for (int32_t state : { 61, 62, 63, 64, 60 }) {
        GameState::setState(state);
        during->achieved = 0;
        frame();
        EXPECT_EQ(during->achieved, 1) << "state " << state;
    }
    GameState::setState(GameState::kStateRace);
    frame();

    during->achieved = 0;
    RaceStatics::player->lap = RaceProgressStatics::lapCount + 1;
    frame();
    ASSERT_TRUE(RaceStatics::raceOver);
    EXPECT_EQ(atEnd->achieved, 1) << "the finish judges them";
    EXPECT_EQ(RaceStates::objectivesFinal, 1);
    for (int i = 0; i < 10; ++i) {
        frame();
        EXPECT_EQ(during->achieved, 0) << "nothing judges the objectives after the finish";
    }
    // The results, entered after the finish, do not judge them again.
    atEnd->achieved = 0;
    GameState::setState(GameState::kStateResults);
    frame();
    EXPECT_EQ(atEnd->achieved, 0);

    // A new race evaluates its own objectives again from the countdown on.
    runCountdown();
    EXPECT_EQ(RaceStates::objectivesFinal, 0);
    // Results opened before a finish judge them, in the frame that enters them only.
    GameState::setState(GameState::kStateResults);
    frame();
    EXPECT_EQ(atEnd->achieved, 1);
    EXPECT_EQ(RaceStates::objectivesFinal, 1);
    atEnd->achieved = 0;
    frame();
    EXPECT_EQ(atEnd->achieved, 0) << "only the frame that entered the results";
}

TEST_F(RaceStatesTest, TheLandingPointsOfTheRaceAreItsExtraScoreInTheBreakdown)
{
    // The race finishes in the air after a trick whose animation ended long before the landing
    // (+500), or with the rider fallen (-1000). The landing points are the breakdown's fourth
    // row and count in the total, below zero too; a new race starts them from 0.
    struct Case {
        const char* what;
        bool fallen;
        int32_t points;
    };
    const Case cases[] = { { "a late landing", false, 500 }, { "a fall", true, -1000 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Career::objectives = ObjectArray::create(Objective::kClassId, Objective::kCount);
        Career::objectiveNewFlags = BoolArray::create(Objective::kCount);
        Career::extraScore = 4321;
        startRace();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Career::extraScore, 0) << "left from the race before";
        cEntity* p = RaceStatics::player;
        p->lap = RaceProgressStatics::lapCount + 1;
        p->height = 600;
        p->jumpPeak = 600;
        p->airborne = true;
        p->fallen = c.fallen;
        TrickScoring::trickAnimSeen = 1;
        TrickScoring::trickAnimEnd = GameState::frameCount - 100;
        for (int32_t f = 0; f < 100 && !RaceStatics::raceOver; ++f) {
            frame();
            ASSERT_FALSE(HasFatalFailure());
        }
        ASSERT_TRUE(RaceStatics::raceOver);
        EXPECT_EQ(TrickScoring::landingScore, c.points);
        EXPECT_EQ(Career::extraScore, c.points);
        auto* row = static_cast<IntArray*>(static_cast<ObjectArray*>(Career::scoreRows)->get(3));
        EXPECT_EQ(row->get(1), c.points);
        EXPECT_EQ(Career::raceScore, Career::score + Career::ratioBonus + static_cast<int32_t>(Career::averageTime) + c.points);
    }
}
