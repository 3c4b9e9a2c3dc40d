// The library side of Font, Display, Canvas, GameCanvas, Command and MIDlet.

#include "tests/platform/LcduiFixture.h"

#include "platform/lcdui/Canvas.h"
#include "platform/lcdui/Command.h"
#include "platform/lcdui/Display.h"
#include "platform/lcdui/Font.h"
#include "platform/lcdui/GameCanvas.h"
#include "classlib/lang/Integer.h"
#include "classlib/util/Hashtable.h"
#include "platform/lcdui/MIDlet.h"
#include "platform/lcdui/ScreenSink.h"

#include "runtime/String.h"
#include "runtime/Throwable.h"

#include <climits>

namespace {

using Font = javax_microedition_lcdui_Font;
using Display = javax_microedition_lcdui_Display;
using Command = javax_microedition_lcdui_Command;
using GameCanvas = javax_microedition_lcdui_game_GameCanvas;
using MIDlet = javax_microedition_midlet_MIDlet;
using Image = javax_microedition_lcdui_Image;

// Records what the classes hand to the display back-end.
class RecordingSink : public lcdui::ScreenSink {
public:
    // Records each call against a fixed 48 x 64 screen, so tests can read back what the classes
    // passed on.
    void setCurrent(javax_microedition_lcdui_Displayable* displayable) override { current = displayable; }
    int32_t screenWidth() override { return 48; }
    int32_t screenHeight() override { return 64; }
    void repaint(javax_microedition_lcdui_Canvas* canvas) override { repainted = canvas; }
    void serviceRepaints() override { ++serviced; }
    void flushGraphics(GameCanvas* canvas, int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        flushed = canvas;
        flushedRect = { x, y, w, h };
    }

    javax_microedition_lcdui_Displayable* current = nullptr;
    javax_microedition_lcdui_Canvas* repainted = nullptr;
    GameCanvas* flushed = nullptr;
    // x, y, width and height of the last flushGraphics call.
    std::array<int32_t, 4> flushedRect {};
    // Counts serviceRepaints calls.
    int serviced = 0;
};

class LcduiClassesTest : public LcduiTest {
protected:
    // Takes the sink and descriptor reader away before the runtime closes, so the next test starts
    // without them.
    void TearDown() override
    {
        lcdui::setScreenSink(nullptr);
        MIDlet::setDescriptorReader(nullptr);
        LcduiTest::TearDown();
    }

    // Returns the class id of the pending exception and clears it, or -1 when none is pending, so
    // each check starts clean.
    static int32_t takePendingClass()
    {
        java_lang_Throwable* pending = tolv::exceptionPending();
        if (!pending)
            return -1;
        int32_t id = pending->classId;
        tolv::clearPendingException();
        return id;
    }
};

TEST_F(LcduiClassesTest, FontsAreCachedByFaceStyleAndSize)
{
    Font* a = Font::getFont(0, 1, 8);
    Font* b = Font::getFont(0, 1, 8);
    EXPECT_EQ(a, b);
    // getFont(0, 0, 0) is a different object from the default font, though the default font
    // reports face, style and size 0.
    EXPECT_NE(Font::getFont(0, 0, 0), Font::getDefaultFont());
    EXPECT_EQ(Font::getDefaultFont(), Font::getDefaultFont());
    // More Fonts than the first cache array holds.
    std::vector<Font*> made;
    // Nine more Fonts bring the cache to eleven entries, past the first four buckets, and each
    // must still be found after the growth.
    for (int32_t size : { 0, 8, 16 })
        for (int32_t face : { 0, 32, 64 })
            made.push_back(Font::getFont(face, 2, size));
    size_t i = 0;
    for (int32_t size : { 0, 8, 16 })
        for (int32_t face : { 0, 32, 64 })
            EXPECT_EQ(Font::getFont(face, 2, size), made[i++]);
    EXPECT_EQ(Font::getFont(0, 1, 8), a);

    // The cache is a Hashtable of 4 buckets at first, keyed by Integer(face | style | size): a
    // face, style and size whose bits combine alike share one Font.
    ASSERT_NE(Font::fontCache.get(), nullptr);
    EXPECT_EQ(Font::fontCache->classId, java_util_Hashtable::kClassId);
    EXPECT_EQ(Font::fontCache->size(), 11) << "(0, 1, 8), (0, 0, 0) and the nine of the loop";
    Object* cached = Font::fontCache->get(java_lang_Integer::create(0 | 1 | 8));
    EXPECT_EQ(cached, a);
    // 8 | 1 | 0 and 0 | 1 | 8 both make key 9, so the face 8 asked for is lost and the earlier
    // face-0 Font comes back.
    Font* sameBits = Font::getFont(8, 1, 0);
    EXPECT_EQ(sameBits, a) << "8 | 1 | 0 is 0 | 1 | 8";
    EXPECT_EQ(sameBits->getFace(), 0) << "the first Font made for the key";
}

TEST_F(LcduiClassesTest, TheFontCacheStartsWithFourBuckets)
{
    // The threshold 3 is three quarters of the 4 buckets.
    Font::getFont(0, 0, 0);
    ASSERT_NE(Font::fontCache.get(), nullptr);
    EXPECT_EQ(Font::fontCache->bucketCount(), 4);
    EXPECT_EQ(Font::fontCache->threshold, 3);
}

TEST_F(LcduiClassesTest, FontSpecifiersOtherThanTextAndInputAreRefused)
{
    // The static-text and input-text specifiers return the default font with nothing pending;
    // specifier 2 returns null and leaves IllegalArgumentException pending.
    EXPECT_EQ(Font::getFont(Font::FONT_STATIC_TEXT), Font::getDefaultFont());
    EXPECT_EQ(Font::getFont(Font::FONT_INPUT_TEXT), Font::getDefaultFont());
    EXPECT_EQ(takePendingClass(), -1);
    EXPECT_EQ(Font::getFont(2), nullptr);
    EXPECT_EQ(takePendingClass(), tolv::exc::IllegalArgumentException);
}

TEST_F(LcduiClassesTest, FontStyleQueries)
{
    // Bold and underlined set together: isPlain is false, and isItalic answers only for its own
    // bit.
    Font* font = Font::getFont(64, Font::STYLE_BOLD | Font::STYLE_UNDERLINED, 16);
    EXPECT_FALSE(font->isPlain());
    EXPECT_TRUE(font->isBold());
    EXPECT_FALSE(font->isItalic());
    EXPECT_TRUE(font->isUnderlined());
    EXPECT_TRUE(Font::getFont(0, 0, 0)->isPlain());
}

TEST_F(LcduiClassesTest, EveryGetDisplayIsANewDisplay)
{
    // getDisplay makes a new object on each call; each reports a colour screen of 65536 colours.
    Display* first = Display::getDisplay(nullptr);
    Display* second = Display::getDisplay(nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isColor());
    EXPECT_EQ(first->numColors(), 65536);
}

TEST_F(LcduiClassesTest, TheDisplaysOfferedMembers)
{
    Display* display = Display::getDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // Vibration and backlight report false, and both border styles are 0.
    EXPECT_FALSE(display->vibrate(200));
    EXPECT_FALSE(display->flashBacklight(200));
    EXPECT_EQ(display->getBorderStyle(true), 0);
    EXPECT_EQ(display->getBorderStyle(false), 0);

    // getDisplay does not set Display::display; only setDisplay changes it, and nullptr clears it
    // again.
    EXPECT_EQ(Display::display.get(), nullptr);
    Display::setDisplay(display);
    EXPECT_EQ(Display::display.get(), display);
    Display::setDisplay(nullptr);
    EXPECT_EQ(Display::display.get(), nullptr);
}

TEST_F(LcduiClassesTest, TheDefaultFontHasTwoEntries)
{
    // getDefault and getDefaultFont make and return the same defaultFont, with face, style and
    // size all 0.
    Font* font = Font::getDefault();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Font::defaultFont.get(), font) << "made on first use by either entry";
    EXPECT_EQ(Font::getDefaultFont(), font);
    EXPECT_EQ(Font::getDefault(), font);
    EXPECT_EQ(font->getFace(), 0);
    EXPECT_EQ(font->getStyle(), 0);
    EXPECT_EQ(font->getSize(), 0);
}

TEST_F(LcduiClassesTest, CommandsCheckLabelAndType)
{
    String* label = tolv::newString(u"OK");
    Command* ok = Command::create(label, Command::OK, 1);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getLabel(), label);
    EXPECT_EQ(ok->getLongLabel(), nullptr);
    EXPECT_EQ(ok->getCommandType(), Command::OK);
    EXPECT_EQ(ok->getPriority(), 1);
    ok->setTag(7);
    EXPECT_EQ(ok->getTag(), 7);

    struct Case {
        String* label;
        int32_t type;
        int32_t exception;
    };
    // Types 1 to 8 are accepted, while 0, 9 and INT_MIN raise IllegalArgumentException; a null
    // label raises NullPointerException even with the bad type 9, so the label is checked first.
    const Case cases[] = {
        { label, 1, -1 },
        { label, 8, -1 },
        { label, 0, tolv::exc::IllegalArgumentException },
        { label, 9, tolv::exc::IllegalArgumentException },
        { label, INT_MIN, tolv::exc::IllegalArgumentException },
        { nullptr, 2, tolv::exc::NullPointerException },
        { nullptr, 9, tolv::exc::NullPointerException },
    };
    for (const Case& c : cases) {
        Command* command = Command::create(c.label, c.type, 0);
        EXPECT_EQ(takePendingClass(), c.exception) << c.type;
        // A Command comes back exactly when no exception is left pending.
        EXPECT_EQ(command != nullptr, c.exception < 0);
    }
}

TEST_F(LcduiClassesTest, WithoutADisplayBackEndTheCanvasIsEmpty)
{
    // Without a sink the canvas is 0 wide, and repaint, flushGraphics and setCurrent must return
    // with nothing to call.
    GameCanvas* canvas = tolv::allocObject<GameCanvas>();
    canvas->construct();
    EXPECT_EQ(canvas->getWidth(), 0);
    canvas->repaint();
    canvas->flushGraphics();
    Display::getDisplay(nullptr)->setCurrent(canvas);
}

TEST_F(LcduiClassesTest, CanvasAndDisplayReachTheDisplayBackEnd)
{
    RecordingSink sink;
    lcdui::setScreenSink(&sink);
    GameCanvas* canvas = tolv::allocObject<GameCanvas>();
    canvas->construct();
    // The canvas size and its offscreen image both come from the sink's 48 x 64 screen.
    EXPECT_EQ(canvas->getWidth(), 48);
    EXPECT_EQ(canvas->getHeight(), 64);
    ASSERT_NE(canvas->offscreen, nullptr);
    EXPECT_EQ(canvas->offscreen->getWidth(), 48);
    EXPECT_EQ(canvas->offscreen->getHeight(), 64);

    Display::getDisplay(nullptr)->setCurrent(canvas);
    EXPECT_EQ(sink.current, canvas);
    canvas->repaint();
    EXPECT_EQ(sink.repainted, canvas);
    canvas->serviceRepaints();
    EXPECT_EQ(sink.serviced, 1);
    canvas->flushGraphics(1, 2, 3, 4);
    EXPECT_EQ(sink.flushed, canvas);
    EXPECT_EQ(sink.flushedRect, (std::array<int32_t, 4> { 1, 2, 3, 4 }));
    // With no arguments the whole 48 x 64 canvas is flushed.
    canvas->flushGraphics();
    EXPECT_EQ(sink.flushedRect, (std::array<int32_t, 4> { 0, 0, 48, 64 }));
}

TEST_F(LcduiClassesTest, GameCanvasPaintsItsOffscreenPicture)
{
    RecordingSink sink;
    lcdui::setScreenSink(&sink);
    GameCanvas* canvas = tolv::allocObject<GameCanvas>();
    canvas->construct();
    javax_microedition_lcdui_Graphics* g = canvas->getGraphics();
    g->setColor(0xFF0000);
    // Red 0xFF0000 drawn into the offscreen image is 0xF800 in RGB565.
    g->fillRect(5, 6, 2, 2);
    // A type-0 target filled with 0x0101, so pixels left alone by paint can be told from black
    // ones.
    GuardedTarget screen(48, 64, 0, 0x0101);
    canvas->paint(screen.graphics);
    EXPECT_EQ(screen.at(5, 6), 0xF800);
    // (0, 0) turning from the fill to black shows paint copies the whole offscreen picture, not
    // just the drawn pixels.
    EXPECT_EQ(screen.at(0, 0), 0x0000);
}

TEST_F(LcduiClassesTest, AMidletRecordsItselfAndLoadsItsPropertiesIntoAHashtable)
{
    // Three lines with CRLF and LF ends: key and value are split at the first colon and trimmed,
    // so the line A : 2 with its spaces gives A = 2, and the Link value keeps its own colons.
    MIDlet::setDescriptorReader([]() { return tolv::newString(u"A: 1\r\nLink: http://x/y?z=1\nA : 2 \n"); });
    MIDlet* midlet = tolv::allocObject<MIDlet>();
    midlet->construct();
    // Constructing a MIDlet makes it the current one.
    EXPECT_EQ(MIDlet::current.get(), midlet);
    ASSERT_NE(midlet->properties, nullptr);
    EXPECT_EQ(midlet->properties->classId, java_util_Hashtable::kClassId);
    EXPECT_EQ(midlet->properties->size(), 2);
    auto valueOf = [&](const char16_t* key) {
        Object* value = midlet->properties->get(tolv::newString(key));
        return value ? static_cast<String*>(value)->toUtf8() : std::string("(none)");
    };
    EXPECT_EQ(valueOf(u"A"), "2") << "the later line wins";
    EXPECT_EQ(valueOf(u"Link"), "http://x/y?z=1");
    EXPECT_EQ(midlet->getAppProperty(tolv::newString(u"Link"))->toUtf8(), "http://x/y?z=1");
    EXPECT_EQ(MIDlet::current->getAppProperty(tolv::newString(u"A"))->toUtf8(), "2") << "the current MIDlet's";
    // Keys are case sensitive; a missing key gives the text PROPERTY VALUE EMPTY, not null.
    EXPECT_EQ(midlet->getAppProperty(tolv::newString(u"a"))->toUtf8(), "PROPERTY VALUE EMPTY");

    // With no reader the next MIDlet gets an empty table and replaces the first as current.
    MIDlet::setDescriptorReader(nullptr);
    MIDlet* second = tolv::allocObject<MIDlet>();
    second->construct();
    EXPECT_EQ(MIDlet::current.get(), second);
    ASSERT_NE(second->properties, nullptr) << "no descriptor: an empty table";
    EXPECT_EQ(second->properties->size(), 0);
    EXPECT_EQ(second->getAppProperty(tolv::newString(u"A"))->toUtf8(), "PROPERTY VALUE EMPTY");
}

}
