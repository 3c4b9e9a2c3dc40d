// How a frame ends the game when a state handler leaves an exception: data refused by a loader
// stops the game with the refusal on screen and status 3; any other exception is a fault, status
// 4. Driven through the start-up logo state, whose load step 3 reads the start-up tables. A
// throwable that reaches the frame loop itself is a fault as well. And the canvas shows another
// screen only on its display.

#include "tests/game/LoaderFixture.h"

#include "game/base/GameState.h"
#include "game/base/GameTables.h"
#include "game/base/KeyInput.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/PackReader.h"
#include "game/machine/FrameDriver.h"
#include "game/machine/InputQueue.h"
#include "game/machine/Quorvex.h"
#include "game/machine/StateMachine.h"
#include "game/machine/cGame.h"
#include "tools/builder/MathTables.h"

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "platform/lcdui/ScreenSink.h"
#include "runtime/Exceptions.h"


namespace {

using Graphics = javax_microedition_lcdui_Graphics;
using Image = javax_microedition_lcdui_Image;

int countOf(const std::string& text, const std::string& needle)
{
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// The display back-end, faked: each repaint paints the canvas onto `screen` as the platform's
// does; repaint `failAt` then fails with an exception the frame never sees, and at repaint
// `quitAt` the player has quit.
class ScriptedScreen final : public lcdui::ScreenSink {
public:
    ScriptedScreen(javax_microedition_lcdui_Graphics* screen, int failAt, int quitAt)
        : m_screen(screen)
        , m_failAt(failAt)
        , m_quitAt(quitAt)
    {
        lcdui::setScreenSink(this);
    }
    ~ScriptedScreen() override { lcdui::setScreenSink(nullptr); }

    void setCurrent(javax_microedition_lcdui_Displayable* displayable) override { shown.push_back(displayable); }
    int32_t screenWidth() override { return 480; }
    int32_t screenHeight() override { return 640; }
    void repaint(javax_microedition_lcdui_Canvas* canvas) override
    {
        ++repaints;
        canvas->paint(m_screen);
        if (repaints == m_failAt)
            tolv::raiseNew(tolv::exc::IllegalStateException);
        if (repaints == m_quitAt)
            GameState::setState(GameState::kStateEnd);
        if (repaints == destroyAt && midlet)
            midlet->destroyApp(true);
    }
    void serviceRepaints() override { }
    void flushGraphics(javax_microedition_lcdui_game_GameCanvas*, int32_t, int32_t, int32_t, int32_t) override { }

    int repaints = 0;
    // What the display was asked to show, in order.
    std::vector<javax_microedition_lcdui_Displayable*> shown;
    // The platform closes the application (destroyApp from its own thread) at this repaint.
    int destroyAt = 0;
    javax_microedition_midlet_MIDlet* midlet = nullptr;

private:
    javax_microedition_lcdui_Graphics* m_screen;
    int m_failAt;
    int m_quitAt;
};

class GameEndingTest : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        // One archive for every case (the archive is read once per run): the logo, and a
        // start-up pack per damage, each case naming its own.
        tools::ArchiveWriter archive;
        // The logo shows animations 0 and 1.
        tools::sprite::Sprite logo = smallSprite(1);
        logo.anims.push_back(logo.anims[0]);
        addPack(archive, u"sprite.pk", packOf({ tools::sprite::writeSprite(logo) }));
        addPack(archive, u"short.pk", packOf({ ints(tools::cosineTable(513)), ints({ 1, 2, 3 }) }));
        addPack(archive, u"shortcos.pk", packOf({ ints({ 1 }), ints(tools::sqrtTable(256)) }));
        archive.add(u"nofiles.pk", { 2, 0, 0, 0 });
        writeArchive(archive);
        reset();
    }

    // A game at the logo's last phase, about to read the start-up tables, that has not ended.
    void reset()
    {
        FrameDriver::clearEnding();
        PackReader::packName = nullptr;
        InputQueue::game().clear();
        GameTables::backBufferImage = Image::createImage(640, 480);
        GameTables::backBufferGraphics = GameTables::backBufferImage->getGraphics();
        // Held in statics, so the collections the loads ask for keep them.
        s_screen = Image::createImage(480, 640);
        s_screenGraphics = Graphics::create(s_screen);
        KeyInput::keyState = ByteArray::create(KeyInput::kKeyArrayLength);
        KeyInput::keySnapshot = ByteArray::create(KeyInput::kKeyArrayLength);
        LifecycleStatics::running = 1;
        GameState::gameState = GameState::kStateLogo;
        GameState::subState = 3;
        GameState::loadStep = 3;
        FrameDriver::previousFrameTime = m_clock.tickMs();
        // The logo the state draws.
        PackReader::packOpen(constant(tolv::sc::kSpritePack));
        SpriteLoading::loadSpriteSlot(0, true);
        PackReader::packClose();
        PackReader::packName = nullptr;
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        ASSERT_NE(slot(0), nullptr);
    }

    void TearDown() override
    {
        FrameDriver::clearEnding();
        InputQueue::game().clear();
        LoaderTest::TearDown();
    }

    static std::vector<uint8_t> ints(const std::vector<int32_t>& values)
    {
        return tools::encodeArray(tools::SerialisedArray::ints(values));
    }

    void frameAfter(uint32_t ms)
    {
        m_clock.advance(ms);
        FrameDriver::runFrame(s_screenGraphics);
    }

    // Pixels of the portrait screen that are not black.
    int litPixels() const
    {
        int lit = 0;
        for (int y = 0; y < 640; ++y) {
            for (int x = 0; x < 480; ++x)
                lit += *s_screen->surface().at(x, y) != 0;
        }
        return lit;
    }

    static inline tolv::Static<Image*> s_screen;
    static inline tolv::Static<Graphics*> s_screenGraphics;
};

}

TEST_F(GameEndingTest, RefusedDataStopsTheGameAndAFaultEndsIt)
{
    struct Case {
        const char* name;
        const char16_t* pack; // the start-up pack's name; null: the logo's opening runs instead
        int status;
        const char* reason; // what the console line and the stop screen hold
    };
    const Case cases[] = {
        { "a square-root table too short", u"/short.pk", FrameDriver::kExitDamagedData,
          "pack /short.pk, entry 1 refused: no square-root table of at least 256 values (only 3)" },
        { "no start-up pack", u"/none.pk", FrameDriver::kExitDamagedData, "pack /none.pk: missing resource" },
        { "a start-up pack of no files", u"/nofiles.pk", FrameDriver::kExitDamagedData,
          "pack /nofiles.pk: damaged header: file count (0); the pack is not opened" },
        // The logo's opening drawn past the frames of its animation: no refused data but a
        // fault of the game.
        { "a logo frame past the animation", nullptr, FrameDriver::kExitFault, "java_lang_ArrayIndexOutOfBoundsException" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        if (c.pack)
            setConstant(game_test::kStartupPack, c.pack);
        else
            GameState::subState = 1, StateMachine::splashFrame = 50;
        tolv::LogCapture log;
        frameAfter(50);
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
        EXPECT_EQ(FrameDriver::exitStatus(), c.status);
        EXPECT_NE(FrameDriver::endReason().find(c.reason), std::string::npos) << FrameDriver::endReason();
        if (c.status == FrameDriver::kExitDamagedData) {
            // A clean stop: the refusal in the log, once as the reason of the stop, on screen,
            // and no trace of a fault; the game goes on showing it.
            EXPECT_TRUE(log.contains(std::string("FrameDriver: the game stops in game state 2: its data is damaged: ") + c.reason))
                << log.text();
            EXPECT_FALSE(log.contains("stacktrace")) << log.text();
            EXPECT_FALSE(log.contains("an exception left game state")) << log.text();
            ASSERT_NE(FrameDriver::stopMessage.get(), nullptr);
            EXPECT_EQ(FrameDriver::stopMessage->toUtf8().rfind(c.reason, 0), 0u) << FrameDriver::stopMessage->toUtf8();
            EXPECT_EQ(GameState::gameState, GameState::kStateLogo);
            EXPECT_GT(litPixels(), 500) << "the message is drawn";
        } else {
            EXPECT_TRUE(log.contains("FrameDriver: an exception left game state 2")) << log.text();
            EXPECT_EQ(FrameDriver::stopMessage.get(), nullptr);
            EXPECT_EQ(GameState::gameState, GameState::kStateEnd) << "a fault ends the game at once";
        }
    }
}

TEST_F(GameEndingTest, TheStopScreenStaysUntilATapOrItsTime)
{
    for (bool tap : { false, true }) {
        SCOPED_TRACE(tap ? "tapped" : "left alone");
        reset();
        setConstant(game_test::kStartupPack, u"/shortcos.pk");
        frameAfter(50);
        ASSERT_EQ(FrameDriver::exitStatus(), FrameDriver::kExitDamagedData);
        const int lit = litPixels();
        EXPECT_GT(lit, 500);

        // The screen stays, drawn again each frame; the game's states do not run.
        for (int i = 0; i < 20; ++i)
            frameAfter(100);
        EXPECT_EQ(GameState::gameState, GameState::kStateLogo);
        EXPECT_EQ(GameState::loadStep, 3) << "the load does not go on";
        EXPECT_EQ(litPixels(), lit);
        if (tap) {
            // The end of a tap begun before the stop does not close it; a new tap does.
            InputQueue::game().post({ InputEvent::Kind::PointerReleased, 320, 240, 0 });
            frameAfter(50);
            EXPECT_EQ(GameState::gameState, GameState::kStateLogo);
            InputQueue::game().post({ InputEvent::Kind::PointerPressed, 320, 240, 0 });
            frameAfter(50);
        } else {
            m_clock.advance(static_cast<uint32_t>(FrameDriver::kStopShowMs - 2000 - 100));
            FrameDriver::runFrame(s_screenGraphics);
            EXPECT_EQ(GameState::gameState, GameState::kStateLogo) << "just short of its time";
            frameAfter(200);
        }
        EXPECT_EQ(GameState::gameState, GameState::kStateEnd);
        EXPECT_EQ(FrameDriver::exitStatus(), FrameDriver::kExitDamagedData) << "ending keeps the status";
    }
}

TEST_F(GameEndingTest, AThrowableThatReachesTheFrameLoopEndsTheGameAsAFault)
{
    constexpr int kQuitAt = 5;
    // A state without a handler: the frames run and change nothing.
    constexpr int32_t kIdleState = 7;
    for (int failAt : { 0, 3 }) {
        SCOPED_TRACE(failAt ? "a repaint fails" : "the player quits");
        reset();
        LifecycleStatics::canvas = cGame::create(nullptr, nullptr);
        ASSERT_NE(LifecycleStatics::canvas.get(), nullptr);
        GameState::gameState = kIdleState;
        ScriptedScreen screen(s_screenGraphics, failAt, kQuitAt);
        tolv::LogCapture log;
        static_cast<cGame*>(LifecycleStatics::canvas.get())->run();

        EXPECT_EQ(tolv::exceptionPending(), nullptr);
        EXPECT_EQ(GameState::gameState, GameState::kStateEnd);
        if (failAt) {
            EXPECT_EQ(screen.repaints, failAt) << "the loop ends at the failing pass";
            EXPECT_EQ(FrameDriver::exitStatus(), FrameDriver::kExitFault);
            EXPECT_EQ(FrameDriver::endReason(), "the game ended by a fault: java_lang_IllegalStateException in game state 7 (the log "
                                                "holds its stack trace)");
            EXPECT_EQ(countOf(log.text(), "FrameDriver: an exception left game state 7 (step 0, load step 3); the game ends"), 1)
                << log.text();
        } else {
            EXPECT_EQ(screen.repaints, kQuitAt);
            EXPECT_EQ(FrameDriver::exitStatus(), 0) << "a quit";
            EXPECT_EQ(FrameDriver::endReason(), "");
            EXPECT_FALSE(log.contains("an exception left game state")) << log.text();
        }
    }
}

TEST_F(GameEndingTest, ClosingTheApplicationEndsTheGamesOwnFrameLoop)
{
    // The window is closed while the game runs: the platform destroys the MIDlet and then waits
    // for the game's thread, which must leave its loop at the next pass, as a quit.
    constexpr int32_t kIdleState = 7;
    reset();
    LifecycleStatics::canvas = cGame::create(nullptr, nullptr);
    ASSERT_NE(LifecycleStatics::canvas.get(), nullptr);
    Quorvex::game = static_cast<cGame*>(LifecycleStatics::canvas.get());
    GameState::gameState = kIdleState;
    ScriptedScreen screen(s_screenGraphics, 0, 1000);
    screen.midlet = Quorvex::create();
    ASSERT_NE(screen.midlet, nullptr);
    screen.destroyAt = 3;
    tolv::LogCapture log;
    static_cast<cGame*>(LifecycleStatics::canvas.get())->run();

    EXPECT_EQ(screen.repaints, 3) << "no pass after the one that saw the close";
    EXPECT_EQ(LifecycleStatics::threadState, -1);
    EXPECT_EQ(GameState::gameState, kIdleState) << "the loop ends without a state change";
    EXPECT_EQ(FrameDriver::exitStatus(), 0);
    EXPECT_FALSE(log.contains("an exception left game state")) << log.text();
    Quorvex::game = nullptr;
}

TEST_F(GameEndingTest, TheCanvasShowsAnotherScreenOnlyOnItsDisplay)
{
    ScriptedScreen screen(s_screenGraphics, 0, 0);
    LifecycleStatics::canvas = cGame::create(nullptr, nullptr);
    javax_microedition_lcdui_Displayable* canvas = LifecycleStatics::canvas.get();
    ASSERT_NE(canvas, nullptr);
    cGame::setDisplayable(canvas);
    EXPECT_TRUE(screen.shown.empty()) << "a canvas made without a display has none to show on";
    LifecycleStatics::display = javax_microedition_lcdui_Display::getDisplay(nullptr);
    cGame::setDisplayable(nullptr);
    EXPECT_TRUE(screen.shown.empty()) << "nothing to show";
    cGame::setDisplayable(canvas);
    EXPECT_EQ(screen.shown, std::vector<javax_microedition_lcdui_Displayable*> { canvas });
    LifecycleStatics::display = nullptr;
}
