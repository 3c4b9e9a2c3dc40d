/*
 * Tests how the runtime loads its string-constant pool from the "constants.bin" entry of the data
 * folder's archive when it starts. The PoolLoading fixture installs a virtual clock and the
 * StringConstantLoader and points the data folder at a temporary folder. start creates a runtime
 * with small heaps and returns null when start-up fails, which must log the reason and leave no
 * file descriptors open. Archives are built in memory with ArchiveWriter and the constant writer,
 * then written as data.bar. The collection tests hide references and scrub the stack, so only the
 * collector's own roots decide which strings survive.
 */
#include "tests/classlib/ResourceTestSupport.h"

#include "classlib/io/ClassResources.h"
#include "classlib/io/ResourceInputStream.h"
#include "classlib/io/StringConstantLoader.h"
#include "runtime/ObjectManager.h"
#include "runtime/StringConstants.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/BarWriter.h"
#include "tools/formats/ByteWriter.h"
#include "tools/formats/ConstantPool.h"

#include <filesystem>

using namespace io_test;

namespace {

// Hides a reference from the conservative stack scan, so only the collector's own reasons keep
// the object alive.
constexpr uintptr_t kMask = 0x5A5A5A5A5A5A5A5Aull;
// XOR with a fixed mask can be undone, so reveal(hide(p)) gives back p, while the stored integer
// no longer looks like a pointer to the scan.
uintptr_t hide(Object* object) { return reinterpret_cast<uintptr_t>(object) ^ kMask; }
Object* reveal(uintptr_t hidden) { return reinterpret_cast<Object*>(hidden ^ kMask); }

// Makes an ordinary String deep in the stack and returns it hidden.
[[gnu::noinline]] uintptr_t hiddenOrdinaryString()
{
    // noinline keeps the string's creation in its own frame, so once the function returns, the
    // only live copy of the reference is the hidden one.
    return hide(tolv::newString(std::u16string_view(u"not pooled")));
}

// Clears the dead stack below the caller, where stale copies of references would otherwise keep
// objects alive through the conservative scan.
[[gnu::noinline]] void scrubStack()
{
    // volatile keeps the compiler from dropping the writes, which overwrite 32 KiB of stack below
    // the caller.
    volatile uint8_t area[32768];
    for (size_t i = 0; i < sizeof(area); ++i)
        area[i] = 0;
}

// Every archive also carries a six-byte app.jad, which one test reads back to check that the
// archive index is still usable.
std::vector<uint8_t> archiveWithConstants(const std::vector<uint8_t>& constants)
{
    tools::ArchiveWriter writer;
    writer.addText("app.jad", "A: B\r\n");
    writer.add("constants.bin", constants);
    return writer.finish();
}

// As few strings as the game's pool may hold.
std::vector<std::u16string> smallPool()
{
    std::vector<std::u16string> pool;
    // Fills exactly kMinimumPoolSize entries, cycling through "ka" to "kz", so index 5 holds "kf".
    // Two slots are then replaced: the empty-text slot is emptied and slot 7 gets non-ASCII text.
    for (int i = 0; i < tolv::sc::kMinimumPoolSize; ++i)
        pool.push_back(u"k" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
    pool[tolv::sc::kEmptyText] = u"";
    pool[7] = u"caf\u00E9 \u20AC";
    return pool;
}

}

// Starts runtimes whose pool comes from "/constants.bin" of an archive in a temporary folder.
class PoolLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is installed before any runtime exists, so the runtime's time readings follow
        // this virtual clock, which tests advance by hand.
        wince::setClock(&m_clock);
        ProductPaths::setDataFolder(m_data.path());
        // Installed so that start loads the pool through it; TearDown removes it again with
        // setPoolLoader(nullptr).
        StringConstantLoader::install();
    }

    void TearDown() override
    {
        // m_runtime is null after a failed start, so only a runtime that actually started gets
        // closed.
        if (m_runtime)
            m_runtime->close();
        StaticClass::setPoolLoader(nullptr);
        ProductPaths::setDataFolder("");
        wince::setClock(nullptr);
    }

    // torture defaults to the environment's setting; when true, a collection runs before every
    // allocation. The pointer is also kept for TearDown.
    tolv::Runtime* start(bool torture = tolv::RuntimeConfig::tortureFromEnvironment())
    {
        tolv::RuntimeConfig config;
        config.objectsHeapSize = 1 << 20;
        config.movableHeapSize = 1 << 20;
        config.torture = torture;
        m_runtime = tolv::Runtime::create(config);
        return m_runtime;
    }

    void writeArchive(const std::vector<uint8_t>& bytes) { writeFile(m_data.file("data.bar"), bytes); }

    wince::VirtualClock m_clock { 100000, 1'700'000'000'000, true };
    io_test::TempFolder m_data { "QmPool" };
    tolv::Runtime* m_runtime = nullptr;
};

TEST_F(PoolLoading, LoadsEveryConstantOfTheDemoArchive)
{
    // QM_DEMO_ARCHIVE is a path fixed at build time, and the data folder is pointed at its parent
    // so that start finds the archive. The expected strings are read from the file with the tools
    // readers, separately from the runtime's own loader.
    std::filesystem::path demo(QM_DEMO_ARCHIVE);
    ASSERT_TRUE(std::filesystem::exists(demo)) << "build the demo_archive target first";
    ProductPaths::setDataFolder(demo.parent_path().string());
    std::vector<std::u16string> expected = tools::readConstants(tools::readArchiveEntry(readFile(demo.string()), "constants.bin"));
    ASSERT_GE(expected.size(), 387u);

    ASSERT_NE(start(), nullptr);
    ObjectArray* pool = StaticClass::pool();
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->length, static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < pool->length; ++i) {
        auto* constant = static_cast<String*>(pool->get(i));
        ASSERT_NE(constant, nullptr) << i;
        EXPECT_EQ(constant->toU16String(), expected[static_cast<size_t>(i)]) << i;
        // Every loaded constant must be marked uncollectable, which is what keeps it alive even
        // outside the pool.
        EXPECT_EQ(constant->collectable, 0) << i;
    }
    // The same index yields the same object each time, not a fresh copy.
    EXPECT_EQ(StaticClass::stringConstant(5), StaticClass::stringConstant(5));
    EXPECT_EQ(StaticClass::stringConstant(tolv::sc::kEmptyText)->length(), 0);
}

TEST_F(PoolLoading, PooledStringsOutliveOrdinaryCollections)
{
    writeArchive(archiveWithConstants(tools::writeConstants(smallPool())));
    ASSERT_NE(start(), nullptr);
    String* five = StaticClass::stringConstant(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five, StaticClass::stringConstant(5)) << "the same object every time";
    EXPECT_EQ(five->toU16String(), u"kf");
    // Both the constant and a control string are hidden before the local is cleared, so the stack
    // scan keeps neither; only the uncollectable mark can keep the constant alive.
    uintptr_t pooled = hide(five);
    uintptr_t ordinary = hiddenOrdinaryString();
    five = nullptr;
    // Even out of the pool, the constant stays: it is marked uncollectable.
    StaticClass::pool()->set(5, nullptr);

    // The clock moves one millisecond past kThrottleMs so that the throttled collection is due to
    // run.
    m_clock.advance(ObjectManager::kThrottleMs + 1);
    scrubStack();
    m_runtime->objects().gc(GcFlags::Throttled);
    EXPECT_TRUE(m_runtime->objects().isRegistered(reveal(pooled)));
    EXPECT_FALSE(m_runtime->objects().isRegistered(reveal(ordinary))) << "the control String is collected";

    // The final collection disregards the uncollectable mark and frees the constant as well.
    m_runtime->objects().gc(ObjectManager::kFlagFinal);
    EXPECT_FALSE(m_runtime->objects().isRegistered(reveal(pooled))) << "the final collection frees it";
}

TEST_F(PoolLoading, CollectionsWhileLoadingKeepThePoolAndTheIndex)
{
    writeArchive(archiveWithConstants(tools::writeConstants(smallPool())));
    // Counted before start, so any descriptor that loading leaves open shows up as a difference.
    size_t before = openDescriptors();
    ASSERT_NE(start(true), nullptr) << "torture: a collection before every allocation";
    EXPECT_EQ(openDescriptors(), before) << "the index and the pool stream are closed after loading";
    std::vector<std::u16string> expected = smallPool();
    for (int32_t i = 0; i < static_cast<int32_t>(expected.size()); ++i)
        EXPECT_EQ(StaticClass::stringConstant(i)->toU16String(), expected[static_cast<size_t>(i)]);
    // The lookup only succeeds if the archive index lived through the collections run during
    // loading; all six bytes of app.jad must be available.
    java_io_InputStream* jad = ClassResources::getResourceAsStream(u"app.jad");
    ASSERT_NE(jad, nullptr) << "the archive index survived";
    EXPECT_EQ(jad->available(), 6);
}

TEST_F(PoolLoading, BadPoolsStopStartUp)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> constants; // empty: no constants.bin entry at all
        const char* logged;
    } cases[] = {
        { "missing", {}, "constants.bin: missing" },
        // Room for 400 empty strings, but the third string runs past the end.
        { "short", [] {
              // Count 400, two strings, then a length of 1000 with only 800 bytes after it, so
              // reading stops after two strings.
              tools::ByteWriter w;
              w.i32be(400);
              w.utf(u"a");
              w.utf(u"b");
              w.u16be(1000);
              for (int i = 0; i < 800; ++i)
                  w.u8('x');
              return w.take();
          }(),
            "constants.bin: read 2 of 400 strings" },
        // Every string takes its two length bytes at least: no pool of the count is made.
        { "a count the bytes cannot hold", [] {
              tools::ByteWriter w;
              // Count 400 with 6 bytes after it. Each string needs at least two length bytes, so
              // those bytes hold at most 3 strings, and the count is refused before any string is
              // read.
              w.i32be(400);
              w.utf(u"a");
              w.utf(u"b");
              return w.take();
          }(),
            "constants.bin: read 0 of 400 strings (the 6 bytes after the count hold at most 3)" },
        { "the largest count", [] {
              tools::ByteWriter w;
              // The largest int32 count with 3 bytes after it: 3 / 2 allows at most 1 string, so
              // this count is refused the same way.
              w.i32be(0x7FFFFFFF);
              w.utf(u"a");
              return w.take();
          }(),
            "constants.bin: read 0 of 2147483647 strings (the 3 bytes after the count hold at most 1)" },
        { "cut inside a string", [] {
              std::vector<uint8_t> bytes = tools::writeConstants(smallPool());
              // Dropping the last two bytes cuts into the final one of the 387 strings, so 386 are
              // read.
              bytes.resize(bytes.size() - 2);
              return bytes;
          }(),
            "constants.bin: read 386 of 387 strings" },
        { "malformed string", [] {
              tools::ByteWriter w;
              w.i32be(387);
              w.utf(u"ok");
              // A one-byte string holding 0xFF is not valid modified UTF-8, so reading stops after
              // "ok" even though more bytes follow.
              w.u16be(1);
              w.u8(0xFF);
              w.utf(u"never read");
              w.utf(std::u16string(800, u'p'));
              return w.take();
          }(),
            "constants.bin: read 1 of 387 strings" },
        { "count cut short", bytes({ 0, 0 }), "constants.bin: the count of strings is cut short" },
        { "negative count", bytes({ 0xFF, 0xFF, 0xFF, 0xFE }), "constants.bin: read 0 of -2 strings" },
        // The game indexes 387 strings: a smaller pool would give it null texts later.
        { "no strings", tools::writeConstants({}), "constants.bin holds 0 strings; the game needs at least 387" },
        { "one string short", tools::writeConstants(std::vector<std::u16string>(386, u"s")),
            "constants.bin holds 386 strings; the game needs at least 387" },
    };
    // For each case, the archive is rewritten and start must fail, the log must hold the case's
    // message, and the descriptor count must return to its earlier value.
    for (const Case& c : cases) {
        if (c.constants.empty()) {
            tools::ArchiveWriter writer;
            writer.addText("app.jad", "A: B\r\n");
            writeArchive(writer.finish());
        } else {
            writeArchive(archiveWithConstants(c.constants));
        }
        size_t before = openDescriptors();
        tolv::LogCapture log;
        EXPECT_EQ(start(), nullptr) << c.what;
        m_runtime = nullptr;
        EXPECT_TRUE(log.contains(c.logged)) << c.what << ": " << log.text();
        EXPECT_EQ(openDescriptors(), before) << c.what << ": the stream is closed";
    }
}

// The resource's size is no limit: a pool far larger than the demo's, whose bodies outgrow the
// movable heap, loads whole.
TEST_F(PoolLoading, ALargePoolLoadsWhole)
{
    // Each string gains 1000 units, which pushes the encoded pool past 256 KiB; even so, start
    // must succeed and every string must read back whole.
    std::vector<std::u16string> strings = smallPool();
    for (size_t i = 0; i < strings.size(); ++i)
        strings[i] += std::u16string(1000, static_cast<char16_t>(u'A' + i % 26));
    std::vector<uint8_t> constants = tools::writeConstants(strings);
    ASSERT_GT(constants.size(), 1u << 18);
    writeArchive(archiveWithConstants(constants));
    tolv::LogCapture log;
    ASSERT_NE(start(), nullptr) << log.text();
    ObjectArray* pool = StaticClass::pool();
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->length, static_cast<int32_t>(strings.size()));
    for (int32_t i = 0; i < pool->length; ++i)
        ASSERT_EQ(StaticClass::stringConstant(i)->toU16String(), strings[static_cast<size_t>(i)]) << i;
}

TEST_F(PoolLoading, NoArchiveAtAll)
{
    tolv::LogCapture log;
    // With no data.bar at all, start fails and logs both the failure to open the archive and the
    // missing pool entry.
    EXPECT_EQ(start(), nullptr);
    EXPECT_TRUE(log.contains("data.bar: cannot open")) << log.text();
    EXPECT_TRUE(log.contains("constants.bin: missing")) << log.text();
}
