// A race frame after the countdown allocates nothing: 1,000 frames of the demo race against five
// opponents, with effects starting, the HUD changing, stylus presses on the controls and every
// frame flushed to the host, make no managed object, take no movable-heap byte and make no C++
// allocation. The only collections are those every paint asks for, at most one in 2,000 ms. The
// session, its taps and the counters are those of the race-frame benchmark (bench/RaceSession.h).
//
// The race is ridden with the auto-straighten option on (its start value) and off. With it on the
// player is faster and crosses the finish line within the 1,000 frames; the frames are counted up
// to the finish line, since the finish ends the race music, plays the finish tune and opens the
// results, which allocate whatever the option.
//
// When an allocation is made, the message says whether it came from wince/ (the host stand-in)
// or from elsewhere: each operator new of the measured frames is told apart by the functions on
// its stack, looked up in this program's own symbol table.

#include "game/base/GameTables.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "bench/RaceSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <link.h>
#include <unwind.h>
#include <vector>

namespace {

using bench_race::HeapCounts;
using bench_race::RaceSession;

constexpr int kFrames = 1000;

// The functions of this program by address, each marked as C++ library code (std::, the
// allocation functions), wince/ code, or other.
class CodeMap {
public:
    enum Kind { Library, Wince, Other };

    bool load()
    {
        std::ifstream file("/proc/self/exe", std::ios::binary);
        const std::vector<char> image { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
        if (image.size() < sizeof(Elf64_Ehdr))
            return false;
        const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
        const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
        const uintptr_t base = loadBase();
        for (int i = 0; i < header->e_shnum; ++i) {
            if (sections[i].sh_type != SHT_SYMTAB)
                continue;
            const auto* symbols = reinterpret_cast<const Elf64_Sym*>(image.data() + sections[i].sh_offset);
            const char* names = image.data() + sections[sections[i].sh_link].sh_offset;
            for (size_t k = 0; k < sections[i].sh_size / sizeof(Elf64_Sym); ++k) {
                const Elf64_Sym& symbol = symbols[k];
                if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_size == 0)
                    continue;
                const uintptr_t start = base + symbol.st_value;
                m_ranges.push_back({ start, start + symbol.st_size, kindOf(names + symbol.st_name) });
            }
        }
        std::sort(m_ranges.begin(), m_ranges.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
        return !m_ranges.empty();
    }

    // Code outside this program (the shared C++ library, the sanitizer's run-time) is library.
    Kind kindAt(uintptr_t pc) const
    {
        const Range* r = rangeAt(pc);
        return r ? r->kind : Library;
    }
    // The start of the function of this program that holds pc, or 0.
    uintptr_t functionAt(uintptr_t pc) const
    {
        const Range* r = rangeAt(pc);
        return r ? r->begin : 0;
    }

private:
    struct Range {
        uintptr_t begin, end;
        Kind kind;
    };

    const Range* rangeAt(uintptr_t pc) const
    {
        auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), pc, [](uintptr_t p, const Range& r) { return p < r.begin; });
        if (it == m_ranges.begin() || pc >= std::prev(it)->end)
            return nullptr;
        return &*std::prev(it);
    }

    static uintptr_t loadBase()
    {
        uintptr_t base = 0;
        // The first object reported is the program itself.
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* out) {
                *static_cast<uintptr_t*>(out) = info->dlpi_addr;
                return 1;
            },
            &base);
        return base;
    }

    static Kind kindOf(const char* mangled)
    {
        if (std::strstr(mangled, "N5wince") || std::strncmp(mangled, "_ZN5wince", 9) == 0) {
            if (std::strncmp(mangled, "_ZNSt", 5) == 0)
                return Library;
            return Wince;
        }
        for (const char* prefix : { "_ZNSt", "_ZNKSt", "_ZSt", "_ZN9__gnu_cxx", "_ZNK9__gnu_cxx", "_Zn", "_Zd" })
            if (std::strncmp(mangled, prefix, std::strlen(prefix)) == 0)
                return Library;
        return Other;
    }

    std::vector<Range> m_ranges;
};

CodeMap s_code;
// The C++ allocations of the measured frames by where they were made.
uint64_t s_winceNews = 0;
uint64_t s_otherNews = 0;

struct Frames {
    uintptr_t pc[32];
    int count = 0;
};

_Unwind_Reason_Code collectFrame(_Unwind_Context* context, void* out)
{
    auto* frames = static_cast<Frames*>(out);
    if (frames->count == 32)
        return _URC_END_OF_STACK;
    frames->pc[frames->count++] = _Unwind_GetIP(context);
    return _URC_NO_REASON;
}

// The frames are: this hook, operator new, then the C++ library's allocator code, then the
// code that asked: the first frame after operator new's that is not library code decides.
void attributeNew()
{
    Frames frames;
    _Unwind_Backtrace(collectFrame, &frames);
    const uintptr_t newAddress = reinterpret_cast<uintptr_t>(static_cast<void* (*)(std::size_t)>(&::operator new));
    int i = 0;
    while (i < frames.count && s_code.functionAt(frames.pc[i] - 1) != newAddress)
        ++i;
    for (++i; i < frames.count; ++i) {
        const CodeMap::Kind kind = s_code.kindAt(frames.pc[i] - 1);
        if (kind == CodeMap::Library)
            continue;
        ++(kind == CodeMap::Wince ? s_winceNews : s_otherNews);
        return;
    }
    ++s_otherNews;
}

// What the measured frames took, read after each frame.
struct Tally {
    HeapCounts heaps;
    uint64_t news = 0;
    uint64_t winceNews = 0;
    uint64_t otherNews = 0;

    static Tally now() { return { HeapCounts::now(), test_support::newCallsOfThisThread(), s_winceNews, s_otherNews }; }
};

struct Case {
    const char* name;
    int8_t autoStraighten;
    // The fewest frames the race must run before the finish line.
    int leastFrames;
};

class RaceFrameAllocationTest : public ::testing::TestWithParam<Case> { };

TEST_P(RaceFrameAllocationTest, RaceFramesAfterTheCountdownAllocateNothing)
{
    ASSERT_TRUE(s_code.load()) << "no symbol table in /proc/self/exe";
    RaceSession session(tolv::RuntimeConfig {}.objectsHeapSize, tolv::RuntimeConfig {}.movableHeapSize, bench_race::kRaceFrameScript);
    ASSERT_TRUE(session.runToRace()) << "states " << session.statePath();
    ASSERT_TRUE(RaceProgressStatics::opponentsEnabled) << "the race against five opponents";
    // On from start-up, so the countdown and the race's start ran with it; turned off once the race
    // runs, as a player turns it off in the pause menu.
    ASSERT_EQ(GameTables::optionFlag3, 1) << "the option's start value";
    GameTables::optionFlag3 = GetParam().autoStraighten;

    session.watchRaceActivity();
    s_winceNews = s_otherNews = 0;
    const Tally before = Tally::now();
    Tally after = before;
    int frames = 0;
    int outOfRace = 0;
    test_support::setNewHookOfThisThread(attributeNew);
    while (frames < kFrames) {
        session.stepWatched();
        if (RaceStatics::raceOver)
            break;
        after = Tally::now();
        ++frames;
        outOfRace += !RaceSession::racing();
    }
    test_support::setNewHookOfThisThread(nullptr);
    const uint64_t news = after.news - before.news;
    const uint64_t winceNews = after.winceNews - before.winceNews;
    const uint64_t otherNews = after.otherNews - before.otherNews;

    EXPECT_GE(frames, GetParam().leastFrames);
    EXPECT_EQ(outOfRace, 0) << "states " << session.statePath();
    EXPECT_EQ(session.nullPointers(), 0u) << session.lastLog();
    // The frames did what a race does: effects started and the stylus touched the controls.
    EXPECT_GE(session.effects(), 5u);
    EXPECT_GE(session.presses(), 15u);
    EXPECT_GE(session.controlPresses(), 10u);

    // A frame is 50 ms of the session's clock.
    EXPECT_LE(after.heaps.collections - before.heaps.collections, uint32_t(frames) * 50 / 2000 + 1)
        << "only the paint's collections, at most one in 2,000 ms";
    EXPECT_EQ(after.heaps.objects, before.heaps.objects) << "managed objects made";
    EXPECT_EQ(after.heaps.objectsUsed, before.heaps.objectsUsed) << "objects-heap bytes";
    EXPECT_EQ(after.heaps.movableUsed, before.heaps.movableUsed) << "movable-heap bytes";
    EXPECT_EQ(winceNews + otherNews, news) << "every C++ allocation was attributed";
    EXPECT_EQ(news, 0u) << "C++ allocations: " << winceNews << " in wince/, " << otherNews << " elsewhere";
}

// Off, the race runs all 1,000 frames before the finish line; on, about 870.
INSTANTIATE_TEST_SUITE_P(AutoStraighten, RaceFrameAllocationTest,
                         ::testing::Values(Case { "Off", 0, kFrames }, Case { "On", 1, 800 }),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}
