// Display, Canvas and GameCanvas natives in a running session: synchronous repaint and flush,
// the conditions under which nothing is painted, setCurrent, and flushGraphics of a region.

#include "AppTestSupport.h"

#include "platform/app/ScreenText.h"

#include "platform/lcdui/GameCanvas.h"
#include "platform/lcdui/Image.h"

#include "wince/DisplayOrientation.h"

using namespace app_test;
using namespace wince;

namespace {

// Each test runs in a fresh PlatformSession; the tests use its canvas(), impl(), inject(),
// passes(), m_clock and m_backend.
class DisplayNatives : public PlatformSession { };

}

// The event log is checked right after repaint() returns, so "paint 1" being there shows the paint
// ran before the call came back. The shown screen is compared only after passes().
TEST_F(DisplayNatives, RepaintPaintsTheCurrentCanvasOnTheCallingThreadAndFlushesIt)
{
    TestCanvas* current = canvas();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getWidth(), 480);
    EXPECT_EQ(current->getHeight(), 640);
    // Empties the log so that the comparison below sees only what this repaint logs.
    EventLog::take();

    current->repaint();

    EXPECT_EQ(EventLog::take(), std::vector<std::string> { "paint 1" }) << "painted before repaint returned";
    passes();
    EXPECT_EQ(m_backend->shownScreen(), canvasPicture(TestMidlet::kFirstColour));
}

TEST_F(DisplayNatives, RepaintDrawsNothingWhileInactiveBehindAnotherWindowOrShowingTheOrientationMessage)
{
    // enter puts the display into one condition that must stop painting, and leave removes it
    // again. Each case ends where it began, so the next case starts from a display that paints.
    struct Case {
        const char* name;
        std::function<void()> enter;
        std::function<void()> leave;
    };
    std::vector<Case> cases {
        { "inactive", [&] { impl().setActive(false); }, [&] { impl().setActive(true); } },
        { "focus lost", [&] { inject(HostEvent::of(HostEvent::Type::FocusLost)); },
          [&] { inject(HostEvent::of(HostEvent::Type::FocusGained)); } },
        { "orientation message",
          [&] {
              DisplayOrientation::instance().set(DMDO_90);
              passes();
          },
          // The next pass finds the program's orientation again.
          [&] { passes(); } },
    };
    // For each case, a repaint under the condition must change neither the paint count nor the
    // screen. Once leave has run, a second repaint must add exactly one paint.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.enter();
        // The snapshot is taken after enter, so anything entering draws (such as the orientation
        // message) is part of the baseline and does not count as a paint.
        std::vector<uint16_t> before = screenNow(*m_backend);
        int32_t paintsBefore = canvas()->paints;

        canvas()->repaint();

        EXPECT_EQ(canvas()->paints, paintsBefore);
        EXPECT_EQ(screenNow(*m_backend), before) << "the screen stays as it was";
        c.leave();
        canvas()->repaint();
        EXPECT_EQ(canvas()->paints, paintsBefore + 1) << "painting again once the condition is gone";
    }
}

TEST_F(DisplayNatives, AfterSetCurrentOfASecondDisplayableTheNextRepaintPaintsThatOne)
{
    TestCanvas* first = canvas();
    // The second canvas logs "paint 2" and fills with 0xCC3300, which is what the assertions below
    // look for.
    TestCanvas* second = TestCanvas::create(2, 0xCC3300);
    EventLog::take();

    javax_microedition_lcdui_Display::getDisplay(application()->midlet())->setCurrent(second);
    // Taking the log after setCurrent shows that setCurrent alone logs nothing at all.
    EXPECT_TRUE(EventLog::take().empty()) << "no hideNotify, no showNotify, no repaint";

    first->repaint(); // whichever canvas asks, the current one is painted
    EXPECT_EQ(EventLog::take(), std::vector<std::string> { "paint 2" });
    passes();
    EXPECT_EQ(m_backend->shownScreen(), canvasPicture(0xCC3300));
}

TEST_F(DisplayNatives, EveryPaintAsksForACollectionThatRunsAtMostOnceInTwoSeconds)
{
    // The canvas paints with fillRect alone: nothing below allocates, and the collection runs
    // all the same once its two seconds are over.
    ObjectManager& objects = application()->runtime()->objects();
    // A forced collection first gives a fresh two-second window. Counting from base then leaves
    // out any collection made before the steps.
    objects.gc(ObjectManager::kFlagForce);
    const uint32_t base = objects.collections();
    struct Step {
        uint32_t advanceMs;
        uint32_t collections;
        const char* why;
    };
    // advanceMs adds up over the steps: at 0 ms and at 1,999 ms nothing runs. At 2,000 ms the
    // paint collects (1), at 3,999 ms still 1, and at 4,000 ms it collects again (2).
    const Step steps[] = {
        { 0, 0, "just collected" },
        { 1999, 0, "within 2,000 ms of the last collection" },
        { 1, 1, "2,000 ms after it" },
        { 1999, 1, "within 2,000 ms of the paint's collection" },
        { 1, 2, "2,000 ms after that one, with nothing allocated since" },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        m_clock.advance(s.advanceMs);
        canvas()->repaint();
        EXPECT_EQ(objects.collections() - base, s.collections);
    }
}

// A translation and clip are left on the screen Graphics before the repaint. The picture must
// still be unshifted and uncut, and afterwards the Graphics holds translation 0 and the full 480 x
// 640 clip.
TEST_F(DisplayNatives, PaintStartsFromAResetScreenGraphicsAndLeavesTheWholeScreenAsClip)
{
    javax_microedition_lcdui_Graphics* g = application()->screenGraphics();
    g->translate(30, 40);
    g->setClip(1, 2, 3, 4);
    canvas()->repaint();
    EXPECT_EQ(screenNow(*m_backend), canvasPicture(TestMidlet::kFirstColour)) << "painted without offset or clip";
    EXPECT_EQ(g->getTranslateX(), 0);
    EXPECT_EQ(g->getClipX(), 0);
    EXPECT_EQ(g->getClipY(), 0);
    EXPECT_EQ(g->getClipWidth(), 480);
    EXPECT_EQ(g->getClipHeight(), 640);
}

TEST_F(DisplayNatives, FlushGraphicsOfARegionChangesOnlyThatRegionAndKeepsTheClip)
{
    using GameCanvas = javax_microedition_lcdui_game_GameCanvas;
    // construct() is what makes the offscreen image, so it is asserted non-null before
    // getGraphics() draws into it.
    GameCanvas* gameCanvas = tolv::allocObject<GameCanvas>();
    ASSERT_NE(gameCanvas, nullptr);
    gameCanvas->construct();
    ASSERT_NE(gameCanvas->offscreen, nullptr);
    javax_microedition_lcdui_Graphics* offscreen = gameCanvas->getGraphics();
    offscreen->setColor(0x00FF00);
    // The offscreen is green and the screen blue, so each pixel's colour tells whether the flush
    // copied it.
    offscreen->fillRect(0, 0, 480, 640);

    javax_microedition_lcdui_Graphics* screen = application()->screenGraphics();
    screen->setClip(0, 0, 480, 640);
    screen->setColor(0x0000FF);
    screen->fillRect(0, 0, 480, 640);
    // This clip differs from the flushed region, so the assertions below show that flushGraphics
    // leaves the caller's clip as it was.
    screen->setClip(5, 6, 100, 200);

    gameCanvas->flushGraphics(10, 10, 20, 20);

    EXPECT_EQ(screen->getClipX(), 5);
    EXPECT_EQ(screen->getClipY(), 6);
    EXPECT_EQ(screen->getClipWidth(), 100);
    EXPECT_EQ(screen->getClipHeight(), 200);
    // The region is read as x, y, width, height, so (10, 10, 20, 20) covers x and y in [10, 30).
    // For example, (29, 29) must be green and (30, 10) blue.
    const uint16_t* back = impl().backBuffer();
    // Mismatches are counted rather than asserted pixel by pixel, so a failure reports one number
    // instead of up to 307,200 messages.
    int wrong = 0;
    for (int y = 0; y < 640; ++y) {
        for (int x = 0; x < 480; ++x) {
            bool inside = x >= 10 && x < 30 && y >= 10 && y < 30;
            wrong += back[y * 480 + x] != (inside ? rgb565(0x00FF00) : rgb565(0x0000FF));
        }
    }
    EXPECT_EQ(wrong, 0);
}
