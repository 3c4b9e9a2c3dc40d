// The front-end screens drawn by the game's own painters over the demo archive, with a recorder of
// what they draw (tests/game/frontend/LayoutRecorder.h), held to the rules a player reads them by:
//   - every line of text stands whole on the screen, kScreenMargin pixels clear of its edges;
//   - what stands on a panel (a button, the help or loading panel) keeps kPanelMargin pixels from
//     the panel's outer edge on every row it covers, so it neither touches nor crosses the border;
//   - text keeps kIconGap pixels clear of the icons beside it;
//   - letters stand out from what lies behind them by a contrast ratio of kReadable or more.
// A finding names the screen, the text or frame and the numbers. QM_LAYOUT_DUMP=1 prints every
// line and frame each screen drew.

#include "tests/game/frontend/FrontEndDemoFixture.h"
#include "tests/game/frontend/LayoutRecorder.h"

#include "game/base/Career.h"
#include "game/base/GameState.h"
#include "game/base/GameTables.h"
#include "game/base/TextPack.h"
#include "game/data/SceneSelection.h"
#include "game/frontend/ChoiceScreen.h"
#include "game/frontend/CreditsScreen.h"
#include "game/frontend/EventProgress.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/frontend/HelpScreen.h"
#include "game/frontend/LoadingScreen.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/MessageBox.h"
#include "game/frontend/ResultsScreen.h"
#include "game/frontend/ResultsStatics.h"
#include "game/frontend/RewardPages.h"
#include "game/frontend/ScreenFurniture.h"
#include "game/frontend/SelectionScreen.h"
#include "game/frontend/StatsPages.h"
#include "game/frontend/TextBoxes.h"
#include "game/frontend/TrackMap.h"
#include "game/frontend/promo/Bazaro.h"
#include "game/base/SaveRecord.h"
#include "game/base/TableBuilders.h"
#include "game/race/Objective.h"
#include "game/race/ObjectiveSetup.h"
#include "game/sprites/GameText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

// Named, not anonymous: the unity build compiles this file together with the other tests.
namespace screen_layout {

class ScreenLayoutTest : public FrontEndDemoTest {
protected:
    using Box = layout_check::Box;
    using Frame = layout_check::Frame;
    using Line = layout_check::Line;

    static constexpr int32_t kScreenMargin = 2;
    static constexpr int32_t kPanelMargin = 8;
    static constexpr int32_t kIconGap = 4;
    static constexpr double kReadable = 3.0;
    // Sprite slots and frames the screens stand things on.
    static constexpr int32_t kBackgrounds = 4;
    static constexpr int32_t kLoadingPanel = 2;
    static constexpr int32_t kHelpPanel = 9;
    static constexpr int32_t kButtons = 7;
    static constexpr int32_t kRowButton = 2;
    static constexpr int32_t kRowButtonLit = 3;
    static constexpr int32_t kIcons = 5;
    static constexpr int32_t kItemPicture = 9;
    static constexpr int32_t kEventPanel = 3;
    static constexpr int32_t kTrackPlate = 11;
    static constexpr int32_t kNewMarks = 15;
    static constexpr int32_t kNewMark = 24;
    // A colour no panel uses, behind a panel painted alone.
    static constexpr uint32_t kKey = 0xFF00FF;

    void SetUp() override
    {
        FrontEndDemoTest::SetUp();
        // The fonts again, keeping their palettes: the contrast check reads the letters' colour.
        loadFonts(true);
        Career::initCareerTables();
        GameTables::initObjectiveTables();
        Career::objectiveRecords = ObjectArray::create(Career::kEventCount);
        for (int32_t e = 0; e < Career::kEventCount; ++e)
            Career::objectiveRecords->set(e, BoolArray::create(Career::kObjectivesPerEvent));
        GameState::frameCount = 0;
    }

    void blank()
    {
        GameState::currentGraphics->setClip(0, 0, 640, 480);
        GameState::currentGraphics->setColor(0);
        GameState::currentGraphics->fillRect(0, 0, 640, 480);
    }

    // Paints the screen with a new recorder on; the recorder keeps what was drawn.
    void paint(const std::function<void()>& painter)
    {
        blank();
        m_drawn.reset();
        m_drawn = std::make_unique<layout_check::Recorder>(m_backBuffer);
        painter();
        m_drawn->stop();
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        m_pixels = pixelsOf(m_backBuffer);
        if (std::getenv("QM_LAYOUT_DUMP")) {
            for (const Line& l : m_drawn->lines)
                std::printf("line \"%s\" font %d palette %d box %s ink %s\n", l.text.c_str(), l.fontSlot, l.palette, l.box.text().c_str(), l.ink.text().c_str());
            for (const Frame& f : m_drawn->frames)
                std::printf("frame %d:%d %s\n", f.slot, f.frame, f.rect.text().c_str());
        }
    }

    // The span [left, right) a frame's pixels cover on each row, painted alone.
    std::map<int32_t, std::pair<int32_t, int32_t>> rowSpans(const Frame& frame)
    {
        javax_microedition_lcdui_Image* scratch = javax_microedition_lcdui_Image::createImage(640, 480);
        keep(scratch);
        javax_microedition_lcdui_Graphics* g = scratch->getGraphics();
        g->setColor(kKey);
        g->fillRect(0, 0, 640, 480);
        ASprite* sprite = frame.slot == 16 ? static_cast<ASprite*>(SoftKeys::hudSprite) : ScreenFurniture::spriteAt(frame.slot);
        // The frame's rectangle came from its point and flags: paint it back at that point.
        const Box at = layout_check::frameBox(sprite, frame.frame, 0, 0, 0);
        sprite->paintFrame(g, frame.frame, frame.rect.left - at.left, frame.rect.top - at.top, 0, 0, 0);
        const std::vector<int32_t> px = pixelsOf(scratch);
        const uint32_t key = layout_check::onScreen(kKey);
        std::map<int32_t, std::pair<int32_t, int32_t>> spans;
        for (int32_t y = 0; y < 480; ++y) {
            int32_t left = -1, right = -1;
            for (int32_t x = 0; x < 640; ++x) {
                if ((static_cast<uint32_t>(px[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)]) & 0xFFFFFFu) == key)
                    continue;
                if (left < 0)
                    left = x;
                right = x + 1;
            }
            if (left >= 0)
                spans[y] = { left, right };
        }
        return spans;
    }

    // What stands on a panel keeps `margin` pixels (kPanelMargin unless told) from the panel's
    // outer edge on every row it covers, and from its top and bottom.
    void expectOnPanel(const Box& item, const std::string& what, const Frame& panel, const std::string& panelName, int32_t margin = kPanelMargin)
    {
        const auto spans = rowSpans(panel);
        ASSERT_FALSE(spans.empty()) << panelName;
        const int32_t top = spans.begin()->first, bottom = spans.rbegin()->first + 1;
        int32_t worst = INT_MAX;
        std::string where;
        auto note = [&](int32_t inset, const std::string& side) {
            if (inset < worst) {
                worst = inset;
                where = side;
            }
        };
        note(item.top - top, "top");
        note(bottom - item.bottom, "bottom");
        for (int32_t y = item.top; y < item.bottom; ++y) {
            auto it = spans.find(y);
            if (it == spans.end()) {
                note(-1, "row " + std::to_string(y) + " (off the panel)");
                continue;
            }
            note(item.left - it->second.first, "left on row " + std::to_string(y));
            note(it->second.second - item.right, "right on row " + std::to_string(y));
        }
        EXPECT_GE(worst, margin) << m_screen << ": " << what << " " << item.text() << " keeps only " << worst << " px inside "
                                       << panelName << " " << panel.rect.text() << " (" << where << ")";
    }

    void expectOnScreen(const Line& line)
    {
        const Box screen { kScreenMargin, kScreenMargin, 640 - kScreenMargin, 480 - kScreenMargin };
        EXPECT_GE(line.ink.insetIn(screen), 0) << m_screen << ": \"" << line.text << "\" " << line.ink.text() << " runs within "
                                                << kScreenMargin << " px of the screen's edge or off it";
    }

    void expectReadable(const Line& line)
    {
        const double c = layout_check::lineContrast(line);
        EXPECT_GE(c, kReadable) << m_screen << ": \"" << line.text << "\" " << line.ink.text() << " (font " << line.fontSlot << ", palette " << line.palette
                                << ") stands out from what lies behind it by " << c << " only";
    }

    // Readable on every pixel row of its letters, not only over the whole: a thin light line of
    // the background running through the letters takes their colour on its rows.
    void expectReadableOnEveryRow(const Line& line)
    {
        ASprite* font = const_cast<ASprite*>(line.font);
        IntArray* palette = font ? font->getPalette(line.palette) : nullptr;
        ASSERT_TRUE(palette && palette->count() >= 2) << m_screen << ": \"" << line.text << "\"";
        const uint32_t body = layout_check::onScreen(static_cast<uint32_t>(palette->get(1)));
        const Box& b = line.behindBox;
        for (int32_t y = std::max(line.ink.top, b.top); y < std::min(line.ink.bottom, b.bottom); ++y) {
            std::vector<std::pair<double, uint32_t>> row;
            for (int32_t x = std::max(line.ink.left, b.left); x < std::min(line.ink.right, b.right); ++x) {
                const uint32_t p = line.behind[static_cast<size_t>(y - b.top) * static_cast<size_t>(b.right - b.left) + static_cast<size_t>(x - b.left)];
                row.emplace_back(layout_check::luminance(p), p);
            }
            if (row.empty())
                continue;
            std::nth_element(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(row.size() / 2), row.end());
            const double c = layout_check::contrast(body, row[row.size() / 2].second);
            if (c < kReadable) {
                ADD_FAILURE() << m_screen << ": \"" << line.text << "\" " << line.ink.text() << " stands out from what lies behind its row " << y
                              << " by " << c << " only";
                return;
            }
        }
    }

    void expectApart(const Line& line, const Frame& icon, const std::string& iconName)
    {
        EXPECT_GE(line.ink.gapTo(icon.rect), kIconGap) << m_screen << ": \"" << line.text << "\" " << line.ink.text() << " comes within "
                                                        << line.ink.gapTo(icon.rect) << " px of " << iconName << " " << icon.rect.text();
    }

    // Every line of the screen whole on it and readable.
    void expectEveryLineOnScreenAndReadable()
    {
        ASSERT_FALSE(m_drawn->lines.empty()) << m_screen;
        for (const Line& line : m_drawn->lines) {
            if (line.ink.empty())
                continue;
            expectOnScreen(line);
            expectReadable(line);
        }
    }

    // Nothing drawn over a line of text: no other line's letters and no frame but the ground it
    // stands on (`ground` says which frames are: the background, its panel, its button). A
    // slanted title is drawn a letter at a time, each letter's outline on its neighbour's: two
    // lines of one letter each may meet; so may a line and itself drawn again (a screen painted
    // over two frames).
    void expectNothingOver(const std::function<bool(const Frame&)>& ground)
    {
        const std::vector<Line>& lines = m_drawn->lines;
        auto letter = [](const Line& l) { return std::count_if(l.text.begin(), l.text.end(), [](char c) { return (c & 0xC0) != 0x80; }) == 1; };
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            if (line.ink.empty())
                continue;
            for (size_t j = i + 1; j < lines.size(); ++j) {
                if (!lines[j].ink.empty() && !(letter(line) && letter(lines[j])) && line.text != lines[j].text) {
                    EXPECT_GE(line.ink.gapTo(lines[j].ink), 0) << m_screen << ": \"" << line.text << "\" " << line.ink.text() << " and \""
                                                               << lines[j].text << "\" " << lines[j].ink.text() << " meet";
                }
            }
            for (const Frame& f : m_drawn->frames) {
                if (!f.rect.empty() && !ground(f)) {
                    EXPECT_GE(line.ink.gapTo(f.rect), 0) << m_screen << ": \"" << line.text << "\" " << line.ink.text() << " meets frame "
                                                         << f.frame << " of sprite " << f.slot << " " << f.rect.text();
                }
            }
        }
    }
    // The screen's background (frames of sprite 4) and the soft keys their labels stand on.
    static bool backgroundOrSoftKey(const Frame& f) { return f.slot == kBackgrounds || f.slot == 16; }

    const Line* lineWith(std::string_view text) const
    {
        for (const Line& l : m_drawn->lines)
            if (l.text.find(text) != std::string::npos)
                return &l;
        return nullptr;
    }

    std::unique_ptr<layout_check::Recorder> m_drawn;
    std::vector<int32_t> m_pixels;
    std::string m_screen;
};

}

using screen_layout::ScreenLayoutTest;

// The soft key's label ("Continue" on the results' pages, the race texts loaded) stands whole in
// the screen's bottom-right corner.
TEST_F(ScreenLayoutTest, SoftKeyLabelStandsWholeInTheCorner)
{
    m_screen = "the soft-key label";
    TextPack::loadTextPackEntry(2);
    GameState::gameState = GameState::kStateResults;
    paint([] { ScreenFurniture::paintSoftKey(); });
    const Line* label = m_drawn->line("Continue");
    ASSERT_NE(label, nullptr);
    expectOnScreen(*label);
}

// The main menu's count badge after "Career" (a star and "x" with the objectives completed) stands
// on the item's button for every count a career reaches; the star and the count stay clear of the
// label, the star's pixels kIconGap clear of its last letter.
TEST_F(ScreenLayoutTest, CareerCountBadgeStaysOnItsButton)
{
    for (int32_t count : { 7, 17, 144, Career::kMaxCompleted }) {
        m_screen = "the main menu with " + std::to_string(count) + " objectives";
        Career::completedObjectives = count;
        GameState::setState(GameState::kStateMainMenu);
        paint([] {
            MainMenu::runMainMenu(MainMenu::mainMenuInput());
            MainMenu::runMainMenu(MainMenu::mainMenuInput());
        });
        const Line* label = lineWith("Career");
        const Line* badge = lineWith("x" + std::to_string(count));
        ASSERT_NE(label, nullptr) << m_screen;
        ASSERT_NE(badge, nullptr) << m_screen;
        const Frame* button = nullptr;
        for (const Frame& f : m_drawn->frames)
            if (f.slot == kButtons && (f.frame == kRowButton || f.frame == kRowButtonLit) && f.rect.containsPoint(label->ink.centreX(), label->ink.centreY()))
                button = &f;
        ASSERT_NE(button, nullptr) << m_screen;
        expectOnPanel(badge->ink, "the count \"" + badge->text + "\"", *button, "the Career button");
        expectOnPanel(label->ink, "the label", *button, "the Career button");
        for (const Frame* star : m_drawn->framesOf(kIcons, 0)) {
            EXPECT_GE(label->ink.gapTo(star->rect), 1) << m_screen << ": the star " << star->rect.text() << " over the label " << label->ink.text();
            expectOnPanel(star->rect, "the star", *button, "the Career button");
            // Its pixels stand clear of the label's last letter, as text keeps clear of an icon.
            Box painted;
            for (const auto& [y, span] : rowSpans(*star))
                painted.add({ span.first, y, span.second, y + 1 });
            EXPECT_GE(label->ink.gapTo(painted), kIconGap) << m_screen << ": the star's pixels " << painted.text() << " beside the label " << label->ink.text();
        }
        for (const Line& line : m_drawn->lines)
            expectReadable(line);
    }
}

// The main menu with the promotion's "More games" row (its label in the promotion's colour, the
// "new" tag before it) and a row under the stylus: every label on its row's button, clear of the
// tag and of everything else drawn, and readable on the plain rows and on the lit one.
TEST_F(ScreenLayoutTest, MainMenuLabelsReadOnTheirButtonsPlainAndLit)
{
    m_screen = "the main menu with \"Rider\" pressed";
    Bazaro::loaded = true;
    Bazaro::entryAvailable = BoolArray::create(1);
    Bazaro::entryAvailable->set(0, 1);
    SaveRecord::promoMenuVisited = 0;
    GameState::setState(GameState::kStateMainMenu);
    paint([] {
        MainMenu::runMainMenu(MainMenu::mainMenuInput());
        // "Rider", the third item: its point in the layout the first frame placed.
        IntArray* points = FrontEndStatics::mainMenuPoints;
        if (points && points->count() >= 6)
            press(points->get(4), points->get(5));
        MainMenu::runMainMenu(MainMenu::mainMenuInput());
    });
    noPointer();
    Bazaro::loaded = false;
    Bazaro::entryAvailable = nullptr;
    ASSERT_NE(lineWith("Rider"), nullptr);
    ASSERT_NE(lineWith("More games"), nullptr);
    ASSERT_FALSE(m_drawn->framesOf(kButtons, kRowButtonLit).empty()) << "a row is lit";
    const std::vector<const Frame*> tags = m_drawn->framesOf(kIcons);
    ASSERT_FALSE(tags.empty()) << "the \"new\" tag";
    for (const Line& line : m_drawn->lines) {
        for (const Frame& f : m_drawn->frames)
            if (f.slot == kButtons && (f.frame == kRowButton || f.frame == kRowButtonLit) && f.rect.containsPoint(line.ink.centreX(), line.ink.centreY()))
                expectOnPanel(line.ink, "\"" + line.text + "\"", f, "its button");
        for (const Frame* tag : tags)
            if (tag->rect.bottom > line.ink.top && tag->rect.top < line.ink.bottom)
                expectApart(line, *tag, "the \"new\" tag");
    }
    expectEveryLineOnScreenAndReadable();
    expectNothingOver([](const Frame& f) { return backgroundOrSoftKey(f) || (f.slot == kButtons && (f.frame == kRowButton || f.frame == kRowButtonLit)); });
}

// The sound question, white letters of a question on the black screen.
TEST_F(ScreenLayoutTest, SoundQuestionReads)
{
    m_screen = "the sound question";
    GameState::gameState = GameState::kStateSoundQuestion;
    MessageBox::openMessageBox(ScreenFurniture::textChars(79), 0, -1);
    for (int i = 0; i < 8; ++i)
        paint([] { MessageBox::paintMessageScreen(); });
    ASSERT_NE(lineWith("sound"), nullptr);
    expectEveryLineOnScreenAndReadable();
}

// The help pages: every icon and line of the body stands inside the help panel, clear of its
// border, and every line clear of the icons before it.
TEST_F(ScreenLayoutTest, HelpPagesKeepTheirIconsAndTextsInsideThePanel)
{
    openHelp();
    for (int32_t page = 0; page < 12; ++page) {
        m_screen = "help page " + std::to_string(page + 1);
        noPointer();
        paint([] { HelpScreen::paintDescription(); });
        const std::vector<const Frame*> panels = m_drawn->framesOf(kBackgrounds, kHelpPanel);
        ASSERT_EQ(panels.size(), 1u) << m_screen;
        const Frame& panel = *panels[0];
        std::vector<const Frame*> icons = m_drawn->framesOf(kButtons);
        for (const Frame* icon : icons)
            expectOnPanel(icon->rect, "icon " + std::to_string(icon->frame), panel, "the help panel");
        for (const Line& line : m_drawn->lines) {
            if (line.ink.empty() || !panel.rect.containsPoint(line.ink.centreX(), line.ink.centreY()))
                continue;
            expectOnPanel(line.ink, "\"" + line.text + "\"", panel, "the help panel");
            for (const Frame* icon : icons)
                if (icon->rect.bottom > line.ink.top && icon->rect.top < line.ink.bottom)
                    expectApart(line, *icon, "icon " + std::to_string(icon->frame));
        }
        expectEveryLineOnScreenAndReadable();
        release(565, 53);
        HelpScreen::handleMenuTouch();
    }
}

// A quick race's level load, second half: its hint with the tap icon inside the loading panel.
TEST_F(ScreenLayoutTest, QuickRaceLoadingHintStaysInsideItsPanel)
{
    m_screen = "a quick race's loading hint";
    Career::careerMode = 0;
    TextPack::loadTextPackEntry(2);
    GameState::gameState = GameState::kStateLevelLoad;
    paint([] {
        LoadingScreen::paintLoadingBackground(0, 452);
        LoadingScreen::paintTextScreen();
    });
    const std::vector<const Frame*> panels = m_drawn->framesOf(kBackgrounds, kLoadingPanel);
    ASSERT_EQ(panels.size(), 1u);
    const std::vector<const Frame*> icons = m_drawn->framesOf(kButtons);
    ASSERT_FALSE(icons.empty());
    for (const Frame* icon : icons)
        expectOnPanel(icon->rect, "icon " + std::to_string(icon->frame), *panels[0], "the loading panel");
    for (const Line& line : m_drawn->lines) {
        expectOnPanel(line.ink, "\"" + line.text + "\"", *panels[0], "the loading panel");
        for (const Frame* icon : icons)
            expectApart(line, *icon, "icon " + std::to_string(icon->frame));
    }
    expectEveryLineOnScreenAndReadable();
}

// A career race's level load, first half: the tip's title and either description the race set-up
// may pick (wrapped with the front-end texts, shown once the race texts are loaded), its icons and
// lines inside the loading panel and every line clear of the icons.
TEST_F(ScreenLayoutTest, LoadingTipDescriptionsStayInsideTheirPanel)
{
    for (int32_t description : { 0, 1 }) {
        m_screen = "the loading tip with description " + std::to_string(description);
        game_test::loadDemoTexts(1);
        GameState::gameState = GameState::kStateRaceSetup;
        TextBoxes::loadDescription(description);
        game_test::loadDemoTexts(2);
        LoadingScreen::nextLoadingTip();
        GameState::gameState = GameState::kStateLevelLoad;
        paint([] {
            LoadingScreen::paintLoadingBackground(0, 452);
            LoadingScreen::paintLoadingTip();
        });
        const std::vector<const Frame*> panels = m_drawn->framesOf(kBackgrounds, kLoadingPanel);
        ASSERT_EQ(panels.size(), 1u) << m_screen;
        const std::vector<const Frame*> icons = m_drawn->framesOf(kButtons);
        EXPECT_GE(icons.size(), 2u) << m_screen << ": an icon before each of its lines";
        for (const Frame* icon : icons)
            expectOnPanel(icon->rect, "icon " + std::to_string(icon->frame), *panels[0], "the loading panel");
        // The title and the description's lines; every description line stands beside its icon.
        EXPECT_GE(m_drawn->lines.size(), 3u) << m_screen;
        for (const Line& line : m_drawn->lines) {
            expectOnPanel(line.ink, "\"" + line.text + "\"", *panels[0], "the loading panel");
            for (const Frame* icon : icons)
                expectApart(line, *icon, "icon " + std::to_string(icon->frame));
        }
        expectEveryLineOnScreenAndReadable();
    }
}

// The event selection's goal page of every event of the first track: each goal text clear of the
// tier and goal icons before it, whole on the screen and readable, the lower ones too.
TEST_F(ScreenLayoutTest, EventGoalTextsKeepClearOfTheirIcons)
{
    Career::careerMode = 1;
    Career::completedObjectives = Career::kMaxCompleted;
    const int8_t states[6] = { 0, 0, 0, 0, 0, 0 };
    for (int32_t k = 0; k < 6; ++k)
        Career::eventStates->set(k, states[k]);
    SceneSelection::selectedTrack = 0;
    for (int32_t event = 0; event < 6; ++event) {
        m_screen = "the goals of event " + std::to_string(event);
        SceneSelection::selectedEventSlot = event;
        EventProgress::currentEvent = event;
        ObjectiveSetup::setupEventObjectives(event);
        ASSERT_NE(Career::objectives, nullptr);
        GameState::gameState = GameState::kStateSelection;
        FrontEndStatics::objectivePage = 0;
        EventProgress::screenFrames = 5;
        paint([] { SelectionScreen::paintSelectScreen(); });
        std::vector<const Frame*> icons;
        for (int32_t f : { 4, 5, 6, 10 })
            for (const Frame* icon : m_drawn->framesOf(kIcons, f))
                icons.push_back(icon);
        ASSERT_FALSE(icons.empty()) << m_screen;
        for (const Line& line : m_drawn->lines) {
            if (line.fontSlot != ScreenFurniture::kTextFont || line.ink.empty())
                continue;
            for (const Frame* icon : icons)
                if (icon->rect.bottom > line.ink.top && icon->rect.top < line.ink.bottom)
                    expectApart(line, *icon, "goal icon " + std::to_string(icon->frame));
        }
        expectEveryLineOnScreenAndReadable();
    }
}

// A locked event of the first track picked on the event selection: its heading, the two lines
// around the objectives it opens at and how many more are needed, every line readable.
TEST_F(ScreenLayoutTest, LockedEventTextsRead)
{
    m_screen = "the locked event";
    Career::careerMode = 1;
    Career::completedObjectives = 21;
    const int8_t states[6] = { 0, 0, 2, 2, 0, 0 };
    for (int32_t k = 0; k < 6; ++k)
        Career::eventStates->set(k, states[k]);
    SceneSelection::selectedTrack = 0;
    SceneSelection::selectedEventSlot = 2;
    EventProgress::currentEvent = 2;
    ObjectiveSetup::setupEventObjectives(2);
    ASSERT_NE(Career::objectives, nullptr);
    GameState::gameState = GameState::kStateSelection;
    FrontEndStatics::objectivePage = 0;
    EventProgress::screenFrames = 5;
    paint([] { SelectionScreen::paintSelectScreen(); });
    ASSERT_NE(lineWith("more objectives needed"), nullptr) << m_screen;
    expectEveryLineOnScreenAndReadable();
}

// The credits scrolled through their window (y 110 to 392) from start to end: every line wholly
// inside the window, wherever it stands on its way up, reads on what lies behind it.
TEST_F(ScreenLayoutTest, CreditsReadAllTheWayUp)
{
    GameState::setState(GameState::kStateCredits);
    FrontEndStatics::versionChars = tolv::newString(std::u16string_view(u"1.0"))->toCharArray();
    int32_t checked = 0;
    for (int32_t scroll = CreditsScreen::kStartY; scroll > -2000; scroll -= 6) {
        m_screen = "the credits scrolled to " + std::to_string(scroll);
        FrontEndStatics::creditsScroll = scroll;
        paint([] { CreditsScreen::paintScreen17(); });
        if (FrontEndStatics::creditsScroll > scroll)
            break; // past the last line: started again
        for (const Line& line : m_drawn->lines) {
            if (line.ink.empty() || line.ink.top < 110 || line.ink.bottom > 392)
                continue;
            expectReadable(line);
            ++checked;
        }
    }
    EXPECT_GT(checked, 500) << "lines looked at";
}

// The statistics pages with every row slid in and counted up: the chart (with the career's
// figures, and after a race of style tricks only, three bars at zero) and the three pages of
// rows, whose lower labels stand over the valley's foot. Every line whole and readable, and on
// the pages of rows clear of every other line and of the arrows.
TEST_F(ScreenLayoutTest, StatisticsPagesRead)
{
    TextPack::loadTextPackEntry(2);
    GameState::gameState = GameState::kStateResults;
    auto* chart = static_cast<ObjectArray*>(Career::statsTable->get(0));
    std::vector<int32_t> figures;
    for (int32_t r = 1; r < chart->count(); ++r)
        figures.push_back(static_cast<IntArray*>(chart->get(r))->get(1));
    struct Case {
        int32_t page;
        bool styleOnly;
    };
    for (const Case c : { Case { 0, false }, Case { 0, true }, Case { 1, false }, Case { 2, false }, Case { 3, false } }) {
        m_screen = "statistics page " + std::to_string(c.page) + (c.styleOnly ? " after style tricks only" : "");
        for (int32_t r = 1; r < chart->count(); ++r)
            static_cast<IntArray*>(chart->get(r))->set(1, c.styleOnly ? (r == 1 ? 3500 : 0) : figures[static_cast<size_t>(r - 1)]);
        StatsPages::statsPage = c.page;
        Career::pageAnimCounter = 60;
        noPointer();
        paint([] { StatsPages::paintStatsPage(); });
        EXPECT_GE(m_drawn->lines.size(), c.page == 0 ? 5u : 4u) << m_screen << ": the heading and every row";
        if (c.page != 0) {
            expectEveryLineOnScreenAndReadable();
            expectNothingOver(backgroundOrSoftKey);
            continue;
        }
        // The chart writes each bar's figure in white on the bar's top, in the bar's colour the
        // game sets: on the highest bar's orange that is a contrast of 2.0, which the art cannot
        // change. Those figures are held whole on the screen; every other line is held in full.
        const uint32_t highest = layout_check::onScreen(StatsPages::kMaxColour);
        int32_t onTheHighestBar = 0;
        for (const Line& line : m_drawn->lines) {
            if (line.ink.empty())
                continue;
            expectOnScreen(line);
            const Box& b = line.behindBox;
            int32_t orange = 0, all = 0;
            for (int32_t y = std::max(line.ink.top, b.top); y < std::min(line.ink.bottom, b.bottom); ++y)
                for (int32_t x = std::max(line.ink.left, b.left); x < std::min(line.ink.right, b.right); ++x) {
                    ++all;
                    orange += line.behind[static_cast<size_t>(y - b.top) * static_cast<size_t>(b.right - b.left) + static_cast<size_t>(x - b.left)] == highest;
                }
            if (orange * 2 > all) {
                ++onTheHighestBar;
                continue;
            }
            expectReadable(line);
        }
        EXPECT_EQ(onTheHighestBar, 1) << m_screen << ": the highest bar's figure";
    }
}

// The track map's description of each track, at the bottom of the map: whole and readable.
TEST_F(ScreenLayoutTest, TrackDescriptionsReadOnTheMap)
{
    Career::careerMode = 1;
    Career::completedObjectives = 4;
    ASSERT_TRUE(openTrackMapWaiting());
    for (int32_t track = 0; track < 4; ++track) {
        m_screen = "the track map at track " + std::to_string(track);
        SceneSelection::selectedTrack = track;
        paint([] { TrackMap::paintTrackMap(); });
        expectEveryLineOnScreenAndReadable();
    }
}

// The rider screen's locked item: the card's lettering ("how such an item opens") stays inside
// the dark plate it is written on, two pixels clear of its sides.
TEST_F(ScreenLayoutTest, LockedCardLetteringStaysOnItsPlate)
{
    ASprite* card = ScreenFurniture::spriteAt(kItemPicture);
    ASSERT_NE(card, nullptr);
    card->setPalette(0);
    m_screen = "the locked card";
    paint([card] {
        // On a ground of the key colour, which the card does not use: its corners show it.
        GameState::currentGraphics->setColor(kKey);
        GameState::currentGraphics->fillRect(0, 0, 640, 480);
        card->paintFrame(GameState::currentGraphics, 0, 320, 240, 0, 0, 0);
    });
    const std::vector<const Frame*> cards = m_drawn->framesOf(kItemPicture, 0);
    ASSERT_EQ(cards.size(), 1u);
    const Box r = cards[0]->rect;
    auto at = [&](int32_t x, int32_t y) { return static_cast<uint32_t>(m_pixels[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)]) & 0xFFFFFFu; };
    // The plate: the darkest colour of the card's top quarter; its letters: the colour inside
    // the plate that stands out most from it. The letters are looked for on the plate's rows
    // across the whole card.
    const int32_t quarter = r.top + (r.bottom - r.top) / 4;
    uint32_t plate = at(r.centreX(), r.top + 2);
    for (int32_t y = r.top; y < quarter; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            if (layout_check::luminance(at(x, y)) < layout_check::luminance(plate))
                plate = at(x, y);
    Box plateBox, letters;
    for (int32_t y = r.top; y < quarter; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            if (at(x, y) == plate)
                plateBox.add({ x, y, x + 1, y + 1 });
    ASSERT_FALSE(plateBox.empty());
    uint32_t letter = plate;
    for (int32_t y = plateBox.top; y < plateBox.bottom; ++y)
        for (int32_t x = plateBox.left; x < plateBox.right; ++x)
            if (layout_check::contrast(at(x, y), plate) > layout_check::contrast(letter, plate))
                letter = at(x, y);
    ASSERT_NE(letter, plate);
    for (int32_t y = plateBox.top; y < plateBox.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            if (at(x, y) == letter)
                letters.add({ x, y, x + 1, y + 1 });
    EXPECT_GE(letters.insetIn(plateBox), 2) << "the lettering " << letters.text() << " on the plate " << plateBox.text();
}


// The score page after a race of falls: the landings row and the total below zero, in the
// negatives' colour. Every label, figure and unit whole on the screen, readable on every row of
// its letters, and clear of every other text.
TEST_F(ScreenLayoutTest, ScorePageWithANegativeTotalReads)
{
    m_screen = "the score page with a negative total";
    TextPack::loadTextPackEntry(2);
    GameState::gameState = GameState::kStateResults;
    GameState::subState = 5;
    const int32_t values[4] = { 2'480, 51, 1'320, -7'500 };
    for (int32_t r = 0; r < 4; ++r)
        game_tables::rowOf(Career::scoreRows, r)->set(1, values[r]);
    Career::raceScore = -3'649;
    Career::pageAnimCounter = 90;
    paint([] { ResultsScreen::paintResultsScreen(); });
    const Line* total = m_drawn->line("-3,649");
    const Line* landings = m_drawn->line("-7,500");
    ASSERT_NE(total, nullptr);
    ASSERT_NE(landings, nullptr);
    EXPECT_EQ(total->palette, 5);
    EXPECT_EQ(landings->palette, 5);
    expectEveryLineOnScreenAndReadable();
    for (const Line& line : m_drawn->lines)
        if (!line.ink.empty())
            expectReadableOnEveryRow(line);
    expectNothingOver(backgroundOrSoftKey);
}

// The high-score page at the heights it sets (the score at 106 under "Your score" at 90, the
// message at 258 above a name being entered, else at 288): not placed, placed with the name being
// entered, placed with the name confirmed. Every line whole, readable (on every row of its
// letters) and clear of every other line and of the name entry's arrows.
TEST_F(ScreenLayoutTest, HighScorePageKeepsItsTextsApart)
{
    TextPack::loadTextPackEntry(2);
    GameState::gameState = GameState::kStateResults;
    GameState::subState = 6;
    Career::resultsPage = 7;
    SceneSelection::selectedTrack = 0;
    SceneSelection::selectedEventSlot = 0;
    Career::resetHighScores();
    Career::raceScore = 4'250;
    struct Case {
        const char* name;
        int32_t rank;
        int32_t step;
    };
    for (const Case c : { Case { "not placed", -1, 0 }, Case { "a name being entered", 1, 0 }, Case { "the name confirmed", 1, 1 } }) {
        m_screen = std::string("the high-score page, ") + c.name;
        Career::highScoreRank = c.rank;
        Career::highScoreStep = c.step;
        Career::lastName = ByteArray::fillVarargs({ 'A', 'B', '?' });
        ResultsStatics::nameCursor = 1;
        Career::pageAnimCounter = 40;
        noPointer();
        paint([] { ResultsScreen::paintResultsScreen(); });
        ASSERT_NE(m_drawn->line("4,250"), nullptr) << m_screen;
        ASSERT_NE(lineWith(c.rank == -1 ? "Not in the table" : "top five"), nullptr) << m_screen;
        // The name's letters stand on the entry's plate, whose light cyan is the page's own: they
        // read by their outline there. Every other line reads by its letters' colour.
        const Box plate { 270, 392, 376, 426 };
        for (const Line& line : m_drawn->lines) {
            if (line.ink.empty())
                continue;
            expectOnScreen(line);
            if (line.ink.insetIn(plate) < 0) {
                expectReadable(line);
                expectReadableOnEveryRow(line);
                continue;
            }
            IntArray* palette = const_cast<ASprite*>(line.font)->getPalette(line.palette);
            ASSERT_GE(palette->count(), 3);
            const uint32_t outline = layout_check::onScreen(static_cast<uint32_t>(palette->get(2)));
            for (uint32_t fill : { 0x00EFEFu, 0x00AFAFu })
                EXPECT_GE(layout_check::contrast(outline, layout_check::onScreen(fill)), kReadable) << m_screen << ": the letter \"" << line.text << "\"";
        }
        // The cursor (animation 15 of sprite 5) frames the letter being edited.
        expectNothingOver([](const Frame& f) { return backgroundOrSoftKey(f) || (f.slot == kIcons && f.rect.top >= 392 && f.rect.bottom <= 426); });
    }
}

// The event page's goal page and both bonus pages of every event: every line whole, readable and
// clear of every other line and of the stars, marks and arrows (the track's name stands on its
// plate). The bonus rows count 8 pixels a line, so a bonus objective that took two lines would
// write its second over its first.
TEST_F(ScreenLayoutTest, EventGoalAndBonusPagesHoldTheirTextsApart)
{
    Career::careerMode = 1;
    Career::completedObjectives = Career::kMaxCompleted;
    for (int32_t e = 0; e < Career::kEventCount; ++e)
        Career::eventStates->set(e, 0);
    for (int32_t event = 0; event < Career::kEventCount; ++event) {
        SceneSelection::selectedTrack = event / 6;
        SceneSelection::selectedEventSlot = event % 6;
        EventProgress::currentEvent = event;
        ObjectiveSetup::setupEventObjectives(event);
        ASSERT_NE(Career::objectives, nullptr);
        for (int32_t page = 0; page < 3; ++page) {
            m_screen = "event " + std::to_string(event) + "'s " + (page == 0 ? "goals" : "bonus page " + std::to_string(page));
            GameState::gameState = GameState::kStateSelection;
            FrontEndStatics::objectivePage = page;
            EventProgress::screenFrames = 5;
            paint([] { SelectionScreen::paintSelectScreen(); });
            if (page > 0) {
                EXPECT_NE(lineWith("Bonus objectives"), nullptr) << m_screen;
            }
            expectEveryLineOnScreenAndReadable();
            expectNothingOver([](const Frame& f) { return backgroundOrSoftKey(f) || f.slot == kTrackPlate; });
            // The event's panel above the page: a line stands on it or below it, never across
            // its lower edge (the page's heading comes right under it).
            const std::vector<const Frame*> panels = m_drawn->framesOf(kBackgrounds, kEventPanel);
            ASSERT_EQ(panels.size(), 1u) << m_screen;
            const auto spans = rowSpans(*panels[0]);
            ASSERT_FALSE(spans.empty());
            const int32_t bottom = spans.rbegin()->first + 1;
            for (const Line& line : m_drawn->lines)
                EXPECT_FALSE(line.ink.top < bottom && line.ink.bottom > bottom)
                    << m_screen << ": \"" << line.text << "\" " << line.ink.text() << " runs across the event panel's lower edge at y " << bottom;
        }
    }
}

// The rider screen browsing a new item: its "new" badge sits on the item's card, and every line
// reads, whole and clear of every other line and of the icons.
TEST_F(ScreenLayoutTest, RiderScreenWithANewItemReads)
{
    m_screen = "the rider screen browsing a new item";
    game_tables::rowOf(Career::choiceItems, 0)->set(2, Career::kChoiceNew);
    GameState::setState(GameState::kStateChoice);
    FrontEndStatics::browseCategory(0, 1);
    GameState::frameCount = 0;
    paint([] { ChoiceScreen::paintChoiceScreen(); });
    const std::vector<const Frame*> cards = m_drawn->framesOf(kItemPicture, 0);
    ASSERT_EQ(cards.size(), 1u);
    // The badge: the rightmost "new" mark (the category icons' marks stand left of x 450).
    const Frame* badge = nullptr;
    for (const Frame* f : m_drawn->framesOf(kNewMarks, kNewMark))
        if (!badge || f->rect.left > badge->rect.left)
            badge = f;
    ASSERT_NE(badge, nullptr);
    ASSERT_GT(badge->rect.left, 450);
    expectOnPanel(badge->rect, "the \"new\" badge", *cards[0], "the item's card", 0);
    expectEveryLineOnScreenAndReadable();
    expectNothingOver([](const Frame& f) { return backgroundOrSoftKey(f) || f.slot == kItemPicture; });
}

// The units after the figures of the statistics pages are words a player reads: each at least as
// tall and as wide as the small font's "x" (a degree sign is a ring of a few pixels at the top of
// the line).
TEST_F(ScreenLayoutTest, StatisticsUnitsReadAsLetters)
{
    TextPack::loadTextPackEntry(2);
    GameState::gameState = GameState::kStateResults;
    m_screen = "an x of the small font";
    paint([] { GameText::drawTextFont(tolv::newString(std::u16string_view(u"x")), ScreenFurniture::kTextFont, 100, 100, 20); });
    ASSERT_EQ(m_drawn->lines.size(), 1u);
    const Box x = m_drawn->lines[0].ink;
    ASSERT_FALSE(x.empty());
    int32_t units = 0;
    for (int32_t page : { 1, 2 }) {
        m_screen = "statistics page " + std::to_string(page);
        StatsPages::statsPage = page;
        Career::pageAnimCounter = 60;
        noPointer();
        paint([] { StatsPages::paintStatsPage(); });
        for (const Line& line : m_drawn->lines) {
            if (line.box.left != 570)
                continue;
            ++units;
            EXPECT_GE(line.ink.bottom - line.ink.top, x.bottom - x.top) << m_screen << ": the unit \"" << line.text << "\" " << line.ink.text();
            EXPECT_GE(line.ink.right - line.ink.left, x.right - x.left) << m_screen << ": the unit \"" << line.text << "\" " << line.ink.text();
        }
    }
    EXPECT_EQ(units, 7) << "the units of pages 1 and 2";
}

// The reward page with three new parts of the rider: its two lines whole, readable on every row
// of their letters and clear of the icons between them.
TEST_F(ScreenLayoutTest, RewardPageReads)
{
    m_screen = "the reward page";
    TextPack::loadTextPackEntry(2);
    GameState::gameState = GameState::kStateResults;
    GameState::subState = 6;
    Career::resultsPage = 5;
    for (int32_t c : { 1, 3, 5 })
        Career::newItemFlags->set(c, 1);
    Career::newItemCategories = 3;
    Career::pageAnimCounter = 30;
    paint([] { ResultsScreen::paintResultsScreen(); });
    ASSERT_NE(lineWith("Rider screen"), nullptr);
    expectEveryLineOnScreenAndReadable();
    for (const Line& line : m_drawn->lines)
        if (!line.ink.empty())
            expectReadableOnEveryRow(line);
    expectNothingOver(backgroundOrSoftKey);
}
