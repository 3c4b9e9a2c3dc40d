// Damaged sprites, fonts and texts in the archive: each is refused (or found short of what the
// game reads of it) at load with one log line naming its pack and entry, and the game goes on
// with a neutral stand-in: a sprite that draws nothing but answers its slot's queries, a font
// that draws and measures nothing, the empty text.

#include "game/sprites/ASprite.h"
#include "game/sprites/SpriteSlotNeeds.h"
#include "game/sprites/SpriteStandIn.h"
#include "tests/game/SpriteFixture.h"

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "runtime/StringConstants.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/BarWriter.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/PackWriter.h"
#include "tools/formats/SerialisedArray.h"
#include "tools/formats/SpriteReader.h"
#include "tools/formats/SpriteWriter.h"
#include "tools/formats/TextPack.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/wait.h>

namespace damaged_asset {

using Bytes = std::vector<uint8_t>;

int countOf(const std::string& text, const std::string& needle)
{
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// Every row of the sprite slots and every font, as the stand-in must serve it.
std::vector<SpriteSlotNeeds> everyNeed()
{
    std::vector<SpriteSlotNeeds> all(std::begin(kSpriteSlotNeeds), std::end(kSpriteSlotNeeds));
    for (const FontNeeds& font : kFontNeeds)
        all.push_back(fontSpriteNeeds(font.entry));
    return all;
}

class StandInTest : public SpriteTest { };


TEST_F(StandInTest, MeetsWhatTheGameReadsOfEverySlotAndDrawsNothing)
{
    javax_microedition_lcdui_Image* target = javax_microedition_lcdui_Image::createImage(64, 64);
    javax_microedition_lcdui_Graphics* g = target->getGraphics();
    g->setColor(0x336699);
    g->fillRect(0, 0, 64, 64);
    const std::vector<int32_t> before = pixelsOf(target);
    for (const SpriteSlotNeeds& needs : everyNeed()) {
        SCOPED_TRACE(needs.slot);
        tolv::LogCapture log;
        ASprite* s = SpriteStandIn::make(needs);
        ASSERT_NE(s, nullptr);
        keptSprites->set(keptCount++ % kMaxKeptSprites, s);
        ASSERT_TRUE(s->isLoaded()) << log.text();
        EXPECT_EQ(SpriteStandIn::shortfall(s, needs), "");
        EXPECT_EQ(log.text(), "") << "a stand-in loads without a word";
        // Every marker frame gives its points, all at the origin.
        for (size_t k = 0; k < std::size(needs.markerFrames); ++k) {
            if (needs.markerFrames[k] < 0)
                continue;
            IntArray* points = ASprite::getFrameMarkers(s, needs.markerFrames[k], nullptr, 0, -1);
            ASSERT_NE(points, nullptr) << "frame " << needs.markerFrames[k];
            EXPECT_EQ(points->count(), 2 * needs.markers[k]);
            EXPECT_EQ(ints(points), std::vector<int32_t>(static_cast<size_t>(points->count()), 0));
        }
        // Every animation has a frame of a tick, so an animation player moves on.
        for (int32_t a = 0; a < s->getAnimCount(); ++a) {
            ASSERT_GE(s->getAFrameCount(a), 1) << "animation " << a;
            EXPECT_EQ(s->getAFrameTime(a, 0), 1) << "animation " << a;
        }
        for (int32_t p = 0; p < s->paletteCount; ++p)
            s->buildModuleImages(p, 0, -1, -1);
        for (int32_t f = 0; f < s->getFrameCount(); ++f)
            s->paintFrame(g, f, 20, 20, 0, 0, 0);
        for (int32_t a = 0; a < s->getAnimCount(); ++a)
            s->paintAnimFrame(g, a, 0, 20, 20, 0, 0, 0);
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
        EXPECT_EQ(pixelsOf(target), before) << "a stand-in draws nothing";
    }
}

TEST_F(StandInTest, AStandInFontMeasuresAndDrawsNothing)
{
    ASprite* font = SpriteStandIn::make(fontSpriteNeeds(3));
    ASSERT_NE(font, nullptr);
    keptSprites->set(keptCount++, font);
    font->setCharMap(nullptr);
    font->measureText(tolv::newString("Quick race\nCareer"), nullptr);
    EXPECT_EQ(ASprite::textWidth, 0);
    EXPECT_EQ(font->getFontHeight(), 0);
    ShortArray* lines = font->wrapText(tolv::newString("a text wrapped to ten pixels"), 10);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->get(0), 1) << "a text of no width is one line";
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

TEST_F(StandInTest, SpritesShortOfTheirSlotAreNamedByWhatTheyLack)
{
    using namespace tools::sprite;
    // A sprite that meets slot 7's needs exactly: 35 frames, 2 animations, the marker points.
    auto slot7 = [] {
        Sprite s;
        Module marker;
        marker.kind = ModuleKind::Marker;
        s.modules.push_back(marker);
        Module image;
        image.width = image.height = 2;
        s.modules.push_back(image);
        s.modules.back().pixels = { 1, 1, 1, 1 };
        s.palettes = { { kTransparent, 0xFF000000 } };
        s.frames.resize(35, Frame { { { 1, 0, 0 } } });
        const std::pair<int, int> markers[] = { { 27, 9 }, { 32, 13 }, { 33, 5 }, { 34, 5 } };
        for (auto [frame, count] : markers) // the picture, then the points
            s.frames[static_cast<size_t>(frame)].parts.resize(static_cast<size_t>(count) + 1, FrameModule { 0, 0, 0 });
        s.anims.resize(2, Anim { { AnimFrame { 0, 1 } } });
        return s;
    };
    const SpriteSlotNeeds& needs = *spriteSlotNeeds(7);
    struct Case {
        const char* what;
        std::function<void(Sprite&)> damage;
        const char* shortfall;
    };
    const Case cases[] = {
        { "whole", [](Sprite&) {}, "" },
        { "two frames fewer", [](Sprite& s) { s.frames.resize(33); }, "has 33 frames, the game reads 35" },
        { "one animation", [](Sprite& s) { s.anims.resize(1); }, "has 1 animations, the game reads 2" },
        { "a marker point fewer", [](Sprite& s) { s.frames[32].parts.pop_back(); }, "frame 32 has 12 marker points, the game reads 13" },
        { "a marker point left out of queries", [](Sprite& s) { s.frames[27].parts[1].flags = 0x10; },
          "frame 27 has 8 marker points, the game reads 9" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite s = slot7();
        c.damage(s);
        ASprite* loaded = load(s);
        ASSERT_TRUE(loaded->isLoaded());
        EXPECT_EQ(SpriteStandIn::shortfall(loaded, needs), c.shortfall);
    }
    ASprite* refused = load(Bytes { 0xDF, 0x05, 0, 0 });
    EXPECT_EQ(SpriteStandIn::shortfall(refused, needs), "it was refused");
}

// The whole program on a copy of the demo archive with one entry damaged, headless through the
// boot, the menus, a quick race, the results and back (the play-through script of the e2e tests).


struct Entry {
    bool empty = false;
    uint8_t format = 0;
    Bytes payload;
};

Bytes wholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The demo archive with entry `entry` of the pack named by string constant `packConstant`
// passed through `damage`; every other byte as it was.
Bytes withEntry(const Bytes& archive, int32_t packConstant, int32_t entry, const std::function<void(Entry&)>& damage)
{
    const std::vector<std::u16string> pool = tools::readConstants(tools::readArchiveEntry(archive, "/constants.bin"));
    const std::u16string& name = pool.at(static_cast<size_t>(packConstant));
    const std::u16string& separator = pool.at(static_cast<size_t>(tolv::sc::kSubPackSeparator));
    const tools::ArchiveIndex index = tools::readArchiveIndex(archive);
    std::vector<const tools::ArchiveRecord*> records { index.find(std::u16string_view(name)) };
    if (!records[0])
        return {};
    std::vector<std::span<const uint8_t>> files { *tools::entryData(archive, *records[0]) };
    for (int32_t i = 1; i < tools::packFileCount(files[0]); ++i) {
        records.push_back(index.find(std::u16string_view(tools::subPackName(name, separator, i))));
        if (!records.back())
            return {};
        files.push_back(*tools::entryData(archive, *records.back()));
    }
    const tools::PackContents pack = tools::readPack(files);
    tools::PackWriter writer;
    for (int32_t i = 0; i < pack.entryCount; ++i) {
        for (size_t f = 1; f < pack.firstEntries.size(); ++f)
            if (pack.firstEntries[f] == i)
                writer.splitAt(i);
        const tools::PackEntryView& view = pack.entries[static_cast<size_t>(i)];
        Entry e { !view.format.has_value(), view.format.value_or(0), Bytes(view.payload.begin(), view.payload.end()) };
        if (i == entry)
            damage(e);
        if (e.empty)
            writer.addEmpty();
        else
            writer.add(e.format, std::move(e.payload));
    }
    const tools::PackFiles written = writer.finish();
    tools::ArchiveWriter out;
    for (const tools::ArchiveRecord& record : index.records) {
        const auto at = std::find(records.begin(), records.end(), &record);
        if (at != records.end())
            out.add(std::u16string_view(record.name), written.file(static_cast<size_t>(at - records.begin())));
        else
            out.add(std::u16string_view(record.name), Bytes(tools::entryData(archive, record)->begin(), tools::entryData(archive, record)->end()));
    }
    return out.finish();
}

// Entry `entry` of the pack named by string constant `packConstant`, as it is.
Entry entryOf(const Bytes& archive, int32_t packConstant, int32_t entry)
{
    Entry copy;
    withEntry(archive, packConstant, entry, [&](Entry& e) { copy = e; });
    return copy;
}

// A payload cut to its first half.
void cutInHalf(Entry& e) { e.payload.resize(e.payload.size() / 2); }

// A sprite entry read with the tools' reader, changed, and written back whole: a "consistent
// shrink" that every reader takes.
std::function<void(Entry&)> reshapeSprite(std::function<void(tools::sprite::Sprite&)> change)
{
    return [change](Entry& e) {
        tools::sprite::Sprite s = tools::sprite::readSprite(e.payload);
        change(s);
        e.payload = tools::sprite::writeSprite(s);
    };
}

// The first n frames; animation frames that showed a later one show frame 0.
void keepFrames(tools::sprite::Sprite& s, size_t n)
{
    s.frames.resize(n);
    for (auto& anim : s.anims)
        for (auto& af : anim.frames)
            if (af.frame >= static_cast<int32_t>(n))
                af.frame = 0;
}

void setInt32(Bytes& b, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b.at(at + static_cast<size_t>(k)) = static_cast<uint8_t>(v >> (8 * k));
}

struct ProgramRun {
    int code = -1;
    std::string log;
};

class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "QmDamage-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

constexpr int kQuickRaceFrames = 3000;

ProgramRun runQuickRace(const Bytes& archive)
{
    ProgramRun run;
#ifdef QM_QUELLMARK_BINARY
    ScratchDir data, save;
    std::ofstream(data.path() + "/data.bar", std::ios::binary).write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
    const std::string script = (std::filesystem::path(__FILE__).parent_path() / "../e2e/scripts/quick-race.script").string();
    const std::string command = std::string(QM_QUELLMARK_BINARY) + " --headless --log --frames " + std::to_string(kQuickRaceFrames)
        + " --data '" + data.path() + "' --save '" + save.path() + "' --script '" + script + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.log = std::string(reinterpret_cast<const char*>(wholeFile(save.path() + "/log.txt").data()), wholeFile(save.path() + "/log.txt").size());
#else
    (void)archive;
#endif
    return run;
}

// Lines that tell of managed code gone wrong (as the e2e play-throughs list them).
std::vector<std::string> faultLines(const std::string& log)
{
    static const char* const kFaults[] = {
        "NullPointer", "ArithmeticException", "ArrayIndexOutOfBounds", "Array index out of range", "IndexOutOfBounds",
        "check cast", "stacktrace:", "uncaught exception", "an exception left game state", "a throwable ended the frame loop",
    };
    std::vector<std::string> found;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line))
        for (const char* fault : kFaults)
            if (line.find(fault) != std::string::npos)
                found.push_back(line);
    return found;
}

// The state changes of a run ("frame F: A -> B ..." lines, the frame left out).
std::string statePath(const std::string& log)
{
    std::string path;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("frame ", 0) == 0 && line.find(" -> ") != std::string::npos)
            path += line.substr(line.find(": ") + 2) + "\n";
    return path;
}


TEST(DamagedAssetRunTest, EachDamagedEntryGivesOneLineAndACleanRun)
{
#ifndef QM_QUELLMARK_BINARY
    GTEST_SKIP() << "the build gives no path of the program";
#endif
    const Bytes demo = wholeFile(QM_DEMO_ARCHIVE);
    ASSERT_FALSE(demo.empty());
    const ProgramRun clean = runQuickRace(demo);
    ASSERT_EQ(clean.code, 0);
    ASSERT_EQ(faultLines(clean.log), std::vector<std::string>()) << clean.log;
    const std::string cleanPath = statePath(clean.log);
    ASSERT_NE(cleanPath.find("-> 13"), std::string::npos) << "the clean run ends on the track map:\n" << clean.log;

    using namespace tolv::sc;
    using tools::sprite::Sprite;
    struct Case {
        const char* what;
        int32_t pack;
        int32_t entry;
        std::function<void(Entry&)> damage;
        // The one line that names the damaged entry, and how many times it appears: once per load
        // (the front end's sprites are loaded at the boot and again after the results; its texts
        // also for the race's menus).
        std::string line;
        int times;
        // Whether the run takes the clean run's path: true where nothing the script taps moves.
        bool samePath;
    };
    const Case cases[] = {
        // Sprites: the track map's arrows and badges, the banners, the track markers, the rider,
        // the loading animation, the countdown, the menu buttons.
        { "sprite 13 cut in half", kSpritePack, 13, cutInHalf, "entry 13 of /sprite.pk: damaged at offset 0", 2, true },
        { "sprite 11 holds sprite 10's bytes", kSpritePack, 11, [&](Entry& e) { e = entryOf(demo, kSpritePack, 10); },
          "entry 11 of /sprite.pk: the sprite has 1 frames, the game reads 8; a stand-in", 2, true },
        { "sprite 12 with 4 frames", kSpritePack, 12, reshapeSprite([](Sprite& s) { keepFrames(s, 4); }),
          // The stand-in's track points are all at the origin: the script's tap on the first track
          // finds nothing there, and the run stays on the track map.
          "entry 12 of /sprite.pk: the sprite has 4 frames, the game reads 5; a stand-in that draws nothing takes its place", 1, false },
        { "rider sprite with 40 animations", kSpritePack, 17, reshapeSprite([](Sprite& s) { s.anims.resize(40); }),
          "entry 17 of /sprite.pk: the sprite has 40 animations, the game reads 86; a stand-in", 1, true },
        { "loading animation emptied", kSpritePack, 22, [](Entry& e) { e.empty = true; },
          "entry 22 of /sprite.pk is empty; the sprite is refused and draws nothing", 1, true },
        { "countdown's module count at its extreme", kSpritePack, 19, [](Entry& e) { e.payload.at(6) = 0xFF, e.payload.at(7) = 0x7F; },
          "entry 19 of /sprite.pk: damaged at offset 0 (modules", 1, true },
        { "soft keys emptied", kSpritePack, 16, [](Entry& e) { e.empty = true; },
          "entry 16 of /sprite.pk is empty; the sprite is refused and draws nothing", 1, true },
        { "menu buttons two frames short", kSpritePack, 7, reshapeSprite([](Sprite& s) { keepFrames(s, 33); }),
          "entry 7 of /sprite.pk: the sprite has 33 frames, the game reads 35; a stand-in", 1, false },
        // The snowman the quick race's track places (track object 8): the race runs without it.
        { "snowman sprite emptied", kTrackObjectPack, 8, [](Entry& e) { e.empty = true; },
          "entry 8 of /object.pk is empty; the sprite is refused and draws nothing", 1, true },
        // Fonts.
        { "menu font cut in half", kFontPack, 3, cutInHalf, "entry 3 of /font.pk: damaged at offset 0", 1, true },
        // The race font keeps the shared map: every character it lacks draws nothing.
        { "race font with only its metrics and fallback glyph", kFontPack, 5, reshapeSprite([](Sprite& s) { keepFrames(s, 2); }),
          "entry 5 of /font.pk: the map gives", 1, true },
        // Texts.
        // The texts in the half that is left are shown; the others are empty.
        { "front-end texts cut in half", kTextPack, 1, cutInHalf, "do not lie in the", 3, true },
        { "race texts with a count of two billion", kTextPack, 2, [](Entry& e) { setInt32(e.payload, 0, 0x7FFFFFFF); },
          "text pack: entry 2 of /text.pk: the text count does not fit the data (2147483647); the table is refused", 1, true },
        { "race texts shrunk to 100", kTextPack, 2,
          [](Entry& e) {
              std::vector<tools::TextBytes> texts = tools::readTextPack(e.payload);
              texts.resize(100);
              e.payload = tools::writeTextPack(texts);
          },
          "text pack: entry 2 of /text.pk holds 100 texts, the game shows texts up to 171; the missing ones are empty", 1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes damaged = withEntry(demo, c.pack, c.entry, c.damage);
        ASSERT_FALSE(damaged.empty());
        ASSERT_NE(damaged, demo) << "the damage changes the archive";
        const ProgramRun run = runQuickRace(damaged);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(faultLines(run.log), std::vector<std::string>()) << run.log;
        EXPECT_EQ(countOf(run.log, c.line), c.times) << run.log;
        if (c.samePath) {
            EXPECT_EQ(statePath(run.log), cleanPath) << run.log;
        }
    }
}

}
