// The damage run: the demo archive with one resource damaged at a time, each played by the program
// itself, headless, through the boot, the menus, a quick race and its results. Whatever the
// damage, a run must end in one of two ways: a clean run (status 0) or a clean stop (status 3,
// the refusal on the console), never with a fault of the game (status 4, a signal) nor with a
// null reference, a division by zero or an index out of range in the log.
//
// The cases are drawn from a fixed seed, so case N is the same damage in every run. CI plays
// the first kDefaultCases; QM_DAMAGE_CASES=N plays N, and QM_DAMAGE_CASE=N plays case N alone and
// keeps its folders (their paths are printed) to replay it:
//   build/quellmark --headless --log --frames 2200 --data DATA --save SAVE --script SCRIPT

#include "game/machine/FrameDriver.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/BarWriter.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/PackWriter.h"
#include "runtime/StringConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSeed = 0x5EED4701;
constexpr int kDefaultCases = 32;
constexpr int64_t kFrames = 2200;

// Boot, the sound question, the title, the main menu's quick race, the first track, the ready
// screen and a race ridden without steering; on the demo archive the results show from frame
// 2086 on.
const char kScript[] = R"(8000 down 320 270
8050 up 320 270
20000 down 240 320
20050 up 240 320
26000 down 480 34
26050 up 480 34
30000 down 148 290
30050 up 148 290
32000 down 148 290
32050 up 148 290
50000 down 320 240
50050 up 320 240
55000 down 320 240
55050 up 320 240
)";

enum class Kind { PackHeader, Rider, Startup, Sound, Track, Text, Sprite, Font };

struct KindInfo {
    Kind kind;
    const char* name;
    // The pack whose entries this kind damages (a random pack for the headers).
    int32_t packConstant;
    // Whether the loaders of this kind refuse their damage cleanly, so a case's status and log
    // are asserted; a kind not yet settled only has to end without a crash, and what happened
    // is printed.
    bool settled;
};

const KindInfo kKinds[] = {
    { Kind::PackHeader, "pack header", -1, true },
    { Kind::Rider, "rider parameters", tolv::sc::kRiderPack, true },
    { Kind::Startup, "start-up tables", tolv::sc::kStartupPack, true },
    { Kind::Sound, "sounds", tolv::sc::kSoundPack, true },
    { Kind::Track, "tracks", tolv::sc::kTrackPack, true },
    { Kind::Text, "texts", tolv::sc::kTextPack, true },
    { Kind::Sprite, "sprites", tolv::sc::kSpritePack, true },
    { Kind::Font, "fonts", tolv::sc::kFontPack, true },
};

// The packs every game needs; a damaged header of any of them is a header case.
const int32_t kHeaderPacks[] = { tolv::sc::kStartupPack, tolv::sc::kTextPack, tolv::sc::kSoundPack, tolv::sc::kRiderPack,
                                 tolv::sc::kTrackPack, tolv::sc::kSpritePack, tolv::sc::kFontPack };

enum class Damage { BitFlip, Run, Truncate, Insert, Extreme, Swap, Empty };

// What the log says when the game's own code goes wrong.
const char* const kFaultMarks[] = {
    "NullPointer", "ArithmeticException", "ArrayIndexOutOfBounds", "Array index out of range", "IndexOutOfBounds",
    "check cast", "length of array should be >= 0", "stacktrace:", "uncaught exception",
    "an exception left game state", "a throwable ended the frame loop",
};

std::vector<uint8_t> readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string utf8(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += static_cast<char>(c < 0x80 ? c : '?');
    return out;
}

// The demo archive as resources by name, in index order, with its pack names.
struct Demo {
    std::vector<std::pair<std::u16string, std::vector<uint8_t>>> resources;
    std::vector<std::u16string> constants;

    static const Demo& get()
    {
        static const Demo demo = [] {
            Demo d;
            const std::vector<uint8_t> archive = readBytes(QM_DEMO_ARCHIVE);
            const tools::ArchiveIndex index = tools::readArchiveIndex(archive);
            for (const tools::ArchiveRecord& record : index.records) {
                auto data = tools::entryData(archive, record);
                d.resources.emplace_back(record.name, data ? std::vector<uint8_t>(data->begin(), data->end()) : std::vector<uint8_t> {});
            }
            d.constants = tools::readConstants(tools::readArchiveEntry(archive, "/constants.bin"));
            return d;
        }();
        return demo;
    }

    // The index of the resource a lookup of `name` finds (one leading '/' dropped); -1 if none.
    int find(std::u16string name) const
    {
        if (!name.empty() && name[0] == u'/')
            name.erase(0, 1);
        for (size_t i = 0; i < resources.size(); ++i) {
            std::u16string stored = resources[i].first;
            if (!stored.empty() && stored[0] == u'/')
                stored.erase(0, 1);
            if (stored == name)
                return static_cast<int>(i);
        }
        return -1;
    }

    std::u16string packName(int32_t constant) const { return constants.at(static_cast<size_t>(constant)); }
};

// A pack of the archive, entry by entry, and the resources that hold its files.
struct Pack {
    std::vector<int> files; // resource index of file 0 (the base), 1, ...
    std::vector<int32_t> firstEntries;
    struct Entry {
        bool empty = true;
        uint8_t format = 0;
        std::vector<uint8_t> payload;
    };
    std::vector<Entry> entries;

    static Pack read(const Demo& demo, int32_t constant)
    {
        Pack pack;
        const std::u16string name = demo.packName(constant);
        const std::u16string separator = demo.packName(tolv::sc::kSubPackSeparator);
        const int base = demo.find(name);
        if (base < 0)
            return pack;
        pack.files.push_back(base);
        const int32_t count = tools::packFileCount(demo.resources[static_cast<size_t>(base)].second);
        for (int32_t i = 1; i < count; ++i)
            pack.files.push_back(demo.find(tools::subPackName(name, separator, i)));
        std::vector<std::span<const uint8_t>> spans;
        for (int file : pack.files)
            spans.emplace_back(demo.resources.at(static_cast<size_t>(file)).second);
        const tools::PackContents contents = tools::readPack(spans);
        pack.firstEntries = contents.firstEntries;
        for (const tools::PackEntryView& view : contents.entries) {
            Entry e;
            e.empty = !view.format.has_value();
            e.format = view.format.value_or(0);
            e.payload.assign(view.payload.begin(), view.payload.end());
            pack.entries.push_back(std::move(e));
        }
        return pack;
    }

    tools::PackFiles write() const
    {
        tools::PackWriter writer;
        for (size_t i = 0; i < entries.size(); ++i) {
            for (size_t f = 1; f < firstEntries.size(); ++f) {
                if (firstEntries[f] == static_cast<int32_t>(i))
                    writer.splitAt(static_cast<int32_t>(i));
            }
            if (entries[i].empty)
                writer.addEmpty();
            else
                writer.add(entries[i].format, entries[i].payload);
        }
        return writer.finish();
    }
};

struct Case {
    int number = 0;
    const KindInfo* kind = nullptr;
    std::string what;
    std::string packName; // as the game names it, without the leading '/'
    std::vector<std::pair<std::u16string, std::vector<uint8_t>>> resources;
};

// Damages `bytes` in [from, to) by `damage`, the place and values drawn from `rng`; a note says what.
std::string damageBytes(std::vector<uint8_t>& bytes, size_t from, size_t to, Damage damage, std::mt19937& rng)
{
    to = std::min(to, bytes.size());
    if (from >= to)
        return "nothing to damage";
    const size_t at = from + rng() % (to - from);
    switch (damage) {
    case Damage::BitFlip: {
        const int bit = static_cast<int>(rng() % 8);
        bytes[at] ^= static_cast<uint8_t>(1u << bit);
        return "bit " + std::to_string(bit) + " flipped at byte " + std::to_string(at);
    }
    case Damage::Run: {
        static const uint8_t kValues[] = { 0x00, 0xFF, 0x7F, 0x80 };
        const uint8_t value = kValues[rng() % 4];
        const size_t length = 1 + rng() % 8;
        for (size_t k = at; k < std::min(to, at + length); ++k)
            bytes[k] = value;
        char note[64];
        std::snprintf(note, sizeof note, "%zu bytes of 0x%02X at byte %zu", length, value, at);
        return note;
    }
    case Damage::Truncate:
        bytes.resize(at);
        return "cut at byte " + std::to_string(at);
    case Damage::Insert: {
        const size_t length = 1 + rng() % 3;
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), length, static_cast<uint8_t>(rng()));
        return std::to_string(length) + " bytes inserted at byte " + std::to_string(at);
    }
    default: {
        // A count, size or offset set to an extreme: 16 or 32 bits of 0, all ones, or the sign.
        static const uint32_t kValues[] = { 0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x7FFF, 0x8000, 0xFFFF };
        const uint32_t value = kValues[rng() % 7];
        const size_t width = value > 0xFFFF || rng() % 2 ? 4 : 2;
        for (size_t k = 0; k < width && at + k < bytes.size(); ++k)
            bytes[at + k] = static_cast<uint8_t>(value >> (8 * k));
        char note[64];
        std::snprintf(note, sizeof note, "%zu bytes set to 0x%X at byte %zu", width, value, at);
        return note;
    }
    }
}

// The entries of the track pack the quick race on the first track reads.
const std::vector<int32_t>& raceTrackEntries()
{
    static const std::vector<int32_t> entries = { 0 };
    return entries;
}

Case makeCase(int number)
{
    const Demo& demo = Demo::get();
    std::mt19937 rng(kSeed + static_cast<uint32_t>(number));
    Case c;
    c.number = number;
    c.kind = &kKinds[static_cast<size_t>(number) % std::size(kKinds)];
    c.resources = demo.resources;
    const Damage damages[] = { Damage::BitFlip, Damage::Run, Damage::Truncate, Damage::Insert, Damage::Extreme, Damage::Swap, Damage::Empty };

    if (c.kind->kind == Kind::PackHeader) {
        const int32_t constant = kHeaderPacks[rng() % std::size(kHeaderPacks)];
        const int file = demo.find(demo.packName(constant));
        std::vector<uint8_t>& bytes = c.resources.at(static_cast<size_t>(file)).second;
        // The header and the base file's offset table.
        const int32_t files = tools::packFileCount(bytes);
        const int32_t entries = bytes.size() >= 2 ? bytes[0] | bytes[1] << 8 : 0;
        const int32_t firstOfNext = files > 1 ? (bytes[6] | bytes[7] << 8) : entries;
        const size_t tableEnd = 4 + 2 * static_cast<size_t>(files) + 4 * (static_cast<size_t>(firstOfNext) + 1);
        const Damage damage = damages[rng() % 5];
        c.packName = utf8(demo.packName(constant));
        c.what = c.packName + " header: " + damageBytes(bytes, 0, tableEnd, damage, rng);
        return c;
    }

    Pack pack = Pack::read(demo, c.kind->packConstant);
    c.packName = utf8(demo.packName(c.kind->packConstant));
    std::vector<int32_t> candidates;
    for (size_t i = 0; i < pack.entries.size(); ++i) {
        if (!pack.entries[i].empty)
            candidates.push_back(static_cast<int32_t>(i));
    }
    if (c.kind->kind == Kind::Track)
        candidates = raceTrackEntries();
    const int32_t entry = candidates.at(rng() % candidates.size());
    const Damage damage = damages[rng() % std::size(damages)];
    Pack::Entry& target = pack.entries[static_cast<size_t>(entry)];
    std::string note;
    if (damage == Damage::Swap) {
        int32_t other = entry;
        while (pack.entries.size() > 1 && other == entry)
            other = static_cast<int32_t>(rng() % pack.entries.size());
        std::swap(target, pack.entries[static_cast<size_t>(other)]);
        note = "swapped with entry " + std::to_string(other);
    } else if (damage == Damage::Empty) {
        target = Pack::Entry {};
        note = "emptied";
    } else {
        note = damageBytes(target.payload, 0, target.payload.size(), damage, rng);
    }
    const tools::PackFiles files = pack.write();
    for (size_t f = 0; f < pack.files.size() && f < files.fileCount(); ++f)
        c.resources.at(static_cast<size_t>(pack.files[f])).second = files.file(f);
    c.what = c.packName + " entry " + std::to_string(entry) + ": " + note;
    return c;
}

struct Outcome {
    int status = -1;
    bool signalled = false;
    std::string log;
    std::string console;
    std::vector<std::string> faults;
};

Outcome play(const Case& c, const fs::path& folder)
{
    const fs::path data = folder / "data";
    const fs::path save = folder / "save";
    fs::create_directories(data);
    fs::create_directories(save);
    tools::ArchiveWriter archive;
    for (const auto& [name, bytes] : c.resources)
        archive.addUnchecked(name, bytes);
    const std::vector<uint8_t> bytes = archive.finish();
    std::ofstream(data / "data.bar", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(folder / "race.script") << kScript;

    const std::string command = std::string(QM_QUELLMARK_BINARY) + " --headless --log --frames " + std::to_string(kFrames)
        + " --data '" + data.string() + "' --save '" + save.string() + "' --script '" + (folder / "race.script").string()
        + "' >/dev/null 2>'" + (folder / "console.txt").string() + "'";
    const int status = std::system(command.c_str());
    Outcome out;
    out.signalled = !WIFEXITED(status);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    out.log = readText(save / "log.txt");
    out.console = readText(folder / "console.txt");
    std::istringstream lines(out.log);
    std::string line;
    while (std::getline(lines, line)) {
        for (const char* mark : kFaultMarks) {
            if (line.find(mark) != std::string::npos) {
                out.faults.push_back(line);
                break;
            }
        }
    }
    return out;
}

// The states the run entered, from the log's "frame F: A -> B (return R)" lines.
std::vector<int32_t> statesEntered(const std::string& log)
{
    std::vector<int32_t> states;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        int64_t frame = 0;
        int from = 0;
        int to = 0;
        if (std::sscanf(line.c_str(), "frame %lld: %d -> %d", reinterpret_cast<long long*>(&frame), &from, &to) == 3)
            states.push_back(to);
    }
    return states;
}

// A case of one chosen damage, made by `damage` on the demo's resources.
Case chosenCase(const char* what, int32_t packConstant, const std::function<void(Pack&, std::vector<uint8_t>& base)>& damage)
{
    const Demo& demo = Demo::get();
    Case c;
    c.what = what;
    c.packName = utf8(demo.packName(packConstant));
    c.resources = demo.resources;
    Pack pack = Pack::read(demo, packConstant);
    std::vector<uint8_t> base;
    damage(pack, base);
    const tools::PackFiles files = pack.write();
    for (size_t f = 0; f < pack.files.size() && f < files.fileCount(); ++f)
        c.resources.at(static_cast<size_t>(pack.files[f])).second = files.file(f);
    if (!base.empty())
        c.resources.at(static_cast<size_t>(pack.files[0])).second = base;
    return c;
}

int caseCount()
{
    const char* count = std::getenv("QM_DAMAGE_CASES");
    return count && *count ? std::max(1, std::atoi(count)) : kDefaultCases;
}

int countOf(const std::string& text, const std::string& needle)
{
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

}

TEST(DamageRun, EveryDamagedResourceEndsInACleanRunOrACleanStop)
{
    ASSERT_TRUE(fs::exists(QM_DEMO_ARCHIVE)) << "the demo archive has not been built";
    std::vector<int> numbers;
    const char* single = std::getenv("QM_DAMAGE_CASE");
    if (single && *single) {
        numbers.push_back(std::atoi(single));
    } else {
        for (int n = 0; n < caseCount(); ++n)
            numbers.push_back(n);
    }
    std::map<std::string, int> stops;
    std::map<std::string, int> runs;
    for (int number : numbers) {
        const Case c = makeCase(number);
        SCOPED_TRACE("case " + std::to_string(number) + " (" + c.kind->name + "): " + c.what);
        std::string pattern = (fs::temp_directory_path() / "qm-damage-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        const fs::path folder = pattern;
        const Outcome out = play(c, folder);
        if (single && *single)
            std::printf("case %d: %s\n  folder %s, status %d\n", number, c.what.c_str(), folder.string().c_str(), out.status);
        else
            fs::remove_all(folder);

        // Every kind: the program ends by its own hand, not by a signal.
        EXPECT_FALSE(out.signalled) << out.console;
        if (!c.kind->settled) {
            std::printf("case %d (%s, not settled): %s -> status %d, %zu fault lines\n", number, c.kind->name,
                        c.what.c_str(), out.status, out.faults.size());
            continue;
        }
        EXPECT_NE(out.status, FrameDriver::kExitFault) << out.console;
        EXPECT_TRUE(out.faults.empty()) << out.faults.size() << " fault lines, the first: " << out.faults.front();
        if (out.status == FrameDriver::kExitDamagedData) {
            // A clean stop: the refusal names the damaged pack, in the log and on the console.
            EXPECT_NE(out.console.find("its data is damaged"), std::string::npos) << out.console;
            EXPECT_NE(out.console.find(c.packName), std::string::npos) << out.console;
            EXPECT_EQ(countOf(out.log, "FrameDriver: the game stops"), 1);
            ++stops[c.kind->name];
        } else {
            EXPECT_EQ(out.status, 0) << out.console;
            ++runs[c.kind->name];
        }
        // A refused entry is told once per load, not once per frame.
        EXPECT_LE(countOf(out.log, "refused"), 8) << out.log.substr(0, 4000);
    }
    for (const KindInfo& kind : kKinds)
        std::printf("%-17s %3d clean runs, %3d clean stops\n", kind.name, runs[kind.name], stops[kind.name]);
}

// One damage of each of these kinds, chosen to reach what the game relies on, and its outcome.
TEST(DamageRun, ChosenDamageEndsAsTheRulingSays)
{
    ASSERT_TRUE(fs::exists(QM_DEMO_ARCHIVE)) << "the demo archive has not been built";
    constexpr int32_t kResults = 42;
    struct Chosen {
        Case c;
        int status;
        const char* line; // in the log (and, for a stop, on the console)
    };
    const Chosen table[] = {
        { chosenCase("the square-root table cut to 40 bytes", tolv::sc::kStartupPack,
                     [](Pack& p, std::vector<uint8_t>&) { p.entries[1].payload.resize(40); }),
          FrameDriver::kExitDamagedData, "pack /startup.pk, entry 1 refused: no square-root table" },
        { chosenCase("the cosine table emptied", tolv::sc::kStartupPack, [](Pack& p, std::vector<uint8_t>&) { p.entries[0] = Pack::Entry {}; }),
          FrameDriver::kExitDamagedData, "pack /startup.pk" },
        // Entry 0's extents start after flag, scale, rate, five mode speeds, the step count and
        // eight speed steps: byte 32 is the lateral inertia.
        { chosenCase("the rider's lateral inertia 0", tolv::sc::kRiderPack, [](Pack& p, std::vector<uint8_t>&) { p.entries[0].payload.at(32) = 0; }),
          0, "loadPlayerParams: pack /rider.pk, entry 0: the lateral inertia (extent 1) is 0, and the steering divides by it" },
        // The extents are bytes 32 to 46: the entry ends inside them.
        { chosenCase("the rider's entry cut inside its extents", tolv::sc::kRiderPack,
                     [](Pack& p, std::vector<uint8_t>&) { p.entries[0].payload.resize(40); }),
          0, "loadPlayerParams: pack /rider.pk, entry 0 ends inside the extents" },
        // The rider pack's file ends right behind entry 0's format byte (its offset follows E, S
        // and F): every field reads as 0xFF, values a whole entry may hold, and the race is run.
        { chosenCase("the rider pack cut behind entry 0's format byte", tolv::sc::kRiderPack,
                     [](Pack& p, std::vector<uint8_t>& base) {
                         base = p.write().base;
                         const size_t at = 4 + 2 * static_cast<size_t>(base.at(2) | base.at(3) << 8);
                         base.resize((base.at(at) | base.at(at + 1) << 8 | base.at(at + 2) << 16) + 1u);
                     }),
          0, "pack /rider.pk: entry 0 ends past the end of file 0" },
        // The base file's first offset (after E, S and F[0]) beyond the file: entry 0 alone is
        // refused, and the other sounds play.
        { chosenCase("the sound pack's offset table", tolv::sc::kSoundPack,
                     [](Pack& p, std::vector<uint8_t>& base) {
                         base = p.write().base;
                         base[6] = base[7] = base[8] = 0xFF;
                         base[9] = 0x7F;
                     }),
          FrameDriver::kExitDamagedData, "pack /sound.pk: entry 0 " },
        // The sound pack's header: its one file starts past its entries, so no file has an
        // offset table and the pack is refused whole.
        { chosenCase("the sound pack's header", tolv::sc::kSoundPack,
                     [](Pack& p, std::vector<uint8_t>& base) {
                         base = p.write().base;
                         base[4] = 0xFF;
                         base[5] = 0x7F;
                     }),
          FrameDriver::kExitDamagedData, "pack /sound.pk: damaged header" },
        // Its player makes what it can of it; nothing is refused.
        { chosenCase("the track-map music cut short", tolv::sc::kSoundPack,
                     [](Pack& p, std::vector<uint8_t>&) { p.entries[1].payload.resize(p.entries[1].payload.size() / 2); }),
          0, "" },
        // The scene header's texture depth divisor, a big-endian u16 at byte 52: the texture
        // builder leaves the texture out, and the race is run.
        { chosenCase("the first track's texture depth divisor 0", tolv::sc::kTrackPack,
                     [](Pack& p, std::vector<uint8_t>&) { p.entries[0].payload.at(52) = p.entries[0].payload.at(53) = 0; }),
          0, "Track texture depth divisor is 0: texture 0 not pre-scaled" },
        // Past the 85-byte scene header, inside the lists that follow it. (A cut behind the
        // route the race reads goes unnoticed: the loader reads no further.)
        { chosenCase("the first track cut at byte 100", tolv::sc::kTrackPack,
                     [](Pack& p, std::vector<uint8_t>&) { p.entries[0].payload.resize(100); }),
          FrameDriver::kExitDamagedData, "pack /track.pk, track entry 0: more templates than the entry has bytes for" },
    };
    for (const Chosen& chosen : table) {
        SCOPED_TRACE(chosen.c.what);
        std::string pattern = (fs::temp_directory_path() / "qm-damage-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        const Outcome out = play(chosen.c, pattern);
        fs::remove_all(pattern);
        EXPECT_EQ(out.status, chosen.status) << out.console;
        EXPECT_TRUE(out.faults.empty()) << out.faults.size() << " fault lines, the first: " << out.faults.front();
        if (*chosen.line)
            EXPECT_EQ(countOf(out.log, chosen.line), chosen.status == 0 ? 1 : 2) << out.log.substr(0, 6000);
        else
            EXPECT_EQ(countOf(out.log, "refused"), 0) << out.log.substr(0, 6000);
        const std::vector<int32_t> states = statesEntered(out.log);
        if (chosen.status == 0) {
            EXPECT_NE(std::find(states.begin(), states.end(), kResults), states.end()) << "the race is run to its results";
            EXPECT_TRUE(out.console.empty()) << out.console;
        } else {
            EXPECT_EQ(std::find(states.begin(), states.end(), kResults), states.end());
            EXPECT_NE(out.console.find(std::string("quellmark: the game stopped because its data is damaged: ")), std::string::npos) << out.console;
            EXPECT_NE(out.console.find(chosen.line), std::string::npos) << out.console;
        }
    }
}
