// Figures below zero on the results screen, painted by the screen's own code with the demo
// archive's fonts: each is drawn in red letters, which stand out from the valley behind them,
// with a light outline around them, so a negative score never reads as an ordinary one.

#include "tests/game/frontend/FrontEndDemoFixture.h"
#include "tests/game/frontend/LayoutRecorder.h"

#include "game/base/Career.h"
#include "game/base/GameState.h"
#include "game/base/GameTables.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/TableBuilders.h"
#include "game/base/TextPack.h"
#include "game/data/SceneSelection.h"
#include "game/frontend/ResultsScreen.h"
#include "game/frontend/ResultsStatics.h"
#include "game/frontend/ScreenFurniture.h"
#include "game/race/Objective.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

class NegativeFiguresTest : public ResultsDemoTest {
protected:
    // The results screen in results step `step` (2: the background alone) after `frames` frames.
    std::vector<int32_t> paintStep(int32_t step, int32_t frames)
    {
        GameState::subState = step;
        Career::pageAnimCounter = 0;
        paintFrames(0, frames);
        return pixelsOf(m_backBuffer);
    }

    static double channelOf(uint32_t rgb, int shift) { return static_cast<double>((rgb >> shift) & 0xFF) / 255.0; }
};

TEST_F(NegativeFiguresTest, NegativeFiguresAreRedOnALightOutline)
{
    struct Case {
        const char* what;
        std::function<void()> setUp;
        int32_t step;
        int32_t left, top, right, bottom; // where the figure lies
    };
    const Case cases[] = {
        { "the breakdown's total of -7,500",
          [] {
              Career::scoreRows = game_tables::rows({ { 129, 2400, 0, 0 }, { 130, 1275, 10, 1 }, { 131, 4320, 1000, 2 }, { 132, 3100, 0, 0 } });
              Career::raceScore = -7500;
          },
          5, 290, 284, 404, 326 },
        { "a breakdown row of -1,192",
          [] {
              Career::scoreRows = game_tables::rows({ { 129, -1192, 0, 0 } });
              Career::raceScore = 0;
          },
          5, 440, 92, 556, 126 },
        { "an objective page's value of -7,500",
          [] {
              ObjectArray* list = ObjectArray::create(12);
              for (int32_t i = 0; i < 12; ++i) {
                  Objective* o = Objective::create(0, 3, 1000 * (3 - i % 3), 1, 200, false, i % 3, 0);
                  o->title = ScreenFurniture::textChars(201);
                  o->shown = 1;
                  list->set(i, o);
              }
              Career::objectives = list;
              Career::objectiveNewFlags = BoolArray::create(12);
              ResultsScreen::objectiveValue = -7500;
              Career::pageFirstObjective = 0;
              Career::resultsPage = 0;
          },
          6, 290, 146, 400, 184 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        const std::vector<int32_t> behind = paintStep(2, 0);
        const std::vector<int32_t> drawn = paintStep(c.step, 90);
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        // What the page drew over the background in the figure's box: its letters, edges and
        // outline; the letters' colour is the one most of the pixels that are not light have.
        std::map<uint32_t, int32_t> colours;
        std::vector<uint32_t> under;
        for (int32_t y = c.top; y < c.bottom; ++y)
            for (int32_t x = c.left; x < c.right; ++x) {
                const size_t i = static_cast<size_t>(y) * 640 + static_cast<size_t>(x);
                if (drawn[i] == behind[i])
                    continue;
                colours[static_cast<uint32_t>(drawn[i]) & 0xFFFFFFu] += 1;
                under.push_back(static_cast<uint32_t>(behind[i]) & 0xFFFFFFu);
            }
        auto isLight = [](uint32_t colour) { return layout_check::luminance(colour) >= 0.7; };
        uint32_t red = 0;
        int32_t letters = 0, light = 0;
        for (const auto& [colour, count] : colours) {
            if (isLight(colour))
                light += count;
            else if (count > letters)
                red = colour, letters = count;
        }
        ASSERT_GE(letters, 60) << "the letters cover few pixels";
        EXPECT_GE(channelOf(red, 16), 0.7) << std::hex << red;
        EXPECT_LE(channelOf(red, 8), 0.3) << std::hex << red;
        EXPECT_LE(channelOf(red, 0), 0.3) << std::hex << red;
        // Readable against the median of what lay behind the drawn pixels.
        std::sort(under.begin(), under.end(), [](uint32_t a, uint32_t b) { return layout_check::luminance(a) < layout_check::luminance(b); });
        EXPECT_GE(layout_check::contrast(red, under[under.size() / 2]), 3.0) << std::hex << red << " on " << under[under.size() / 2];
        // The outline: light pixels (at least as bright as a light grey) around the letters.
        EXPECT_GE(light, letters / 2) << "no light outline";
    }
}
