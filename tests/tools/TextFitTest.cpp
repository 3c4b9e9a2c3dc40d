// The archive check's measure of the texts the screens draw in a box: the demo's texts fit their
// boxes; a text made too wide for its row button, too long for its wrapped lines (an objective's
// line on the race's pop-up card with its value written in, a statistics label that would take a
// second line), or an appended value that takes a row
// past its button is refused in words that name the text and the widths;
// a row button drawn wider makes room for the same text; the race's trick names keep clear of
// the rings of the touch controls, air and ground; the objective pop-up's card is as wide as its text
// in every frame of its animation; the unlock page's row of icons keeps each icon within its
// step; an icon list's head that names no icon, or an icon the sprite lacks, is refused; and an
// underline that the fonts would draw as dashes is refused.

#include "tests/tools/IssueText.h"
#include "runtime/StringConstants.h"
#include "tools/builder/TextFit.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/ModifiedUtf8.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/SpriteReader.h"
#include "tools/formats/SpriteWriter.h"
#include "tools/formats/TextPack.h"

#include "TestBytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

using namespace tools;
namespace sc = tolv::sc;
using tools::test::ascii;
using tools::test::joined;

namespace {

const std::vector<uint8_t>& demoArchive()
{
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(QM_DEMO_ARCHIVE, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

PackFiles demoPack(int32_t constant)
{
    const auto pool = readConstants(readArchiveEntry(demoArchive(), "constants.bin"));
    PackFiles files;
    files.base = readArchiveEntry(demoArchive(), utf16ToUtf8(pool[static_cast<size_t>(constant)]));
    return files;
}

// A demo pack with entry `number`'s payload passed through edit.
PackFiles editedEntry(int32_t constant, int32_t number, const std::function<void(std::vector<uint8_t>&)>& edit)
{
    const PackFiles original = demoPack(constant);
    const PackContents contents = readPack({ std::span<const uint8_t>(original.base) });
    PackWriter writer;
    for (const PackEntryView& entry : contents.entries) {
        if (!entry.format) {
            writer.addEmpty();
            continue;
        }
        std::vector<uint8_t> payload(entry.payload.begin(), entry.payload.end());
        if (entry.number == number)
            edit(payload);
        writer.add(*entry.format, std::move(payload));
    }
    return writer.finish();
}

PackFiles withText(int32_t table, int32_t id, const std::string& text)
{
    return editedEntry(sc::kTextPack, table, [&](std::vector<uint8_t>& payload) {
        std::vector<TextBytes> texts = readTextPack(payload);
        texts[static_cast<size_t>(id)] = ascii(text);
        payload = writeTextPack(texts);
    });
}

Issues check(const PackFiles& texts, const PackFiles& sprites)
{
    return checkTextFit(textBoxes(), texts, TextEncoding::Utf8, demoPack(sc::kFontPack), sprites, "text.pk");
}

}

TEST(TextFit, DemoTextsFitTheirBoxes)
{
    const Issues issues = check(demoPack(sc::kTextPack), demoPack(sc::kSpritePack));
    EXPECT_TRUE(issues.empty()) << joined(issues);
}

TEST(TextFit, RefusesATextThatRunsPastItsBox)
{
    const struct {
        int32_t table;
        int32_t id;
        std::string text;
        std::vector<std::string> said; // each in one of the findings
        size_t findings = 1;
    } cases[] = {
        // A pause menu row: the button is the box.
        { 2, 3, "Resume the race where it stood", { "text table 2, text 3, \"Resume the race where it stood\" in font entry 3, a pause menu row",
                                                   " px wide; its box holds ", "frame 2 of sprite 7" } },
        // A front-end options row with its values appended: one finding, for the widest.
        { 1, 29, "Background music", { "text table 1, text 29, \"Background music: ", "an options row", " px wide; its box holds ",
                                       "the text centred 3 px right of its origin" } },
        // A wrapped message with room for one line.
        { 2, 173, "You made the table, well done! Now enter your name.",
          { "text table 2, text 173", "the high-score page's message", "2 lines when wrapped to 373 px; the screen has room for 1" } },
        // The race's objective pop-up: two lines of 320 px on its card, here a bonus objective's,
        // which its row on the event screen cannot hold either.
        { 1, 262, "Land ~ frontside spins in one jump, then two more in the next",
          { "text table 1, text 262", "the objective pop-up of the race", "3 lines when wrapped to 320 px; the screen has room for 2",
            "a bonus objective's row", "2 lines when wrapped to 458 px; the screen has room for 1" },
          2 },
        // A statistics label: wrapped to 140 px, its row one line high.
        { 2, 154, "Combos lost in falls", { "text table 2, text 154", "a statistics label",
                                            "2 lines when wrapped to 140 px; the screen has room for 1" } },
        // A wrapped line whose one word is wider than the width it is wrapped to.
        { 1, 43, "~_more_objectives_are_needed_to_open_this_event",
          { "text table 1, text 43, \"288_more_objectives_are_needed_to_open_this_event\"", "its box holds 480 px (the width the screen wraps it to)" } },
    };
    for (const auto& c : cases) {
        const Issues issues = check(withText(c.table, c.id, c.text), demoPack(sc::kSpritePack));
        const std::string all = joined(issues);
        ASSERT_EQ(issues.size(), c.findings) << c.text << "\n" << all;
        for (const std::string& s : c.said)
            EXPECT_NE(all.find(s), std::string::npos) << s << "\n" << all;
    }
}

TEST(TextFit, APopUpLineIsMeasuredWithTheValueTheGameWritesIn)
{
    // A place goal's tier line: each tier of every race against the riders is measured with its
    // own place and the place's suffix text written in for the '~'.
    const Issues issues = check(withText(1, 193, "Cross the finish line of this long downhill race in ~ place or better than that"),
                                demoPack(sc::kSpritePack));
    const std::string all = joined(issues);
    ASSERT_FALSE(issues.empty());
    for (const Issue& issue : issues)
        EXPECT_NE(issue.message.find("the objective pop-up of the race"), std::string::npos) << all;
    EXPECT_NE(all.find("\"Cross the finish line of this long downhill race in 2nd place or better than that\""), std::string::npos) << all;
    EXPECT_NE(all.find("\"Cross the finish line of this long downhill race in 3rd place or better than that\""), std::string::npos) << all;
}

TEST(TextFit, AWiderButtonMakesRoomForTheRow)
{
    // The same overflowing row passes once the button art reaches 120 px further each way: the
    // box is read from the archive's frame, not fixed in the check.
    const PackFiles texts = withText(2, 3, "Resume the race where it stood");
    ASSERT_FALSE(check(texts, demoPack(sc::kSpritePack)).empty());
    const PackFiles wider = editedEntry(sc::kSpritePack, 7, [](std::vector<uint8_t>& payload) {
        sprite::Sprite s = sprite::readSprite(payload);
        sprite::Frame& row = s.frames.at(2);
        const std::vector<sprite::FrameModule> parts = row.parts;
        for (sprite::FrameModule part : parts) {
            part.x -= 120;
            row.parts.push_back(part);
            part.x += 240;
            row.parts.push_back(part);
        }
        payload = sprite::writeSprite(s);
    });
    const Issues issues = check(texts, wider);
    EXPECT_TRUE(issues.empty()) << joined(issues);
}

namespace {

Issues checkTricks(const PackFiles& texts, const PackFiles& sprites)
{
    const auto pool = readConstants(readArchiveEntry(demoArchive(), "constants.bin"));
    return checkTrickLines(trickLineRoom(), pool[sc::kTrickNameSeparator], pool[sc::kTimesPrefix], texts, TextEncoding::Utf8, demoPack(sc::kFontPack),
                           sprites,
                           "text.pk");
}

// The demo's controls sprite with marker point `point` of `frame` moved to (x, y).
PackFiles movedPoint(int32_t frame, int32_t point, int32_t x, int32_t y)
{
    return editedEntry(sc::kSpritePack, 7, [&](std::vector<uint8_t>& payload) {
        sprite::Sprite s = sprite::readSprite(payload);
        int32_t seen = 0;
        for (sprite::FrameModule& part : s.frames.at(static_cast<size_t>(frame)).parts) {
            if (s.modules.at(static_cast<size_t>(part.module)).kind != sprite::ModuleKind::Marker || seen++ != point)
                continue;
            part.x = x;
            part.y = y;
        }
        payload = sprite::writeSprite(s);
    });
}

}

TEST(TextFit, TrickNamesStayClearOfTheControls)
{
    const PackFiles texts = demoPack(sc::kTextPack);
    const Issues demo = checkTricks(texts, demoPack(sc::kSpritePack));
    EXPECT_TRUE(demo.empty()) << joined(demo);

    // A ring moved into the lines the names take, in each layout the names can stand over: one
    // finding naming the ring and the line it reaches.
    const struct {
        int32_t frame, point, x, y;
        std::vector<std::string> said;
    } rings[] = {
        // The ground's steer-left ring where it once stood, under the end of a pair of names.
        { 33, 4, 445, 420,
          { "trick names: \"", " + ", "on the line ending at y 445 (RaceHud.cpp) covers x ",
            "the ring of the ground controls at point 4 of sprite 7, frame 33 (445, 420) reaches into it (x 413..477, y 388..452)" } },
        { 34, 2, 445, 420, { "the ring of the other ground layout at point 2 of sprite 7, frame 34 (445, 420)" } },
        // An air button lowered into the lines.
        { 32, 10, 465, 470, { "the ring of the air controls at point 10 of sprite 7, frame 32 (465, 470)" } },
    };
    for (const auto& c : rings) {
        const Issues issues = checkTricks(texts, movedPoint(c.frame, c.point, c.x, c.y));
        const std::string all = joined(issues);
        EXPECT_EQ(issues.size(), 1u) << all;
        for (const std::string& s : c.said)
            EXPECT_NE(all.find(s), std::string::npos) << s << "\n" << all;
    }

    // A name written at length widens the pair past the air's bottom buttons; measured as the HUD
    // writes it, a spin with its turn, any other trick with its repeat count.
    const struct {
        int32_t id;
        std::string name;
        std::vector<std::string> said;
    } names[] = {
        { 82, "Frontside spin ", { "trick names: \"Frontside spin 540 + ", "the ring of the air controls at point 9" } },
        { 89, "Handplant to fakie", { "trick names: \"Handplant to fakie x3 + ", "the ring of the air controls at point 9" } },
    };
    for (const auto& c : names) {
        const std::string all = joined(checkTricks(withText(2, c.id, c.name), demoPack(sc::kSpritePack)));
        for (const std::string& s : c.said)
            EXPECT_NE(all.find(s), std::string::npos) << s << "\n" << all;
    }
}

TEST(TextFit, ThePopUpCardIsNeverNarrowerThanItsText)
{
    EXPECT_TRUE(checkPopupCard(demoPack(sc::kSpritePack), "sprite.pk").empty());
    // The card's first frame slid 200 px to the right, as a card that slides in draws it: the
    // text, written from the first frame on, stands off the card's left edge.
    const PackFiles shrunk = editedEntry(sc::kSpritePack, 25, [](std::vector<uint8_t>& payload) {
        sprite::Sprite s = sprite::readSprite(payload);
        const int32_t first = s.anims.at(0).frames.at(0).frame;
        for (sprite::FrameModule& part : s.frames.at(static_cast<size_t>(first)).parts)
            part.x += 200;
        payload = sprite::writeSprite(s);
    });
    const std::string all = joined(checkPopupCard(shrunk, "sprite.pk"));
    EXPECT_NE(all.find("sprite 25, animation 0, step 0"), std::string::npos) << all;
    EXPECT_NE(all.find("the objective's text is written over x -40..280 from y 72"), std::string::npos) << all;
}

TEST(TextFit, UnlockPageIconsStayWithinTheirStep)
{
    EXPECT_TRUE(checkIconRows(iconRows(), demoPack(sc::kSpritePack), "sprite.pk").empty());
    // The gloves icon (frame 6 of sprite 8) drawn 10 px wider: with its marker it now reaches
    // into the next icon of the row.
    const PackFiles wider = editedEntry(sc::kSpritePack, 8, [](std::vector<uint8_t>& payload) {
        sprite::Sprite s = sprite::readSprite(payload);
        std::vector<sprite::FrameModule>& parts = s.frames.at(6).parts;
        sprite::FrameModule copy = parts.at(0);
        copy.x -= 10;
        parts.push_back(copy);
        payload = sprite::writeSprite(s);
    });
    const Issues issues = checkIconRows(iconRows(), wider, "sprite.pk");
    const std::string all = joined(issues);
    ASSERT_EQ(issues.size(), 1u) << all;
    EXPECT_NE(all.find("the unlock page's new rider choices"), std::string::npos) << all;
    EXPECT_NE(all.find("sprite 8, frame 6 with its marker"), std::string::npos) << all;
    EXPECT_NE(all.find("wider than the row's step of 45 px"), std::string::npos) << all;
}

TEST(TextFit, EveryIconListHeadNamesAnIconTheSpriteHas)
{
    EXPECT_TRUE(checkIconLists(iconLists(), demoPack(sc::kTextPack), TextEncoding::Utf8, demoPack(sc::kSpritePack), "text.pk").empty());
    struct Case {
        const char* text;
        const char* finding; // "" when the list is accepted
    };
    const Case cases[] = {
        { "18, 19: Steer^0: Jump^Text alone", "" },
        { "18; 19: Steer with the arrows", "text 44: the entry head \"18; 19\" names no icon" },
        { "18, 19: Steer^Jump: with the centre key", "the entry head \"Jump\" names no icon" },
        { "18, 999: Steer", "the entry head \"18, 999\" names icon frame 999, which sprite 7 lacks" },
        { "-1: Steer", "names icon frame -1, which sprite 7 lacks" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Issues issues = checkIconLists(iconLists(), withText(1, 44, c.text), TextEncoding::Utf8, demoPack(sc::kSpritePack), "text.pk");
        const std::string all = joined(issues);
        if (!*c.finding) {
            EXPECT_TRUE(issues.empty()) << all;
            continue;
        }
        ASSERT_EQ(issues.size(), 1u) << all;
        EXPECT_NE(all.find(c.finding), std::string::npos) << all;
        EXPECT_NE(all.find("loading screen"), std::string::npos) << all;
    }
}

TEST(TextFit, RefusesAnUnderlineThatBreaks)
{
    EXPECT_TRUE(checkUnderlines(demoPack(sc::kTextPack), TextEncoding::Utf8, demoPack(sc::kFontPack), "text.pk").empty());
    // The fonts' '_' is narrower than a wide letter: underlining "mom" breaks at the m's; an
    // underlined 'i' alone is covered in every font.
    const Issues broken = checkUnderlines(withText(1, 54, "Press and \\_mom\\_ to jump."), TextEncoding::Utf8, demoPack(sc::kFontPack), "text.pk");
    const std::string all = joined(broken);
    ASSERT_EQ(broken.size(), 1u) << all;
    EXPECT_NE(all.find("text table 1, text 54: its underline breaks in font entry"), std::string::npos) << all;
    EXPECT_NE(all.find("\"m\""), std::string::npos) << all;
    EXPECT_TRUE(checkUnderlines(withText(1, 54, "Press \\_i\\_ to jump."), TextEncoding::Utf8, demoPack(sc::kFontPack), "text.pk").empty());
}
