// The objective pages of the results: the counted value, the targets and their checks, the medal
// stamps with the page jolt, the badge count, and the stamp rows that blink, jolt and get stamped
// one at a time; and the rows of the bonus objectives, which count a line as 8 pixels.

#include "tests/game/frontend/ResultsFixture.h"

#include "game/base/TableBuilders.h"
#include "game/base/Career.h"
#include "game/base/GameState.h"
#include "game/base/HalvixPlayer.h"
#include "game/frontend/ObjectivePages.h"
#include "game/frontend/ResultsStatics.h"
#include "game/machine/RaceStates.h"
#include "game/frontend/ResultsScreen.h"
#include "game/frontend/TextBoxes.h"
#include "game/base/LifecycleStatics.h"

class ObjectivePagesTest : public ResultsTest {
protected:
    void SetUp() override
    {
        ResultsTest::SetUp();
        GameState::subState = 6;
        Career::pageFirstObjective = 0;
        Career::pageAnimCounter = 0;
        Career::tallyTotal = 10;
        ResultsScreen::totalShown = 10;
        // The count the race left, which the badge counts up to.
        Career::completedObjectives = 20;
    }

    // Paints the objective page until its frame counter reaches `t`.
    void paintObjectivePageTo(int32_t t)
    {
        while (Career::pageAnimCounter <= t) {
            blankScreen();
            ObjectivePages::paintObjectivePage();
        }
    }

    // The sounds queued to play on channel 0, where the stamps sound: (sound, channel).
    std::vector<std::pair<int32_t, int32_t>> played() const
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const Command& c : commands)
            if (c.channel == 0 && c.kind == HalvixPlayer::Play)
                out.push_back({ c.sound, c.channel });
        return out;
    }
};

TEST_F(ObjectivePagesTest, ValueCountsUpAndTargetsLightUp)
{
    // Targets 600, 400, 200 (hardest first); 2 achieved before, 1 in this race, 0 not at all.
    makeObjectives(3, { 600, 400, 200 }, { 1, 2 }, { 1 });
    ResultsScreen::objectiveValue = 500;
    struct Case {
        int32_t t;
        const char* value; // drawn at (400, 150)
    };
    const Case cases[] = { { 4, nullptr }, { 5, "0" }, { 25, "250" }, { 45, "500" }, { 90, "500" } };
    for (const Case& c : cases) {
        paintObjectivePageTo(c.t);
        if (!c.value) {
            EXPECT_TRUE(drawsOf("0").empty());
            continue;
        }
        // The value right-anchored at (400, 150) and its unit (" T161") left-anchored there
        // read as one text.
        const std::string value = c.value;
        TextDraw d = lastDrawOf(value + " T161");
        EXPECT_EQ(d.x + kGlyphAdvance * static_cast<int32_t>(value.size()), 400) << c.t;
        EXPECT_EQ(d.y, 150) << c.t;
    }
    // Checks start when the value passes the target; one achieved before is checked at once.
    EXPECT_EQ(Career::menuValues->get(2), 5);
    EXPECT_EQ(Career::menuValues->get(1), 37); // (t - 5) * 500 / 40 >= 400
    EXPECT_EQ(Career::menuValues->get(0), -1);
    // The stamp of objective 1 (column 1) from frame 60; the page jolted once, in frame 62.
    EXPECT_EQ(Career::menuValues->get(4), 60);
    EXPECT_EQ(Career::menuValues->get(3), -1);
    EXPECT_EQ(Career::menuValues->get(5), -1);
    EXPECT_EQ(played(), (std::vector<std::pair<int32_t, int32_t>>({ { 6, 0 } })));
    // Objective 1 joined the badge at frame 70, once.
    EXPECT_EQ(Career::tallyTotal, 11);
    EXPECT_EQ(static_cast<Objective*>(Career::objectives->get(1))->shown, 0);
}

TEST_F(ObjectivePagesTest, StampJoltsThePageTwoFramesAfterItLands)
{
    makeObjectives(3, { 600, 400, 200 }, { 0 }, { 0 });
    ResultsScreen::objectiveValue = 700;
    // Column 2 (objective 0) becomes eligible at frame 65.
    for (int32_t t = 0; t <= 70; ++t) {
        ObjectivePages::paintObjectivePage();
        EXPECT_EQ(ResultsStatics::pageShake, t == 67 ? 1 : 0) << t;
    }
    EXPECT_EQ(Career::menuValues->get(3), 65);
}

TEST_F(ObjectivePagesTest, MedalSlotsShowObjectivesAchievedBefore)
{
    makeObjectives(3, { 600, 400, 200 }, { 2 }, {});
    ResultsScreen::objectiveValue = 100;
    paintObjectivePageTo(50);
    EXPECT_EQ(pixel(253, 331), screen(iconColour(30)));
    EXPECT_EQ(pixel(320, 331), screen(iconColour(31)));
    EXPECT_EQ(pixel(387, 331), screen(iconColour(31)));
}

TEST_F(ObjectivePagesTest, PageWithNothingNewSkipsToTheCount)
{
    makeObjectives(3, { 600, 400, 200 }, { 0, 1, 2 }, {});
    ResultsScreen::objectiveValue = 700;
    paintObjectivePageTo(54);
    EXPECT_EQ(Career::pageAnimCounter, 55);
    ObjectivePages::paintObjectivePage();
    EXPECT_EQ(Career::pageAnimCounter, 71);
    for (int32_t i = 0; i < 20; ++i)
        ObjectivePages::paintObjectivePage();
    EXPECT_EQ(Career::menuValues->get(3), -1);
    EXPECT_EQ(Career::menuValues->get(4), -1);
    EXPECT_EQ(Career::menuValues->get(5), -1);
    EXPECT_TRUE(played().empty());
    EXPECT_EQ(Career::tallyTotal, 10);
}

TEST_F(ObjectivePagesTest, LowerIsBetterKindsShowTheirValueAtOnce)
{
    struct Case {
        int32_t kind;
        int32_t value;
        const char* text;
    };
    // Kind 1, a place: value + 1 and a suffix 107 + min(value, 3); kind 2, a time.
    const Case cases[] = { { 1, 1, "2T108" }, { 1, 6, "7T110" }, { 2, 61999, "1:02.0" } };
    setConstant(tolv::sc::kMinuteSeparator, u":");
    setConstant(38, u"0");
    for (const Case& c : cases) {
        makeObjectives(c.kind, { 1, 2, 3 }, {}, {});
        ResultsScreen::objectiveValue = c.value;
        Career::pageAnimCounter = 0;
        paintObjectivePageTo(5);
        EXPECT_EQ(lastDrawOf(c.text).right(), 400) << c.text;
        EXPECT_EQ(Career::pageAnimCounter, 46) << "the count finishes at once";
    }
}

TEST_F(ObjectivePagesTest, StampRowsBlinkJoltAndAreStampedOneAtATime)
{
    makeObjectives(3, {}, {}, {});
    Career::resultsPage = 3;
    Career::completedObjectives = 12;
    Career::tallyBase = 10;
    ObjectArray* texts = Career::pageTexts;
    const char16_t* names[6] = { u"Alpha", nullptr, nullptr, u"Delta", u"Echo", u"Fox" };
    for (int32_t r = 0; r < 6; ++r)
        texts->set(r, names[r] ? tolv::newString(std::u16string_view(names[r])) : nullptr);
    Career::pageRows = game_tables::rows({ { 2, 3 }, { 0, 0 }, { 0, 0 }, { -1, 1 }, { -1, 1 }, { 1, 1 } });
    Career::pendingStamps = 0;
    struct Case {
        int32_t t;
        int32_t x; // of "Delta" (row 3 at y 140; slid in: 21)
        int32_t y;
    };
    // Row 3's stamp starts at frame 18: its text blinks 800 pixels out on odd frames for 20
    // frames, jolts in frames 46..48 and is stamped in frame 48.
    const Case cases[] = { { 18, 21, 140 }, { 19, 821, 140 }, { 37, 821, 140 }, { 38, 21, 140 }, { 39, 21, 140 },
                           { 46, 17, 144 }, { 47, 21, 148 }, { 48, 25, 144 }, { 49, 21, 140 } };
    size_t next = 0;
    std::vector<int32_t> totals;
    for (int32_t t = 0; t <= 104; ++t) {
        blankScreen();
        ObjectivePages::paintObjectiveStampPage();
        if (next < std::size(cases) && cases[next].t == t) {
            // Blinked out, the text is right of the picture.
            EXPECT_EQ(lastDrawOf("Delta").x, onPicture(cases[next].x)) << t;
            if (cases[next].x < 640) {
                EXPECT_EQ(lastDrawOf("Delta").y, cases[next].y) << t;
            }
            ++next;
        }
        if (t == 48) {
            EXPECT_EQ(Career::pageRows->get(3) ? game_tables::intAt(Career::pageRows, 3, 0) : 0, 2);
            EXPECT_EQ(game_tables::intAt(Career::pageRows, 4, 0), -1) << "one row at a time";
            EXPECT_EQ(Career::pendingStamps, 1);
        }
        if (t == 78) {
            EXPECT_EQ(Career::menuValues->get(0), 49) << "row 4 started after row 3 was stamped";
        }
        totals.push_back(Career::tallyTotal);
        // The summary blinks once both stamps are counted.
        if (t == 97) {
            EXPECT_EQ(lastDrawOf("T137").right(), 480);
        }
        if (t == 103) {
            EXPECT_TRUE(drawsOf("T137").empty());
        }
    }
    EXPECT_EQ(next, std::size(cases));
    EXPECT_EQ(game_tables::intAt(Career::pageRows, 4, 0), 2);
    // No stamp due from frame 80: the stamps join the badge every 8 frames from there.
    EXPECT_EQ(Career::menuValues->get(2), 80);
    EXPECT_EQ(totals[87], 10);
    EXPECT_EQ(totals[88], 11);
    EXPECT_EQ(totals[95], 11);
    EXPECT_EQ(totals[96], 12);
    EXPECT_EQ(totals[104], 12);
    EXPECT_EQ(played(), (std::vector<std::pair<int32_t, int32_t>>({ { 6, 0 } })));
}

TEST_F(ObjectivePagesTest, RowsWithoutTextStillJoinTheBadge)
{
    // The bonus objectives of a page have no description: their rows are not drawn, but those
    // met in this race join the badge with the stamps, one every 8 frames from frame 18, and the
    // summary of the last page waits for them.
    makeObjectives(3, {}, {}, {});
    Career::resultsPage = 3;
    Career::completedObjectives = 12;
    Career::tallyBase = 10;
    setText(137, u"+~ done");
    Career::pageTexts = ObjectArray::create(6);
    Career::pageTexts->set(0, tolv::newString(std::u16string_view(u"Goals")));
    Career::pageRows = game_tables::rows({ { 2, 3 }, { 0, 0 }, { 0, 0 }, { -1, 1 }, { 1, 1 }, { -1, 1 } });
    std::vector<int32_t> totals;
    std::vector<bool> summary;
    for (int32_t t = 0; t <= 60; ++t) {
        blankScreen();
        ObjectivePages::paintObjectiveStampPage();
        totals.push_back(Career::tallyTotal);
        summary.push_back(!drawsOf("+2 done").empty());
    }
    EXPECT_EQ(game_tables::intAt(Career::pageRows, 3, 0), 2);
    EXPECT_EQ(game_tables::intAt(Career::pageRows, 4, 0), 1);
    EXPECT_EQ(game_tables::intAt(Career::pageRows, 5, 0), 2);
    EXPECT_EQ(Career::menuValues->get(2), 18);
    EXPECT_EQ(totals[25], 10);
    EXPECT_EQ(totals[26], 11);
    EXPECT_EQ(totals[33], 11);
    EXPECT_EQ(totals[34], 12);
    EXPECT_EQ(totals[60], 12);
    EXPECT_FALSE(summary[33]);
    EXPECT_TRUE(summary[40]);
    EXPECT_EQ(played(), (std::vector<std::pair<int32_t, int32_t>>({ { 6, 0 } })));
}

TEST_F(ObjectivePagesTest, CompletedCountReadsAsANumberWhateverTheFirstObjectiveMeasures)
{
    // The first objective lends the line its text, but the line counts objectives: a time, a
    // place or a score goal gives the same "+2".
    setText(137, u"+~ done");
    for (int32_t kind : { 2, 1, 3 }) {
        makeObjectives(kind, {}, {}, {});
        Career::resultsPage = 3;
        Career::completedObjectives = 9;
        Career::tallyBase = 7;
        Career::pageTexts = ObjectArray::create(6);
        Career::pageRows = game_tables::rows({ { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } });
        Career::pendingStamps = 0;
        Career::pageAnimCounter = 0;
        Career::resetMenuValues();
        for (int32_t t = 0; t <= 18; ++t) {
            blankScreen();
            ObjectivePages::paintObjectiveStampPage();
        }
        EXPECT_EQ(lastDrawOf("+2 done").right(), 480) << "kind " << kind;
    }
}

TEST_F(ObjectivePagesTest, BonusRowsCountEightPixelLinesAndTheFontGetsItsHeightBack)
{
    // The text font 12 pixels high with 2 between lines. The rows (objectives 6 to 8 from y 217)
    // count a line as 8 pixels: a row of two lines takes 2 x (2 + 8) + 15, one of one line
    // 2 + 8 + 15. Afterwards the font's height and spacing are its metrics' again (0 here).
    makeObjectives(3, {}, {}, {});
    const std::u16string rowTexts[3] = { u"R6a\nR6b", u"R7", u"R8" };
    for (int32_t i = 0; i < 3; ++i)
        static_cast<Objective*>(Career::objectives->get(6 + i))->descriptionText = tolv::newString(std::u16string_view(rowTexts[i]))->toCharArray();
    ASprite* font = static_cast<ASprite*>(LifecycleStatics::fonts->get(2));
    font->fontHeight = 12;
    font->lineSpacing = 2;
    blankScreen();
    TextBoxes::paintObjectiveRows(150, 532, false);
    std::vector<int32_t> rows;
    for (const TextDraw& d : texts())
        if (d.x == 86)
            rows.push_back(d.y);
    EXPECT_EQ(rows, (std::vector<int32_t> { 217, 227, 252, 277 }));
    EXPECT_EQ(lastDrawOf("R8").y, 277);
    EXPECT_EQ(font->fontHeight, 0);
    EXPECT_EQ(font->lineSpacing, 0);
}
