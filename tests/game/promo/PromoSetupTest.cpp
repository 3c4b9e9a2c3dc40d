// The promotion screen's set-up: entries and links from the file and the properties, the link
// rules, and the refusal of malformed files.

#include "PromoFixture.h"

#include "game/frontend/promo/LinkRules.h"
#include "game/frontend/promo/PromoFile.h"
#include "game/frontend/promo/Bazaro.h"
#include "game/frontend/promo/BazaroText.h"

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"

#include <functional>
#include <random>

using promo_test::fixtureSource;

// The fixture lists two games, and four further entries follow them for six in all. Entries 0 and
// 1 take the link template with each game's id put in for %ID%, while entries 2 and 5 fall back to
// the catalogue link. All six count as available.
TEST_F(PromoTest, FixtureParsesToEntriesAndLinks)
{
    installFixture();
    ASSERT_TRUE(Bazaro::loaded);
    EXPECT_EQ(Bazaro::gameCount, 2);
    EXPECT_EQ(Bazaro::entryCount, 6);
    EXPECT_EQ(link(0), u"https://games.example.org/get?id=101");
    EXPECT_EQ(link(1), u"https://games.example.org/get?id=102");
    EXPECT_EQ(link(2), u"https://www.example.org/catalogue"); // featured: the catalogue link
    EXPECT_EQ(link(5), u"https://www.example.org/catalogue");
    EXPECT_EQ(Bazaro::entryKind(0), 4);
    EXPECT_EQ(Bazaro::entryKind(2), 0);
    EXPECT_EQ(Bazaro::countAvailable(), 6);
    // List A: list1 from its template, list2 (the last name) from the catalogue template.
    EXPECT_EQ(Bazaro::listCounts->get(0), 2);
    auto* linksA = static_cast<ObjectArray*>(Bazaro::listLinks->get(0));
    EXPECT_EQ(static_cast<String*>(linksA->get(0))->toU16String(), u"https://games.example.org/get?id=301");
    EXPECT_EQ(static_cast<String*>(linksA->get(1))->toU16String(), u"https://www.example.org/catalogue");
    // Text ids: base = 5; list A's names are 19 and 20, list B's 21 and 22.
    EXPECT_EQ(Bazaro::textBase, 5);
    auto* idsA = static_cast<IntArray*>(Bazaro::listTextIds->get(0));
    auto* idsB = static_cast<IntArray*>(Bazaro::listTextIds->get(1));
    EXPECT_EQ(idsA->get(0), 19);
    EXPECT_EQ(idsA->get(1), 20);
    EXPECT_EQ(idsB->get(1), 22);
    // With the option flag off, the optional step reads -2 and the final step 9.
    // OptionFlagKeepsListsOffAndGivesTheExtraEntryTheCatalogue sets the flag and sees 9 and 10
    // instead.
    EXPECT_EQ(Bazaro::optionalStep, -2);
    EXPECT_EQ(Bazaro::finalStep, 9);
}

TEST_F(PromoTest, WithoutPropertiesNoEntryIsAvailable)
{
    // A missing key reads as "PROPERTY VALUE EMPTY": it counts as absent, as blanks do.
    installFixture();
    // Properties and the midlet pointer are both reset before this install. The file-name and
    // mutation tests make the same midlet reset before each of their installs.
    AppProperties::clear();
    Bazaro::midlet = nullptr;
    // game1's value is only blanks and the catalogue URL is the empty marker, so no entry gets a
    // link. The promotion then stays unloaded and status() reports -1.
    install(&m_file, "MIDlet-Name: T\nPromo-Games: game1=   ;\nPromo-Catalogue-URL: PROPERTY VALUE EMPTY\n");
    EXPECT_FALSE(Bazaro::loaded);
    EXPECT_EQ(Bazaro::status(), -1);
    EXPECT_FALSE(Bazaro::isAvailable());
    EXPECT_FALSE(Bazaro::hasEntry());
}

TEST_F(PromoTest, WithoutTheFileThePromotionIsOff)
{
    // A null file leaves nothing to parse, so no entry is available.
    install(nullptr);
    EXPECT_FALSE(Bazaro::loaded);
    EXPECT_EQ(Bazaro::countAvailable(), 0);
}

TEST_F(PromoTest, NumberedLinksCountTheGames)
{
    auto source = fixtureSource();
    // Names and images for game3 to game10 are added together, so each of the ten games in the
    // property has an entry with a picture.
    for (int i = 3; i <= 10; ++i)
        source.entryNames.push_back("game" + std::to_string(i));
    for (int i = 3; i <= 10; ++i)
        source.entryImages.push_back(promo_test::solidPng(8, 8, 0xFF00AA00));
    // Builds "Promo-Games: game1=101; game2=102; … game10=110;", so game i gets id 100 + i.
    std::string games = "Promo-Games:";
    for (int i = 1; i <= 10; ++i)
        games += " game" + std::to_string(i) + "=" + std::to_string(100 + i) + ";";
    m_file = tools::writePromoFile(source);
    // The template ending in "&numbered" turns numberLinks on. Each link then gets "&n=" and its
    // entry's position counted from 1 in two digits: entry 2 is game3, giving id=103 and n=03, and
    // entry 9 gives n=10.
    install(&m_file, "Promo-Link-Template: https://games.example.org/get?id=%ID%&numbered\n" + games + "\n");
    ASSERT_TRUE(Bazaro::numberLinks);
    EXPECT_EQ(link(0), u"https://games.example.org/get?id=101&numbered&n=01");
    EXPECT_EQ(link(2), u"https://games.example.org/get?id=103&numbered&n=03");
    EXPECT_EQ(link(9), u"https://games.example.org/get?id=110&numbered&n=10");
}

// With numbered links the chosen link gets the context marker and the context name, as it
// stands.
TEST_F(PromoTest, ChosenLinkCarriesTheContextName)
{
    auto source = fixtureSource();
    source.contextNames = { "snow/a&b" };
    m_file = tools::writePromoFile(source);
    install(&m_file, "Promo-Link-Template: https://games.example.org/get?id=%ID%&numbered\nPromo-Games: game1=101;\n");
    openAndLoad();
    // The select action on the opened page, followed by an empty update, is what leaves a pending
    // link here. "&c=" and the context name are added after "&n=01" without escaping, so "/" and
    // "&" stay as they are.
    Bazaro::update(Bazaro::kSelectAction);
    Bazaro::update(0);
    ASSERT_NE(Bazaro::pendingLink, nullptr);
    EXPECT_EQ(Bazaro::pendingLink->toU16String(), u"https://games.example.org/get?id=101&numbered&n=01&c=snow/a&b");
}

TEST_F(PromoTest, OptionFlagKeepsListsOffAndGivesTheExtraEntryTheCatalogue)
{
    auto source = fixtureSource();
    // The option flag together with an extra picture gives a seventh entry. That entry is
    // available and uses the catalogue link, while both list entries stay unavailable.
    source.optionFlag0 = true;
    source.extraImage = promo_test::solidPng(8, 8, 0xFF00FF00);
    m_file = tools::writePromoFile(source);
    install(&m_file);
    ASSERT_TRUE(Bazaro::loaded);
    EXPECT_EQ(Bazaro::entryCount, 7);
    EXPECT_FALSE(Bazaro::entryAvailable->get(Bazaro::listEntryA));
    EXPECT_FALSE(Bazaro::entryAvailable->get(Bazaro::listEntryB));
    EXPECT_TRUE(Bazaro::entryAvailable->get(Bazaro::extraEntry));
    EXPECT_EQ(link(Bazaro::extraEntry), u"https://www.example.org/catalogue");
    EXPECT_EQ(Bazaro::optionalStep, 9);
    EXPECT_EQ(Bazaro::finalStep, 10);
}

TEST_F(PromoTest, TemplateValuesMatchWholeNamesAndGoInAsTheyStand)
{
    installFixture();
    // The template is a "name=value;" list. The matched value replaces only the first %ID% in the
    // base link, so the second %ID% stays in the result.
    auto value = [](const char16_t* templ, const char16_t* name) {
        String* base = tolv::newString(std::u16string_view(u"https://games.example.org/get?id=%ID%&from=%ID%"));
        String* v = Bazaro::valueFromTemplate(tolv::newString(std::u16string_view(templ)), tolv::newString(std::u16string_view(name)), base);
        // A null result shows as "(null)", so on a failure it can be told apart from an empty
        // string.
        return v ? v->toU16String() : u"(null)";
    };
    struct Case {
        const char16_t* templ;
        const char16_t* value;
    };
    // "xgame1" does not match "game1", because names match whole, and a missing name gives "".
    // Values are trimmed of outer spaces but not decoded, so "%20", "/" and "#" go in unchanged.
    // "NONE" comes back alone without the base, and "0" and the lower-case empty marker both give
    // "".
    const Case cases[] = {
        { u"xgame1=9;game1=5;", u"https://games.example.org/get?id=5&from=%ID%" }, // the first placeholder only
        { u"xgame1=9;", u"" },
        { u"game1=a&b;", u"https://games.example.org/get?id=a&b&from=%ID%" },
        { u"game1=promo/snow;", u"https://games.example.org/get?id=promo/snow&from=%ID%" },
        { u"game1=%20;", u"https://games.example.org/get?id=%20&from=%ID%" },
        { u"game1= a b#c ;", u"https://games.example.org/get?id=a b#c&from=%ID%" },
        { u"game1=NONE;", u"NONE" },
        { u"game1=0;", u"" },
        { u"game1=property value empty;", u"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(c.templ, u"game1"), c.value) << std::string(c.templ, c.templ + std::char_traits<char16_t>::length(c.templ));
}

// The whole link is checked before an entry shows it: http or https, no control characters, at
// most 2,048 characters. The rest of it is the property's business.
TEST(PromoLinks, HttpLinksWithoutControlsPass)
{
    struct Case {
        std::u16string link;
        bool ok;
    };
    // The scheme is matched without regard to case, and spaces, quotes and characters from U+0080
    // up (such as é) pass. A leading space or dash, a scheme other than http or https, CR, LF,
    // characters below 0x20, DEL and U+0085 each fail, and so does the empty link.
    const Case cases[] = {
        { u"https://www.example.org/catalogue", true },
        { u"HTTPS://example.com/a?b=c&d=%20", true },
        { u"http://example.com:8080/", true },
        { u"https://user:pw@example.com/", true },
        { u"https://example.com/a b", true },
        { u"https://example.com/\u00e9", true },
        { u"https://example.com/\u00e9\"", true },
        { u"file:///etc/passwd", false },
        { u"javascript:alert(1)", false },
        { u" https://example.com/", false },
        { u"httpx://example.com/", false },
        { u"https://example.com/\r\nX: y", false },
        { u"https://example.com/a\nb", false },
        { u"https://example.com/\x01", false },
        { u"https://example.com/\x7f", false },
        { u"https://example.com/\u0085", false },
        { u"-https://example.com/", false },
        { u"", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(promo::isSafeLink(c.link), c.ok) << std::string(c.link.begin(), c.link.end());
    std::u16string longest = u"https://example.com/" + std::u16string(2048 - 20, u'a');
    EXPECT_TRUE(promo::isSafeLink(longest));
    EXPECT_FALSE(promo::isSafeLink(longest + u"a"));
}

TEST_F(PromoTest, UnsafeLinksLeaveEntriesUnavailable)
{
    installFixture();
    // Neither the template's scheme nor the catalogue URL's passes the link check, so no entry has
    // a link and the promotion stays unloaded.
    install(&m_file, "Promo-Link-Template: javascript:go(%ID%)\nPromo-Games: game1=1;game2=2;\n"
                     "Promo-Catalogue-URL: ftp://example.org/\n");
    EXPECT_FALSE(Bazaro::loaded);
    // A value with a control character makes a link with one: that entry stays off.
    install(&m_file, "Promo-Link-Template: https://games.example.org/get?id=%ID%\nPromo-Games: game1=a\tb;game2=2;\n");
    EXPECT_FALSE(Bazaro::entryAvailable->get(0));
    EXPECT_TRUE(Bazaro::entryAvailable->get(1));
}

namespace {

// The file is taken by value: v is written little-endian into a copy of the four bytes at `at`,
// and the copy is returned, so the caller's bytes stay unchanged.
tools::Bytes withU32(tools::Bytes file, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        file[at + k] = static_cast<uint8_t>(v >> (8 * k));
    return file;
}

uint32_t u32At(const tools::Bytes& file, size_t at)
{
    // The top byte is widened to uint32_t before its shift by 24, so that shift cannot land in an
    // int's sign bit.
    return file[at] | (file[at + 1] << 8) | (file[at + 2] << 16) | (uint32_t(file[at + 3]) << 24);
}

// A truecolour PNG whose text chunk holds the bytes "PLTE" but which has no palette chunk.
tools::Bytes pngWithPlteInText()
{
    tools::Bytes png = tools::encodeArgbPng(4, 4, std::vector<uint32_t>(16, 0xFF000000));
    // The chunk has a big-endian length of 8, the type tEXt, eight data bytes holding "k", a zero
    // and "PLTE" followed by two zeros, and four CRC bytes filled in below.
    tools::Bytes chunk = { 0, 0, 0, 8, 't', 'E', 'X', 't', 'k', 0, 'P', 'L', 'T', 'E', 0, 0, 0, 0, 0, 0 };
    // The PNG CRC covers the type and data, which are the 12 bytes after the length field.
    uint32_t crc = promo::pngCrc(std::span<const uint8_t>(chunk.data() + 4, 12));
    for (int k = 0; k < 4; ++k)
        chunk[16 + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
    // 33 is the 8-byte signature plus the 25-byte IHDR chunk (4 length, 4 type, 13 data and 4 CRC
    // bytes).
    png.insert(png.begin() + 33, chunk.begin(), chunk.end()); // after the signature and IHDR
    return png;
}

// The fixture's sections, one of them changed by `edit`, as a file.
template<typename Edit>
tools::Bytes editedFile(Edit edit, const tools::PromoFileSource& source = fixtureSource())
{
    auto sections = tools::promoSections(source);
    // Sections index as 0 header, 1 texts, 2 font and 3 pictures. The edit changes their contents,
    // and the file is then built from the edited list.
    edit(sections);
    return tools::promoFileFromSections(sections);
}

std::u16string textOf(int32_t id)
{
    return Bazaro::getText(id)->toU16String();
}

void setU16(tools::Bytes& bytes, size_t at, uint32_t v)
{
    // Only the low 16 bits of v are stored, little-endian.
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

uint32_t u16At(const tools::Bytes& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8);
}

}

// Without a section table or a header there is nothing to set up: the promotion stays off.
TEST_F(PromoTest, FilesWithoutAHeaderAreRefused)
{
    const tools::Bytes good = tools::writePromoFile(fixtureSource());
    // 46 bytes: two bytes, then a four-byte offset for each of 11 sections. Section i's offset
    // sits at 2 + 4 × i, so byte 6 holds section 1's offset and byte 10 holds section 2's.
    const size_t table = 2 + 4 * 11;
    struct Case {
        const char* what;
        tools::Bytes file;
    };
    const Case cases[] = {
        { "empty", {} },
        { "one byte", { 11 } },
        { "count 0", withU32(good, 0, 0) },
        { "count 1: no sections", { 1, 0, 0, 0, 0, 0 } },
        { "table cut short", tools::Bytes(good.begin(), good.begin() + 20) },
        { "file cut inside the header", tools::Bytes(good.begin(), good.begin() + table + 10) },
        { "equal offsets: empty header", withU32(good, 6, 0) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        install(&c.file);
        EXPECT_FALSE(Bazaro::loaded);
        EXPECT_EQ(Bazaro::countAvailable(), 0);
    }
}

// A damaged part of the file is left out, and only that part: the rest is read, and every page
// of the screen is shown and painted; where the back key is lost with it, the screen leaves
// instead of showing a page it could not be left from.
TEST_F(PromoTest, DamagedPartsAreLeftOutAndTheRestIsRead)
{
    const tools::Bytes good = tools::writePromoFile(fixtureSource());
    auto glyphsRead = [] {
        EXPECT_EQ(Bazaro::glyphField(u'A', Bazaro::glyphW), 5);
        // 'Z' is code 90, so its x is (90 − 32) × 5 = 290, which wraps mod 240 to 50.
        EXPECT_EQ(Bazaro::glyphField(u'Z', Bazaro::glyphX), (u'Z' - 32) * 5 % 240);
    };
    auto fontColours = [](bool recoloured) {
        // Picture 0 is expected in every case. Pictures 1 and 2 exist only when the font picture
        // could be recoloured.
        ASSERT_NE(Bazaro::fontImages, nullptr);
        EXPECT_NE(Bazaro::fontImages->get(0), nullptr);
        EXPECT_EQ(Bazaro::fontImages->get(1) != nullptr, recoloured);
        EXPECT_EQ(Bazaro::fontImages->get(2) != nullptr, recoloured);
    };
    // The glyph table's byte length T, after the font picture.
    auto tableLength = [](tools::Bytes& font) -> size_t { return 2 + u16At(font, 0); };
    struct Case {
        const char* what;
        tools::Bytes file;
        std::function<void()> check;
        bool pageShown = true;
    };
    std::vector<Case> cases;
    cases.push_back({ "glyph table with spare bytes after its last entry", editedFile([&](auto& s) {
                          // The declared glyph table length grows by 3, and three spare bytes are
                          // appended so the section really holds them.
                          setU16(s[2], tableLength(s[2]), u16At(s[2], tableLength(s[2])) + 3);
                          s[2].insert(s[2].end(), { 0xEE, 0xEE, 0xEE });
                      }),
                      glyphsRead });
    // The length grows by 1 but no byte is added.
    cases.push_back({ "glyph table length not whole", editedFile([&](auto& s) { setU16(s[2], tableLength(s[2]), u16At(s[2], tableLength(s[2])) + 1); }),
                      glyphsRead });
    {
        auto source = fixtureSource();
        // An entry for code 200, above the highest code, is put among the glyphs. It reads with
        // width 0, and the glyphs around it still read.
        source.glyphs.insert(source.glyphs.begin() + 10, { 200, 0, 0, 5, 13 });
        cases.push_back({ "a glyph code above the highest", tools::writePromoFile(source), [&] {
                             glyphsRead();
                             EXPECT_EQ(Bazaro::glyphField(200, Bazaro::glyphW), 0);
                         } });
        source = fixtureSource();
        // A 240 × 26 truecolour picture has no palette, so no recoloured copies are made, but the
        // glyphs still read.
        source.fontPng = tools::encodeArgbPng(240, 26, std::vector<uint32_t>(240 * 26, 0xFF000000));
        cases.push_back({ "font picture without a palette", tools::writePromoFile(source), [&] {
                             fontColours(false);
                             glyphsRead();
                         } });
        source.fontPng = pngWithPlteInText();
        // "PLTE" inside a tEXt chunk's data must not count as a palette.
        cases.push_back({ "\"PLTE\" only inside another chunk", tools::writePromoFile(source), [&] { fontColours(false); } });
    }
    cases.push_back({ "picture section cut inside its eighth picture", editedFile([](auto& s) {
                          size_t at = 0;
                          // Each picture is a u16 length and then that many bytes. Skipping seven
                          // of them reaches the eighth, of which only five bytes are kept.
                          for (int i = 0; i < 7; ++i)
                              at += 2 + u16At(s[3], at);
                          s[3].resize(at + 5);
                      }),
                      [] {
                          // Pictures 0 to 6 survive, 7 and later ones are gone, and entry pictures
                          // still load. Because pageShown is false here, the screen is expected to
                          // leave.
                          EXPECT_NE(Bazaro::uiImage(6), nullptr);
                          EXPECT_EQ(Bazaro::uiImage(7), nullptr);
                          EXPECT_EQ(Bazaro::uiImage(13), nullptr);
                          EXPECT_NE(Bazaro::entryImage(0), nullptr);
                      },
                      false });
    {
        auto source = fixtureSource();
        // A second context name and its picture are added, but there are no texts for it. Texts of
        // the current context and the context picture must still load.
        source.contextNames = { "main", "other" };
        source.contextImages.push_back(promo_test::solidPng(8, 8, 0xFF0000AA));
        cases.push_back({ "no text block for the context after the current one", tools::writePromoFile(source), [] {
                             EXPECT_EQ(textOf(3), u"P3");
                             EXPECT_NE(Bazaro::contextImage, nullptr);
                         } });
    }
    cases.push_back({ "text block cut short", editedFile([](auto& s) { s[1].resize(s[1].size() - 3); }), [&] {
                         // Cutting three bytes off the text block loses every text, while the font
                         // still loads with its colours.
                         EXPECT_EQ(textOf(0), u"") << "no texts";
                         fontColours(true);
                     } });
    // The text block: u16 block length, u16 m, the m bytes, u16, u16 count, the ends.
    auto endAt = [](tools::Bytes& texts, int i) { return 4 + u16At(texts, 2) + 4 + 2 * static_cast<size_t>(i); };
    // Text 0's end, set to 0x7FFF, lies past the text bytes, so text 0 and text 1 read as "null".
    // Text 2 has its own bounds and reads normally.
    cases.push_back({ "a text end past its text", editedFile([&](auto& s) { setU16(s[1], endAt(s[1], 0), 0x7FFF); }), [] {
                         EXPECT_EQ(textOf(0), u"null");
                         EXPECT_EQ(textOf(1), u"null") << "text 1 starts where text 0 ends";
                         EXPECT_EQ(textOf(2), u"P2");
                     } });
    // Text 1's end is set to 0, before its start, so text 1 reads as "null". Text 2 starts at text
    // 1's end, which is now 0, so it spans P0, P1 and P2.
    cases.push_back({ "text ends out of order", editedFile([&](auto& s) { setU16(s[1], endAt(s[1], 1), 0); }), [] {
                         EXPECT_EQ(textOf(0), u"P0");
                         EXPECT_EQ(textOf(1), u"null");
                         EXPECT_EQ(textOf(2), u"P0P1P2");
                         EXPECT_EQ(textOf(3), u"P3");
                     } });
    // Section 2's offset set one below section 1's makes the text section end before it starts, so
    // no texts are read.
    cases.push_back({ "text section running backwards", withU32(good, 10, u32At(good, 6) - 1), [] { EXPECT_EQ(textOf(0), u""); } });
    // Section 10's offset is moved past the file's end, once with the top bit clear and once with
    // it set. The catalogue picture and the texts still load.
    for (uint32_t offset : { 0x7FFFFFF0u, 0xFFFFFFF0u }) {
        cases.push_back({ "an unread section past the end of the file", withU32(good, 2 + 4 * 10, offset), [] {
                             EXPECT_NE(Bazaro::entryImage(Bazaro::catalogueEntry), nullptr);
                             EXPECT_EQ(textOf(0), u"P0");
                         } });
    }
    cases.push_back({ "file cut inside its last pictures", tools::Bytes(good.begin(), good.end() - 7), [] {
                         // Cutting seven bytes loses the catalogue entry's picture, while entry
                         // 0's picture and the texts remain.
                         EXPECT_EQ(Bazaro::entryImage(Bazaro::catalogueEntry), nullptr);
                         EXPECT_NE(Bazaro::entryImage(0), nullptr);
                         EXPECT_EQ(textOf(0), u"P0");
                     } });
    cases.push_back({ "header cut before its data version", editedFile([](auto& s) { s[0].resize(s[0].size() - 3); }), [] {
                         // The missing data version reads as null, and everything before it in the
                         // header still reads.
                         EXPECT_EQ(Bazaro::dataVersion, nullptr);
                         EXPECT_EQ(Bazaro::gameCount, 2);
                         EXPECT_EQ(Bazaro::listNamesB->count(), 2);
                     } });
    cases.push_back({ "header's first name list counting far more names than there are",
                      editedFile([](auto& s) { setU16(s[0], 2 + 2 + 5, 0x7FFF); }), [] {
                          // The names that lie whole: "main", then two bytes of the next list.
                          EXPECT_EQ(Bazaro::contextNames->count(), 2);
                          // With no game names read, only the featured and catalogue entries
                          // remain available.
                          EXPECT_EQ(Bazaro::gameCount, 0);
                          EXPECT_EQ(Bazaro::countAvailable(), 2) << "the featured and catalogue entries";
                      } });

    javax_microedition_lcdui_Image* screen = javax_microedition_lcdui_Image::createImage(640, 480);
    auto* g = javax_microedition_lcdui_Graphics::create(screen);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        install(&c.file);
        EXPECT_TRUE(Bazaro::loaded);
        // Skipping the screen steps keeps one unloaded case from adding failures that come only
        // from there being nothing to show.
        if (!Bazaro::loaded)
            continue;
        openAndLoad();
        if (!c.pageShown) {
            // A page that could not be left is never shown: the state is kLeave, and the next
            // update returns true.
            EXPECT_EQ(Bazaro::screenState, Bazaro::kLeave);
            c.check();
            EXPECT_TRUE(Bazaro::update(0));
            continue;
        }
        ASSERT_EQ(Bazaro::screenState, Bazaro::kPage);
        c.check();
        // One paint and one step right for each available entry, so every page gets painted once.
        for (int32_t k = 0; k < Bazaro::countAvailable(); ++k) {
            Bazaro::paint(g);
            Bazaro::update(Bazaro::kRight);
        }
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
        // Each case ends with the back key and an empty update before the next case installs its
        // file.
        Bazaro::update(Bazaro::kBack);
        Bazaro::update(0);
    }
}

TEST_F(PromoTest, OnlyAPlainEntryNameIsOpened)
{
    const tools::Bytes good = tools::writePromoFile(fixtureSource());
    // A parent step, a sub-folder, other names and the empty name all keep the promotion unloaded.
    // Only "/promo.bin" loads the same file.
    const char16_t* names[] = { u"/../promo.bin", u"/sub/promo.bin", u"/promo.bar", u"/PROMO.BAR", u"" };
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(i);
        setConstant(25, names[i]);
        Bazaro::midlet = nullptr;
        install(&good);
        EXPECT_FALSE(Bazaro::loaded);
    }
    setConstant(25, u"/promo.bin");
    install(&good);
    EXPECT_TRUE(Bazaro::loaded);
}

// The whole reader, from the archive to the painted page, over mutated fixture files (bytes
// changed, flipped, repeated or cut off): nothing is read or written outside the data, and no
// exception is left behind (the sanitizer build runs this too).
TEST_F(PromoTest, MutatedFilesLoadAndPaintSafely)
{
    const tools::Bytes good = tools::writePromoFile(fixtureSource());
    // A fixed seed makes all 200 rounds the same on every run. Each round makes up to three
    // changes and stops early if the file has been cut to nothing.
    std::mt19937 random(1214);
    javax_microedition_lcdui_Image* screen = javax_microedition_lcdui_Image::createImage(640, 480);
    auto* g = javax_microedition_lcdui_Graphics::create(screen);
    int loadedCount = 0;
    for (int round = 0; round < 200; ++round) {
        tools::Bytes file = good;
        for (int e = 0; e < 3 && !file.empty(); ++e) {
            size_t at = random() % file.size();
            // 0 cuts the file at `at`, 1 flips one bit, 2 repeats the byte at `at`, and the other
            // five values overwrite the byte with a random one.
            switch (random() % 8) {
            case 0:
                file.resize(at);
                break;
            case 1:
                file[at] ^= static_cast<uint8_t>(1u << (random() % 8));
                break;
            case 2:
                file.insert(file.begin() + static_cast<ptrdiff_t>(at), file[at]);
                break;
            default:
                file[at] = static_cast<uint8_t>(random());
                break;
            }
        }
        SCOPED_TRACE(round);
        Bazaro::midlet = nullptr;
        install(&file);
        // An exception left by install stops the whole test at the first round that leaves one.
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        if (!Bazaro::loaded)
            continue;
        ++loadedCount;
        openAndLoad();
        Bazaro::paint(g);
        Bazaro::update(Bazaro::kRight);
        Bazaro::paint(g);
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        Bazaro::update(Bazaro::kBack);
        Bazaro::update(0);
    }
    // Damage turns the promotion off only where it reaches the index or the header, a small
    // part of the file: most mutated files load (191 of these 200).
    EXPECT_GT(loadedCount, 150);
}
