// Resource pack reading: a 200 KB pack entry read byte by byte through the pack reader (each byte
// through ResourceInputStream and the file stream) and in blocks, and the text pack's
// load-and-decode of the demo archive's front-end table.

#include "classlib/io/ProductPaths.h"
#include "classlib/io/ResourceInputStream.h"
#include "game/base/PackReader.h"
#include "game/base/TextPack.h"
#include "game/machine/StartUp.h"
#include "runtime/Arrays.h"
#include "runtime/Runtime.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "tools/formats/BarWriter.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/PackWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

constexpr int32_t kEntryBytes = 200 * 1024;

// The set-up cannot go on: says why, then ends the program with a failure.
[[noreturn]] void stop(const std::string& why)
{
    std::fprintf(stderr, "bench_packs: %s\n", why.c_str());
    std::exit(1);
}

// One runtime for the whole program, over a data folder holding an archive with the entries of
// the demo archive the build made (build/data/data.bar) and a pack of one 200 KB entry.
struct Setup {
    Setup()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "QmBenchPacks-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            stop("no temporary folder " + pattern);
        folder = pattern;
        ProductPaths::setDataFolder(folder.string());

        // The demo archive the build made, every entry copied as it is stored.
        const tools::ArchiveFile demo = tools::readArchiveFile(QM_DEMO_ARCHIVE);
        if (!demo.error.empty() || !demo.index.ok())
            stop(std::string("the demo archive ") + QM_DEMO_ARCHIVE + " cannot be read: " + demo.error);
        tools::ArchiveWriter archive;
        for (const tools::ArchiveRecord& record : demo.index.records) {
            const auto data = tools::entryData(demo.bytes, record);
            if (!data)
                stop("an entry of the demo archive lies outside the file");
            archive.addUnchecked(record.name, std::vector<uint8_t>(data->begin(), data->end()));
        }
        std::vector<std::u16string> pool;
        if (demo.index.find("/constants.bin"))
            pool = tools::readConstants(tools::readArchiveEntry(demo.bytes, "/constants.bin"));
        if (pool.empty())
            stop("the demo archive has no constant pool");
        tools::PackWriter big;
        std::vector<uint8_t> payload(kEntryBytes);
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
        big.add(0, payload);
        archive.add("big.pk", big.finish().base);
        const std::vector<uint8_t> bytes = archive.finish();
        std::ofstream(folder / ProductPaths::kArchiveName, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

        StaticClass::setPoolLoader([pool] {
            ObjectArray* array = ObjectArray::create(static_cast<int32_t>(pool.size()));
            if (!array)
                return false;
            StaticClass::setPool(array);
            for (size_t i = 0; i < pool.size(); ++i) {
                String* text = tolv::newString(std::u16string_view(pool[i]));
                if (!text)
                    return false;
                text->collectable = 0;
                array->set(static_cast<int32_t>(i), text);
            }
            return true;
        });
        StartUp::registerGame();
        runtime = tolv::Runtime::create();
        if (!runtime)
            stop("the runtime did not start");
        TextPack::textEncoding = StaticClass::stringConstant(72);
        bigName = tolv::newString("/big.pk");
        bigName->collectable = 0;
    }
    ~Setup()
    {
        runtime->close();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    tolv::Runtime* runtime = nullptr;
    String* bigName = nullptr;
};

// Made on first use; closed at the end of main, while the runtime's per-thread state still lives.
std::unique_ptr<Setup> g_setup;

Setup& setup()
{
    if (!g_setup)
        g_setup = std::make_unique<Setup>();
    return *g_setup;
}

void BM_PackEntryByteByByte(benchmark::State& state)
{
    Setup& s = setup();
    PackReader::packOpen(s.bigName);
    int64_t sum = 0;
    for (auto _ : state) {
        const int32_t size = PackReader::packSeekEntry(0);
        for (int32_t i = 0; i < size; ++i)
            sum += PackReader::packReadByte();
    }
    benchmark::DoNotOptimize(sum);
    PackReader::packClose();
    state.SetBytesProcessed(state.iterations() * kEntryBytes);
    state.counters["ns_per_byte"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEntryBytes,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PackEntryByteByByte)->Unit(benchmark::kMillisecond);

void BM_PackEntryInBlocks(benchmark::State& state)
{
    Setup& s = setup();
    const int32_t block = static_cast<int32_t>(state.range(0));
    PackReader::packOpen(s.bigName);
    ByteArray* buffer = ByteArray::create(block);
    for (auto _ : state) {
        int32_t left = PackReader::packSeekEntry(0);
        while (left > 0) {
            const int32_t n = std::min(left, block);
            PackReader::packRead(buffer, 0, n);
            left -= n;
        }
    }
    benchmark::DoNotOptimize(buffer);
    PackReader::packClose();
    state.SetBytesProcessed(state.iterations() * kEntryBytes);
    state.counters["ns_per_byte"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEntryBytes,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PackEntryInBlocks)->Arg(256)->Arg(4096)->Arg(kEntryBytes)->Unit(benchmark::kMicrosecond);

// What the game does when a screen needs its texts: free, open, seek, read, close, decode all.
void BM_TextPackLoadAndDecode(benchmark::State& state)
{
    setup();
    for (auto _ : state)
        TextPack::loadTextPackEntry(1);
    state.counters["texts"] = TextPack::textCount.get();
}
BENCHMARK(BM_TextPackLoadAndDecode)->Unit(benchmark::kMicrosecond);

void BM_GetString(benchmark::State& state)
{
    setup();
    TextPack::loadTextPackEntry(1);
    int32_t id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TextPack::getString(id));
        id = id == 291 ? 0 : id + 1;
    }
}
BENCHMARK(BM_GetString);

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_setup.reset();
    return 0;
}
