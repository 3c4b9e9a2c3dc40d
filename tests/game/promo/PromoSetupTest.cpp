// The promotion screen's set-up: entries and links from the file and the properties, the link
// rules, and the refusal of malformed files.

#include "PromoFixture.h"

#include "game/frontend/promo/LinkRules.h"
#include "game/frontend/promo/PromoFile.h"
#include "game/frontend/promo/Bazaro.h"
#include "game/frontend/promo/BazaroText.h"

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"

#include <random>

using promo_test::fixtureSource;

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
    EXPECT_EQ(Bazaro::optionalStep, -2);
    EXPECT_EQ(Bazaro::finalStep, 9);
}

TEST_F(PromoTest, WithoutPropertiesNoEntryIsAvailable)
{
    // A missing key reads as "PROPERTY VALUE EMPTY": it counts as absent, as blanks do.
    installFixture();
    AppProperties::clear();
    Bazaro::midlet = nullptr;
    install(&m_file, "MIDlet-Name: T\nPromo-Games: game1=   ;\nPromo-Catalogue-URL: PROPERTY VALUE EMPTY\n");
    EXPECT_FALSE(Bazaro::loaded);
    EXPECT_EQ(Bazaro::status(), -1);
    EXPECT_FALSE(Bazaro::isAvailable());
    EXPECT_FALSE(Bazaro::hasEntry());
}

TEST_F(PromoTest, WithoutTheFileThePromotionIsOff)
{
    install(nullptr);
    EXPECT_FALSE(Bazaro::loaded);
    EXPECT_EQ(Bazaro::countAvailable(), 0);
}

TEST_F(PromoTest, NumberedLinksCountTheGames)
{
    auto source = fixtureSource();
    for (int i = 3; i <= 10; ++i)
        source.entryNames.push_back("game" + std::to_string(i));
    for (int i = 3; i <= 10; ++i)
        source.entryImages.push_back(promo_test::solidPng(8, 8, 0xFF00AA00));
    std::string games = "Promo-Games:";
    for (int i = 1; i <= 10; ++i)
        games += " game" + std::to_string(i) + "=" + std::to_string(100 + i) + ";";
    m_file = tools::writePromoFile(source);
    install(&m_file, "Promo-Link-Template: https://games.example.org/get?id=%ID%&numbered\n" + games + "\n");
    ASSERT_TRUE(Bazaro::numberLinks);
    EXPECT_EQ(link(0), u"https://games.example.org/get?id=101&numbered&n=01");
    EXPECT_EQ(link(2), u"https://games.example.org/get?id=103&numbered&n=03");
    EXPECT_EQ(link(9), u"https://games.example.org/get?id=110&numbered&n=10");
}

TEST_F(PromoTest, OptionFlagKeepsListsOffAndGivesTheExtraEntryTheCatalogue)
{
    auto source = fixtureSource();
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

TEST_F(PromoTest, TemplateValuesMatchWholeNamesAndAreEncoded)
{
    installFixture();
    auto value = [](const char16_t* templ, const char16_t* name) {
        String* base = tolv::newString(std::u16string_view(u"https://games.example.org/get?id=%ID%"));
        String* v = Bazaro::valueFromTemplate(tolv::newString(std::u16string_view(templ)), tolv::newString(std::u16string_view(name)), base);
        return v ? v->toU16String() : u"(null)";
    };
    EXPECT_EQ(value(u"xgame1=9;game1=5;", u"game1"), u"https://games.example.org/get?id=5");
    EXPECT_EQ(value(u"xgame1=9;", u"game1"), u"");
    EXPECT_EQ(value(u"game1=a&b c#d;", u"game1"), u"https://games.example.org/get?id=a%26b%20c%23d");
    EXPECT_EQ(value(u"game1=NONE;", u"game1"), u"NONE");
    EXPECT_EQ(value(u"game1=0;", u"game1"), u"");
    EXPECT_EQ(value(u"game1=property value empty;", u"game1"), u"");
}

TEST(PromoLinks, OnlyPlainWebAddressesPass)
{
    struct Case {
        std::u16string link;
        bool ok;
    };
    const Case cases[] = {
        { u"https://www.example.org/catalogue", true },
        { u"HTTPS://example.com/a?b=c&d=%20", true },
        { u"http://example.com:8080/", true },
        { u"file:///etc/passwd", false },
        { u"javascript:alert(1)", false },
        { u"https://user:pw@example.com/", false }, // user information
        { u"https://example.com@evil.example/", false },
        { u"https://example.com/\r\nX: y", false },
        { u"https://example.com/a\nb", false },
        { u"https://example.com/a b", false },
        { u"https://example.com/\x01", false },
        { u"-https://example.com/", false },
        { u"https:///path", false }, // no host
        { u"https://example.com/\u00e9", false },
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
    install(&m_file, "Promo-Link-Template: javascript:go(%ID%)\nPromo-Games: game1=1;game2=2;\n"
                     "Promo-Catalogue-URL: https://a@example.org/\n");
    EXPECT_FALSE(Bazaro::loaded);
}

namespace {

tools::Bytes withU32(tools::Bytes file, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        file[at + k] = static_cast<uint8_t>(v >> (8 * k));
    return file;
}

uint32_t u32At(const tools::Bytes& file, size_t at)
{
    return file[at] | (file[at + 1] << 8) | (file[at + 2] << 16) | (uint32_t(file[at + 3]) << 24);
}

// A truecolour PNG whose text chunk holds the bytes "PLTE" but which has no palette chunk.
tools::Bytes pngWithPlteInText()
{
    tools::Bytes png = tools::encodeArgbPng(4, 4, std::vector<uint32_t>(16, 0xFF000000));
    tools::Bytes chunk = { 0, 0, 0, 8, 't', 'E', 'X', 't', 'k', 0, 'P', 'L', 'T', 'E', 0, 0, 0, 0, 0, 0 };
    uint32_t crc = promo::pngCrc(std::span<const uint8_t>(chunk.data() + 4, 12));
    for (int k = 0; k < 4; ++k)
        chunk[16 + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
    png.insert(png.begin() + 33, chunk.begin(), chunk.end()); // after the signature and IHDR
    return png;
}

}

TEST_F(PromoTest, MalformedFilesFailClosed)
{
    const tools::Bytes good = tools::writePromoFile(fixtureSource());
    const size_t table = 2 + 4 * 11;
    struct Case {
        const char* what;
        tools::Bytes file;
    };
    std::vector<Case> cases;
    cases.push_back({ "empty", {} });
    cases.push_back({ "one byte", { 11 } });
    cases.push_back({ "count 0", withU32(good, 0, 0) });
    {
        tools::Bytes one = { 1, 0, 0, 0, 0, 0 };
        cases.push_back({ "count 1: no sections", one });
    }
    cases.push_back({ "table cut short", tools::Bytes(good.begin(), good.begin() + 20) });
    cases.push_back({ "file cut inside the header", tools::Bytes(good.begin(), good.begin() + table + 10) });
    cases.push_back({ "file cut inside the pictures", tools::Bytes(good.begin(), good.end() - 7) });
    cases.push_back({ "equal offsets: empty header", withU32(good, 6, 0) });
    cases.push_back({ "descending offsets", withU32(good, 10, u32At(good, 6) - 1) });
    cases.push_back({ "offset past the end", withU32(good, 2 + 4 * 10, 0x7FFFFFF0) });
    cases.push_back({ "offset above 2^31", withU32(good, 2 + 4 * 10, 0xFFFFFFF0) });
    {
        auto sections = tools::promoSections(fixtureSource());
        sections[0][2 + 2 + 5] = 0xFF; // the context count: far more names than bytes
        sections[0][2 + 2 + 6] = 0x7F;
        cases.push_back({ "string-list count too large", tools::promoFileFromSections(sections) });
    }
    {
        auto sections = tools::promoSections(fixtureSource());
        sections[1].resize(sections[1].size() - 3);
        cases.push_back({ "text block truncated", tools::promoFileFromSections(sections) });
    }
    {
        auto s = fixtureSource();
        tools::PromoFileSource bad = s;
        auto sections = tools::promoSections(bad);
        // The block: u16 block length, u16 m, blob, u16, u16 count, ends. Make end 0 > m.
        tools::Bytes& texts = sections[1];
        size_t m = texts[2] | (texts[3] << 8);
        size_t endsAt = 4 + m + 4;
        texts[endsAt] = 0xFF;
        texts[endsAt + 1] = 0x7F;
        cases.push_back({ "text end past its text", tools::promoFileFromSections(sections) });
        auto sections2 = tools::promoSections(bad);
        tools::Bytes& t2 = sections2[1];
        t2[endsAt + 2] = 0; // the second end before the first
        t2[endsAt + 3] = 0;
        cases.push_back({ "text ends out of order", tools::promoFileFromSections(sections2) });
    }
    {
        auto s = fixtureSource();
        s.glyphs.push_back({ 200, 0, 0, 5, 13 });
        cases.push_back({ "glyph code above H", tools::writePromoFile(s) });
    }
    {
        auto s = fixtureSource();
        s.fontPng = tools::encodeArgbPng(8, 8, std::vector<uint32_t>(64, 0xFF000000));
        cases.push_back({ "font PNG without PLTE", tools::writePromoFile(s) });
        s.fontPng = pngWithPlteInText();
        cases.push_back({ "\"PLTE\" only inside another chunk", tools::writePromoFile(s) });
    }
    {
        auto sections = tools::promoSections(fixtureSource());
        size_t png = sections[2][0] | (sections[2][1] << 8);
        sections[2][2 + png] += 1; // T no longer a whole number of entries
        cases.push_back({ "glyph table length not whole", tools::promoFileFromSections(sections) });
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bazaro::midlet = nullptr;
        Bazaro::loaded = false;
        Bazaro::entryAvailable = nullptr;
        install(&c.file);
        EXPECT_FALSE(Bazaro::loaded);
        EXPECT_EQ(Bazaro::countAvailable(), 0);
        EXPECT_FALSE(promo::checkPromoFile(c.file, u"2").ok);
    }
    EXPECT_TRUE(promo::checkPromoFile(good, u"2").ok) << promo::checkPromoFile(good, u"2").problem;
}

// A bounded fuzz pass over the file check: random bytes changed, cut or repeated in the fixture
// file must never read outside it (the sanitizer build runs this too).
TEST(PromoFileFuzz, MutatedFilesNeverReadOutside)
{
    const tools::Bytes good = tools::writePromoFile(fixtureSource());
    std::mt19937 random(20261214);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        tools::Bytes file = good;
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !file.empty(); ++e) {
            size_t at = random() % file.size();
            switch (random() % 4) {
            case 0:
                file[at] = static_cast<uint8_t>(random());
                break;
            case 1:
                file.resize(at);
                break;
            case 2:
                file[at] ^= static_cast<uint8_t>(1u << (random() % 8));
                break;
            default:
                file.insert(file.begin() + static_cast<ptrdiff_t>(at), file[at]);
                break;
            }
        }
        if (promo::checkPromoFile(file, u"2").ok)
            ++accepted;
    }
    EXPECT_LT(accepted, 3000);
}

TEST_F(PromoTest, OnlyAPlainEntryNameIsOpened)
{
    const tools::Bytes good = tools::writePromoFile(fixtureSource());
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

// The whole reader, from the archive to the painted page, over mutated fixture files: whatever
// passes the file check must load and paint without reading outside its data.
TEST_F(PromoTest, MutatedFilesLoadAndPaintSafely)
{
    const tools::Bytes good = tools::writePromoFile(fixtureSource());
    std::mt19937 random(1214);
    javax_microedition_lcdui_Image* screen = javax_microedition_lcdui_Image::createImage(640, 480);
    auto* g = javax_microedition_lcdui_Graphics::create(screen);
    int loadedCount = 0;
    for (int round = 0; round < 120; ++round) {
        tools::Bytes file = good;
        for (int e = 0; e < 3; ++e)
            file[random() % file.size()] = static_cast<uint8_t>(random());
        Bazaro::midlet = nullptr;
        install(&file);
        if (!Bazaro::loaded)
            continue;
        ++loadedCount;
        openAndLoad();
        Bazaro::paint(g);
        Bazaro::update(Bazaro::kRight);
        Bazaro::paint(g);
        Bazaro::update(Bazaro::kBack);
        Bazaro::update(0);
    }
    EXPECT_GT(loadedCount, 0);
}
