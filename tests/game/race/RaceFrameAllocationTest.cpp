// A race frame after the countdown allocates nothing: 1,000 frames of the demo race against five
// opponents, with effects starting, the HUD changing and stylus presses on the controls, make no
// managed object, take no movable-heap byte and make no C++ allocation, so no collection runs.
// The session, its taps and the counters are those of the race-frame benchmark
// (bench/RaceSession.h).
//
// The one C++ allocation left is inside wince/ (the host stand-in): the wave-out device converts
// a sound to the mixer's format the first time it is prepared and keeps that conversion for the
// sound's later starts, so an effect first heard during these frames allocates there once. Such
// allocations are counted apart; every other allocation of wince/ fails the test like any other.
// They are told apart by the functions on the stack at operator new, looked up in this program's
// own symbol table.

#include "game/race/RaceProgressStatics.h"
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
    enum Kind { Library, Wince, Conversion, Other };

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
            // The wave-out device's conversion of a sound it has not played before.
            for (const char* name : { "14convertToMixer", "12conversionOf", "7convertE" })
                if (std::strstr(mangled, name))
                    return Conversion;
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
uint64_t s_conversionNews = 0;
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
// code that asked: the first frame after operator new's that is not library code decides, unless
// a wave-out conversion is on the stack (its helpers may be inlined into one another).
void attributeNew()
{
    Frames frames;
    _Unwind_Backtrace(collectFrame, &frames);
    const uintptr_t newAddress = reinterpret_cast<uintptr_t>(static_cast<void* (*)(std::size_t)>(&::operator new));
    int i = 0;
    while (i < frames.count && s_code.functionAt(frames.pc[i] - 1) != newAddress)
        ++i;
    const int asker = i + 1;
    for (int k = asker; k < frames.count; ++k) {
        if (s_code.kindAt(frames.pc[k] - 1) == CodeMap::Conversion) {
            ++s_conversionNews;
            return;
        }
    }
    for (i = asker; i < frames.count; ++i) {
        const CodeMap::Kind kind = s_code.kindAt(frames.pc[i] - 1);
        if (kind == CodeMap::Library)
            continue;
        ++(kind == CodeMap::Wince ? s_winceNews : s_otherNews);
        return;
    }
    ++s_otherNews;
}

TEST(RaceFrameAllocationTest, ThousandRaceFramesAfterTheCountdownAllocateNothing)
{
    ASSERT_TRUE(s_code.load()) << "no symbol table in /proc/self/exe";
    RaceSession session(tolv::RuntimeConfig {}.objectsHeapSize, tolv::RuntimeConfig {}.movableHeapSize, bench_race::kRaceFrameScript);
    ASSERT_TRUE(session.runToRace()) << "states " << session.statePath();
    ASSERT_TRUE(RaceProgressStatics::opponentsEnabled) << "the race against five opponents";

    session.watchRaceActivity();
    const HeapCounts before = HeapCounts::now();
    const uint64_t newsBefore = test_support::newCallsOfThisThread();
    s_winceNews = s_conversionNews = s_otherNews = 0;
    int outOfRace = 0;
    test_support::setNewHookOfThisThread(attributeNew);
    for (int i = 0; i < kFrames; ++i) {
        session.stepWatched();
        outOfRace += !RaceSession::racing();
    }
    test_support::setNewHookOfThisThread(nullptr);
    const uint64_t news = test_support::newCallsOfThisThread() - newsBefore;
    const HeapCounts after = HeapCounts::now();

    EXPECT_EQ(outOfRace, 0) << "states " << session.statePath();
    EXPECT_EQ(session.nullPointers(), 0u) << session.lastLog();
    // The frames did what a race does: effects started and the stylus touched the controls.
    EXPECT_GE(session.effects(), 5u);
    EXPECT_GE(session.presses(), 20u);
    EXPECT_GE(session.controlPresses(), 10u);

    EXPECT_EQ(after.collections, before.collections);
    EXPECT_EQ(after.objects, before.objects) << "managed objects made";
    EXPECT_EQ(after.objectsUsed, before.objectsUsed) << "objects-heap bytes";
    EXPECT_EQ(after.movableUsed, before.movableUsed) << "movable-heap bytes";
    EXPECT_EQ(s_winceNews + s_conversionNews + s_otherNews, news) << "every C++ allocation was attributed";
    EXPECT_EQ(s_otherNews, 0u) << "C++ allocations outside wince/ (" << s_winceNews << " inside)";
    EXPECT_EQ(s_winceNews, 0u) << "C++ allocations in wince/ besides the first conversion of a sound";
}

}
