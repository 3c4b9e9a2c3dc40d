// The unlock, reward and high-score pages: card positions per frame, the same-kind numbering,
// the reward icons' places, the high-score table, and the name entry with its letter cycling.

#include "tests/game/frontend/ResultsFixture.h"

#include "game/base/TableBuilders.h"
#include "game/base/Career.h"
#include "game/frontend/ResultsStatics.h"
#include "game/frontend/RewardPages.h"

class RewardPagesTest : public ResultsTest {
protected:
    void paintAt(void (*paint)(), int32_t t)
    {
        blankScreen();
        Career::pageAnimCounter = t;
        paint();
    }
    static std::string nameAt(int32_t event, int32_t slot)
    {
        auto* names = static_cast<ObjectArray*>(Career::highScoreNames->get(event));
        auto* name = static_cast<ByteArray*>(names->get(slot));
        return std::string { char(name->get(0)), char(name->get(1)), char(name->get(2)) };
    }
    static std::string letters()
    {
        ByteArray* n = Career::lastName;
        return std::string { char(n->get(0)), char(n->get(1)), char(n->get(2)) };
    }
};

TEST_F(RewardPagesTest, UnlockCardsSlideInOneAfterTheOther)
{
    // Completed objectives 0 -> 7 unlock event 5 (threshold 3) and event 12 (threshold 7).
    Career::tallyBase = 0;
    Career::completedObjectives = 7;
    struct Case {
        int32_t t;
        int32_t first;  // x of the first card's track name (card x - 11); -1000 not drawn
        int32_t second;
    };
    const Case cases[] = {
        { 5, -1000, -1000 },  // before frame 6 no card
        { 6, -427, -1067 },   // the first card comes in from x = -416
        { 10, 213, -427 },    // at 224
        { 11, 208, -432 },    // rests 5 pixels left of it
        { 29, 208, -432 },
        { 30, 213, -427 },    // the second comes in from frame 30
        { 34, 853, 213 },
        { 53, 848, 208 },
        { 54, 848, 208 },     // final: scroll 645 - 1280
        { 200, 848, 208 },
    };
    for (const Case& c : cases) {
        paintAt(RewardPages::paintUnlockPage, c.t);
        // A card outside the picture cannot be read from it.
        EXPECT_EQ(lastDrawOf("T117").x, onPicture(c.first)) << c.t;
        EXPECT_EQ(lastDrawOf("T119").x, onPicture(c.second)) << c.t;
        EXPECT_EQ(Career::pageAnimCounter, c.t + 1);
        if (c.t == 10) {
            // Event 5's kind (4) is alone on track 0: no number after its name.
            EXPECT_EQ(drawsOf("T125").size(), 1u);
            EXPECT_EQ(lastDrawOf("3").x, 213 + 11 + 18);
        }
    }
    // Event 12's kind (1) is the first of two on track 2.
    EXPECT_EQ(drawsOf("T122 #1").size(), 1u);
    EXPECT_EQ(lastDrawOf("7").x, 208 + 11 + 18);
}

TEST_F(RewardPagesTest, SameKindIndexNumbersRepeatedKindsOfATrack)
{
    // Kinds by track: {2, 2, 5, 6, 3, 4}, {2, 2, 5, 6, 3, 4}, {1, 1, 5, 6, 3, 4}, {1, 1, 5, 6, 3, 0}.
    const std::pair<int32_t, int32_t> cases[] = { { 0, 0 }, { 1, 1 }, { 2, -1 }, { 5, -1 }, { 6, 0 }, { 7, 1 }, { 11, -1 },
                                                  { 12, 0 }, { 13, 1 }, { 18, 0 }, { 19, 1 }, { 23, -1 }, { -1, -1 }, { 24, -1 } };
    for (auto [event, index] : cases)
        EXPECT_EQ(RewardPages::sameKindIndex(event), index) << event;
    // A kind repeated three times counts 0, 1, 2.
    game_tables::rowOf(Career::events, 4)->set(3, 2);
    EXPECT_EQ(RewardPages::sameKindIndex(4), 2);
    EXPECT_EQ(RewardPages::sameKindIndex(1), 1);
}

TEST_F(RewardPagesTest, RewardIconsAreCentredInARow)
{
    for (int32_t c : { 1, 3, 5 })
        Career::newItemFlags->set(c, 1);
    Career::newItemCategories = 3;
    paintAt(RewardPages::paintRewardPage, 10);
    const std::pair<int32_t, int32_t> icons[] = { { 257, 2 }, { 302, 6 }, { 347, 10 } };
    for (auto [x, frame] : icons) {
        EXPECT_EQ(pixel(x + 1, 206), screen(categoryColour(frame))) << x;
        EXPECT_EQ(pixel(x + 11, 216), screen(kNewMarkerColour)) << x;
    }
    EXPECT_EQ(pixel(257 - 44, 206), screen(0xFF000000));
    EXPECT_EQ(lastDrawOf("T168").centreX(), 325);
}

TEST_F(RewardPagesTest, NameEntryCyclesLettersAndWritesThemToTheTable)
{
    Career::highScoreRank = 0;
    Career::highScoreStep = 0;
    Career::lastName = ByteArray::fillVarargs({ '?', '?', '?' });
    ResultsStatics::nameCursor = 0;
    struct Case {
        int32_t x;
        int32_t y;
        const char* name;
        int32_t cursor;
    };
    constexpr int32_t kUp[2] = { 325, 358 };
    constexpr int32_t kDown[2] = { 325, 460 };
    constexpr int32_t kRight[2] = { 410, 409 };
    constexpr int32_t kLeft[2] = { 236, 409 };
    const Case cases[] = {
        { kUp[0], kUp[1], "Z??", 0 },      // the blank goes to Z upward
        { kUp[0], kUp[1], "Y??", 0 },
        { kDown[0], kDown[1], "Z??", 0 },
        { kDown[0], kDown[1], "A??", 0 },  // after Z comes A
        { kUp[0], kUp[1], "Z??", 0 },      // before A comes Z
        { kLeft[0], kLeft[1], "Z??", 0 },  // no letter left of the first
        { kRight[0], kRight[1], "Z??", 1 },
        { kDown[0], kDown[1], "ZA?", 1 },  // the blank goes to A downward
        { kRight[0], kRight[1], "ZA?", 2 },
        { kRight[0], kRight[1], "ZA?", 2 },
        { kUp[0], kUp[1], "ZAZ", 2 },
        { kLeft[0], kLeft[1], "ZAZ", 1 },
        { 600, 240, "ZAZ", 1 },            // elsewhere: nothing
    };
    int32_t t = 10;
    for (const Case& c : cases) {
        release(c.x, c.y);
        paintAt(RewardPages::paintHighScorePage, t++);
        noPointer();
        EXPECT_EQ(letters(), c.name);
        EXPECT_EQ(ResultsStatics::nameCursor, c.cursor) << c.name;
        EXPECT_EQ(nameAt(0, 0), c.name) << "written to the table at the race's place";
    }
    EXPECT_EQ(nameAt(0, 1), "BBB");
    EXPECT_EQ(lastDrawOf("T176").centreX(), 323);
    EXPECT_EQ(lastDrawOf("T173").y, 258);
}

TEST_F(RewardPagesTest, LettersWrapOnlyAtTheEndsOfTheAlphabet)
{
    // A byte that is no letter (a name from elsewhere) steps on by one like any other; the Java
    // byte wraps at 127.
    struct Case {
        int8_t letter;
        bool down;
        int8_t result;
    };
    const Case cases[] = {
        { '?', false, 'Z' }, { '?', true, 'A' }, { 'A', false, 'Z' }, { 'Z', true, 'A' },
        { 'M', false, 'L' }, { 'M', true, 'N' }, { 'a', true, 'b' },  { 'a', false, '`' },
        { '0', false, '/' }, { '[', false, 'Z' }, { '@', true, 'A' }, { 127, true, -128 },
        { 0, false, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RewardPages::cycleLetter(c.letter, c.down), c.result) << int(c.letter) << (c.down ? " down" : " up");
}

TEST_F(RewardPagesTest, HighScoreTableWithoutAPlace)
{
    Career::highScoreRank = -1;
    Career::lastName = ByteArray::fillVarargs({ '?', '?', '?' });
    Career::raceScore = 250;
    paintAt(RewardPages::paintHighScorePage, 30);
    EXPECT_EQ(lastDrawOf("T175").y, 288);
    EXPECT_TRUE(drawsOf("T176").empty()) << "no name entry";
    EXPECT_TRUE(drawsOf("T171").empty());
    EXPECT_EQ(lastDrawOf("250").centreX(), 325);
    EXPECT_EQ(lastDrawOf("5,000").right(), 405);
    EXPECT_EQ(lastDrawOf("AAA").right(), 255);
    // A release does nothing to the letters.
    release(325, 358);
    paintAt(RewardPages::paintHighScorePage, 31);
    EXPECT_EQ(letters(), "???");

    // Placed and confirmed: the message moves down, no entry.
    Career::highScoreRank = 1;
    Career::highScoreStep = 1;
    paintAt(RewardPages::paintHighScorePage, 30);
    EXPECT_EQ(lastDrawOf("T173").y, 288);
    EXPECT_TRUE(drawsOf("T176").empty());
}

TEST_F(RewardPagesTest, ScoreAndMessageKeepTheirPlacesWhateverTheMenuFontsHeight)
{
    // A menu font 25 pixels high (rows 21 apart): the table's rows follow the font, while the
    // score stays at y 106 under "Your score" and the message at 258 under a name being entered,
    // at 288 otherwise; the page's texts are written to fit those places.
    ASprite* menuFont = static_cast<ASprite*>(LifecycleStatics::fonts->get(1));
    menuFont->fontHeight = 25;
    Career::lastName = ByteArray::fillVarargs({ '?', '?', '?' });
    Career::raceScore = 1'505;
    struct Case {
        int32_t rank;
        int32_t step;
        const char* message;
    };
    for (const Case& c : { Case { 4, 0, "T173" }, Case { 4, 1, "T173" }, Case { -1, 0, "T175" } }) {
        Career::highScoreRank = c.rank;
        Career::highScoreStep = c.step;
        paintAt(RewardPages::paintHighScorePage, 30);
        EXPECT_EQ(lastDrawOf("T172").y, 90);
        EXPECT_EQ(lastDrawOf("1,505").y, 106);
        EXPECT_EQ(lastDrawOf("DDD").y, 157 + 3 * 21);
        const int32_t message = c.rank != -1 && c.step == 0 ? 258 : 288;
        EXPECT_EQ(lastDrawOf(c.message).y, message) << c.rank << " " << c.step;
    }
}
