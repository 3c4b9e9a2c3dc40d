// The program played on copies of the demo archive that a damaged install may hold: one pack
// rewritten with one entry spoiled, through the formats' own readers and writers. A refusal the
// game can ride out leaves one log line naming the entry and the race runs to its results; one
// it cannot leaves the stop screen and exit status 3. Neither may leave a fault in the log.

#include "tests/e2e/PlayThrough.h"
#include "tests/support/GcTorture.h"
#include "runtime/StringConstants.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/BarWriter.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/PackWriter.h"
#include "tools/formats/PromoFileWriter.h"
#include "tools/formats/SerialisedArray.h"
#include "tools/formats/SpriteReader.h"
#include "tools/formats/SpriteWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using e2e::PlayThrough;
using e2e::ScratchFolder;

constexpr int kExitDamagedData = 3;
constexpr int32_t kStateRace = 60;
constexpr int32_t kStateResults = 42;
// The race's first seconds, which the run under the torture mode rides after the load.
constexpr int64_t kRaceStartFrames = 80;

struct PackEntry {
    bool empty = true;
    uint8_t format = 0;
    std::vector<uint8_t> payload;
};

// The demo archive's resources by name, in index order.
struct Archive {
    std::vector<std::pair<std::u16string, std::vector<uint8_t>>> resources;
    std::vector<std::u16string> constants;

    static Archive demo()
    {
        std::ifstream in(std::string(QM_E2E_DATA_DIR) + "/data.bar", std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Archive a;
        const tools::ArchiveIndex index = tools::readArchiveIndex(bytes);
        for (const tools::ArchiveRecord& record : index.records) {
            auto data = tools::entryData(bytes, record);
            a.resources.emplace_back(record.name, data ? std::vector<uint8_t>(data->begin(), data->end()) : std::vector<uint8_t> {});
        }
        a.constants = tools::readConstants(tools::readArchiveEntry(bytes, "/constants.bin"));
        return a;
    }

    int find(std::u16string name) const
    {
        auto bare = [](std::u16string n) { return !n.empty() && n[0] == u'/' ? n.substr(1) : n; };
        for (size_t i = 0; i < resources.size(); ++i) {
            if (bare(resources[i].first) == bare(name))
                return static_cast<int>(i);
        }
        return -1;
    }

    // Reads the pack named by `constant`, lets `change` alter its entries, and writes it back
    // split after the entries in `splits` (its sub-pack files take the separator's names).
    void rewritePack(int32_t constant, const std::function<void(std::vector<PackEntry>&)>& change, std::vector<int32_t> splits = {})
    {
        const std::u16string name = constants.at(static_cast<size_t>(constant));
        const std::u16string separator = constants.at(static_cast<size_t>(tolv::sc::kSubPackSeparator));
        const int base = find(name);
        ASSERT_GE(base, 0);
        std::vector<int> files { base };
        for (int32_t i = 1; i < tools::packFileCount(resources[static_cast<size_t>(base)].second); ++i)
            files.push_back(find(tools::subPackName(name, separator, i)));
        std::vector<std::span<const uint8_t>> spans;
        for (int file : files)
            spans.emplace_back(resources.at(static_cast<size_t>(file)).second);
        std::vector<PackEntry> entries;
        for (const tools::PackEntryView& view : tools::readPack(spans).entries)
            entries.push_back({ !view.format.has_value(), view.format.value_or(0), std::vector<uint8_t>(view.payload.begin(), view.payload.end()) });
        change(entries);
        tools::PackWriter writer;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (std::find(splits.begin(), splits.end(), static_cast<int32_t>(i)) != splits.end())
                writer.splitAt(static_cast<int32_t>(i));
            if (entries[i].empty)
                writer.addEmpty();
            else
                writer.add(entries[i].format, entries[i].payload);
        }
        const tools::PackFiles written = writer.finish();
        for (size_t f = 0; f < written.fileCount(); ++f) {
            const std::u16string fileName = f == 0 ? resources[static_cast<size_t>(base)].first : tools::subPackName(name, separator, static_cast<int32_t>(f));
            const int at = find(fileName);
            if (at >= 0)
                resources[static_cast<size_t>(at)].second = written.file(f);
            else
                resources.emplace_back(tools::storedEntryName(fileName), written.file(f));
        }
    }

    // Lets `change` alter the stored bytes of the resource named by `constant` as they stand.
    void patchResource(int32_t constant, const std::function<void(std::vector<uint8_t>&)>& change)
    {
        const int at = find(constants.at(static_cast<size_t>(constant)));
        ASSERT_GE(at, 0);
        change(resources[static_cast<size_t>(at)].second);
    }

    void write(const std::string& folder) const
    {
        tools::ArchiveWriter writer;
        for (const auto& [name, bytes] : resources)
            writer.addUnchecked(name, bytes);
        const std::vector<uint8_t> bytes = writer.finish();
        std::ofstream(folder + "/data.bar", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

int countOf(const std::string& text, const std::string& needle)
{
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

}

TEST(DamagedDataTest, ARefusedEntryIsNamedOnceAndTheGameRacesOnOrStopsCleanly)
{
    // Every frame under the collector's torture mode, when the build has it: the loads of damaged data
    // and the stops they end in (tests/support/GcTorture.h).
    test_support::WithWholeGcTorture whole;
    struct Row {
        const char* what;
        int32_t pack;
        std::function<void(std::vector<PackEntry>&)> change;
        std::vector<int32_t> splits;
        int status;
        const char* line; // in the log, once (a stop also repeats it in the stop line)
        // Damage to the stored files themselves, after the pack (if any) is written.
        std::function<void(Archive&)> files = {};
    };
    // The sprites the boot and the menus load are needed to reach the race; the rest are the
    // race's own.
    auto raceSprites = [](const std::function<void(PackEntry&)>& change) {
        return [change](std::vector<PackEntry>& entries) {
            for (size_t i = 19; i < entries.size(); ++i) {
                if (!entries[i].empty)
                    change(entries[i]);
            }
        };
    };
    auto everyEntry = [](const std::function<void(PackEntry&)>& change) {
        return [change](std::vector<PackEntry>& entries) {
            for (PackEntry& e : entries) {
                if (!e.empty)
                    change(e);
            }
        };
    };
    // The first module's type byte (behind the version, the flags and the module count) set to
    // a type the format does not have.
    auto unknownModuleType = [](PackEntry& e) {
        if (e.payload.size() > 8 && (e.payload[6] | e.payload[7] << 8) > 0)
            e.payload[8] = 0x01;
    };
    // A frame module that names module 255 of fewer: the writer refuses such a sprite, so the byte
    // is found as the one that differs between two writes naming different modules.
    auto moduleNamedPastTheEnd = [](PackEntry& e) {
        namespace sprite = tools::sprite;
        sprite::Sprite s = sprite::readSprite(e.payload);
        const int32_t modules = static_cast<int32_t>(s.modules.size());
        if (modules < 2 || modules > 255 || s.frames.empty() || s.frames[0].parts.empty())
            return;
        const std::vector<uint8_t> written = sprite::writeSprite(s);
        sprite::FrameModule& part = s.frames[0].parts[0];
        part.module = (part.module + 1) % modules;
        const std::vector<uint8_t> other = sprite::writeSprite(s);
        std::vector<size_t> differing;
        for (size_t i = 0; i < written.size() && written.size() == other.size(); ++i) {
            if (written[i] != other[i])
                differing.push_back(i);
        }
        if (differing.size() != 1)
            return;
        e.payload = written;
        e.payload[differing[0]] = 0xFF;
    };
    // The promotion file's sections ("count, offsets, sections") as the writer takes them.
    auto promoSections = [](const std::vector<uint8_t>& file) {
        std::vector<std::vector<uint8_t>> sections;
        const size_t count = file.at(0) | file.at(1) << 8;
        const size_t data = 2 + 4 * count;
        auto offset = [&](size_t i) { return file.at(2 + 4 * i) | file.at(3 + 4 * i) << 8 | file.at(4 + 4 * i) << 16 | size_t(file.at(5 + 4 * i)) << 24; };
        for (size_t i = 0; i + 1 < count; ++i)
            sections.emplace_back(file.begin() + static_cast<ptrdiff_t>(data + offset(i)), file.begin() + static_cast<ptrdiff_t>(data + offset(i + 1)));
        return sections;
    };
    const Row rows[] = {
        { "the race's sprites cut to a quarter", tolv::sc::kSpritePack, raceSprites([](PackEntry& e) { e.payload.resize(e.payload.size() / 4); }), {}, 0,
          "the sprite is refused and draws nothing" },
        { "the race's sprites without their frames", tolv::sc::kSpritePack, raceSprites([](PackEntry& e) {
              tools::sprite::Sprite s = tools::sprite::readSprite(e.payload);
              s.frames.clear();
              s.anims.clear();
              e.payload = tools::sprite::writeSprite(s);
          }),
          {}, 0, "a stand-in that draws nothing takes its place" },
        { "every text table's count beyond its data", tolv::sc::kTextPack, everyEntry([](PackEntry& e) { e.payload.at(0) = e.payload.at(1) = 0x7F; }), {}, 0,
          "the text count does not fit the data" },
        { "the fonts cut to a quarter", tolv::sc::kFontPack, [](std::vector<PackEntry>& entries) {
              for (size_t i = 1; i < entries.size(); ++i)
                  entries[i].payload.resize(entries[i].payload.size() / 4);
          },
          {}, 0, "of /font.pk: damaged" },
        // Not damage: the start-up tables stored four bytes a value, a form the reader takes too.
        { "the start-up tables at full width", tolv::sc::kStartupPack, everyEntry([](PackEntry& e) {
              size_t at = 0;
              e.payload = tools::encodeArray(tools::decodeArray(e.payload, at), tools::ArrayLayout { 2 });
          }),
          {}, 0, "" },
        { "the sprite pack over three files, undamaged", tolv::sc::kSpritePack, [](std::vector<PackEntry>&) {}, { 1, 2 }, 0, "" },
        { "the square-root table cut to 40 bytes", tolv::sc::kStartupPack, [](std::vector<PackEntry>& e) { e.at(1).payload.resize(40); }, {},
          kExitDamagedData, "pack /startup.pk, entry 1 refused" },
        { "the first track cut at byte 100", tolv::sc::kTrackPack, [](std::vector<PackEntry>& e) { e.at(0).payload.resize(100); }, {},
          kExitDamagedData, "pack /track.pk, track entry 0:" },
        { "the race's sprites with a module of unknown type", tolv::sc::kSpritePack, raceSprites(unknownModuleType), {}, 0,
          "(modules: module 0 has the unknown type 0x01); the sprite is refused" },
        { "the race's sprites with a frame module naming module 255", tolv::sc::kSpritePack, raceSprites(moduleNamedPastTheEnd), {}, 0,
          "references name nothing (the first: frame module 0 names module 255 of " },
        // Not damage: the frame rectangles stored, in 16 bits where a value needs it.
        { "the race's sprites with their frame rectangles stored", tolv::sc::kSpritePack, raceSprites([](PackEntry& e) {
              tools::sprite::Sprite s = tools::sprite::readSprite(e.payload);
              s.storeFrameRects = true;
              e.payload = tools::sprite::writeSprite(s);
          }),
          {}, 0, "" },
        { "the square-root table stored as a list of small arrays", tolv::sc::kStartupPack, [](std::vector<PackEntry>& e) {
              size_t at = 0;
              const tools::SerialisedArray table = tools::decodeArray(e.at(1).payload, at);
              std::vector<int32_t> small;
              for (int32_t v : table.values) {
                  if (v >= -128 && v <= 127 && small.size() < 8)
                      small.push_back(v);
              }
              EXPECT_EQ(small.size(), 8u);
              e.at(1).payload = tools::encodeArray(tools::SerialisedArray::nested({ tools::SerialisedArray::bytes(small),
                                                                                     tools::SerialisedArray::shorts(small),
                                                                                     tools::SerialisedArray::ints(small) }));
          },
          {}, kExitDamagedData, "pack /startup.pk, entry 1 refused: no square-root table of at least 256 values (not an int[])" },
        { "the start-up pack's header counting no files", -1, {}, {}, kExitDamagedData,
          "pack /startup.pk: damaged header: file count (0); the pack is not opened",
          [](Archive& a) { a.patchResource(tolv::sc::kStartupPack, [](std::vector<uint8_t>& b) { b.at(2) = b.at(3) = 0; }); } },
        // A sound's bytes are its player's to judge: the music cut in half is loaded as it is.
        { "the track-map music cut in half", tolv::sc::kSoundPack, [](std::vector<PackEntry>& e) { e.at(1).payload.resize(e.at(1).payload.size() / 2); },
          {}, 0, "" },
        { "the sound pack's header counting no files", -1, {}, {}, kExitDamagedData,
          "pack /sound.pk: damaged header: file count (0); the pack is not opened",
          [](Archive& a) { a.patchResource(tolv::sc::kSoundPack, [](std::vector<uint8_t>& b) { b.at(2) = b.at(3) = 0; }); } },
        { "the track pack's second offset before its first", -1, {}, {}, kExitDamagedData,
          "pack /track.pk: entry 0 ends before it starts",
          [](Archive& a) {
              a.patchResource(tolv::sc::kTrackPack, [](std::vector<uint8_t>& b) {
                  const size_t table = 4 + 2 * static_cast<size_t>(b.at(2) | b.at(3) << 8);
                  const uint32_t first = b.at(table) | b.at(table + 1) << 8 | b.at(table + 2) << 16 | uint32_t(b.at(table + 3)) << 24;
                  for (size_t k = 0; k < 4; ++k)
                      b.at(table + 4 + k) = static_cast<uint8_t>((first - 1) >> (8 * k));
              });
          } },
        { "the promotion file without its header", -1, {}, {}, 0, "Bazaro::init: the promotion file has no header",
          [&promoSections](Archive& a) {
              a.patchResource(tolv::sc::kPromotionFile, [&](std::vector<uint8_t>& b) {
                  std::vector<std::vector<uint8_t>> sections = promoSections(b);
                  sections.at(0).clear();
                  b = tools::promoFileFromSections(sections);
              });
          } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Archive archive = Archive::demo();
        ASSERT_FALSE(archive.resources.empty());
        if (row.pack >= 0)
            archive.rewritePack(row.pack, row.change, row.splits);
        if (row.files)
            row.files(archive);
        ScratchFolder data;
        archive.write(data.path());
        ScratchFolder save;
        // A refusal the game rides out: the race and its results run without the collector's
        // torture mode, and the load of the damaged data and the race's first seconds run once
        // more under it (below), where a root the refusal misses would show. A stop runs under
        // it whole (tests/support/GcTorture.h).
        const bool tortured = test_support::gcTortureOn();
        const PlayThrough run = [&] {
            std::optional<test_support::WithoutGcTorture> plain;
            if (row.status == 0)
                plain.emplace();
            return e2e::playOnData("quick-race", 2400, save.path(), data.path());
        }();
        EXPECT_EQ(run.exitCode, row.status) << run.log.substr(0, 4000) << run.trouble;
        EXPECT_TRUE(run.faultLines().empty()) << run.faultLines().front();
        const int lines = countOf(run.log, row.line);
        const int64_t race = run.frameOf(kStateRace);
        if (row.status == 0) {
            if (*row.line) {
                EXPECT_GE(lines, 1) << run.log.substr(0, 4000);
            } else {
                // A form the readers take: nothing refused, nothing replaced.
                EXPECT_EQ(countOf(run.log, "refused") + countOf(run.log, "damaged") + countOf(run.log, "stand-in"), 0) << run.log.substr(0, 4000);
            }
            EXPECT_GE(race, 0) << e2e::pathText(run.path());
            EXPECT_GE(run.frameOf(kStateResults, race), 0) << e2e::pathText(run.path());
            if (tortured && race >= 0) {
                ScratchFolder again;
                const PlayThrough start = e2e::playOnData("quick-race", race + kRaceStartFrames, again.path(), data.path());
                EXPECT_EQ(start.exitCode, 0) << "under the torture mode: " << start.log.substr(0, 4000) << start.trouble;
                EXPECT_TRUE(start.faultLines().empty()) << "under the torture mode: " << start.faultLines().front();
                EXPECT_EQ(start.frameOf(kStateRace), race) << "under the torture mode: " << e2e::pathText(start.path());
                if (*row.line) {
                    EXPECT_GE(countOf(start.log, row.line), 1) << "under the torture mode: " << start.log.substr(0, 4000);
                }
            }
        } else {
            EXPECT_EQ(countOf(run.log, "the game stops in game state"), 1) << run.log.substr(0, 4000);
            EXPECT_GE(lines, 1) << run.log.substr(0, 4000);
            EXPECT_LT(run.frameOf(kStateResults), 0) << e2e::pathText(run.path());
        }
    }
}
