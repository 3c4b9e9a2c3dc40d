#pragma once
// The front-end screens on a bare runtime: a 640 x 480 back buffer as cGame's Graphics, small
// shape-only sprites in the slots the screens paint (sprite 5 icons, sprite 7 buttons with the
// main menu's nine item markers in frame 27, the soft-key sprite), fonts 0..2 whose glyphs can be
// read back from the picture, texts "T<id>", the menu and option tables, the promotion screen's
// availability as the test sets it, the real sound queue (every command it is given is recorded
// as it is queued; a manual sink plays what it carries out), the real save record in a record
// store of the test's own folder, and the game's generator seeded to give the draws a test asks
// for.
//
// Reading texts: every glyph of a fixture font is one pixel whose colour names the font and the
// character, and it advances 2 pixels (a space too, unpainted); the fonts have no height (as
// the screens lay out without fonts), so every line of a text lands on the row it is drawn at.
// A run of glyphs 2 pixels apart, each on the row of the one before or a pixel above or below
// it (a slanted text), is one text on the picture; a gap of 4 is a space inside it, and texts drawn side by side read as
// one. A text of n characters drawn at (x, y) has its first glyph at x when left-anchored,
// x - n when centred (anchor HCENTER) and x - 2n when right-anchored, on row y. Only what lies
// on the 640 x 480 picture can be read.

#include "game/base/CoreMaths.h"
#include "game/base/GameTables.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/SaveRecord.h"
#include "game/base/Util.h"
#include "game/base/Career.h"
#include "game/machine/FrameDriver.h"
#include "game/base/LifecycleStatics.h"
#include "game/machine/StateMachine.h"
#include "game/base/TouchInput.h"
#include "game/base/TextPack.h"
#include "game/frontend/EventProgress.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/frontend/TrackMap.h"
#include "game/sprites/ASprite.h"
#include "game/base/StringTable.h"
#include "game/frontend/promo/Bazaro.h"
#include "game/base/GameState.h"
#include "game/machine/InputEvents.h"
#include "game/machine/Quorvex.h"
#include "game/sprites/SoftKeys.h"
#include "tests/game/SpriteFixture.h"
#include "tests/sound/SoundFixture.h"

#include "classlib/io/ProductPaths.h"
#include "classlib/io/ResourceInputStream.h"
#include "classlib/rms/PosixStoreFileSystem.h"
#include "classlib/rms/RecordStore.h"
#include "classlib/rms/StoreFileSystem.h"
#include "classlib/util/Random.h"
#include "platform/app/AppProperties.h"
#include "platform/lcdui/MIDlet.h"
#include "runtime/StringConstants.h"
#include "tools/formats/BarWriter.h"
#include "wince/AudioOutput.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The host's file system, counting the writes of the save store's record (record 1): each ends
// with the new file renamed over the record's file.
class CountingStoreFileSystem : public rms::PosixStoreFileSystem {
public:
    int renameFile(const std::string& from, const std::string& to) override
    {
        if (to.size() >= 6 && to.compare(to.size() - 6, 6, "_1.rms") == 0)
            ++recordWrites;
        return PosixStoreFileSystem::renameFile(from, to);
    }
    int recordWrites = 0;
};

class FrontEndTest : public SpriteTest {
protected:
    // The track map entered with its introduction already seen and run to where it waits for a
    // touch, its markers' animation well on; false when it never got there.
    static bool openTrackMapWaiting()
    {
        TrackMap::mapIntroKey = 1;
        TrackMap::mapIntroSeen = 1;
        GameState::setState(GameState::kStateTrackMap);
        for (int i = 0; i < 8 && GameState::subState != TrackMap::kStepWaiting; ++i)
            TrackMap::updateTrackMap();
        EventProgress::screenFrames = 30;
        return GameState::subState == TrackMap::kStepWaiting;
    }

    // A text read from the picture: its characters, font, first glyph (x, y) and its slope
    // (0 for a row, else -1 or 1: the first step up or down between its glyphs). Its anchor points: centreX() where it was drawn
    // centred, right() where it was drawn right-anchored.
    struct TextDraw {
        std::string text;
        int32_t font;
        int32_t x;
        int32_t y;
        int32_t slope = 0;
        int32_t width() const { return kGlyphAdvance * static_cast<int32_t>(text.size()); }
        int32_t centreX() const { return x + (width() >> 1); }
        int32_t right() const { return x + width(); }
    };
    static constexpr int32_t kGlyphAdvance = 2;
    static constexpr int32_t kFontCount = 3;
    struct Command {
        int32_t channel;
        int32_t kind;
        int32_t sound;
    };

    // Item centres of the main menu (the markers of frame 27 of sprite 7).
    static constexpr int32_t kItemX = 320;
    static int32_t itemY(int32_t position) { return 60 + 45 * position; }

    void SetUp() override
    {
        SpriteTest::SetUp();
        std::string folder = (std::filesystem::temp_directory_path() / "QmFrontEnd-XXXXXX").string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_saveFolder = folder;
        ProductPaths::setSaveFolder(m_saveFolder.string());
        rms::StoreFileSystem::install(&m_files);
        setPoolText(tolv::sc::kStoreFilePrefix, u"rms_");
        setPoolText(tolv::sc::kStoreFileExtension, u".rms");
        setPoolText(tolv::sc::kStoreRecordSeparator, u"_");
        setPoolText(tolv::sc::kSaveStoreName, u"Career");
        Util::initSaveLayout(Util::kCareerEventCount);
        SaveRecord::initSaveTables();
        m_audio = std::make_unique<wince::ScopedManualAudio>();
        Util::initSound(22, 100);
        HalvixPlayer::setQueueObserver([this](int32_t channel, const int32_t* c) { commands.push_back({ channel, c[0], c[1] }); });
        CoreMaths::random = java_util_Random::create(1);
        StaticClass::pool()->set(tolv::sc::kCounterSeparator, tolv::newString(std::u16string_view(u"/")));
        StaticClass::pool()->set(tolv::sc::kTimesPrefix, tolv::newString(std::u16string_view(u"x")));
        m_backBuffer = javax_microedition_lcdui_Image::createImage(640, 480);
        keep(m_backBuffer);
        GameState::currentGraphics = m_backBuffer->getGraphics();
        GameState::currentGraphics->setColor(0);
        GameState::currentGraphics->fillRect(0, 0, 640, 480);
        LifecycleStatics::sprites = ObjectArray::create(40);
        LifecycleStatics::fonts = ObjectArray::create(8);
        GameTables::initMenuTables();
        GameTables::initTextTables();
        Util::initFixedPoint();
        Util::channelVolume = IntArray::create(2);
        Util::channelVolume->set(0, 100);
        Util::channelVolume->set(1, 100);
        installTexts();
        installSprites();
        installFonts();
        setPromotion(false, false);
        GameState::gameState = GameState::kStateMainMenu;
        GameState::subState = 0;
    }

    void TearDown() override
    {
        HalvixPlayer::setQueueObserver(nullptr);
        if (!m_promoFolder.empty()) {
            AppProperties::clear();
            ProductPaths::setDataFolder("");
            javax_microedition_io_ResourceInputStream::archiveFile = nullptr;
            std::error_code ignored;
            std::filesystem::remove_all(m_promoFolder, ignored);
        }
        SpriteTest::TearDown();
        m_audio.reset();
        rms::StoreFileSystem::install(nullptr);
        ProductPaths::setSaveFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(m_saveFolder, ignored);
    }

    static void setPoolText(int32_t n, std::u16string_view text) { StaticClass::pool()->set(n, tolv::newString(text)); }

    // Writes of the save record into the store since SetUp (every save with the store writes).
    int32_t saves() const { return m_files.recordWrites; }

    // Seeds the game's generator so that its next draws are `draws`: each a (max, value) of
    // Util::randomRange(0, max).
    static void seedDraws(const std::vector<std::pair<int32_t, int32_t>>& draws)
    {
        java_util_Random* generator = CoreMaths::random;
        ASSERT_NE(generator, nullptr);
        for (int64_t seed = 1; seed < 10'000'000; ++seed) {
            generator->setSeed(seed);
            bool found = true;
            for (const auto& [max, value] : draws) {
                if (Util::randomRange(0, max) != value) {
                    found = false;
                    break;
                }
            }
            if (found) {
                generator->setSeed(seed);
                return;
            }
        }
        FAIL() << "no seed gives the draws";
    }

    // A sound that keeps the effects channel busy: a tone the manual sink never plays to its end,
    // carried out by the queue at once.
    void keepEffectsChannelBusy()
    {
        constexpr int32_t kLongEffect = 20;
        ObjectArray* types = ObjectArray::create(ByteArray::kClassId, 1);
        const char wav[] = "audio/x-wav";
        ByteArray* type = ByteArray::create(static_cast<int32_t>(sizeof wav - 1));
        std::memcpy(type->data, wav, sizeof wav - 1);
        types->set(0, type);
        StringTable::packStrings = types;
        std::vector<uint8_t> tone = sound_test::waveFile(std::vector<uint8_t>(22050, 200), 1, 8, 22050);
        ByteArray* bytes = ByteArray::create(static_cast<int32_t>(tone.size()));
        std::memcpy(bytes->data, tone.data(), tone.size());
        HalvixPlayer::setSoundData(bytes, 0, kLongEffect, 0);
        HalvixPlayer::requestPlay(1, kLongEffect, 1, 100, 0);
        HalvixPlayer::update();
        ASSERT_TRUE(HalvixPlayer::isPlaying(1));
    }

    // Texts "T<id>" for ids 0..299.
    static void installTexts()
    {
        ObjectArray* cache = ObjectArray::create(String::kClassId, 300);
        for (int32_t i = 0; i < 300; ++i) {
            std::string t = "T" + std::to_string(i);
            cache->set(i, tolv::newString(std::u16string_view(std::u16string(t.begin(), t.end()))));
        }
        TextPack::textCache = cache;
        TextPack::textCount = 300;
    }
    static void setText(int32_t id, std::u16string_view text) { TextPack::textCache->set(id, tolv::newString(text)); }

    static tools::sprite::Module fill(int32_t w, int32_t h, uint32_t colour)
    {
        tools::sprite::Module m;
        m.kind = tools::sprite::ModuleKind::FillRect;
        m.width = w;
        m.height = h;
        m.colour = colour;
        return m;
    }
    static tools::sprite::Module marker()
    {
        tools::sprite::Module m;
        m.kind = tools::sprite::ModuleKind::Marker;
        m.width = 1;
        m.height = 1;
        return m;
    }
    // A frame of one module placed with its top-left at (x, y).
    static tools::sprite::Frame frameOf(int32_t module, int32_t x = 0, int32_t y = 0) { return { { { module, x, y, 0 } }, {} }; }

    // Colours of the test sprites, one per frame, so a pixel tells which frame was painted.
    static uint32_t softKeyColour(int32_t frame) { return 0xFF000000u | uint32_t(0x100000 * (frame + 1)) | 0x40u; }
    static constexpr uint32_t kButtonColour = 0xFF2060A0;
    static constexpr uint32_t kButtonHighlight = 0xFFE0A020;
    static uint32_t iconColour(int32_t frame) { return 0xFF000000u | uint32_t(0x000800 * (frame + 1)) | 0x80u; }

    void installSprites()
    {
        using namespace tools::sprite;
        // Sprite 7: frames 0..34; frames 2 and 3 the row buttons (180 x 40 centred), frame 25 a
        // 30 x 20 icon, frame 27 the nine item markers; other frames a 4 x 4 square.
        Sprite buttons;
        buttons.modules = { fill(180, 40, kButtonColour), fill(180, 40, kButtonHighlight), fill(30, 20, 0xFF00FF00), marker(), fill(4, 4, 0xFF808080) };
        for (int32_t f = 0; f < 35; ++f) {
            if (f == 2)
                buttons.frames.push_back(frameOf(0, -90, -20));
            else if (f == 3)
                buttons.frames.push_back(frameOf(1, -90, -20));
            else if (f == 25)
                buttons.frames.push_back(frameOf(2));
            else if (f == 27) {
                Frame layout;
                for (int32_t i = 0; i < 9; ++i)
                    layout.parts.push_back({ 3, kItemX, itemY(i), 0 });
                buttons.frames.push_back(layout);
            } else
                buttons.frames.push_back(frameOf(4));
        }
        slot(7, load(buttons));

        // Sprite 5: 32 frames of 10 x 10 squares of their own colour, 17 animations of frame 0.
        Sprite icons;
        for (int32_t f = 0; f < 32; ++f) {
            icons.modules.push_back(fill(10, 10, iconColour(f)));
            icons.frames.push_back(frameOf(f));
        }
        for (int32_t a = 0; a < 17; ++a)
            icons.anims.push_back({ { { 0, 1, 0, 0, 0 } } });
        slot(5, load(icons));

        // The soft-key sprite: module m is the size of kind m's button; frame f one module of
        // its own colour.
        Sprite keys;
        const int32_t sizes[11][2] = { { 90, 60 }, { 80, 50 }, { 80, 50 }, { 70, 40 }, { 70, 40 }, { 8, 8 },
                                       { 90, 60 }, { 80, 50 }, { 80, 50 }, { 70, 40 }, { 70, 40 } };
        for (int32_t f = 0; f < 11; ++f) {
            keys.modules.push_back(fill(sizes[f][0], sizes[f][1], softKeyColour(f)));
            keys.frames.push_back(frameOf(f));
        }
        ASprite* softKeys = load(keys);
        SoftKeys::hudSprite = softKeys;
    }

    // The colour of character c in font f: red names the font, green the low six bits of the
    // character, blue its seventh bit (each survives the screen's 565 pixels).
    static uint32_t glyphColour(int32_t f, int32_t c)
    {
        return 0xFF000000u | uint32_t(0xC0 + 8 * f) << 16 | uint32_t((c & 0x3F) << 2) << 8 | uint32_t(0x80 | (c >> 6) << 3);
    }

    // Fonts 0..2: frame 0 the metrics (top 0, height 0, line spacing 0), frame c the glyph of
    // character c (1 the fallback) for c < 128, each one pixel of its colour, advance 2.
    void installFonts()
    {
        using namespace tools::sprite;
        std::vector<int16_t> map { 128 };
        for (int32_t c = 0; c < 128; ++c) {
            map.push_back(static_cast<int16_t>(c));
            map.push_back(static_cast<int16_t>(c == 0 ? 1 : c));
        }
        for (int32_t f = 0; f < kFontCount; ++f) {
            Sprite d;
            d.modules.push_back(marker());
            for (int32_t c = 0; c < 128; ++c)
                d.modules.push_back(fill(1, 1, glyphColour(f, c)));
            d.frames.push_back({ { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } }, {} });
            for (int32_t c = 1; c < 128; ++c)
                d.frames.push_back({ { { 0, kGlyphAdvance, 0, 0 }, { 1 + c, 0, 0, 0 } }, {} });
            for (int32_t p = 0; p < 8; ++p)
                d.palettes.push_back({ 0xFF000000u });
            ASprite* font = load(d);
            ShortArray* shorts = ShortArray::create(static_cast<int32_t>(map.size()));
            for (size_t i = 0; i < map.size(); ++i)
                shorts->set(static_cast<int32_t>(i), map[i]);
            font->setCharMap(shorts);
            LifecycleStatics::fonts->set(f, font);
            for (int32_t c = 0; c < 128; ++c)
                m_glyphs[screen(glyphColour(f, c))] = { f, c };
        }
    }

    // The promotion screen as the main menu and the credits see it: available when it loaded
    // and has an entry; its direct link offered when its contexts name the direct context and
    // app.jad holds a safe direct link.
    void setPromotion(bool available, bool link)
    {
        Bazaro::loaded = available;
        Bazaro::entryAvailable = BoolArray::create(1);
        Bazaro::entryAvailable->set(0, available ? 1 : 0);
        Bazaro::directLinkReady = false;
        Bazaro::contextNames = nullptr;
        if (!link)
            return;
        StaticClass::pool()->set(tolv::sc::kPromoDirectContext, tolv::newString(std::u16string_view(u"direct")));
        StaticClass::pool()->set(tolv::sc::kPromoDirectMarker, tolv::newString(std::u16string_view(u"#d")));
        StaticClass::pool()->set(tolv::sc::kPromoDirectUrlKey, tolv::newString(std::u16string_view(u"Promo-Direct-URL")));
        Bazaro::contextNames = ObjectArray::create(1);
        Bazaro::contextNames->set(0, tolv::newString(std::u16string_view(u"direct")));
        if (m_promoFolder.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "QmFrontEndPromo-XXXXXX").string();
            ASSERT_NE(mkdtemp(pattern.data()), nullptr);
            m_promoFolder = pattern;
            ProductPaths::setDataFolder(m_promoFolder.string());
            tools::ArchiveWriter archive;
            archive.addText("app.jad", "MIDlet-Name: T\nPromo-Direct-URL: https://www.example.org/direct\n");
            std::vector<uint8_t> bytes = archive.finish();
            std::ofstream(m_promoFolder / ProductPaths::kArchiveName, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            javax_microedition_io_ResourceInputStream::archiveFile = nullptr;
            AppProperties::clear();
            AppProperties::load();
        }
        // The promotion screen reads app.jad through the MIDlet it was initialised with.
        using MIDlet = javax_microedition_midlet_MIDlet;
        MIDlet::setDescriptorReader([]() { return MIDlet::readAppDescriptor(); });
        // The game's MIDlet, made as the application makes it.
        MIDlet* midlet = Quorvex::create();
        MIDlet::setDescriptorReader(nullptr);
        ASSERT_NE(midlet, nullptr);
        Bazaro::midlet = midlet;
    }

    static void slot(int32_t n, ASprite* sprite) { LifecycleStatics::sprites->set(n, sprite); }
    void keep(Object* object)
    {
        if (keptSprites && keptCount < kMaxKeptSprites)
            keptSprites->set(keptCount++, object);
    }

    static std::string utf8(String* s)
    {
        if (!s)
            return "<null>";
        std::string out;
        for (int32_t i = 0; i < s->length(); ++i)
            out += static_cast<char>(s->charAt(i));
        return out;
    }
    static std::string utf8(CharArray* c)
    {
        if (!c)
            return "<null>";
        std::string out;
        for (int32_t i = 0; i < c->count(); ++i)
            out += static_cast<char>(c->get(i));
        return out;
    }

    // The stylus at a landscape point (as the canvas's handlers store it).
    static void press(int32_t x, int32_t y) { InputEvents::onPointerPressed(480 - y, x); }
    static void release(int32_t x, int32_t y) { InputEvents::onPointerReleased(480 - y, x); }
    static void noPointer() { TouchInput::clearPointers(); }

    // The picture black again, so that texts() reads only what is painted after.
    void blankScreen()
    {
        GameState::currentGraphics->setClip(0, 0, 640, 480);
        GameState::currentGraphics->setColor(0);
        GameState::currentGraphics->fillRect(0, 0, 640, 480);
    }

    // Every text on the picture, ordered by its first glyph (top to bottom, left to right).
    std::vector<TextDraw> texts()
    {
        struct Glyph {
            int32_t x, y, font, c;
        };
        std::vector<int32_t> px = pixelsOf(m_backBuffer);
        std::map<std::pair<int32_t, int32_t>, Glyph> at;
        for (int32_t i = 0; i < 640 * 480; ++i) {
            auto found = m_glyphs.find(px[static_cast<size_t>(i)]);
            if (found != m_glyphs.end())
                at[{ i % 640, i / 640 }] = { i % 640, i / 640, found->second.first, found->second.second };
        }
        // A glyph that follows another (2 or 4 pixels to its left, on its row or slope) does not
        // start a text.
        auto follows = [&](const Glyph& g) {
            for (int32_t slope : { 0, -1, 1 }) {
                for (int32_t k : { 1, 2 }) {
                    auto p = at.find({ g.x - kGlyphAdvance * k, g.y - slope * k });
                    if (p != at.end() && p->second.font == g.font)
                        return true;
                }
            }
            return false;
        };
        std::vector<TextDraw> out;
        for (const auto& [where, first] : at) {
            if (follows(first))
                continue;
            TextDraw d { std::string(1, static_cast<char>(first.c)), first.font, first.x, first.y, 0 };
            Glyph g = first;
            for (;;) {
                bool found = false;
                for (int32_t slope : { 0, -1, 1 }) {
                    for (int32_t k : { 1, 2 }) {
                        auto p = at.find({ g.x + kGlyphAdvance * k, g.y + slope * k });
                        if (p == at.end() || p->second.font != g.font)
                            continue;
                        if (k == 2)
                            d.text += ' ';
                        d.text += static_cast<char>(p->second.c);
                        if (d.slope == 0)
                            d.slope = slope;
                        g = p->second;
                        found = true;
                        break;
                    }
                    if (found)
                        break;
                }
                if (!found)
                    break;
            }
            out.push_back(d);
        }
        std::sort(out.begin(), out.end(), [](const TextDraw& a, const TextDraw& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        return out;
    }

    // The texts on the picture equal to `text`.
    std::vector<TextDraw> drawsOf(const std::string& text)
    {
        std::vector<TextDraw> found;
        for (const TextDraw& d : texts())
            if (d.text == text)
                found.push_back(d);
        return found;
    }
    std::vector<int32_t> cues() const
    {
        std::vector<int32_t> out;
        for (const Command& c : commands)
            if (c.channel == 1 && c.kind == HalvixPlayer::Play)
                out.push_back(c.sound);
        return out;
    }
    int32_t pixel(int32_t x, int32_t y)
    {
        IntArray* rgb = IntArray::create(1);
        m_backBuffer->getRGB(rgb, 0, 1, x, y, 1, 1);
        return rgb->get(0);
    }
    javax_microedition_lcdui_Image* m_backBuffer = nullptr;
    // Screen pixel value -> (font, character) of the fixture fonts' glyphs.
    std::map<int32_t, std::pair<int32_t, int32_t>> m_glyphs;
    std::filesystem::path m_promoFolder;
    std::vector<Command> commands;
    std::filesystem::path m_saveFolder;
    std::unique_ptr<wince::ScopedManualAudio> m_audio;
    CountingStoreFileSystem m_files;
};
