// Starts that cannot go on end with a clear message, a failure result and nothing left behind;
// a second start while one runs asks the first to come forward and ends at once.

#include "AppTestSupport.h"

#include "wince/SingleInstance.h"

using namespace app_test;
using namespace wince;

namespace {

// The test MIDlet's factory is registered under "Quorvex", the class name the descriptors below
// give. Each start therefore finds a game unless a case removes it.
class AppStartFailure : public ::testing::Test {
protected:
    void SetUp() override { MIDletRegistry::add(u"Quorvex", &TestMidlet::create); }
    void TearDown() override { MIDletRegistry::remove(u"Quorvex"); }

    // Starts the platform with the demo options but another data folder, and keeps only what that
    // start logged. A successful start is shut down again, so the next call begins from nothing.
    StartResult start(const std::string& dataFolder)
    {
        LaunchOptions options = sessionOptions(m_backend, m_save.path());
        options.dataFolder = dataFolder;
        tolv::LogCapture capture;
        StartResult result = startPlatform(options);
        log = capture.text();
        // Failed and AlreadyRunning starts are not shut down here; expectNothingLeft checks that
        // they left nothing behind.
        if (result == StartResult::Started)
            shutdownPlatform();
        return result;
    }

    // Nothing of the failed start is left: no window, no runtime, and the lock is free.
    void expectNothingLeft()
    {
        EXPECT_EQ(g_hWnd, nullptr);
        EXPECT_EQ(ApplicationImpl::instance().application(), nullptr);
        EXPECT_EQ(tolv::Runtime::current(), nullptr);
        // A fresh claim on the same lock path succeeds only if the failed start let go of the
        // lock.
        SingleInstance again(m_save.path() + "/.instance.lock");
        EXPECT_EQ(again.acquire(), SingleInstance::Result::Acquired);
    }

    // Built in declaration order: the clock exists before ScopedClock refers to it, and both exist
    // before the backend.
    VirtualClock m_clock { 5000, 1'700'000'000'000, true };
    ScopedClock m_scopedClock { m_clock };
    HeadlessBackend m_backend { BackendConfig {} };
    TempFolder m_save;
    TempFolder m_data;
    std::string log;
};

// Entries are written in the order given.
std::vector<uint8_t> archiveOf(std::initializer_list<std::pair<const char*, std::vector<uint8_t>>> entries)
{
    tools::ArchiveWriter writer;
    for (const auto& [name, bytes] : entries)
        writer.add(name, bytes);
    return writer.finish();
}

// The bytes of the text, with no terminator.
std::vector<uint8_t> text(std::string_view t)
{
    return std::vector<uint8_t>(t.begin(), t.end());
}

}

TEST_F(AppStartFailure, EachMissingPieceEndsTheStartWithAMessageThatNamesIt)
{
    struct Case {
        const char* name;
        std::function<std::string()> prepare; // gives the data folder
        const char* message;
    };
    // All cases share `m_data` and run in this order. The first two cases write no data.bar, and
    // later cases overwrite it. Moving "no archive" after a case that writes the file would change
    // what it tests.
    const std::vector<Case> cases {
        { "no data folder", [&] { return m_data.path() + "/missing"; }, "does not exist" },
        { "no archive", [&] { return m_data.path(); }, "holds no resource archive data.bar" },
        { "not an archive",
          [&] {
              // The text opens like a descriptor line, so only the archive format can be what
              // makes the start refuse it.
              writeBytes(m_data.path() + "/data.bar", text("MIDlet-Name: Quellmark\nthis is a text file, not an archive\n"));
              return m_data.path();
          },
          "is not a resource archive" },
        // The one entry claims more bytes than the file has: the archive serves it as far as the
        // file goes, so the start goes on and misses the pool.
        { "an archive whose only entry runs past its end",
          [&] {
              // Worked offset: count at bytes 0–1, name length at 2–3, the name at 4–10, the
              // offset at 11–14 and the size at 15–18. Byte 18 is therefore the last byte of the
              // size field.
              std::vector<uint8_t> archive = archiveOf({ { "app.jad", text("MIDlet-1: Quellmark, , Quorvex\n") } });
              // The index: count (2), name length (2), "app.jad" (7), offset (4), then the size.
              archive[2 + 2 + 7 + 4 + 3] = 0x7F;
              writeBytes(m_data.path() + "/data.bar", archive);
              return m_data.path();
          },
          "no complete string-constant pool" },
        { "no constants.bin",
          [&] {
              writeBytes(m_data.path() + "/data.bar", archiveOf({ { "app.jad", text("MIDlet-1: Quellmark, , Quorvex\n") } }));
              return m_data.path();
          },
          "no complete string-constant pool" },
        { "a short constants.bin",
          [&] {
              std::vector<uint8_t> pool = demoConstants();
              // Half of the demo pool must count as no complete pool, just like no pool at all.
              pool.resize(pool.size() / 2);
              writeBytes(m_data.path() + "/data.bar",
                         archiveOf({ { "constants.bin", pool }, { "app.jad", text("MIDlet-1: Quellmark, , Quorvex\n") } }));
              return m_data.path();
          },
          "no complete string-constant pool" },
        { "no game's MIDlet in the build",
          [&] {
              // The archive here is the valid demo one; only the factory is gone. This case comes
              // last, so no other case runs without the registration. TearDown removes the name
              // once more.
              MIDletRegistry::remove(u"Quorvex");
              return demoDataFolder();
          },
          "there is no game to run: this build holds no MIDlet \"Quorvex\"" },
    };
    for (const Case& c : cases) {
        // Failures inside the loop are labelled with the case name.
        SCOPED_TRACE(c.name);
        std::string folder = c.prepare();
        EXPECT_EQ(start(folder), StartResult::Failed);
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        expectNothingLeft();
    }
}

TEST_F(AppStartFailure, ASecondStartWhileOneRunsAsksTheFirstForwardAndEnds)
{
    SingleInstance first(m_save.path() + "/.instance.lock");
    ASSERT_EQ(first.acquire(), SingleInstance::Result::Acquired);
    // Taken before the start, so the test can show that the refused start put no frame on the
    // screen.
    uint64_t framesBefore = m_backend.shownFrames();

    EXPECT_EQ(start(demoDataFolder()), StartResult::AlreadyRunning);

    EXPECT_TRUE(first.takeOwnRaiseRequest()) << "the running instance was asked to come forward";
    EXPECT_EQ(g_hWnd, nullptr) << "no window was made";
    EXPECT_EQ(log.find("new MemoryManagers"), std::string::npos) << "nothing started";
    EXPECT_EQ(m_backend.shownFrames(), framesBefore);

    // WinMain on the same path, with the lock still held, must end with 0, as the second process
    // does in the process test.
    LaunchOptions options = sessionOptions(m_backend, m_save.path());
    EXPECT_EQ(WinMain(options), 0);
}

TEST_F(AppStartFailure, TheLockIsPerSaveFolder)
{
    // A lock held in another save folder must not stop a start in this one.
    TempFolder otherSave;
    SingleInstance elsewhere(otherSave.path() + "/.instance.lock");
    ASSERT_EQ(elsewhere.acquire(), SingleInstance::Result::Acquired);
    EXPECT_EQ(start(demoDataFolder()), StartResult::Started);
}
