// The archive check measures the screens' texts without the game (tools/builder/TextFit.h): on
// the demo archive's fonts its widths and its line breaks must be the game's own, or the check
// would pass a text the game draws past its box. Every text of the front-end and race tables,
// and a few made to hit the wrapping's corners, in each screen font and at the screens' widths.

#include "tests/game/LoaderFixture.h"

#include "game/base/PackReader.h"
#include "game/data/SpriteLoading.h"
#include "game/sprites/ASprite.h"
#include "runtime/String.h"
#include "tools/builder/TextFit.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/ModifiedUtf8.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/SerialisedArray.h"
#include "tools/formats/SpriteReader.h"
#include "tools/formats/TextPack.h"

#include <fstream>
#include <iterator>

namespace {

class TextFitDemoTest : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        std::ifstream in(QM_DEMO_ARCHIVE, std::ios::binary);
        archive.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_FALSE(archive.empty()) << QM_DEMO_ARCHIVE << " has not been built";
        writeArchiveBytes(archive);
        pool = tools::readConstants(tools::readArchiveEntry(archive, "/constants.bin"));
        setConstant(tolv::sc::kFontPack, pool[static_cast<size_t>(tolv::sc::kFontPack)]);
    }

    // Entry n of the pack named by string constant `constant`, read by the tools.
    std::vector<uint8_t> packEntry(int32_t constant, int32_t n)
    {
        const std::vector<uint8_t> base = tools::readArchiveEntry(archive, tools::utf16ToUtf8(pool[static_cast<size_t>(constant)]));
        const tools::PackContents pack = tools::readPack({ std::span<const uint8_t>(base) });
        for (const tools::PackEntryView& entry : pack.entries) {
            if (entry.number == n)
                return { entry.payload.begin(), entry.payload.end() };
        }
        ADD_FAILURE() << "no entry " << n;
        return {};
    }

    tools::FontMeasure toolsFont(int32_t entry)
    {
        const std::vector<uint8_t> mapBytes = packEntry(tolv::sc::kFontPack, 0);
        size_t at = 0;
        return tools::FontMeasure(tools::decodeArray(mapBytes, at).values, tools::sprite::readSprite(packEntry(tolv::sc::kFontPack, entry)));
    }

    std::vector<uint8_t> archive;
    std::vector<std::u16string> pool;
};

// The lines ASprite::wrapText breaks a text into, as wrapTextToString joins them.
std::vector<std::u16string> gameLines(ASprite* font, const std::u16string& text, int32_t width)
{
    ShortArray* breaks = font->wrapText(tolv::newString(std::u16string_view(text)), width);
    std::vector<std::u16string> lines;
    size_t start = 0;
    for (int32_t k = 0; k < breaks->get(0); ++k) {
        const size_t end = static_cast<size_t>(breaks->get(1 + 3 * k));
        std::u16string line = text.substr(start, end - start);
        if (!line.empty() && line.front() == u'\n')
            line.erase(0, 1);
        lines.push_back(line);
        start = end;
    }
    return lines;
}

}

TEST_F(TextFitDemoTest, WidthsAndLineBreaksAreTheGames)
{
    PackReader::packOpen(constant(tolv::sc::kFontPack));
    SpriteLoading::loadFont(3, 1);
    SpriteLoading::loadFont(2, 2);
    PackReader::packClose();
    ASSERT_EQ(tolv::exceptionPending(), nullptr);

    std::vector<std::u16string> texts = {
        u"Sound effects: off",       // a row and its appended value
        u"Wait : and see ; a/b ?",   // spaces before punctuation the wrapping keeps together
        u"Word  two   spaces",       // runs of spaces at a break
        u"Averyveryverylongwordthatcannotbreakanywhere at all", // a word wider than the width
        u"\u00e9t\u00e9 \u2014 \u4e2d",  // characters with and without a glyph
        u"Line one\nLine two, which is longer than the first",
    };
    for (int32_t table : { 1, 2 }) {
        for (const tools::TextBytes& bytes : tools::readTextPack(packEntry(tolv::sc::kTextPack, table))) {
            if (bytes)
                texts.push_back(tools::utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
        }
    }
    ASSERT_GT(texts.size(), 300u);

    const struct {
        int32_t entry;
        int32_t slot;
    } fonts[] = { { 3, 1 }, { 2, 2 } };
    for (const auto& f : fonts) {
        ASprite* game = SpriteLoading::fontAt(f.slot);
        ASSERT_NE(game, nullptr);
        const tools::FontMeasure measure = toolsFont(f.entry);
        const int32_t gameStep = game->fontHeight + game->lineSpacing;
        EXPECT_EQ(measure.lineStep(), gameStep) << "font entry " << f.entry;
        for (const std::u16string& text : texts) {
            const std::string shown = tools::utf16ToUtf8(text);
            game->measureText(tolv::newString(std::u16string_view(text)), nullptr);
            int32_t widest = 0;
            size_t from = 0;
            for (size_t at = text.find(u'\n');; at = text.find(u'\n', from)) {
                widest = std::max(widest, measure.lineWidth(std::u16string_view(text).substr(from, at - from)));
                if (at == std::u16string::npos)
                    break;
                from = at + 1;
            }
            EXPECT_EQ(widest, ASprite::textWidth) << "font entry " << f.entry << ": " << shown;
            for (int32_t width : { 140, 373, 420, 480 })
                EXPECT_EQ(measure.wrap(text, width), gameLines(game, text, width)) << "font entry " << f.entry << " at " << width << ": " << shown;
        }
    }
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}
