// The archive check reads the texts of a text pack as the game shows them: for every encoding
// name string constant 72 may hold, and bytes of every kind (stray continuation bytes, cut
// characters, lead bytes followed by anything), the check's decoding gives the String the game's
// text pack gives.

#include "game/base/TextPack.h"
#include "tests/game/GameDataFixture.h"
#include "tools/builder/TextFit.h"
#include "tools/formats/ModifiedUtf8.h"
#include "tools/formats/TextPack.h"

#include <random>

namespace {

class CheckTextDecodingTest : public GameDataTest {};

}

TEST_F(CheckTextDecodingTest, TheCheckDecodesEveryTextAsTheGameDoes)
{
    // Names the String constructor takes by their beginning, in its letter-case rules, and names
    // it does not know.
    const std::u16string names[] = { u"UTF-8", u"utf8", u"Utf", u"", u"ISO-8859-1", u"ISO", u"iso-8859-1", u"SJIS", u"S", u"sjis",
                                     u"UTF-16", u"ISO-8859-15", u"KOI8-R" };
    std::mt19937 random(72);
    std::vector<tools::TextBytes> texts;
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> bytes(1 + random() % 12);
        // Mostly bytes of 0x80 and above, where the encodings differ.
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(random() % 4 == 0 ? 0x20 + random() % 0x60 : 0x80 + random() % 0x80);
        texts.emplace_back(std::move(bytes));
    }
    tools::PackWriter pack;
    pack.add(0, tools::writeTextPack(texts));
    tools::ArchiveWriter archive;
    addPack(archive, u"text.pk", pack.finish());
    writeArchive(archive);

    for (const std::u16string& name : names) {
        SCOPED_TRACE(tools::utf16ToUtf8(name));
        setConstant(game_test::kTextEncoding, name);
        TextPack::textEncoding = constant(game_test::kTextEncoding);
        TextPack::loadTextPackEntry(0);
        ASSERT_EQ(TextPack::textCount, static_cast<int32_t>(texts.size()));
        const tools::TextEncoding encoding = tools::textEncodingNamed(name);
        for (size_t i = 0; i < texts.size(); ++i) {
            String* shown = TextPack::getString(static_cast<int32_t>(i));
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(tools::decodeGameBytes(*texts[i], encoding), shown->toU16String()) << "text " << i;
        }
    }
}
