// A race frame after the countdown allocates nothing: the race-frame benchmark's ride (the demo
// race against five opponents on the first track, from 20 frames after the GO, with effects
// starting, the HUD changing, stylus presses on the controls and on the air controls when the
// rider is airborne, and every frame flushed to the host) makes no managed object, takes no
// objects-heap or movable-heap byte and makes no C++ allocation in any frame. The session, its
// taps and the counters are those of the benchmark (bench/RaceSession.h).
//
// The race is ridden with the auto-straighten option on (its start value) and off. With it on
// the player is faster and crosses the finish line within the 1,000 frames, as in the
// benchmark: the frames after it are race frames too (the finish music starts, the result
// banner shows, the rider coasts to a stop) up to the one that leaves the race for the results.
//
// Each frame's allocations are read from the heaps' counts around it. A full collection runs
// before every frame, outside it: a collection the frame itself asks for (the music channel's
// change at the finish line, the one after a paint) is then inside the collector's throttle and
// skipped, so no allocation hides behind a collection of the same frame.
//
// When an allocation is made, the message says whether it came from wince/ (the host stand-in)
// or from elsewhere: each operator new of the measured frames is told apart by the functions on
// its stack, looked up in this program's own symbol table.

#include "game/base/Career.h"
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

// What the runtime and the counting operator new hold at one moment.
struct Tally {
    HeapCounts heaps;
    uint64_t news = 0;
    uint64_t winceNews = 0;
    uint64_t otherNews = 0;

    static Tally now() { return { HeapCounts::now(), test_support::newCallsOfThisThread(), s_winceNews, s_otherNews }; }
};

// What the measured frames took, summed frame by frame.
struct Taken {
    int64_t objects = 0;
    int64_t objectsBytes = 0;
    int64_t movableBytes = 0;
    uint64_t collections = 0;
    uint64_t news = 0;
    uint64_t winceNews = 0;
    uint64_t otherNews = 0;
    // The first frame that took anything, or -1.
    int firstFrame = -1;

    void add(int frame, const Tally& a, const Tally& b)
    {
        const int64_t objectsNow = int64_t(b.heaps.objects) - int64_t(a.heaps.objects);
        const int64_t objectsBytesNow = int64_t(b.heaps.objectsUsed) - int64_t(a.heaps.objectsUsed);
        const int64_t movableNow = int64_t(b.heaps.movableUsed) - int64_t(a.heaps.movableUsed);
        const uint64_t collectionsNow = b.heaps.collections - a.heaps.collections;
        const uint64_t newsNow = b.news - a.news;
        if (firstFrame < 0 && (objectsNow || objectsBytesNow || movableNow || collectionsNow || newsNow))
            firstFrame = frame;
        objects += objectsNow;
        objectsBytes += objectsBytesNow;
        movableBytes += movableNow;
        collections += collectionsNow;
        news += newsNow;
        winceNews += b.winceNews - a.winceNews;
        otherNews += b.otherNews - a.otherNews;
    }
};

struct Case {
    const char* name;
    int8_t autoStraighten;
    // Whether the player crosses the finish line within the frames.
    bool finishes;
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

    ObjectManager& collector = tolv::Runtime::current()->objects();
    session.watchRaceActivity();
    s_winceNews = s_otherNews = 0;
    const int32_t trickScoreBefore = Career::score;
    Taken taken;
    int frames = 0;
    int finishFrame = -1;
    test_support::setNewHookOfThisThread(attributeNew);
    while (frames < kFrames) {
        collector.gc(ObjectManager::kFlagForce);
        const Tally before = Tally::now();
        session.stepWatched();
        const Tally after = Tally::now();
        // The frame that leaves the race for the results belongs to them.
        if (!RaceSession::racing())
            break;
        taken.add(frames, before, after);
        if (finishFrame < 0 && RaceStatics::raceOver)
            finishFrame = frames;
        ++frames;
    }
    test_support::setNewHookOfThisThread(nullptr);

    EXPECT_EQ(session.nullPointers(), 0u) << session.lastLog();
    // The frames did what the benchmark's do: effects started and the stylus touched the
    // controls; with the option on, as the benchmark rides, tricks scored, the finish line came
    // and the race ran on after it (without the option the rider lands none of the tricks).
    EXPECT_GE(session.effects(), 5u);
    EXPECT_GE(session.presses(), 15u);
    EXPECT_GE(session.controlPresses(), 10u);
    if (GetParam().finishes) {
        EXPECT_GT(Career::score - trickScoreBefore, 0) << "no trick scored";
        EXPECT_GE(finishFrame, 0) << "the finish line was not crossed in " << frames << " frames";
        EXPECT_GE(frames - finishFrame, 50) << "the race after the finish line ended after " << frames - finishFrame << " frames";
    } else {
        EXPECT_EQ(frames, kFrames) << "states " << session.statePath();
        EXPECT_LT(finishFrame, 0) << "the finish line came at frame " << finishFrame;
    }

    EXPECT_EQ(taken.firstFrame, -1) << "the first frame that took anything: " << taken.firstFrame << " (the finish line at "
                                    << finishFrame << ")";
    EXPECT_EQ(taken.collections, 0u);
    EXPECT_EQ(taken.objects, 0) << "managed objects made";
    EXPECT_EQ(taken.objectsBytes, 0) << "objects-heap bytes";
    EXPECT_EQ(taken.movableBytes, 0) << "movable-heap bytes";
    EXPECT_EQ(taken.winceNews + taken.otherNews, taken.news) << "every C++ allocation was attributed";
    EXPECT_EQ(taken.news, 0u) << "C++ allocations: " << taken.winceNews << " in wince/, " << taken.otherNews << " elsewhere";
}

// Off, the race runs all 1,000 frames before the finish line; on, the finish line comes at about
// frame 880 and the race runs on to the end of the 1,000 frames.
INSTANTIATE_TEST_SUITE_P(AutoStraighten, RaceFrameAllocationTest,
                         ::testing::Values(Case { "Off", 0, false }, Case { "On", 1, true }),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}
