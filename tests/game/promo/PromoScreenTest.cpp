// The promotion screen's states, input, link hand-off, text layout and painting.

#include "PromoFixture.h"

#include "game/machine/FrameDriver.h"
#include "game/base/GameState.h"
#include "game/frontend/promo/Bazaro.h"

#include "platform/app/MIDletNatives.h"
#include "platform/lcdui/Graphics.h"
#include "tools/formats/SpriteReader.h"
#include "platform/lcdui/Image.h"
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

TEST_F(PromoTest, ListRowSelectsOnFirstTapAndActsOnSecond)
{
    installFixture();
    openAndLoad();
    Bazaro::currentEntry = Bazaro::listEntryA;
    Bazaro::setupPage();
    javax_microedition_lcdui_Image* screen = javax_microedition_lcdui_Image::createImage(640, 480);
    Bazaro::paint(javax_microedition_lcdui_Graphics::create(screen));
    ASSERT_GE(Bazaro::visibleRows, 2);
    int32_t x = Bazaro::listX + Bazaro::listWidth / 2;
    int32_t row1 = Bazaro::listTop + Bazaro::rowHeight + Bazaro::rowHeight / 2;
    // First tap on row 1: selected, nothing chosen.
    Bazaro::pointerPressed(x, row1);
    EXPECT_EQ(Bazaro::selectedRow, 1);
    Bazaro::pointerReleased(x, row1);
    Bazaro::update(0);
    EXPECT_EQ(Bazaro::screenState, Bazaro::kPage);
    // Second tap: the item is chosen and its link waits for the next paint.
    Bazaro::pointerPressed(x, row1);
    Bazaro::pointerReleased(x, row1);
    Bazaro::update(0);
    EXPECT_EQ(Bazaro::screenState, Bazaro::kSelect);
    Bazaro::update(0);
    ASSERT_NE(Bazaro::pendingLink, nullptr);
    EXPECT_EQ(Bazaro::pendingLink->toU16String(), u"https://www.example.org/catalogue");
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

}

// The demo archive's promotion file, painted: the page of the first game, with its box.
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
    const char* names[] = { "promo-game.png", "promo-featured.png", "promo-list.png", "promo-list-b.png", "promo-catalogue.png" };
    for (int page = 0; page < 5; ++page) {
        Bazaro::currentEntry = page == 0 ? 0 : 2 + page;
        Bazaro::setupPage();
        Bazaro::paint(g);
        writePng(screen, names[page]);
    }
    Bazaro::currentEntry = 0;
    Bazaro::setupPage();
    Bazaro::paint(g);
    // The page is cleared white; the demo's game picture covers its top, the bottom-left corner
    // beside the back key stays clear.
    EXPECT_EQ(pixelAt(screen, 2, 476), 0xFFFFFFu) << "white page";
    EXPECT_NE(pixelAt(screen, Bazaro::boxX + 2, Bazaro::boxY + 2), 0xFFFFFFu) << "the selection box";

    // The golden frame of the first game's page (QM_UPDATE_GOLDEN=1 writes it anew).
    const std::filesystem::path golden = std::filesystem::path(QM_CONTENT_DIR).parent_path() / "tests" / "game" / "promo" / "golden" / "promo-game.png";
    std::vector<int32_t> painted(640 * 480);
    {
        IntArray* px = IntArray::create(640 * 480);
        screen->getRGB(px, 0, 640, 0, 0, 640, 480);
        for (int32_t i = 0; i < 640 * 480; ++i)
            painted[static_cast<size_t>(i)] = px->get(i) | static_cast<int32_t>(0xFF000000);
    }
    if (std::getenv("QM_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(golden.parent_path());
        tools::sprite::Picture out;
        out.width = 640;
        out.height = 480;
        out.argb.assign(painted.begin(), painted.end());
        tools::sprite::writePng(out, golden.c_str());
    }
    std::ifstream goldenIn(golden, std::ios::binary);
    const std::vector<uint8_t> goldenPng((std::istreambuf_iterator<char>(goldenIn)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(goldenPng.empty()) << golden;
    ByteArray* bytes = game_test::byteArray(goldenPng);
    javax_microedition_lcdui_Image* expected = javax_microedition_lcdui_Image::createImage(bytes, 0, bytes->count());
    ASSERT_NE(expected, nullptr);
    IntArray* ex = IntArray::create(640 * 480);
    expected->getRGB(ex, 0, 640, 0, 0, 640, 480);
    int32_t differing = 0;
    for (int32_t i = 0; i < 640 * 480; ++i)
        differing += (ex->get(i) | static_cast<int32_t>(0xFF000000)) != painted[static_cast<size_t>(i)] ? 1 : 0;
    EXPECT_EQ(differing, 0) << "pixels differ from " << golden << "; this run's picture is in " << QM_PROMO_PNG_DIR;
}

TEST_F(PromoTest, FeaturedTextIsFormattedOrDropped)
{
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
