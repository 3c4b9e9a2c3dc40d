// The promotion screen's states, input, link hand-off, text layout and painting.

#include "PromoFixture.h"

#include "game/machine/FrameDriver.h"
#include "game/machine/InputEvents.h"
#include "game/machine/StateMachine.h"
#include "game/base/GameState.h"
#include "game/frontend/promo/Bazaro.h"

#include "platform/lcdui/Graphics.h"
#include "tools/formats/SpriteReader.h"
#include "platform/lcdui/Image.h"
#include "runtime/Log.h"
#include "runtime/System.h"
#include "wince/HeadlessBackend.h"
#include "wince/Backend.h"
#include "wince/Launcher.h"
#include "wince/User.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using promo_test::fixtureSource;

TEST_F(PromoTest, LoadingRunsToTheFirstPage)
{
    installFixture();
    openAndLoad();
    ASSERT_EQ(Bazaro::screenState, Bazaro::kPage);
    EXPECT_EQ(Bazaro::currentEntry, 0);
    EXPECT_TRUE(Bazaro::boxShown);
    EXPECT_EQ(Bazaro::promptTextId, Bazaro::textBase + 10);
    EXPECT_EQ(Bazaro::glyphHeight, 13);
    EXPECT_EQ(Bazaro::letterSpacing, 0);
    ASSERT_NE(Bazaro::fontImages, nullptr);
    EXPECT_NE(Bazaro::fontImages->get(2), nullptr);
    EXPECT_NE(Bazaro::uiImage(13), nullptr);
    EXPECT_EQ(Bazaro::getText(3)->toU16String(), u"P3");
}

// "More games" on a file that names no context to open the screen on: none at all, or a header
// cut inside that list, which keeps none. Either passes set-up (the featured and catalogue
// entries need no context). The game's promotion states run as the game runs them: the screen
// opens as one whose file went missing since set-up and leaves without loading, and the game goes
// on to the front end's load for the main menu. A whole file opens as before afterwards.
class PromoWithoutContextTest : public PromoTest, public ::testing::WithParamInterface<bool> { };

TEST_P(PromoWithoutContextTest, ScreenLeavesAndTheGameGoesOn)
{
    const bool cut = GetParam();
    tools::Bytes file;
    if (cut) {
        std::vector<tools::Bytes> sections = tools::promoSections(fixtureSource());
        // The ignored u16, the header text "promo", the count of context names, then one byte
        // into the length of "main".
        sections[0].resize(2 + 7 + 2 + 1);
        file = tools::promoFileFromSections(sections);
    } else {
        tools::PromoFileSource source = fixtureSource();
        source.contextNames.clear();
        file = tools::writePromoFile(source);
    }
    tolv::LogCapture log;
    install(&file);
    ASSERT_TRUE(Bazaro::loaded);
    ASSERT_EQ(Bazaro::contextNames->count(), 0);
    EXPECT_EQ(log.contains("header is cut off; what follows the cut is left out"), cut) << log.text();

    GameState::gameState = GameState::kStatePromoEnter;
    StateMachine::runHandler(GameState::kStatePromoEnter);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    ASSERT_EQ(GameState::gameState, GameState::kStatePromo);
    int frames = 0;
    java_lang_Throwable* fault = nullptr;
    while (GameState::gameState == GameState::kStatePromo && frames < 10 && !fault) {
        StateMachine::runHandler(GameState::kStatePromo);
        ++frames;
        fault = tolv::exceptionPending();
        EXPECT_NE(Bazaro::screenState, Bazaro::kPage);
    }
    if (fault) {
        ADD_FAILURE() << "frame " << frames << ": " << fault->toString()->toUtf8();
        tolv::clearPendingException();
    }
    EXPECT_EQ(GameState::gameState, GameState::kStateFrontEndLoad);
    EXPECT_EQ(GameState::returnState, GameState::kStateMainMenu);
    EXPECT_EQ(frames, 2) << "the loading frame, then the leave";
    EXPECT_FALSE(Bazaro::active);
    EXPECT_TRUE(log.contains("Bazaro::open: the promotion file names no context 0; the promotion screen leaves")) << log.text();

    installFixture();
    openAndLoad();
    EXPECT_EQ(Bazaro::screenState, Bazaro::kPage);
    EXPECT_NE(Bazaro::contextImage, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, PromoWithoutContextTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "HeaderCutInsideTheContextNames" : "NoContextNames"; });

// "More games" on a file that gives the back key no picture (image 12) or no touch area (image
// 13), through the game's promotion states, tapping Back where the demo's key lies whenever a page
// shows. Such a screen never shows a page: it logs what is missing and leaves for the main menu
// as a whole file's Back does. A back key that is whole keeps the page, even when none of the
// page's own pictures and no font could be read, and its tap leaves.
TEST_F(PromoTest, ScreenWithoutAUsableBackKeyLeavesAndTheGameGoesOn)
{
    struct Case {
        const char* what;
        std::function<void()> install;
        const char* line; // null: a page shows
    };
    auto fixtureWith = [this](const std::function<void(tools::PromoFileSource&)>& change) {
        return [this, change] {
            tools::PromoFileSource source = fixtureSource();
            // The back key about the demo's size, so that the tap below lands on it.
            source.uiImages[12] = promo_test::solidPng(40, 20, 0xFF101830);
            source.uiImages[13] = promo_test::solidPng(40, 20, 0xFFFC7704);
            change(source);
            installFixture(source);
        };
    };
    const Case cases[] = {
        { "image 13 missing", fixtureWith([](tools::PromoFileSource& s) { s.uiImages[13].clear(); }),
          "lacks user-interface image 13, which gives the back key its touch area" },
        { "image 13 not a picture", fixtureWith([](tools::PromoFileSource& s) { s.uiImages[13] = { 0x89, 'P', 'N', 'G', 1, 2, 3 }; }),
          "lacks user-interface image 13, which gives the back key its touch area" },
        { "image 12 missing: the area is there, nothing is drawn on it",
          fixtureWith([](tools::PromoFileSource& s) { s.uiImages[12].clear(); }), "lacks user-interface image 12, the back key's picture;" },
        { "the demo's file cut to its first 230 bytes", [this] { installDemoArchive([](tools::Bytes& b) { b.resize(230); }); },
          "lacks user-interface images 12 and 13, the back key's picture and touch area" },
        { "only the back key's pictures", fixtureWith([](tools::PromoFileSource& s) {
              for (size_t i = 0; i < s.uiImages.size(); ++i) {
                  if (i != 12 && i != 13)
                      s.uiImages[i].clear();
              }
              s.fontPng.clear();
              for (tools::Bytes* image : { &s.featuredImage, &s.catalogueImage, &s.entryImages[0], &s.entryImages[1], &s.contextImages[0],
                                           &s.listImagesA[0], &s.listImagesB[0] })
                  image->clear();
          }),
          nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tolv::LogCapture log;
        c.install();
        ASSERT_TRUE(Bazaro::loaded);
        GameState::gameState = GameState::kStatePromoEnter;
        GameState::returnState = GameState::kStateBoot; // not what a leave sets
        StateMachine::runHandler(GameState::kStatePromoEnter);
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        ASSERT_EQ(GameState::gameState, GameState::kStatePromo);
        bool pageShown = false;
        for (int frame = 0; frame < 60 && GameState::gameState == GameState::kStatePromo; ++frame) {
            StateMachine::runHandler(GameState::kStatePromo);
            ASSERT_EQ(tolv::exceptionPending(), nullptr) << "frame " << frame;
            if (Bazaro::screenState == Bazaro::kPage) {
                pageShown = true;
                // The stylus at landscape (610, 465), through the portrait screen the platform reports.
                InputEvents::onPointerPressed(480 - 465, 610);
                InputEvents::onPointerReleased(480 - 465, 610);
            }
        }
        EXPECT_EQ(pageShown, c.line == nullptr);
        EXPECT_EQ(GameState::gameState, GameState::kStateFrontEndLoad);
        EXPECT_EQ(GameState::returnState, GameState::kStateMainMenu);
        EXPECT_FALSE(Bazaro::active);
        if (c.line) {
            const std::string text = log.text();
            int lines = 0;
            for (size_t at = text.find(c.line); at != std::string::npos; at = text.find(c.line, at + 1))
                ++lines;
            EXPECT_EQ(lines, 1) << text;
        } else {
            EXPECT_FALSE(log.contains("the promotion screen leaves")) << log.text();
        }
    }
}

TEST_F(PromoTest, NavigationWrapsOverAvailableEntries)
{
    installFixture();
    openAndLoad();
    Bazaro::update(Bazaro::kLeft);
    EXPECT_EQ(Bazaro::currentEntry, 5) << "left from entry 0 wraps to the last";
    Bazaro::update(Bazaro::kRight);
    EXPECT_EQ(Bazaro::currentEntry, 0) << "right from the last wraps to the first";
    Bazaro::update(Bazaro::kRight);
    Bazaro::update(Bazaro::kRight);
    Bazaro::update(Bazaro::kRight);
    EXPECT_EQ(Bazaro::currentEntry, 3);
    EXPECT_TRUE(Bazaro::listPage);
    EXPECT_EQ(Bazaro::itemCount, 2);
    Bazaro::update(0);
    EXPECT_EQ(Bazaro::currentEntry, 3) << "action 0 does nothing";
}

TEST_F(PromoTest, OneEntryDoesNotMove)
{
    installFixture();
    install(&m_file, "Promo-Link-Template: https://games.example.org/get?id=%ID%\nPromo-Games: game2=7;\n");
    Bazaro::midlet = nullptr;
    openAndLoad();
    ASSERT_EQ(Bazaro::countAvailable(), 1);
    EXPECT_EQ(Bazaro::currentEntry, 1);
    Bazaro::update(Bazaro::kLeft);
    Bazaro::update(Bazaro::kRight);
    EXPECT_EQ(Bazaro::currentEntry, 1);
}

TEST_F(PromoTest, OneTapOnAListRowSelectsAndChoosesIt)
{
    installFixture();
    openAndLoad();
    Bazaro::currentEntry = Bazaro::listEntryA;
    Bazaro::setupPage();
    javax_microedition_lcdui_Image* screen = javax_microedition_lcdui_Image::createImage(640, 480);
    Bazaro::paint(javax_microedition_lcdui_Graphics::create(screen));
    ASSERT_GE(Bazaro::visibleRows, 2);
    ASSERT_GE(Bazaro::itemCount, 2);
    int32_t x = Bazaro::listX + Bazaro::listWidth / 2;
    int32_t row1 = Bazaro::listTop + Bazaro::rowHeight + Bazaro::rowHeight / 2;
    // The press moves the selection to row 1 and answers nothing; its release finds row 1
    // selected and chooses it.
    EXPECT_EQ(Bazaro::pointerPressed(x, row1), Bazaro::kNone);
    EXPECT_EQ(Bazaro::selectedRow, 1);
    EXPECT_EQ(Bazaro::pressedAction, Bazaro::kNone);
    EXPECT_EQ(Bazaro::pointerReleased(x, row1), Bazaro::kSelectAction);
    Bazaro::update(0);
    EXPECT_EQ(Bazaro::screenState, Bazaro::kSelect);
    Bazaro::update(0);
    ASSERT_NE(Bazaro::pendingLink, nullptr);
    EXPECT_EQ(Bazaro::pendingLink->toU16String(), u"https://www.example.org/catalogue");

    // A press on the selected row answers the choice at once and is remembered for the highlight.
    Bazaro::screenState = Bazaro::kPage;
    Bazaro::pendingLink = nullptr;
    EXPECT_EQ(Bazaro::pointerPressed(x, row1), Bazaro::kSelectAction);
    EXPECT_EQ(Bazaro::pressedAction, Bazaro::kSelectAction);
    EXPECT_EQ(Bazaro::pressedRow, 1);
    // A drag from row 1 to row 0 moves the selection; the release on row 0 chooses row 0.
    int32_t row0 = Bazaro::listTop + Bazaro::rowHeight / 2;
    Bazaro::pointerDragged(x, row0);
    EXPECT_EQ(Bazaro::selectedRow, 0);
    EXPECT_EQ(Bazaro::pressedAction, Bazaro::kNone);
    EXPECT_EQ(Bazaro::pointerReleased(x, row0), Bazaro::kSelectAction);
    EXPECT_EQ(Bazaro::action, Bazaro::kSelectAction);
}

TEST_F(PromoTest, ChosenLinkGoesToTheBrowserAfterTheQuestion)
{
    wince::HeadlessBackend backend;
    wince::ScopedBackend scopedBackend(backend);
    wince::RecordingLauncher launcher;
    wince::ScopedLauncher scopedLauncher(launcher);
    m_clock.setAutoAdvance(true); // the pause after the hand-off
    installFixture();
    openAndLoad();
    backend.scriptAnswer(wince::IDNO);
    Bazaro::update(Bazaro::kSelectAction);
    Bazaro::update(0);
    Bazaro::paint(nullptr);
    EXPECT_TRUE(launcher.opened().empty());
    EXPECT_EQ(Bazaro::screenState, Bazaro::kPage) << "declined: the page stays";
    EXPECT_EQ(Bazaro::pendingLink, nullptr);

    backend.scriptAnswer(wince::IDYES);
    Bazaro::update(Bazaro::kSelectAction);
    Bazaro::update(0);
    Bazaro::paint(nullptr);
    EXPECT_EQ(launcher.opened(), std::vector<std::string> { "https://games.example.org/get?id=101" });
    EXPECT_EQ(backend.questions().size(), 2u);

    // A browser that does not start (a desktop without one): it is only logged, and the game
    // goes on with the page.
    wince::RecordingLauncher failing(false, ENOENT);
    wince::ScopedLauncher scopedFailing(failing);
    backend.scriptAnswer(wince::IDYES);
    Bazaro::update(Bazaro::kSelectAction);
    Bazaro::update(0);
    Bazaro::paint(nullptr);
    EXPECT_EQ(failing.opened().size(), 1u);
    EXPECT_EQ(backend.questions().size(), 3u);
    EXPECT_EQ(Bazaro::screenState, Bazaro::kPage);
}

TEST_F(PromoTest, GameEntryLayoutSharesTheFreeHeight)
{
    // An image 200 high, a page text 60 high in a 13-high font, no side: laid out as if the
    // text had two lines, the image top at 84 and the text top at 362.
    auto source = fixtureSource();
    source.entryImages[0] = promo_test::solidPng(100, 200, 0xFF00AA00);
    source.texts[0][0] = "A\\NB\\NC\\ND\\NE"; // line feeds would become spaces when wrapped
    source.glyphs.clear();
    for (int c = 32; c <= 90; ++c)
        source.glyphs.push_back({ static_cast<uint16_t>(c), 0, 0, 5, 12 });
    source.glyphs[0].height = 13; // the space: 13 high, letters 12, five lines 60 high
    m_file = tools::writePromoFile(source);
    install(&m_file);
    openAndLoad();
    ASSERT_EQ(Bazaro::currentEntry, 0);
    Bazaro::measureText(Bazaro::getText(0));
    ASSERT_EQ(Bazaro::textHeight, 65) << "five lines of the 13-high space glyph";
    javax_microedition_lcdui_Image* screen = javax_microedition_lcdui_Image::createImage(640, 480);
    Bazaro::paint(javax_microedition_lcdui_Graphics::create(screen));
    auto px = [&](int32_t x, int32_t y) {
        IntArray* p = IntArray::create(1);
        screen->getRGB(p, 0, 1, x, y, 1, 1);
        return static_cast<uint32_t>(p->get(0)) & 0xFFFFFF;
    };
    EXPECT_EQ(px(300, 83), 0xFFFFFFu);
    EXPECT_NE(px(300, 84), 0xFFFFFFu) << "the image top at 84";
    EXPECT_EQ(px(320, 361), 0xFFFFFFu);
    EXPECT_NE(px(320, 362), 0xFFFFFFu) << "the text top at 362";
}

TEST_F(PromoTest, LineBreaking)
{
    installFixture();
    openAndLoad();
    auto lines = [](const char16_t* text, int32_t width, bool pipes) {
        ShortArray* t = Bazaro::lineBreak(tolv::newString(std::u16string_view(text)), width, pipes);
        std::vector<int32_t> out;
        for (int32_t k = 0; k < t->get(0); ++k) {
            out.push_back(t->get(1 + 2 * k));
            out.push_back(t->get(2 + 2 * k));
        }
        return out;
    };
    // Glyphs are 5 wide with no letter spacing. "A B C" at 18: A B fit, not all three; the last
    // word does not go down alone, and the first line's width is A's alone.
    EXPECT_EQ(lines(u"A B C", 18, false), (std::vector<int32_t> { 2, 5, 5, 15 }));
    // With letter spacing -1 "A B " is 18 wide and C's glyph 5: 23 passes 22, so the last word
    // takes the one before it along; the letter spacing does not count in that test.
    Bazaro::letterSpacing = -1;
    EXPECT_EQ(lines(u"A B C", 22, false), (std::vector<int32_t> { 2, 4, 5, 13 }));
    EXPECT_EQ(lines(u"A B C", 23, false), (std::vector<int32_t> { 5, 22 }));
    Bazaro::letterSpacing = 0;
    EXPECT_EQ(lines(u"AB CD", 100, false), (std::vector<int32_t> { 5, 25 }));
    EXPECT_EQ(lines(u"AB|CD", 100, false), (std::vector<int32_t> { 2, 10 })) << "pipes off: '|' ends the text";
    // After a line feed, a long word does not break back into the line before it.
    EXPECT_EQ(lines(u"A B\nCCCCCC", 16, false), (std::vector<int32_t> { 3, 15, 10, 30 }));
    // A long text keeps at most 24 lines.
    std::u16string many;
    for (int i = 0; i < 60; ++i)
        many += u"AB ";
    EXPECT_EQ(lines(many.c_str(), 12, false).size(), 48u);

    auto drawLines = [](const char16_t* text) {
        Bazaro::measureText(tolv::newString(std::u16string_view(text)));
        return Bazaro::textHeight / 13;
    };
    EXPECT_EQ(drawLines(u"AB\\NCD"), 2);
    EXPECT_EQ(Bazaro::textWidth, 10);
    EXPECT_EQ(drawLines(u"A\\BC"), 1);
    EXPECT_EQ(Bazaro::textWidth, 15);
    EXPECT_EQ(drawLines(u"A\nB\nC\nD\nE\nF\nG\nH\nI\nJ\nK\nL"), 10) << "eleven line feeds draw ten lines";
}

// List texts are wrapped when loading ends, beside the first image of the list shown last (the
// current list), whichever list the text belongs to.
TEST_F(PromoTest, ListTextsWrapBesideTheCurrentListsFirstImage)
{
    auto source = fixtureSource();
    source.listImagesA = { promo_test::solidPng(8, 8, 0xFF888888) };
    source.listImagesB = { promo_test::solidPng(40, 8, 0xFF888888) };
    // 23 words of four 5-pixel letters: 570 pixels. The rows leave 612 - 2 x 6 = 600 pixels,
    // less the image: 592 beside list A's, 560 beside list B's.
    std::string words;
    for (int i = 0; i < 23; ++i)
        words += i ? " WORD" : "WORD";
    source.texts[0][19] = words; // list A's first name
    source.texts[0][21] = words; // list B's first name
    m_file = tools::writePromoFile(source);
    struct Case {
        int32_t currentList;
        bool wrapped;
    };
    for (const Case c : { Case { 0, false }, Case { 1, true } }) {
        SCOPED_TRACE(c.currentList);
        install(&m_file);
        Bazaro::currentList = c.currentList;
        openAndLoad();
        for (int32_t id : { 19, 21 })
            EXPECT_EQ(Bazaro::getText(id)->toU16String().find(u'\n') != std::u16string::npos, c.wrapped) << "text " << id;
    }
}

TEST_F(PromoTest, WrapHintsForUnspacedTexts)
{
    auto source = fixtureSource();
    source.contextNames = { "zh" };
    m_file = tools::writePromoFile(source);
    install(&m_file);
    openAndLoad();
    String* hinted = Bazaro::insertBreakHints(tolv::newString("ABCDEFGH"));
    EXPECT_EQ(hinted->toU16String(), u"ABCD|EFGH");
    String* wrapped = Bazaro::wrapLines(tolv::newString("ABCDEFGH"), 30, 3, true);
    EXPECT_EQ(Bazaro::stripSeparators(wrapped)->toU16String(), u"ABCD\nEFGH");
}

namespace {

uint32_t pixelAt(javax_microedition_lcdui_Image* image, int32_t x, int32_t y)
{
    IntArray* px = IntArray::create(1);
    image->getRGB(px, 0, 1, x, y, 1, 1);
    return static_cast<uint32_t>(px->get(0)) & 0xFFFFFF;
}

void writePng(javax_microedition_lcdui_Image* image, const std::string& name)
{
    const int32_t w = image->getWidth(), h = image->getHeight();
    IntArray* px = IntArray::create(w * h);
    image->getRGB(px, 0, w, 0, 0, w, h);
    std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = static_cast<uint32_t>(px->get(static_cast<int32_t>(i))) | 0xFF000000u;
    std::filesystem::create_directories(QM_PROMO_PNG_DIR);
    tools::Bytes png = tools::encodeArgbPng(w, h, argb);
    std::ofstream(std::string(QM_PROMO_PNG_DIR) + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
}

// Compares the screen with golden tests/game/promo/golden/NAME; QM_UPDATE_GOLDEN=1 writes it
// anew instead (look at it before committing). This run's picture is in QM_PROMO_PNG_DIR.
::testing::AssertionResult matchesGolden(javax_microedition_lcdui_Image* screen, const std::string& name)
{
    writePng(screen, name);
    const std::filesystem::path golden = std::filesystem::path(QM_CONTENT_DIR).parent_path() / "tests" / "game" / "promo" / "golden" / name;
    const int32_t w = screen->getWidth(), h = screen->getHeight();
    IntArray* px = IntArray::create(w * h);
    screen->getRGB(px, 0, w, 0, 0, w, h);
    if (std::getenv("QM_UPDATE_GOLDEN")) {
        tools::sprite::Picture out;
        out.width = w;
        out.height = h;
        for (int32_t i = 0; i < w * h; ++i)
            out.argb.push_back(static_cast<uint32_t>(px->get(i)) | 0xFF000000u);
        tools::sprite::writePng(out, golden.c_str());
    }
    javax_microedition_lcdui_Image* expected = game_test::imageFromPngFile(golden);
    if (!expected || expected->getWidth() != w || expected->getHeight() != h)
        return ::testing::AssertionFailure() << "no golden of this size in " << golden;
    IntArray* ex = IntArray::create(w * h);
    expected->getRGB(ex, 0, w, 0, 0, w, h);
    int32_t differing = 0;
    for (int32_t i = 0; i < w * h; ++i)
        differing += ((ex->get(i) ^ px->get(i)) & 0xFFFFFF) != 0 ? 1 : 0;
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ from " << golden << "; this run's picture is in "
                                         << QM_PROMO_PNG_DIR;
}

}

// The demo archive's promotion file, painted: each page (the first game's, the featured page,
// both lists and the catalogue), with its box where the page has one.
TEST_F(PromoTest, DemoPromotionPaints)
{
    installDemoArchive();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Bazaro::countAvailable(), 7);
    EXPECT_TRUE(Bazaro::hasEntry()) << "the demo's second context is named \"direct\"";
    openAndLoad();
    ASSERT_EQ(Bazaro::screenState, Bazaro::kPage);
    javax_microedition_lcdui_Image* screen = javax_microedition_lcdui_Image::createImage(640, 480);
    auto* g = javax_microedition_lcdui_Graphics::create(screen);
    m_clock.advance(700); // the box shows in the second half of each second
    const std::pair<int32_t, const char*> pages[] = {
        { 0, "promo-game.png" },
        { Bazaro::featuredEntry, "promo-featured.png" },
        { Bazaro::listEntryA, "promo-list.png" },
        { Bazaro::listEntryB, "promo-list-b.png" },
        { Bazaro::catalogueEntry, "promo-catalogue.png" },
    };
    for (const auto& [entry, name] : pages) {
        SCOPED_TRACE(name);
        Bazaro::currentEntry = entry;
        Bazaro::setupPage();
        Bazaro::paint(g);
        if (entry == 0) {
            // The page is cleared white; the demo's game picture covers its top, the
            // bottom-left corner beside the back key stays clear.
            EXPECT_EQ(pixelAt(screen, 2, 476), 0xFFFFFFu) << "white page";
            EXPECT_NE(pixelAt(screen, Bazaro::boxX + 2, Bazaro::boxY + 2), 0xFFFFFFu) << "the selection box";
        }
        EXPECT_TRUE(matchesGolden(screen, name));
    }
}

TEST_F(PromoTest, FeaturedTextIsFormattedOrDropped)
{
    const std::u16string kBrokenTwice = u"AAAA\n" + std::u16string(128, u'B');
    installFixture();
    openAndLoad();
    struct Case {
        std::u16string raw;
        const char16_t* formatted; // null: dropped
    };
    const Case cases[] = {
        { u"More games", u"MORE GAMES" },
        { u"one\\ntwo", u"ONE\nTWO" },
        { u"\nleading", u"LEADING" }, // a line end before any text is ignored
        { u"a\nb\nc", nullptr },      // three lines
        { u"caf\u00e9", nullptr },    // beyond 'z'
        { u"tab\there", nullptr },    // a control character
        { u"none", nullptr },         // the "no link" literal fails the final check
        { std::u16string(200, u'A'), nullptr }, // wider than the screen with no space to break at
        // 5-pixel glyphs on 640 pixels: the line breaks at the blank after 123 Bs; after 128 it
        // reaches the width again and breaks at that blank once more, which only counts a line;
        // a third time is one too many.
        { u"aaaa " + std::u16string(128, u'b'), kBrokenTwice.c_str() },
        { u"aaaa " + std::u16string(133, u'b'), nullptr },
        { u"", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.raw.begin(), c.raw.end()));
        Bazaro::featuredText = tolv::newString(std::u16string_view(c.raw));
        Bazaro::formatFeatured();
        if (!c.formatted) {
            EXPECT_EQ(Bazaro::featuredText, nullptr);
        } else {
            ASSERT_NE(Bazaro::featuredText, nullptr);
            EXPECT_EQ(Bazaro::featuredText->toU16String(), c.formatted);
        }
    }
}

// The game's promotion-link state, one frame as the state machine runs it: one question per
// visit, however many frames the state runs.
TEST_F(PromoTest, DirectLinkIsOfferedOncePerVisit)
{
    wince::HeadlessBackend backend;
    wince::ScopedBackend scopedBackend(backend);
    wince::RecordingLauncher launcher;
    wince::ScopedLauncher scopedLauncher(launcher);
    m_clock.setAutoAdvance(true);
    auto source = fixtureSource();
    source.contextNames = { "main", "direct" };
    source.texts.push_back(source.texts[0]);
    source.contextImages.push_back(promo_test::solidPng(8, 8, 0xFF0000AA));
    m_file = tools::writePromoFile(source);
    install(&m_file, std::string(promo_test::kFixtureJad) + "Promo-Direct-URL: https://www.example.org/direct\n");
    auto frame = [](bool entered) {
        Bazaro::enterDirectMode(entered);
        if (Bazaro::hasEntry())
            Bazaro::offerDirectLink();
        Bazaro::update(0);
        Bazaro::paint(GameState::currentGraphics);
    };
    backend.scriptAnswer(wince::IDNO);
    frame(true);
    frame(false);
    frame(false);
    EXPECT_EQ(backend.questions().size(), 1u);
    EXPECT_TRUE(launcher.opened().empty());
    EXPECT_TRUE(Bazaro::update(0)) << "the screen reports it is done";

    backend.scriptAnswer(wince::IDYES);
    frame(true);
    EXPECT_EQ(launcher.opened(), std::vector<std::string> { "https://www.example.org/direct" });
}

TEST_F(PromoTest, WideGlyphRecordsReadSixteenBitPositions)
{
    auto source = fixtureSource();
    source.dataVersion = "2";
    source.wideGlyphs = true;
    source.fontPng = tools::encodePalettePng(400, 13, std::vector<uint8_t>(400 * 13, 1), { 0xFFFFFF, 0x000000 });
    for (auto& glyph : source.glyphs)
        glyph = { glyph.code, static_cast<uint16_t>(300 + (glyph.code - 32)), 0, 5, 13 };
    m_file = tools::writePromoFile(source);
    install(&m_file);
    ASSERT_TRUE(Bazaro::loaded);
    openAndLoad();
    EXPECT_EQ(Bazaro::wideGlyphs, 2);
    EXPECT_EQ(Bazaro::glyphField(u'A', Bazaro::glyphX), 300 + (u'A' - 32));
    EXPECT_EQ(Bazaro::glyphField(u'A', Bazaro::glyphW), 5);
    EXPECT_EQ(Bazaro::glyphHeight, 13);
    EXPECT_EQ(Bazaro::glyphField(200, Bazaro::glyphW), 0) << "a code without a record is zero wide";
}

// The side arrows: drawn only when more than one entry is available, and then bouncing with a
// period of 640 ms: the left arrow's right edge at width(image) + d + 1, the right arrow's left
// edge as far from the right side, d = |((t / 80) mod 8) - 4|.
TEST_F(PromoTest, SideArrowsBounceOnlyWithMoreThanOneEntry)
{
    javax_microedition_lcdui_Image* screen = javax_microedition_lcdui_Image::createImage(640, 480);
    auto* g = javax_microedition_lcdui_Graphics::create(screen);
    // Paints the page at the next time t with t mod 640 = phase.
    auto paintAt = [&](int64_t phase) {
        const int64_t now = java_lang_System::currentTimeMillis();
        m_clock.advance(static_cast<uint32_t>(((phase - now % 640) % 640 + 640) % 640));
        Bazaro::paint(g);
    };
    // Row 240 of the white page: only the arrows (8 x 8 pictures) reach the sides.
    auto drawn = [&](int32_t x) { return pixelAt(screen, x, 240) != 0xFFFFFFu; };
    struct Case {
        const char* games;
        bool arrows;
    };
    for (const Case c : { Case { "game2=7;", false }, Case { "game1=1;game2=7;", true } }) {
        SCOPED_TRACE(c.games);
        installFixture();
        install(&m_file, std::string("Promo-Link-Template: https://games.example.org/get?id=%ID%\nPromo-Games: ") + c.games + "\n");
        openAndLoad();
        ASSERT_EQ(Bazaro::countAvailable(), c.arrows ? 2 : 1);
        // d = 4: x = 13, the left arrow on columns 5..12, the right one on 627..634.
        paintAt(0);
        EXPECT_EQ(drawn(5), c.arrows);
        EXPECT_EQ(drawn(12), c.arrows);
        EXPECT_FALSE(drawn(4));
        EXPECT_FALSE(drawn(13));
        EXPECT_EQ(drawn(627), c.arrows);
        EXPECT_EQ(drawn(634), c.arrows);
        EXPECT_FALSE(drawn(626));
        EXPECT_FALSE(drawn(635));
        // d = 0: x = 9, columns 1..8 and 631..638.
        paintAt(320);
        EXPECT_EQ(drawn(1), c.arrows);
        EXPECT_EQ(drawn(8), c.arrows);
        EXPECT_FALSE(drawn(9));
        EXPECT_EQ(drawn(631), c.arrows);
        EXPECT_EQ(drawn(638), c.arrows);
        EXPECT_FALSE(drawn(630));
    }
}

// Drawn texts: a right-anchored text ends every line at x, with and without letter spacing; line
// feeds after the ninth line end are glyphs of code 10 on the tenth line.
TEST_F(PromoTest, RightAnchoredLinesAndLineFeedsPastTheNinth)
{
    auto source = fixtureSource();
    source.glyphs.push_back({ 10, 0, 0, 5, 13 });
    m_file = tools::writePromoFile(source);
    install(&m_file);
    openAndLoad();
    javax_microedition_lcdui_Image* screen = javax_microedition_lcdui_Image::createImage(640, 480);
    auto* g = javax_microedition_lcdui_Graphics::create(screen);
    // The first and last drawn column of row y, -1 when none.
    auto span = [&](int32_t y) {
        std::pair<int32_t, int32_t> s { -1, -1 };
        for (int32_t x = 0; x < 640; ++x) {
            if (pixelAt(screen, x, y) != 0xFFFFFFu) {
                s.first = s.first < 0 ? x : s.first;
                s.second = x;
            }
        }
        return s;
    };
    auto draw = [&](const char16_t* text, int32_t x, int32_t anchor) {
        g->setColor(0xFFFFFF);
        g->fillRect(0, 0, 640, 480);
        Bazaro::drawText(tolv::newString(std::u16string_view(text)), g, 640, x, 100, anchor);
    };
    struct Case {
        int32_t spacing;
        int32_t widthAB, widthCDE; // each glyph 5 wide, plus the spacing between two glyphs
    };
    for (const Case c : { Case { 0, 10, 15 }, Case { -1, 9, 13 } }) {
        SCOPED_TRACE(c.spacing);
        Bazaro::letterSpacing = c.spacing;
        draw(u"AB\\NCDE", 300, 8 | 16);
        // Lines 13 high, the second one starting 12 below the first.
        EXPECT_EQ(span(105), std::make_pair(300 - c.widthAB, 299));
        EXPECT_EQ(span(118), std::make_pair(300 - c.widthCDE, 299));
    }
    Bazaro::letterSpacing = 0;

    // Eleven line feeds: ten lines, the tenth "J", line feed, "K", line feed, "L".
    const char16_t* feeds = u"A\nB\nC\nD\nE\nF\nG\nH\nI\nJ\nK\nL";
    Bazaro::measureText(tolv::newString(std::u16string_view(feeds)));
    EXPECT_EQ(Bazaro::textHeight, 10 * 13);
    EXPECT_EQ(Bazaro::lineWidths->get(9), 25);
    draw(feeds, 0, 16 | 4);
    EXPECT_EQ(span(100 + 9 * 12 + 6), std::make_pair(0, 24)) << "the tenth line";
    EXPECT_EQ(span(100 + 8 * 12 + 6), std::make_pair(0, 4)) << "the ninth line";
}
