// Starts against hostile data and save folders: the log file, the instance lock and the
// resource archive refuse links, FIFOs, folders and devices without blocking or touching
// anything outside; damaged pools stop the start with a message that says what was found, while
// a missing or damaged descriptor only leaves the properties empty; text from the data reaches
// the terminal with its control characters escaped.

#include "AppTestSupport.h"

#include "tests/HostileFiles.h"

#include "platform/lcdui/MIDlet.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "tools/formats/ByteWriter.h"
#include "tools/formats/ConstantPool.h"
#include "wince/SingleInstance.h"

using namespace app_test;
using namespace wince;

namespace {

std::vector<uint8_t> textBytes(std::string_view t)
{
    return std::vector<uint8_t>(t.begin(), t.end());
}

std::vector<uint8_t> archiveOf(std::initializer_list<std::pair<const char*, std::vector<uint8_t>>> entries)
{
    tools::ArchiveWriter writer;
    for (const auto& [name, bytes] : entries)
        writer.add(name, bytes);
    return writer.finish();
}

// Sets the big-endian s32 at `at`.
void putInt(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (24 - 8 * i));
}

class HostileStart : public ::testing::Test {
protected:
    void SetUp() override { MIDletRegistry::add(u"Quorvex", &TestMidlet::create); }
    void TearDown() override { MIDletRegistry::remove(u"Quorvex"); }

    StartResult start(const std::string& dataFolder, bool logToFile = false)
    {
        LaunchOptions options = sessionOptions(m_backend, m_save.path());
        options.dataFolder = dataFolder;
        options.log = logToFile;
        tolv::LogCapture capture;
        StartResult result = startPlatform(options);
        log = capture.text();
        if (result == StartResult::Started)
            shutdownPlatform();
        return result;
    }

    // The start-up messages of a start on an archive of these entries.
    std::string failedStartOn(const std::vector<uint8_t>& archive)
    {
        writeBytes(m_data.path() + "/data.bar", archive);
        EXPECT_EQ(start(m_data.path()), StartResult::Failed);
        return log;
    }

    VirtualClock m_clock { 5000, 1'700'000'000'000, true };
    ScopedClock m_scopedClock { m_clock };
    HeadlessBackend m_backend { BackendConfig {} };
    TempFolder m_save;
    TempFolder m_data;
    hostile::Outside m_outside;
    std::string log;
};

}

TEST_F(HostileStart, TheLogFileTheLockAndTheArchiveRefuseWhatIsNoRegularFile)
{
    struct Place {
        const char* what;
        std::function<std::string()> path;
        std::function<void(const std::string& path)> use;
        bool startsAnyway; // the program runs on without the file
    };
    std::vector<Place> places {
        { "log.txt", [&] { return m_save.path() + "/log.txt"; },
          [&](const std::string&) { EXPECT_EQ(start(demoDataFolder(), true), StartResult::Started); }, true },
        { ".instance.lock", [&] { return m_save.path() + "/.instance.lock"; },
          [&](const std::string&) { EXPECT_EQ(start(demoDataFolder()), StartResult::Started); }, true },
        { "data.bar",
          [&] {
              writeBytes(m_data.path() + "/data.bar.real", readBytes(QM_DEMO_ARCHIVE));
              return m_data.path() + "/data.bar";
          },
          [&](const std::string&) { EXPECT_EQ(start(m_data.path()), StartResult::Failed); }, false },
    };
    for (const Place& place : places) {
        for (const hostile::KindCase& kind : hostile::kinds()) {
            SCOPED_TRACE(std::string(place.what) + " as " + kind.name);
            std::string path = place.path();
            if (!hostile::make(kind.kind, path, m_outside))
                continue;
            if (kind.kind == hostile::Kind::LinkIn && std::string(place.what) == "data.bar")
                writeBytes(path + ".real", readBytes(QM_DEMO_ARCHIVE));
            {
                hostile::Watchdog watchdog(path);
                place.use(path);
                EXPECT_FALSE(watchdog.finish()) << "it blocked";
            }
            closeLog();
            EXPECT_NE(log.find(kind.logged), std::string::npos) << log;
            EXPECT_NE(log.find(place.what), std::string::npos) << log;
            EXPECT_TRUE(m_outside.untouched());
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
}

// A pool short of the strings the game indexes is refused with its count; a pool of any size
// that holds its count starts, however long its strings (the longest go to the C library's memory).
TEST_F(HostileStart, PoolsTooSmallAreRefusedWithTheCountsAndHugeOnesStart)
{
    std::vector<uint8_t> jad = textBytes("MIDlet-1: Quellmark, , Quorvex\n");
    std::vector<std::u16string> ten(10, u"ten");
    std::vector<std::u16string> huge(tolv::sc::kMinimumPoolSize, std::u16string(60000, u'x'));
    struct Case {
        const char* what;
        std::vector<uint8_t> archive;
        std::vector<std::string> said;
    } cases[] = {
        { "count 0", archiveOf({ { "constants.bin", tools::writeConstants({}) }, { "app.jad", jad } }),
          { "holds 0 strings", "387" } },
        { "count 10", archiveOf({ { "constants.bin", tools::writeConstants(ten) }, { "app.jad", jad } }),
          { "holds 10 strings", "387" } },
        { "an earlier entry of the same name wins",
          [&] {
              tools::ArchiveWriter writer;
              writer.addUnchecked(u"CONSTANTS.BIN", tools::writeConstants(ten));
              writer.addUnchecked(u"constants.bin", demoConstants());
              writer.add("app.jad", jad);
              return writer.finish();
          }(),
          { "holds 10 strings", "387" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string said = failedStartOn(c.archive);
        for (const std::string& part : c.said)
            EXPECT_NE(said.find(part), std::string::npos) << part << " in " << said;
    }
    writeBytes(m_data.path() + "/data.bar", archiveOf({ { "constants.bin", tools::writeConstants(huge) }, { "app.jad", jad } }));
    EXPECT_EQ(start(m_data.path()), StartResult::Started) << log;
}

TEST_F(HostileStart, AMissingOrDamagedAppJadStartsWithEmptyPropertiesAndSaysWhy)
{
    std::vector<uint8_t> pool = demoConstants();
    std::vector<uint8_t> outside = archiveOf({ { "constants.bin", pool }, { "app.jad", textBytes("MIDlet-Name: Q\n") } });
    // The second record's offset (after "constants.bin"'s record) points far past the end.
    size_t second = 2 + 2 + 13 + 8;
    putInt(outside, second + 2 + 7, 0x7FFFFF00);
    struct Case {
        const char* what;
        std::vector<uint8_t> archive;
        const char* said;     // in the log; "" for nothing to say
        const char* name;     // what getAppProperty("MIDlet-Name") answers
    } cases[] = {
        { "no app.jad at all", archiveOf({ { "constants.bin", pool } }), "holds no app.jad", "PROPERTY VALUE EMPTY" },
        // The archive keeps the record; reading it meets the end of the file at once.
        { "app.jad past the end of the archive", outside, "app.jad (15 bytes by the archive's index) could not be read",
          "PROPERTY VALUE EMPTY" },
        { "app.jad without MIDlet-1", archiveOf({ { "constants.bin", pool }, { "app.jad", textBytes("MIDlet-Name: Q\n") } }), "", "Q" },
        { "app.jad naming another class",
          archiveOf({ { "constants.bin", pool }, { "app.jad", textBytes("MIDlet-Name: R\nMIDlet-1: R, , Elsewhere\n") } }), "", "R" },
        { "app.jad of no lines", archiveOf({ { "constants.bin", pool }, { "app.jad", textBytes("\x01\x02garbage without colons") } }),
          "has no ':'", "PROPERTY VALUE EMPTY" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(m_data.path() + "/data.bar", c.archive);
        LaunchOptions options = sessionOptions(m_backend, m_save.path());
        options.dataFolder = m_data.path();
        tolv::LogCapture capture;
        ASSERT_EQ(startPlatform(options), StartResult::Started) << capture.text();
        javax_microedition_midlet_MIDlet* midlet = javax_microedition_midlet_MIDlet::midletRoot;
        ASSERT_NE(midlet, nullptr) << "the game's MIDlet is always made";
        EXPECT_EQ(ApplicationImpl::instance().application()->midlet(), midlet);
        String* value = midlet->getAppProperty(tolv::newString(u"MIDlet-Name"));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->toUtf8(), c.name);
        shutdownPlatform();
        if (*c.said) {
            EXPECT_NE(capture.text().find(c.said), std::string::npos) << capture.text();
        }
    }
}

TEST_F(HostileStart, DataInStartMessagesIsEscaped)
{
    // The data folder's name reaches the message that names the archive.
    std::string folder = m_data.path() + "/Evil\x1b]0;owned\x07\x1b[2J";
    std::filesystem::create_directories(folder);
    writeBytes(folder + "/data.bar", archiveOf({ { "app.jad", textBytes("MIDlet-Name: Q\n") } }));
    EXPECT_EQ(start(folder), StartResult::Failed);
    EXPECT_NE(log.find("no complete string-constant pool"), std::string::npos) << log;
    EXPECT_NE(log.find("Evil"), std::string::npos) << log;
    for (char ch : log)
        EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << "a raw control character " << int(ch);
}
