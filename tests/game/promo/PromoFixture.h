#pragma once
// A runtime with the promotion screen's constants, and an archive holding a promotion file
// built with the tools' writer and an app.jad. The fixture file: two games, lists A and B of two
// names each, one context, texts "P<id>", a font of 5-pixel glyphs 13 high for codes 32..90, and
// small one-colour pictures.

#include "tests/game/GameDataFixture.h"

#include "game/frontend/promo/Bazaro.h"
#include "game/machine/Quorvex.h"
#include "platform/app/AppProperties.h"
#include "platform/lcdui/MIDlet.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/BarWriter.h"
#include "tools/formats/PromoFileWriter.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace promo_test {

inline tools::Bytes solidPng(int32_t w, int32_t h, uint32_t argb)
{
    return tools::encodeArgbPng(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb));
}

inline tools::PromoFileSource fixtureSource()
{
    tools::PromoFileSource s;
    s.headerText = "promo";
    s.contextNames = { "main" };
    s.entryNames = { "game1", "game2" };
    s.listNamesA = { "list1", "list2" };
    s.listNamesB = { "list3", "list4" };
    s.dataVersion = "1";
    std::vector<std::string> texts;
    for (int i = 0; i < 24; ++i)
        texts.push_back("P" + std::to_string(i));
    s.texts = { texts };
    // The sheet: glyph c at x = 5 * (c - 32) mod 240, rows of 13; every pixel the text colour.
    const int32_t w = 240, h = 26;
    s.fontPng = tools::encodePalettePng(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, 1), { 0xFFFFFF, 0x000000 });
    s.highestCode = 90;
    for (int c = 32; c <= 90; ++c) {
        int k = c - 32;
        s.glyphs.push_back({ static_cast<uint16_t>(c), static_cast<uint16_t>((k * 5) % 240), static_cast<uint16_t>(13 * ((k * 5) / 240)),
                             static_cast<uint8_t>(5), static_cast<uint8_t>(13) });
    }
    for (int i = 0; i < 14; ++i)
        s.uiImages.push_back(solidPng(8, 8, 0xFF3366CC));
    s.entryImages = { solidPng(8, 8, 0xFF00AA00), solidPng(8, 8, 0xFF00AA00) };
    s.featuredImage = solidPng(8, 8, 0xFFAA0000);
    s.contextImages = { solidPng(8, 8, 0xFF0000AA) };
    s.listImagesA = { solidPng(8, 8, 0xFF888888) };
    s.listImagesB = { solidPng(8, 8, 0xFF888888) };
    s.catalogueImage = solidPng(8, 8, 0xFF444444);
    return s;
}

inline const char* kFixtureJad = "MIDlet-Name: T\n"
                                 "Promo-Link-Template: https://games.example.org/get?id=%ID%\n"
                                 "Promo-Games: game1=101;game2=102;\n"
                                 "Promo-Catalogue-URL: https://www.example.org/catalogue\n"
                                 "Promo-Catalogue: catalogue=https://www.example.org/catalogue;featured=201;list2=more;list4=more;\n"
                                 "Promo-Featured-Text: More games\n"
                                 "Promo-List-A: list1=301;\n"
                                 "Promo-List-B: list3=401;\n";

}

class PromoTest : public GameDataTest {
protected:
    tolv::RuntimeConfig config() override
    {
        tolv::RuntimeConfig c;
        c.objectsHeapSize = 8 << 20;
        c.movableHeapSize = 16 << 20;
        return c;
    }

    void SetUp() override
    {
        GameDataTest::SetUp();
        const std::pair<int32_t, const char16_t*> constants[] = {
            { 25, u"/promo.bin" }, { 26, u"" }, { 36, u"NONE" }, { 37, u"PROPERTY VALUE EMPTY" }, { 38, u"0" }, { 39, u"=" },
            { 40, u";" }, { 41, u"catalogue" }, { 42, u"%ID%" }, { 44, u"&n=" }, { 45, u"&n=00" }, { 46, u"Promo-Catalogue" },
            { 48, u"MORE" }, { 50, u"2" }, { 53, u"Promo-Link-Template" }, { 54, u"&numbered" }, { 55, u"Promo-Games" },
            { 56, u"Promo-Catalogue-URL" }, { 57, u"Promo-Featured-Text" }, { 58, u"featured" }, { 60, u"Promo-List-A" },
            { 61, u"Promo-List-B" }, { 62, u"&n=99" }, { 68, u"direct" }, { 69, u"#d" }, { 70, u"Promo-Direct-URL" },
            { 71, u"\n" }, { 72, u"UTF-8" }, { 73, u"ctxA" }, { 74, u"ctxB" }, { 75, u"&c=" }, { 90, u"zh" }, { 91, u"|" },
            { 92, u"v" },
        };
        for (const auto& [n, text] : constants)
            setConstant(n, text);
        Bazaro::staticInit();
    }

    void TearDown() override
    {
        AppProperties::clear();
        GameDataTest::TearDown();
    }

    // The demo archive the build made, as the data folder, and the screen initialised from its
    // promotion file on a 640 x 480 display. changePromo, when given, alters that file first.
    void installDemoArchive(const std::function<void(tools::Bytes&)>& changePromo = {})
    {
        std::ifstream in(QM_DEMO_ARCHIVE, std::ios::binary);
        ASSERT_TRUE(in) << QM_DEMO_ARCHIVE;
        std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (changePromo) {
            tools::ArchiveWriter writer;
            bool found = false;
            for (const tools::ArchiveRecord& record : tools::readArchiveIndex(archive).records) {
                std::optional<std::span<const uint8_t>> data = tools::entryData(archive, record);
                ASSERT_TRUE(data.has_value());
                tools::Bytes bytes(data->begin(), data->end());
                if (tools::storedEntryName(record.name) == u"promo.bin") {
                    changePromo(bytes);
                    found = true;
                }
                writer.addUnchecked(record.name, bytes);
            }
            ASSERT_TRUE(found);
            archive = writer.finish();
        }
        writeArchiveBytes(archive);
        AppProperties::clear();
        AppProperties::load();
        initializeBazaro(640, 480, nullptr);
        ASSERT_TRUE(Bazaro::loaded);
    }

    // Writes the archive (the promotion file when given, and app.jad) and initialises the
    // screen on a 640 x 480 display.
    void install(const std::vector<uint8_t>* promoFile, const std::string& jad = promo_test::kFixtureJad, Object* listener = nullptr)
    {
        tools::ArchiveWriter archive;
        if (promoFile)
            archive.add(u"promo.bin", *promoFile);
        archive.add(u"app.jad", std::vector<uint8_t>(jad.begin(), jad.end()));
        writeArchive(archive);
        AppProperties::clear();
        AppProperties::load();
        initializeBazaro(640, 480, listener);
    }

    // The game's MIDlet made as the application makes it, its properties read from the archive's
    // app.jad.
    static javax_microedition_midlet_MIDlet* newMidlet()
    {
        using MIDlet = javax_microedition_midlet_MIDlet;
        MIDlet::setDescriptorReader([]() { return MIDlet::readAppDescriptor(); });
        MIDlet* midlet = Quorvex::create();
        MIDlet::setDescriptorReader(nullptr);
        return midlet;
    }

    // Initialises the screen afresh for the archive written last, with a new MIDlet (an
    // initialised screen ignores a second initialisation).
    static void initializeBazaro(int32_t width, int32_t height, Object* listener)
    {
        Bazaro::midlet = nullptr;
        Object* display = tolv::newString("display");
        Bazaro::initialize(newMidlet(), display, width, height, listener);
    }

    void installFixture(const tools::PromoFileSource& source = promo_test::fixtureSource(), Object* listener = nullptr)
    {
        m_file = tools::writePromoFile(source);
        install(&m_file, promo_test::kFixtureJad, listener);
    }

    static std::u16string link(int32_t entry)
    {
        String* s = Bazaro::entryLinks ? static_cast<String*>(Bazaro::entryLinks->get(entry)) : nullptr;
        return s ? s->toU16String() : u"(null)";
    }

    // Opens the screen on context 0 and runs the loading steps to the first page.
    void openAndLoad()
    {
        Bazaro::start(tolv::newString("Loading"), 0);
        for (int i = 0; i < 40 && Bazaro::screenState == Bazaro::kLoading; ++i)
            Bazaro::update(0);
    }

    std::vector<uint8_t> m_file;
};
