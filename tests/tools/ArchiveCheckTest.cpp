// The manifest check of a built archive: the demo archive holds everything the game reads, and
// each kind of lack (a text, a font palette, a sound the player cannot decode, a named constant
// left a placeholder, a missing pack) is reported in words that say what is missing and why; a
// promotion featured text that the screen would not show at all is refused, and so is each
// promotion picture the game shows blank, unfinished or not at all; a pack the game cannot open is
// one finding, under its own name.

#include "tests/tools/IssueText.h"
#include "runtime/StringConstants.h"
#include "tools/builder/ArchiveCheck.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/BarWriter.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/ModifiedUtf8.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/PromoFileWriter.h"
#include "tools/formats/SerialisedArray.h"
#include "tools/sound/SoundHeaders.h"
#include "tools/formats/SpriteReader.h"
#include "tools/formats/SpriteWriter.h"
#include "tools/formats/TextPack.h"
#include "tools/formats/TrackReader.h"
#include "tools/formats/TrackWriter.h"

#include "TestBytes.h"
#include "tests/platform/PngFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>

using namespace tools;
namespace sc = tolv::sc;
using tools::test::ascii;
using tools::test::concat;

namespace {

using tools::test::joined;

const std::vector<uint8_t>& demoArchive()
{
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(QM_DEMO_ARCHIVE, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

std::vector<std::u16string> demoPool() { return readConstants(readArchiveEntry(demoArchive(), "constants.bin")); }

// The archive with one entry replaced, or dropped when replacement is nothing.
std::vector<uint8_t> withEntry(std::u16string_view name, std::optional<std::vector<uint8_t>> replacement,
                               const std::vector<uint8_t>& bar = demoArchive())
{
    const ArchiveIndex index = readArchiveIndex(bar);
    const std::u16string wanted = foldAsciiCase(storedEntryName(name));
    ArchiveWriter writer;
    for (const ArchiveRecord& record : index.records) {
        auto data = entryData(bar, record);
        if (foldAsciiCase(record.name) != wanted)
            writer.add(std::u16string_view(record.name), std::vector<uint8_t>(data->begin(), data->end()));
        else if (replacement)
            writer.add(std::u16string_view(record.name), *replacement);
    }
    return writer.finish();
}

// A demo pack as files (the demo packs have no sub-packs).
PackFiles demoPack(int32_t constant)
{
    PackFiles files;
    files.base = readArchiveEntry(demoArchive(), utf16ToUtf8(demoPool()[constant]));
    EXPECT_EQ(packFileCount(files.base), 1);
    return files;
}

// A pack rebuilt from a demo pack, entry by entry through edit (which may change an entry's
// format and payload, or return false to leave it empty).
template<typename Edit>
PackFiles editedPack(int32_t constant, Edit edit)
{
    const PackFiles original = demoPack(constant);
    const PackContents contents = readPack({ std::span<const uint8_t>(original.base) });
    PackWriter writer;
    for (const PackEntryView& entry : contents.entries) {
        if (!entry.format) {
            writer.addEmpty();
            continue;
        }
        uint8_t format = *entry.format;
        std::vector<uint8_t> payload(entry.payload.begin(), entry.payload.end());
        if (edit(entry.number, format, payload))
            writer.add(format, std::move(payload));
        else
            writer.addEmpty();
    }
    return writer.finish();
}

// Small sound files, each what its player decodes.
std::vector<uint8_t> le32(uint32_t v) { return { uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24) }; }
std::vector<uint8_t> le16(uint16_t v) { return { uint8_t(v), uint8_t(v >> 8) }; }

std::vector<uint8_t> wave(uint16_t format = 1, uint16_t channels = 1, uint32_t rate = 8000, uint16_t bits = 8)
{
    return concat({ ascii("RIFF"), le32(4 + 24 + 10), ascii("WAVE"), ascii("fmt "), le32(16), le16(format), le16(channels), le32(rate),
                    le32(rate * channels * bits / 8), le16(uint16_t(channels * bits / 8)), le16(bits), ascii("data"), le32(2),
                    { 0x80, 0x80 } });
}

// Bytes from..to of a file; to -1 is its end, -2 one byte before it.
std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, ptrdiff_t from, ptrdiff_t to = -1)
{
    const ptrdiff_t end = to < 0 ? ptrdiff_t(bytes.size()) + to + 1 : to;
    return std::vector<uint8_t>(bytes.begin() + from, bytes.begin() + end);
}

// A RIFF file of the given chunks (id, body), its third word form; fmt16 is the body of a 16-byte
// "fmt " chunk of 8-bit mono PCM at 8,000 Hz.
std::vector<uint8_t> riff(std::string_view form, const std::vector<std::pair<std::string_view, std::vector<uint8_t>>>& chunks)
{
    std::vector<uint8_t> body = ascii(form);
    for (const auto& [id, bytes] : chunks)
        body = concat({ body, ascii(id), le32(uint32_t(bytes.size())), bytes, std::vector<uint8_t>(bytes.size() & 1, 0) });
    return concat({ ascii("RIFF"), le32(uint32_t(body.size())), body });
}
const std::vector<uint8_t> fmt16 = concat({ le16(1), le16(1), le32(8000), le32(8000), le16(1), le16(8) });

std::vector<uint8_t> ogg(std::string_view codec = "vorbis", uint8_t channels = 2)
{
    std::vector<uint8_t> id = concat({ { 1 }, ascii(codec), le32(0), { channels }, le32(44100), le32(0), le32(128000), le32(0), { 0xB8, 1 } });
    return concat({ ascii("OggS"), { 0, 2 }, std::vector<uint8_t>(8 + 4 + 4 + 4, 0), { 1, uint8_t(id.size()) }, id });
}

std::vector<uint8_t> midi(uint16_t tracks = 1, uint16_t division = 96)
{
    return concat({ ascii("MThd"), { 0, 0, 0, 6, 0, 0 }, { uint8_t(tracks >> 8), uint8_t(tracks) }, { uint8_t(division >> 8), uint8_t(division) },
                    ascii("MTrk"), { 0, 0, 0, 4, 0, 0xFF, 0x2F, 0 } });
}

std::vector<uint8_t> amr(uint8_t frameHeader = 7 << 3, size_t payload = 31)
{
    return concat({ ascii("#!AMR\n"), { frameHeader }, std::vector<uint8_t>(payload, 0) });
}

const std::vector<std::string> kMediaTypes = { "audio/x-wav", "audio/ogg", "audio/midi", "audio/amr", "audio/mpeg" };

// A sound pack of every sound the game plays as a good WAVE file, then edited.
template<typename Edit>
PackFiles soundPack(Edit edit)
{
    PackWriter writer;
    for (int32_t id = 0; id < 22; ++id) {
        uint8_t format = 0;
        std::vector<uint8_t> bytes = wave();
        if (edit(id, format, bytes))
            writer.add(format, std::move(bytes));
        else if (id < 21)
            writer.addEmpty();
    }
    return writer.finish();
}

}

TEST(ArchiveCheck, DemoArchiveHoldsEverythingTheGameReads)
{
    ASSERT_FALSE(demoArchive().empty()) << "the demo archive is built by the demo_archive target: " << QM_DEMO_ARCHIVE;
    Issues issues = checkArchive(demoArchive(), "data.bar");
    EXPECT_TRUE(issues.empty()) << joined(issues);
}

TEST(ArchiveCheck, EachSoundTheGamePlaysMustDecodeInThePlayerOfItsType)
{
    struct Case {
        const char* name;
        int32_t id;
        uint8_t format;
        std::vector<uint8_t> bytes;
        const char* expected; // empty: no finding
    };
    const Case cases[] = {
        { "wave", 9, 0, wave(), "" },
        { "ogg", 2, 1, ogg(), "" },
        { "midi", 1, 2, midi(), "" },
        { "amr", 6, 3, amr(), "" },
        // The game's player is the first whose type the media type begins, case aside: a type
        // longer than that (parameters) begins none and is silent.
        { "type with parameters", 9, 5, wave(), "stored as \"audio/x-wav; rate=8000\" for the silent player" },
        { "type that begins midi", 1, 6, midi(), "" },
        { "type that begins wave, in capitals", 9, 7, wave(), "" },
        // The WAVE player reads the first 44 bytes as a fixed header and checks only "RIFF": a
        // file is judged by the fields it takes from there, and by its own chunks only where
        // they put the format or the samples elsewhere.
        { "float wave", 9, 0, wave(3), "format 3, 1 channels, 8 bits, 8000 Hz at bytes 20..35: the device opens" },
        { "wave rate", 12, 0, wave(1, 1, 2000), "2000 Hz" },
        { "not riff", 12, 0, concat({ ascii("RIFX"), slice(wave(), 4) }),
          "it does not begin with \"RIFF\", the only bytes the player checks" },
        { "no WAVE form", 12, 0, riff("WAVX", { { "fmt ", fmt16 }, { "data", { 0x80, 0x80 } } }), "" },
        { "no chunks after the header, only its fields", 12, 0,
          concat({ ascii("RIFF"), le32(0), std::vector<uint8_t>(12, '?'), fmt16, ascii("????"), le32(2), { 0x80, 0x80 } }), "" },
        { "a chunk after the samples", 12, 0, riff("WAVE", { { "fmt ", fmt16 }, { "data", { 0x80, 0x80 } }, { "LIST", ascii("INFO") } }), "" },
        { "data length past the file's end", 12, 0, concat({ slice(wave(), 0, 40), le32(1000), { 0x80, 0x80 } }),
          "" },
        { "a LIST chunk before the samples", 12, 0, riff("WAVE", { { "fmt ", fmt16 }, { "LIST", ascii("INFO") }, { "data", { 0x80, 0x80 } } }),
          "its \"data\" chunk is at byte 48, but the player takes bytes 36..43 as the data header and plays 4 bytes from byte 44 "
          "instead of the sound" },
        { "an 18-byte format chunk", 12, 0, riff("WAVE", { { "fmt ", concat({ fmt16, { 0, 0 } }) }, { "data", { 0x80, 0x80 } } }),
          "its \"data\" chunk is at byte 38" },
        { "a format chunk after another chunk", 12, 0,
          riff("WAVE", { { "fact", le32(2) }, { "fmt ", fmt16 }, { "data", { 0x80, 0x80 } } }), "format 2, 0 channels, 1 bits, 544501094 Hz" },
        // A file whose bytes 20..35 read as a format the device opens, its "fmt " chunk elsewhere.
        { "a format chunk after a chunk that looks like one", 12, 0,
          riff("WAVE", { { "fact", concat({ fmt16, ascii("data"), le32(1) }) }, { "fmt ", fmt16 }, { "data", { 0x80 } } }),
          "its \"fmt \" chunk is at byte 44, but the player takes the format from bytes 20..35" },
        { "no samples", 12, 0, riff("WAVE", { { "fmt ", fmt16 }, { "data", {} } }),
          "the data length at bytes 40..43 is 0 and 0 bytes follow the header: the player has no whole sample to play" },
        { "half a 16-bit sample", 12, 0, slice(wave(1, 1, 8000, 16), 0, -2),
          "and 1 bytes follow the header: the player has no whole sample" },
        { "shorter than the header", 12, 0, slice(wave(), 0, 30),
          "30 bytes: the player reads a 44-byte header" },
        { "wave as ogg", 3, 1, wave(), "stored as \"audio/ogg\" for the Ogg Vorbis player: not an Ogg stream" },
        { "ogg of another codec", 3, 1, ogg("theora"), "not a Vorbis identification header" },
        { "ogg without channels", 3, 1, ogg("vorbis", 0), "no channels" },
        // The device's MIDI decoder asks for "MThd" and 14 bytes; the synthesiser reads the rest.
        { "midi without tracks", 1, 2, midi(0), "" },
        { "midi division 0", 1, 2, midi(1, 0), "" },
        { "midi header alone", 1, 2, slice(midi(), 0, 14), "" },
        { "midi cut inside its header", 1, 2, slice(midi(), 0, 13), "not a MIDI file" },
        { "midi without MThd", 1, 2, concat({ ascii("MThx"), slice(midi(), 4) }), "not a MIDI file" },
        { "amr cut off", 6, 3, amr(7 << 3, 10), "first AMR frame is cut off" },
        { "amr wide-band frame", 6, 3, amr(9 << 3), "type 9, not a narrow-band frame" },
        { "silent type", 20, 4, wave(), "\"audio/mpeg\" for the silent player: its media type selects no player" },
        { "format beyond the table", 20, 9, wave(), "format 9 names no line of the 8-line media-type table" },
        { "missing", 21, 0, {}, "sound 21 (a rail (ElementSweep)) is missing: the pack has 21 entries" },
        { "empty", 15, 0, {}, "sound 15 (a bump (RiderStates)) is empty" },
    };
    std::vector<std::string> types = kMediaTypes;
    types.insert(types.end(), { "audio/x-wav; rate=8000", "audio/mid", "AUDIO/X-Wa" });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackFiles pack = soundPack([&](int32_t id, uint8_t& format, std::vector<uint8_t>& bytes) {
            if (id != c.id)
                return true;
            format = c.format;
            bytes = c.bytes;
            return !bytes.empty();
        });
        Issues issues = checkSoundPack(pack, types, "sound.pk");
        if (std::string(c.expected).empty()) {
            EXPECT_TRUE(issues.empty()) << joined(issues);
        } else {
            ASSERT_EQ(issues.size(), 1u) << joined(issues);
            EXPECT_NE(issues[0].message.find(c.expected), std::string::npos) << issues[0].message;
            EXPECT_NE(issues[0].message.find("sound " + std::to_string(c.id)), std::string::npos) << issues[0].message;
        }
    }
}

TEST(ArchiveCheck, EveryTextTheGameShowsMustBeWritten)
{
    // The demo's text pack with text 50 of the front-end table turned into the builder's
    // placeholder, text 22 of the race table absent and the boot table cut to 5 texts.
    PackFiles pack = editedPack(sc::kTextPack, [](int32_t number, uint8_t&, std::vector<uint8_t>& payload) {
        std::vector<TextBytes> texts = readTextPack(payload);
        if (number == 0)
            texts.resize(5);
        if (number == 1)
            texts[50] = ascii("E1#50");
        if (number == 2)
            texts[22].reset();
        payload = writeTextPack(texts);
        return true;
    });
    Issues issues = checkTextsRead(pack, "text.pk");
    const std::string all = joined(issues);
    EXPECT_EQ(issues.size(), 6u) << all; // boot texts 5..8, one placeholder, one absent text
    EXPECT_NE(all.find("text table 0, text 5: beyond the table's 5 texts; the game shows the loading title"), std::string::npos) << all;
    EXPECT_NE(all.find("text table 1, text 50: only a placeholder; the game shows the help title"), std::string::npos) << all;
    EXPECT_NE(all.find("text table 2, text 22: absent or empty; the game shows race option rows and the level load's title"),
              std::string::npos)
        << all;

    PackFiles withoutRace = editedPack(sc::kTextPack, [](int32_t number, uint8_t&, std::vector<uint8_t>&) { return number != 2; });
    Issues missing = checkTextsRead(withoutRace, "text.pk");
    ASSERT_EQ(missing.size(), 1u) << joined(missing);
    EXPECT_EQ(missing[0].message, "text table 2 is empty");
}

TEST(ArchiveCheck, TheObjectiveBoxTitlesMustBeWritten)
{
    // Texts 0 and 1 title the objective box on the event selection screen (front-end table) and
    // on the career's loading screen and the pause menu's objectives (race table).
    PackFiles pack = editedPack(sc::kTextPack, [](int32_t number, uint8_t&, std::vector<uint8_t>& payload) {
        std::vector<TextBytes> texts = readTextPack(payload);
        if (number == 1)
            texts[0] = ascii("E1#0");
        if (number == 2)
            texts[1].reset();
        payload = writeTextPack(texts);
        return true;
    });
    Issues issues = checkTextsRead(pack, "text.pk");
    const std::string all = joined(issues);
    ASSERT_EQ(issues.size(), 2u) << all;
    EXPECT_NE(all.find("text table 1, text 0: only a placeholder; the game shows the titles of the objective box's pages"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("text table 2, text 1: absent or empty; the game shows the titles of the objective box's pages"),
              std::string::npos)
        << all;
}

TEST(ArchiveCheck, FontsNeedTheCharacterMapPalettesAndFallbackGlyph)
{
    PackFiles pack = editedPack(sc::kFontPack, [](int32_t number, uint8_t&, std::vector<uint8_t>& payload) {
        if (number == 0) {
            payload = encodeArray(SerialisedArray::ints({ 1, 2 }));
            return true;
        }
        if (number == 3)
            return false;
        sprite::Sprite s = sprite::readSprite(payload);
        if (number == 2)
            s.palettes.resize(1);
        // Frame 0 of two frame modules: the third metric is read from the frame after it.
        if (number == 5)
            s.frames[0].parts.resize(2);
        if (number == 1)
            s.frames.resize(1);
        payload = sprite::writeSprite(s);
        return true;
    });
    Issues issues = checkFontPack(pack, "font.pk");
    const std::string all = joined(issues);
    EXPECT_EQ(issues.size(), 4u) << all;
    for (const char* expected : {
             "entry 0, the character map, is int[2], not a short[]",
             "entry 1, font 0 (LoadStepMachines): 1 frames; frame 0 holds the metrics and frame 1 is the fallback glyph",
             "entry 2, font 2, built in palettes 0..5 (StartupStates, LoadStepMachines): 1 palettes; the game builds palettes 0..5",
             "entry 3, font 1, the menu font, built in palettes 0..5 (LoadStepMachines, LevelLoad) is empty",
         })
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
    EXPECT_EQ(all.find("entry 5"), std::string::npos) << all;
}

TEST(ArchiveCheck, EveryFontTakesTheWholeCharacterMapAndOnlyWhatCannotBeReadIsFound)
{
    // The demo's map with one edit, a font edit, and the findings they must give (none: it passes).
    struct Case {
        const char* name;
        std::function<void(std::vector<int32_t>&)> edit;
        size_t raceFontFrames; // the race font (entry 5) cut to so many frames; 0: as built
        size_t count;
        std::vector<std::string> findings;
    };
    constexpr size_t noFontEdit = 0;
    const Case cases[] = {
        { "as built", [](std::vector<int32_t>&) {}, noFontEdit, 0, {} },
        // A placeholder pair: the first pair of bucket 0 sent past the frames of every font. Only
        // that character is blank.
        { "a frame past every font's frames", [](std::vector<int32_t>& map) { map[2] = 999; }, noFontEdit, 0, {} },
        // A digits font: the race font cut to its metrics, its fallback and ten glyphs.
        { "a smaller font", [](std::vector<int32_t>&) {}, 12, 0, {} },
        { "a block past the map's end", [](std::vector<int32_t>& map) { map.push_back(0); map.push_back(3); }, noFontEdit, 1,
          { "entry 0, the character map: the block at short ", "names 3 pairs; the map ends after 0 of them" } },
        { "a block naming no bucket", [](std::vector<int32_t>& map) { map.push_back(9999); map.push_back(0); }, noFontEdit, 1,
          { "entry 0, the character map: the block at short ", "names bucket 9999 of ", ": it is passed over" } },
        { "no bucket", [](std::vector<int32_t>& map) { map[0] = 0; }, noFontEdit, 1,
          { "entry 0, the character map: a bucket count of 0 leaves no bucket", "no font has a map" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackFiles pack = editedPack(sc::kFontPack, [&c](int32_t number, uint8_t&, std::vector<uint8_t>& payload) {
            if (number == 0) {
                size_t at = 0;
                SerialisedArray map = decodeArray(payload, at);
                c.edit(map.values);
                payload = encodeArray(map);
            } else if (number == 5 && c.raceFontFrames > 0) {
                sprite::Sprite s = sprite::readSprite(payload);
                s.frames.resize(c.raceFontFrames);
                for (auto& anim : s.anims)
                    for (auto& af : anim.frames)
                        af.frame = 0;
                payload = sprite::writeSprite(s);
            }
            return true;
        });
        const Issues issues = checkFontPack(pack, "font.pk");
        const std::string all = joined(issues);
        EXPECT_EQ(issues.size(), c.count) << all;
        for (const std::string& finding : c.findings)
            EXPECT_NE(all.find(finding), std::string::npos) << finding << "\n" << all;
    }
}

TEST(ArchiveCheck, NamedConstantsComeFromTheHeaderAndMustHaveTheirTexts)
{
    const char* header = "inline constexpr int32_t kMinimumPoolSize = 387;\n"
                         "inline constexpr int32_t kTextPack = 2;           // text tables\n"
                         "inline constexpr int32_t kKeyValueSeparator = kTemplateSeparator; // an alias\n"
                         "  inline constexpr int32_t kSaveStoreName = 294;\n"
                         "// inline constexpr int32_t kNotAConstant\n";
    auto names = parseNamedConstants(header);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].name, "kTextPack");
    EXPECT_EQ(names[0].index, 2);
    EXPECT_EQ(names[1].name, "kSaveStoreName");
    EXPECT_EQ(names[1].index, 294);

    // The names the tools were built with are the code's: the ones this test knows are among them.
    auto built = namedConstants();
    auto has = [&](const char* name, int32_t index) {
        return std::any_of(built.begin(), built.end(), [&](const NamedConstant& n) { return n.name == name && n.index == index; });
    };
    EXPECT_TRUE(has("kSoundPack", sc::kSoundPack));
    EXPECT_TRUE(has("kMediaTypeTable", sc::kMediaTypeTable));
    EXPECT_TRUE(has("kSaveStoreName", sc::kSaveStoreName));

    std::vector<std::u16string> pool(295, u"x");
    pool[294] = u"c294";
    Issues issues = checkNamedConstants(pool, names, "constants.bin");
    ASSERT_EQ(issues.size(), 1u) << joined(issues);
    EXPECT_EQ(issues[0].message, "string constant 294 (kSaveStoreName) is the placeholder \"c294\"; the code uses it, so it needs the text "
                                 "of its role");
    pool.resize(200);
    issues = checkNamedConstants(pool, names, "constants.bin");
    ASSERT_EQ(issues.size(), 1u) << joined(issues);
    EXPECT_EQ(issues[0].message, "string constant 294 (kSaveStoreName) is beyond the pool's 200 constants; the code reads it");
}

TEST(ArchiveCheck, TextsAreReadInTheEncodingThePoolNames)
{
    // String constant 72 names the encoding the game's String decodes every text in; text 50 of
    // the front-end table holds the bytes. A name is taken when it begins UTF-8 or UTF8 (any
    // case), ISO-8859-1 or SJIS; the game skips a stray byte, drops a character the text's end
    // cuts off and takes any byte after a lead byte into its character.
    struct Case {
        const char* encoding;
        std::vector<uint8_t> text;
        std::string finding; // "" when the game shows the text as written
    };
    const std::string at = "text table 1, text 50: not ";
    const Case cases[] = {
        { "ISO-8859-1", ascii("Go\xE4ls"), "" },
        { "ISO-8859-1", ascii("Go\xC3"), "" },
        { "UTF-8", ascii("Go\xC3\xA4ls"), "" },
        { "utf8", ascii("Go\xC3\xA4ls"), "" },
        { "UTF", ascii("Go\xC3\xA4ls"), "" },
        { "SJIS", ascii("Go\x82\xA0"), "" },
        { "UTF-8", ascii("Go\xC3"), at + "UTF-8: byte 2 (0xC3) begins a 2-byte character that the text's end cuts off: the game drops it, and "
                                         "shows \"Go\"" },
        { "UTF-8", ascii("Go\xC3ls"), at + "UTF-8: byte 2 (0xC3) begins a 2-byte character, but byte 3 (0x6C) does not continue it: the game "
                                           "takes that byte into the character, and shows \"Go\xC3\xACs\"" },
        { "UTF-8", ascii("Go\xE4ls"), at + "UTF-8: byte 2 (0xE4) begins a 3-byte character, but byte 3 (0x6C) does not continue it" },
        { "UTF-8", ascii("\x85Goals"), at + "UTF-8: byte 0 (0x85) begins no UTF-8 character: the game skips it, and shows \"Goals\"" },
        { "SJIS", ascii("Go\x82"), at + "SJIS: byte 2 (0x82) begins a two-byte code that the text's end cuts off: the game drops it" },
        { "ISO-8859-15", ascii("Goals"), "the text encoding \"ISO-8859-15\" (string constant 72) is none the game's String decodes" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + ": " + std::string(c.text.begin(), c.text.end()));
        std::vector<std::u16string> pool = demoPool();
        pool[sc::kTextEncoding] = utf8ToUtf16(c.encoding);
        const PackFiles texts = editedPack(sc::kTextPack, [&](int32_t number, uint8_t&, std::vector<uint8_t>& payload) {
            if (number == 1) {
                std::vector<TextBytes> table = readTextPack(payload);
                table[50] = c.text;
                payload = writeTextPack(table);
            }
            return true;
        });
        const auto bar = withEntry(u"constants.bin", writeConstants(pool), withEntry(demoPool()[sc::kTextPack], texts.base));
        Issues warnings;
        const Issues issues = checkArchive(bar, "data.bar", &warnings);
        EXPECT_TRUE(warnings.empty()) << joined(warnings);
        if (c.finding.empty()) {
            EXPECT_TRUE(issues.empty()) << joined(issues);
            continue;
        }
        ASSERT_FALSE(issues.empty());
        EXPECT_NE(issues[0].message.find(c.finding), std::string::npos) << joined(issues);
        // A name the game does not know empties every text and every media type, so every sound
        // goes to the WAVE player; otherwise the one text is the one finding.
        if (c.finding.find("constant 72") == std::string::npos) {
            EXPECT_EQ(issues.size(), 1u) << joined(issues);
        }
    }
}

TEST(ArchiveCheck, TrackDataTheGameReadsPastOrIgnoresIsAWarning)
{
    // The demo's first track with a sprite-use id and a sprite record beyond the 148 track-object
    // sprites, a template in a slot beyond the slot count, a slot defined twice and a segment on a
    // surface type beyond the surface rows: the game loads each (ignoring, reading past,
    // replacing, keeping as read) and rides the track.
    const PackFiles trackPack = editedPack(sc::kTrackPack, [](int32_t number, uint8_t&, std::vector<uint8_t>& payload) {
        if (number != 0)
            return true;
        TrackEntry track = readTrackEntry(payload);
        track.spriteUse.push_back(200);
        EXPECT_LT(track.templateSlots, 256);
        EXPECT_FALSE(track.templates.empty());
        track.templates.push_back(track.templates[0]);
        track.templates[0].records.push_back({ 12, { 200 } });
        track.templates.push_back({ track.templateSlots, {} });
        track.routes.at(0).segments.at(5).flags = uint16_t(track.surfaces.size() + 3);
        payload = writeTrackEntry(track);
        return true;
    });
    const auto bar = withEntry(demoPool()[sc::kTrackPack], trackPack.base);
    Issues warnings;
    const Issues issues = checkArchive(bar, "data.bar", &warnings);
    EXPECT_TRUE(issues.empty()) << joined(issues);
    const std::string all = joined(warnings);
    EXPECT_EQ(warnings.size(), 5u) << all;
    for (const char* expected : { "(track 0): sprite-use id 200 is beyond the 148 track-object sprites (the game ignores it)",
                                  "sprite record names sprite 200, beyond the track-object sprites: it marks nothing",
                                  "slot beyond the ", "defined twice (the second replaces the first)",
                                  "route 0: segment 5: surface type " })
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;

    // The builder holds its own archive to them: without a warnings list they are findings.
    EXPECT_EQ(checkArchive(bar, "data.bar").size(), 5u);
}

TEST(ArchiveCheck, WholeArchiveFindingsNameTheEntry)
{
    // A named constant turned into a placeholder in the archive's pool.
    std::vector<std::u16string> pool = demoPool();
    pool[sc::kSaveStoreName] = u"c" + utf8ToUtf16(std::to_string(sc::kSaveStoreName));
    Issues issues = checkArchive(withEntry(u"constants.bin", writeConstants(pool)), "data.bar");
    ASSERT_EQ(issues.size(), 1u) << joined(issues);
    EXPECT_EQ(issues[0].format(), "data.bar constants.bin: string constant 294 (kSaveStoreName) is the placeholder \"c294\"; the code "
                                  "uses it, so it needs the text of its role");

    // The sound pack gone, and the media-type table gone.
    const std::u16string soundPack = demoPool()[sc::kSoundPack];
    issues = checkArchive(withEntry(soundPack, std::nullopt), "data.bar");
    ASSERT_EQ(issues.size(), 1u) << joined(issues);
    EXPECT_EQ(issues[0].message, "the pack \"" + utf16ToUtf8(soundPack) + "\" (string constant 3) is missing");

    issues = checkArchive(withEntry(demoPool()[sc::kMediaTypeTable], std::nullopt), "data.bar");
    ASSERT_FALSE(issues.empty());
    EXPECT_NE(issues[0].message.find("(string constant 289) is missing: no sound has a media type"), std::string::npos) << joined(issues);

    // A sound of the demo archive damaged in place: the Ogg race music's first page cut.
    PackFiles sounds = editedPack(sc::kSoundPack, [](int32_t number, uint8_t&, std::vector<uint8_t>& payload) {
        if (number == 2)
            payload.resize(20);
        return true;
    });
    issues = checkArchive(withEntry(soundPack, sounds.base), "data.bar");
    ASSERT_EQ(issues.size(), 1u) << joined(issues);
    EXPECT_NE(issues[0].message.find("sound 2 (race music 1"), std::string::npos) << issues[0].message;

    // Damage the index: the archive is refused before anything is read from it.
    std::vector<uint8_t> cut(demoArchive().begin(), demoArchive().begin() + 20);
    issues = checkArchive(cut, "data.bar");
    EXPECT_FALSE(issues.empty());
}

TEST(ArchiveCheck, TheFeaturedTextMustBeOneThePromotionScreenShows)
{
    // Glyphs 10 px wide for ' '..'z', on a screen 100 px wide: nine characters to a line.
    std::vector<int32_t> widths(128, 0);
    for (size_t c = 32; c <= 122; ++c)
        widths[c] = 10;
    struct Case {
        const char* text;
        const char* finding; // "" when the screen shows the text
    };
    const Case cases[] = {
        { "More games", "" },
        { "one\\ntwo", "" },
        { "\\nskipped\\nbreak", "" },
        { "three lines of text", "" },
        { "one\\ntwo\\nthree", "has a third line" },
        { "caf\xe9", "does not draw (U+233)" },
        { "curly {", "does not draw (U+123)" },
        { "unbreakable", "with no blank to break it at" },
        { "four lines of text will not fit on it", "on its third line" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::u16string text;
        for (const char* p = c.text; *p; ++p)
            text.push_back(static_cast<uint8_t>(*p));
        const Issues issues = checkFeaturedText(text, widths, 100, "app.jad");
        if (!*c.finding) {
            EXPECT_TRUE(issues.empty()) << joined(issues);
            continue;
        }
        ASSERT_EQ(issues.size(), 1u) << joined(issues);
        EXPECT_NE(joined(issues).find(c.finding), std::string::npos) << joined(issues);
    }

    // The archive check reads the descriptor's text and the promotion file's font: the demo's
    // text is shown; one of three lines is refused.
    const auto jad = readArchiveEntry(demoArchive(), "app.jad");
    std::string descriptor(jad.begin(), jad.end());
    const std::string key = "Promo-Featured-Text: ";
    const size_t at = descriptor.find(key);
    ASSERT_NE(at, std::string::npos);
    descriptor.replace(at + key.size(), descriptor.find('\r', at) - at - key.size(), "More\\nwinter\\ngames");
    const Issues issues = checkArchive(withEntry(u"app.jad", ascii(descriptor)), "data.bar");
    ASSERT_EQ(issues.size(), 1u) << joined(issues);
    EXPECT_NE(joined(issues).find("featured text \"More\\nwinter\\ngames\" has a third line"), std::string::npos) << joined(issues);
}

namespace {

// A small promotion file: one context, two games, two names in each list, a font with glyphs for
// every character the featured text uses, and the same 16 x 16 picture of noise everywhere.
PromoFileSource promoSource()
{
    std::vector<uint32_t> noise(16 * 16);
    uint32_t seed = 12345;
    for (uint32_t& pixel : noise) {
        seed = seed * 1103515245u + 12345u;
        pixel = 0xFF000000u | (seed >> 8);
    }
    const Bytes picture = encodeArgbPng(16, 16, noise);
    PromoFileSource s;
    s.headerText = "promo";
    s.contextNames = { "main" };
    s.entryNames = { "alpha", "beta" };
    s.listNamesA = { "a1", "a2" };
    s.listNamesB = { "b1", "b2" };
    s.dataVersion = "1";
    s.texts = { { "alpha", "beta" } };
    s.fontPng = encodePalettePng(8, 8, std::vector<uint8_t>(64, 1), { 0, 0xFFFFFF });
    s.highestCode = 126;
    for (uint16_t code = 32; code <= 126; ++code)
        s.glyphs.push_back({ code, 0, 0, 4, 8 });
    s.uiImages.assign(14, picture);
    s.entryImages = { picture, picture };
    s.featuredImage = picture;
    s.contextImages = { picture };
    s.listImagesA = { picture };
    s.listImagesB = { picture };
    s.catalogueImage = picture;
    s.extraImage = picture;
    return s;
}

// A PNG whose chunk `type` has its data edited and its CRC mended (or left as it was).
Bytes withChunk(const Bytes& png, const std::string& type, const std::function<void(std::vector<uint8_t>&)>& edit, bool mendCrc = true)
{
    std::vector<png_fixtures::Chunk> chunks = png_fixtures::chunksOf(png);
    for (png_fixtures::Chunk& chunk : chunks) {
        if (chunk.type == type)
            edit(chunk.data);
    }
    Bytes out = png_fixtures::assemble(chunks);
    if (!mendCrc) {
        // assemble() writes every CRC right: break the edited chunk's again.
        const size_t at = static_cast<size_t>(std::search(out.begin(), out.end(), type.begin(), type.end()) - out.begin());
        const size_t length = size_t(out[at - 4]) << 24 | size_t(out[at - 3]) << 16 | size_t(out[at - 2]) << 8 | out[at - 1];
        out[at + 4 + length] ^= 0xFF;
    }
    return out;
}

// Four tracks of six plain routes, 60 segments each (the ride starts at segment 50 and finishes
// at the lap line, segment 32), 400 units to either side of the centre line and a border 100 wide,
// so the player is kept within 600 of it; a ramp 400 wide on the centre line at segments 5, 10
// and 15 of every route: enough for every event's kicker objectives (the first event asks for 3).
std::vector<TrackEntry> kickerTracks()
{
    std::vector<TrackEntry> tracks(4, TrackEntry::plain());
    for (TrackEntry& track : tracks) {
        track.header.borderWidth = 100;
        for (int route = 0; route < 6; ++route) {
            TrackRoute& r = track.routes.emplace_back();
            r.segments.resize(60, TrackSegment::shaped(0, -2, 10));
            for (size_t s : { 5, 10, 15 })
                r.segments[s].elements.push_back(TrackElement::ramp(5, 0, -200, 200, 0, 30, 0, 1));
        }
    }
    return tracks;
}

TrackElement rampAt(int16_t left, int16_t right) { return TrackElement::ramp(5, 0, left, right, 0, 30, 0, 1); }

}

TEST(ArchiveCheck, EachPromotionPictureIsDecodedAsTheGameDecodesIt)
{
    const std::u16string promoName = demoPool()[sc::kPromotionFile];
    const std::string source = "data.bar " + utf16ToUtf8(promoName);
    const std::u16string overlayContext = demoPool()[sc::kPromoOverlayContextA];
    struct Case {
        const char* what;
        std::function<void(PromoFileSource&)> edit;
        // Sections edited after writing (the sections of the file as promoSections gives them).
        std::function<void(std::vector<Bytes>&)> sectionEdit;
        std::vector<std::string> findings; // each one whole, in order; none when the game shows every picture
    };
    auto ihdrColourType = [](uint8_t type) { return [type](std::vector<uint8_t>& data) { data[9] = type; }; };
    auto halfTheImageData = [](std::vector<uint8_t>& data) { data.resize(data.size() / 2); };
    auto noSectionEdit = [](std::vector<Bytes>&) {};
    const Case cases[] = {
        { "as written", [](PromoFileSource&) {}, noSectionEdit, {} },
        { "the font's colour type 5, its CRC mended",
          [&](PromoFileSource& s) { s.fontPng = withChunk(s.fontPng, "IHDR", ihdrColourType(5)); }, noSectionEdit,
          { source + ": section 2, picture 0 (the font): the game's PNG decoder refuses it (Invalid IHDR data): the game shows a blank "
                     "picture of 8 x 8 in its place" } },
        // libpng checks a critical chunk's CRC; a damaged text chunk it only drops, and a lost
        // IEND CRC comes after the last row: the game shows both pictures whole.
        { "a damaged IHDR CRC", [&](PromoFileSource& s) { s.uiImages[3] = withChunk(s.uiImages[3], "IHDR", [](auto&) {}, false); },
          noSectionEdit,
          { source + ": section 3, picture 3 (interface picture 3): the game's PNG decoder refuses it (IHDR: CRC error): the game shows "
                     "a blank picture of 16 x 16 in its place" } },
        { "a damaged text chunk and a lost IEND CRC",
          [&](PromoFileSource& s) {
              std::vector<png_fixtures::Chunk> chunks = png_fixtures::chunksOf(s.uiImages[4]);
              chunks.insert(chunks.begin() + 1, { "tEXt", ascii(std::string_view("Comment\0damaged", 15)) });
              s.uiImages[4] = withChunk(png_fixtures::assemble(chunks), "tEXt", [](auto&) {}, false);
              s.uiImages[5].pop_back();
          },
          noSectionEdit, {} },
        { "a game's picture cut short", [&](PromoFileSource& s) { s.entryImages[1].resize(s.entryImages[1].size() / 2); }, noSectionEdit,
          { source + ": section 4, picture 1 (game entry \"beta\"): its chunks end before an IEND chunk (the PNG is cut short): the game "
                     "shows nothing in its place" } },
        { "half the image data, the chunks whole",
          [&](PromoFileSource& s) { s.featuredImage = withChunk(s.featuredImage, "IDAT", halfTheImageData); }, noSectionEdit,
          { source + ": section 5, picture 0 (the featured entry): the game's PNG decoder stops after " } },
        { "an empty picture and one too big for the heap",
          [&](PromoFileSource& s) {
              s.listImagesA[0].clear();
              s.listImagesB[0] = withChunk(s.listImagesB[0], "IHDR", [](std::vector<uint8_t>& data) {
                  // 16 x 16 becomes 4096 x 4096, which libpng takes.
                  data[2] = data[6] = 0x10;
                  data[3] = data[7] = 0x00;
              });
          },
          noSectionEdit,
          { source + ": section 6, picture 0 (list A's \"a1\"): empty: the game shows nothing in its place",
            source + ": section 7, picture 0 (list B's \"b1\"): its 4096 x 4096 pixels do not fit the game's image heap (8 MiB): "
                     "the game shows nothing in its place" } },
        // The overlay and the extra entry's picture are read only for an overlay context and
        // with option flag 0.
        { "an overlay and an extra picture the screen never reads",
          [&](PromoFileSource& s) {
              s.catalogueOverlay = { 1, 2, 3 };
              s.extraImage = { 1, 2, 3 };
          },
          noSectionEdit, {} },
        { "the overlay and the extra picture read",
          [&](PromoFileSource& s) {
              s.contextNames.push_back(std::string(overlayContext.begin(), overlayContext.end()));
              s.contextImages.push_back(s.contextImages[0]);
              s.optionFlag0 = true;
              s.catalogueOverlay = { 1, 2, 3 };
              s.extraImage = { 1, 2, 3 };
          },
          noSectionEdit,
          { source + ": section 8, picture 1 (the catalogue overlay): its chunks end before an IEND chunk (the PNG is cut short): the "
                     "game shows nothing in its place",
            source + ": section 9, picture 0 (the extra entry): its chunks end before an IEND chunk (the PNG is cut short): the game "
                     "shows nothing in its place" } },
        { "the interface section cut, the games' section missing", [](PromoFileSource&) {},
          [](std::vector<Bytes>& sections) {
              sections[3].resize(sections[3].size() - 10);
              sections[4].clear();
          },
          { source + ": section 3, picture 13 (interface picture 13): its block runs past the section's end (",
            source + ": section 4 is missing (the section table gives it no bytes within the file): the game shows nothing in place "
                     "of its 2 pictures" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PromoFileSource promo = promoSource();
        c.edit(promo);
        std::vector<Bytes> sections = promoSections(promo);
        c.sectionEdit(sections);
        const Issues issues = checkArchive(withEntry(promoName, promoFileFromSections(sections)), "data.bar");
        ASSERT_EQ(issues.size(), c.findings.size()) << joined(issues);
        for (size_t i = 0; i < issues.size(); ++i)
            EXPECT_EQ(issues[i].format().substr(0, c.findings[i].size()), c.findings[i]) << joined(issues);
    }

    // A cut-off picture ends the pictures of its section: the ones after it are named with it.
    PromoFileSource promo = promoSource();
    std::vector<Bytes> sections = promoSections(promo);
    sections[3].resize(sections[3].size() - 5 * (promo.uiImages[0].size() + 2) + 4);
    const Issues issues = checkArchive(withEntry(promoName, promoFileFromSections(sections)), "data.bar");
    ASSERT_EQ(issues.size(), 1u) << joined(issues);
    EXPECT_EQ(issues[0].format(), source + ": section 3, picture 9 (interface picture 9): its block runs past the section's end ("
                                      "2 bytes left): the game shows nothing in its place, nor in place of the 4 pictures after it");
}

TEST(ArchiveCheck, APackTheGameCannotOpenIsFoundOnceUnderItsOwnName)
{
    // Each pack's entry count set to 32,768: its offset table runs past the end of its file.
    // The texts are measured in the fonts, so either pack is read beside the other.
    for (int32_t constant : { sc::kFontPack, sc::kTextPack }) {
        const std::string name = utf16ToUtf8(demoPool()[constant]);
        SCOPED_TRACE(name);
        std::vector<uint8_t> base = readArchiveEntry(demoArchive(), name);
        base[0] = 0x00;
        base[1] = 0x80;
        const Issues issues = checkArchive(withEntry(demoPool()[constant], base), "data.bar");
        ASSERT_EQ(issues.size(), 1u) << joined(issues);
        EXPECT_EQ(issues[0].file, "data.bar " + name);
        EXPECT_EQ(issues[0].message.rfind("pack base file: 32-bit value at byte ", 0), 0u) << issues[0].message;
    }
}

TEST(ArchiveCheck, AKickerObjectiveNeedsItsRampsOnTheRide)
{
    // Each case edits route 0 of track 0, the route of event 0, whose second bonus objective asks
    // for 3 kickers ridden over.
    const char* refused = "event 0 (trick attack), bonus objective 2: asks for 3 kickers ridden over, but a ride on route 0 of track 0 gets "
                          "onto ";
    struct Case {
        const char* what;
        std::function<void(TrackRoute&)> edit;
        std::string finding; // "" when the ride meets the three
    };
    const Case cases[] = {
        { "three ramps on the centre line", [](TrackRoute&) {}, "" },
        { "the third ramp gone", [](TrackRoute& r) { r.segments[15].elements.clear(); },
          std::string(refused) + "at most 2 ramps (segments 5, 10) between the start and the lap line, within the track's borders" },
        { "every ramp gone", [](TrackRoute& r) { for (size_t s : { 5, 10, 15 }) r.segments[s].elements.clear(); },
          std::string(refused) + "no ramp between" },
        // The player's body reaches 600 to either side: a ramp starting at 600 is reached, one
        // starting beyond it or ending at -600 is not.
        { "the third ramp's left end on the right border", [](TrackRoute& r) { r.segments[15].elements = { rampAt(600, 800) }; }, "" },
        { "the third ramp beyond the right border", [](TrackRoute& r) { r.segments[15].elements = { rampAt(601, 800) }; },
          std::string(refused) + "at most 2 ramps (segments 5, 10)" },
        { "the third ramp ending on the left border", [](TrackRoute& r) { r.segments[15].elements = { rampAt(-800, -600) }; },
          std::string(refused) + "at most 2 ramps" },
        { "the third ramp reaching over the left border", [](TrackRoute& r) { r.segments[15].elements = { rampAt(-800, -599) }; }, "" },
        { "a wider segment brings the ramp within reach", [](TrackRoute& r) {
              r.segments[15].elements = { rampAt(601, 800) };
              r.segments[15].halfWidth = 11;
          }, "" },
        // A raised ramp is got onto only from above: a rider on the snow reaches one only where
        // its surface lies below the snow. Profile 181..202 degrees falls by 201, so the top's
        // end lies 200 below the base (255/256 of the fall).
        { "the third ramp raised 200", [](TrackRoute& r) { r.segments[15].elements = { TrackElement::ramp(5, 50, -200, 200, 0, 30, 0, 1) }; },
          std::string(refused) + "at most 2 ramps (segments 5, 10)" },
        { "the third ramp sunk 200 into the snow", [](TrackRoute& r) {
              r.segments[15].elements = { TrackElement::ramp(5, -50, -200, 200, 0, 30, 0, 1) };
          }, "" },
        { "the third ramp raised 200 falling to the snow", [](TrackRoute& r) {
              r.segments[15].elements = { TrackElement::ramp(5, 50, -200, 200, 181, 202, 0, 1) };
          }, std::string(refused) + "at most 2 ramps (segments 5, 10)" },
        { "the third ramp raised 196 falling below the snow", [](TrackRoute& r) {
              r.segments[15].elements = { TrackElement::ramp(5, 49, -200, 200, 181, 202, 0, 1) };
          }, "" },
        // The ride runs from segment 50 over the route's end and finishes on reaching segment 32.
        { "the third ramp between the start and the route's end", [](TrackRoute& r) {
              r.segments[15].elements.clear();
              r.segments[50].elements = { rampAt(-200, 200) };
          }, "" },
        { "the third ramp on the lap line", [](TrackRoute& r) {
              r.segments[15].elements.clear();
              r.segments[32].elements = { rampAt(-200, 200) };
          }, std::string(refused) + "at most 2 ramps" },
        { "the third ramp between the lap line and the start", [](TrackRoute& r) {
              r.segments[15].elements.clear();
              r.segments[49].elements = { rampAt(-200, 200) };
          }, std::string(refused) + "at most 2 ramps" },
        // A fork at segment 20, its left branch 21..24 and its right one 25..28, joined at 29: a
        // ride takes one branch.
        { "the third ramp on one branch of a fork, a fourth on the other", [](TrackRoute& r) {
              r.forks = { { 20, 20, 21, 25 } };
              r.joins = { { 24, 28, 29, 29 } };
              r.segments[15].elements.clear();
              r.segments[22].elements = { rampAt(-200, 200) };
              r.segments[26].elements = { rampAt(-200, 200) };
          }, "" },
        { "the second and third ramps on two branches of a fork", [](TrackRoute& r) {
              r.forks = { { 20, 20, 21, 25 } };
              r.joins = { { 24, 28, 29, 29 } };
              r.segments[10].elements.clear();
              r.segments[15].elements.clear();
              r.segments[22].elements = { rampAt(-200, 200) };
              r.segments[26].elements = { rampAt(-200, 200) };
          }, std::string(refused) + "at most 2 ramps (segments 5, 22)" },
        { "the second and third ramps on the right branch of a fork", [](TrackRoute& r) {
              r.forks = { { 20, 20, 21, 25 } };
              r.joins = { { 24, 28, 29, 29 } };
              r.segments[10].elements.clear();
              r.segments[15].elements.clear();
              r.segments[25].elements = { rampAt(-200, 200) };
              r.segments[28].elements = { rampAt(-200, 200) };
          }, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TrackEntry> tracks = kickerTracks();
        c.edit(tracks[0].routes[0]);
        const Issues issues = checkKickerObjectives(tracks, "track.pack");
        if (c.finding.empty()) {
            EXPECT_TRUE(issues.empty()) << joined(issues);
            continue;
        }
        ASSERT_EQ(issues.size(), 1u) << joined(issues);
        EXPECT_NE(issues[0].message.find(c.finding), std::string::npos) << issues[0].message;
    }

    // The archive check runs it on the archive's track pack: the demo's first track with the
    // kickers of route 2 (the score attack, which asks for 2) taken away is refused.
    PackFiles trackPack = editedPack(sc::kTrackPack, [](int32_t number, uint8_t&, std::vector<uint8_t>& payload) {
        if (number != 0)
            return true;
        TrackEntry track = readTrackEntry(payload);
        for (TrackSegment& s : track.routes.at(2).segments)
            std::erase_if(s.elements, [](const TrackElement& e) { return e.kind() == kElementRamp; });
        payload = writeTrackEntry(track);
        return true;
    });
    const Issues issues = checkArchive(withEntry(demoPool()[sc::kTrackPack], trackPack.base), "data.bar");
    ASSERT_EQ(issues.size(), 1u) << joined(issues);
    EXPECT_NE(issues[0].message.find("event 2 (score attack), bonus objective 2: asks for 2 kickers ridden over, but a ride on route 2 of "
                                     "track 0 gets onto no ramp"),
              std::string::npos)
        << issues[0].message;
}

namespace {

// The demo's track pack with every track edited, as an archive.
std::vector<uint8_t> archiveWithTracks(const std::function<void(TrackEntry&)>& edit)
{
    const PackFiles trackPack = editedPack(sc::kTrackPack, [&](int32_t, uint8_t&, std::vector<uint8_t>& payload) {
        TrackEntry track = readTrackEntry(payload);
        edit(track);
        payload = writeTrackEntry(track);
        return true;
    });
    return withEntry(demoPool()[sc::kTrackPack], trackPack.base);
}

// The demo's text pack with one text replaced, as an archive.
std::vector<uint8_t> archiveWithText(int32_t table, int32_t id, std::string_view text)
{
    const PackFiles textPack = editedPack(sc::kTextPack, [&](int32_t number, uint8_t&, std::vector<uint8_t>& payload) {
        if (number != table)
            return true;
        std::vector<TextBytes> texts = readTextPack(payload);
        texts.at(static_cast<size_t>(id)) = ascii(text);
        payload = writeTextPack(texts);
        return true;
    });
    return withEntry(demoPool()[sc::kTextPack], textPack.base);
}

bool isPlacement(const TrackElement& e) { return e.kind() == kElementPlacement || e.kind() == kElementPickup; }

// Every element placing an object or a pickup taken off the track.
void removePlacements(TrackEntry& track)
{
    for (TrackRoute& route : track.routes)
        for (TrackSegment& segment : route.segments)
            std::erase_if(segment.elements, isPlacement);
}

}

TEST(ArchiveCheck, WhatThePlayerSeesWrittenOrNeverMissesIsAWarningButTheBuilderRefusesIt)
{
    // Each archive is the demo with one edit that the game plays on: a named constant or a text
    // left the builder's placeholder (shown as written), race tables no track uses (never seen),
    // a placed object or a pickup on a track without the race tables (ignored by the race).
    // The player's check passes it with warnings; the builder, without a warnings list, refuses
    // the same data in its own archive.
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>()> archive;
        size_t count; // warnings, and the builder's findings
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "a named constant left \"cN\"",
          [] {
              std::vector<std::u16string> pool = demoPool();
              pool[sc::kSaveStoreName] = u"c" + utf8ToUtf16(std::to_string(sc::kSaveStoreName));
              return withEntry(u"constants.bin", writeConstants(pool));
          },
          1, { "string constant 294 (kSaveStoreName) is the placeholder \"c294\"" } },
        { "a text the screens show left \"TAG#id\"", [] { return archiveWithText(1, 50, "E1#50"); }, 1,
          { "text table 1, text 50: only a placeholder; the game shows the help title" } },
        // A track's name is read by two checks; it differs from the race table's name only by
        // being a placeholder.
        { "a track name left \"TAG#id\"", [] { return archiveWithText(1, 95, "E1#95"); }, 2,
          { "text table 1, text 95: only a placeholder; the game shows the track names",
            "text table 1, text 95 (track 0, its name on the track map): only a placeholder" } },
        { "no pickup on any track", [] {
              return archiveWithTracks([](TrackEntry& track) {
                  for (TrackRoute& route : track.routes)
                      for (TrackSegment& segment : route.segments)
                          std::erase_if(segment.elements, [](const TrackElement& e) { return e.kind() == kElementPickup; });
              });
          },
          1, { "race tables: no track has a pickup on a route" } },
        { "every race table unused", [] {
              return archiveWithTracks([](TrackEntry& track) {
                  removePlacements(track);
                  if (!track.raceTables)
                      return;
                  track.raceTables->zones.clear();
                  track.raceTables->fogStart = kNoFogStart;
                  for (TrackRoute& route : track.routes)
                      for (TrackSegment& segment : route.segments)
                          for (TrackElement& e : segment.elements)
                              if (e.kind() == kElementRail)
                                  e.type = uint16_t(kElementRail | 0xFF);
              });
          },
          7, { "race tables: no track has an upright object", "no track has a patch on the snow", "no track has a placed object kind with a hit effect",
               "no track has a pickup on a route", "no track has an edge zone", "no track has a fog start",
               "no track has a 0xB000 element drawn with a block style" } },
        // The first track's race tables gone, its placements kept (routes 0 and 3 place two
        // objects and a pickup each); its blocks drawn without a style and the other tracks'
        // placements taken off, so that the only other warnings are the four tables no track uses.
        { "placements on a track without the race tables", [] {
              int32_t number = 0;
              return archiveWithTracks([&number](TrackEntry& track) {
                  if (number++ != 0) {
                      removePlacements(track);
                      return;
                  }
                  track.raceTables.reset();
                  for (TrackRoute& route : track.routes)
                      for (TrackSegment& segment : route.segments)
                          for (TrackElement& e : segment.elements)
                              if (e.kind() == kElementRail)
                                  e.type = uint16_t(kElementRail | 0xFF);
              });
          },
          10, { "(track 0): route 0: segment 6: a placed object without the race tables: the race ignores it",
                "(track 0): route 0: segment 12: a pickup without the race tables: the race ignores it",
                "race tables: no track has a pickup on a route" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bar = c.archive();
        Issues warnings;
        const Issues issues = checkArchive(bar, "data.bar", &warnings);
        EXPECT_TRUE(issues.empty()) << joined(issues);
        const std::string all = joined(warnings);
        EXPECT_EQ(warnings.size(), c.count) << all;
        for (const std::string& expected : c.expected)
            EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;

        const Issues built = checkArchive(bar, "data.bar");
        EXPECT_EQ(built.size(), warnings.size()) << joined(built);
        for (const std::string& expected : c.expected)
            EXPECT_NE(joined(built).find(expected), std::string::npos) << expected << "\n" << joined(built);
    }
}
