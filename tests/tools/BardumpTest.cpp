// bardump as a process on files that are no usable archive: it answers at once, with a message
// and an exit status that say so, and reads only what the index needs of a large file.

#include "tools/formats/BarReader.h"
#include "tools/formats/BarWriter.h"
#include "tests/tools/IssueText.h"
#include "tests/tools/TestBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// posix_spawn takes the environment explicitly, so the test passes its own environment on to
// bardump.
extern char** environ;

using tools::test::bytes;

namespace {

// The outcome of one bardump run, filled in by Bardump::run and checked by the tests.
struct Finished {
    int status = -1; // the exit status; -1 when killed or ended by a signal
    // Set only when the time limit passed and run sent SIGKILL.
    bool killed = false;
    std::string out;
    std::string err;
};

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& data)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is truncated or handed to bardump.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A file of `size` bytes that holds `head` at its start and no data blocks after it.
void writeSparse(const std::string& path, const std::vector<uint8_t>& head, off_t size)
{
    writeBytes(path, head);
    // truncate with a larger size extends the file with bytes that read as zero; on filesystems
    // with sparse files that tail takes no disk blocks. ASSERT_EQ in a void function only returns
    // from this helper.
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

class Bardump : public ::testing::Test {
protected:
    // Each test gets its own fresh folder. When the build defines no bardump path, GTEST_SKIP
    // returns before mkdtemp, m_folder stays empty and TearDown removes nothing.
    void SetUp() override
    {
#ifndef QM_BARDUMP_BINARY
        GTEST_SKIP() << "the build gives no path of bardump (QM_BARDUMP_BINARY)";
#endif
        const char* tmp = std::getenv("TMPDIR");
        // TMPDIR is used only when set and not empty, otherwise /tmp.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/QmBardump-XXXXXX";
        // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated
        // copy of the pattern.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        m_folder = buffer.data();
    }
    void TearDown() override
    {
        // The error_code overload of remove_all does not throw, so a folder that cannot be removed
        // does not fail the test.
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }

    std::string file(const std::string& name) const { return m_folder + "/" + name; }

    // Runs bardump; a run longer than `limit` is killed and counts as a failure to answer.
    Finished run(std::vector<std::string> args, std::chrono::seconds limit = std::chrono::seconds(5))
    {
        Finished finished;
#ifdef QM_BARDUMP_BINARY
        // The binary path becomes argv[0] and is also the path given to posix_spawn, which does no
        // PATH search.
        args.insert(args.begin(), QM_BARDUMP_BINARY);
        std::string out = file("stdout.txt");
        std::string err = file("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard output and standard error go to files in the test folder, truncated on each
        // run, so each Finished holds only that run's text.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // argv points into the strings of args, which stay alive until the spawn is done; the list
        // ends with the null pointer that exec needs.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // If the spawn fails, status stays -1 and killed stays false.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            auto deadline = std::chrono::steady_clock::now() + limit;
            int status = 0;
            // Polls every 10 ms: waitpid with WNOHANG returns 0 while the child still runs, and
            // the loop also ends if waitpid fails.
            while (::waitpid(pid, &status, WNOHANG) == 0) {
                // Past the deadline the child is killed and then reaped with a blocking waitpid,
                // so no zombie is left behind.
                if (std::chrono::steady_clock::now() > deadline) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, &status, 0);
                    finished.killed = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // A crash therefore also gives -1, which a test checking for a status above 0 counts
            // as a failure.
            finished.status = !finished.killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // The output files are read only after the child has ended, so they hold everything it
        // wrote.
        finished.out = slurp(out);
        finished.err = slurp(err);
#endif
        return finished;
    }

    std::string m_folder;
};

// An archive of one 5-byte entry right after its index.
std::vector<uint8_t> smallArchive()
{
    tools::ArchiveWriter writer;
    writer.addText("app.jad", "A: B\n");
    return writer.finish();
}

}

TEST_F(Bardump, FilesThatAreNoArchiveAreRefusedAtOnceWithAMessage)
{
    std::filesystem::create_directory(file("folder.bar"));
    ASSERT_EQ(::mkfifo(file("fifo.bar").c_str(), 0600), 0);
    // The off_t cast keeps 2200 * 1000 * 1000 = 2,200,000,000 from overflowing int. That size is
    // above 2 GiB (2,147,483,648 bytes), although the head is a valid small archive.
    writeSparse(file("huge.bar"), smallArchive(), off_t(2200) * 1000 * 1000);
    writeBytes(file("negative.bar"), bytes({ 0xFF, 0xFF }));
    writeBytes(file("nothing-inside.bar"), bytes({ 0x00, 0x01, 0x00, 0x01, 'x', 0x7F, 0, 0, 0, 0, 0, 0, 1 }));
    struct Case {
        const char* name;
        const char* said;
    } cases[] = {
        { "folder.bar", "is a folder" },
        { "fifo.bar", "is a FIFO" },
        { "huge.bar", "2 GiB" },
        { "negative.bar", "refuses" },
        { "nothing-inside.bar", "refuses" },
        { "missing.bar", "cannot open" },
    };
    for (const Case& c : cases) {
        // Each file is tried once with --index and once with no option; the empty string stands
        // for no option.
        for (const char* mode : { "--index", "" }) {
            SCOPED_TRACE(std::string(c.name) + " " + mode);
            std::vector<std::string> args;
            if (*mode)
                args.push_back(mode);
            args.push_back(file(c.name));
            Finished f = run(args);
            EXPECT_FALSE(f.killed) << "it did not answer in time";
            // Requiring a status above 0 also rules out -1, which is what a kill or a signal
            // gives.
            EXPECT_GT(f.status, 0) << "a refused file never exits 0 (nor ends on a signal)";
            EXPECT_NE(f.err.find(c.said), std::string::npos) << f.err;
            // The C++ runtime prints this text for an uncaught exception, so bardump must refuse
            // the file with its own message instead.
            EXPECT_EQ(f.err.find("terminate called"), std::string::npos) << f.err;
        }
    }
}

// 1,500,000,000 bytes is under the 2 GiB limit, so the file is accepted. The 5-second limit of run
// stands for reading no more than the index and the entry.
TEST_F(Bardump, ALargeFileIsReadOnlyAsFarAsItsEntriesReach)
{
    // 1.5 GB, all but the first bytes a hole: the index and the one entry are all that is read.
    writeSparse(file("large.bar"), smallArchive(), off_t(1500) * 1000 * 1000);
    Finished listed = run({ "--index", file("large.bar") });
    EXPECT_FALSE(listed.killed) << "it read the whole file";
    EXPECT_EQ(listed.status, 0) << listed.err;
    // The listing reports the file's full size, 1500 * 1000 * 1000 bytes.
    EXPECT_NE(listed.out.find("(1500000000 bytes)"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\"app.jad\""), std::string::npos) << listed.out;

    Finished extracted = run({ "--extract", "app.jad", file("large.bar") });
    EXPECT_FALSE(extracted.killed);
    EXPECT_EQ(extracted.status, 0) << extracted.err;
    // --extract writes exactly the entry's bytes to standard output.
    EXPECT_EQ(extracted.out, "A: B\n");
}

namespace {

// The demo archive with one change made by `damage`, which gets the bytes and the index.
std::vector<uint8_t> damagedDemo(const std::function<void(std::vector<uint8_t>&, const tools::ArchiveIndex&)>& damage)
{
    std::vector<uint8_t> archive = tools::test::builtDemoArchive();
    // An empty result means the demo archive has not been built; damage is not called, and the
    // test's own assertion reports the problem.
    if (archive.empty())
        return archive;
    // The index is read from the undamaged bytes, so damage knows where each record and entry
    // lies.
    const tools::ArchiveIndex index = tools::readArchiveIndex(archive);
    damage(archive, index);
    return archive;
}

// A failed lookup is recorded with EXPECT, because this helper returns a reference and cannot
// return early. It then returns a default-constructed static record so the caller can go on.
const tools::ArchiveRecord& recordOf(const tools::ArchiveIndex& index, const char16_t* name)
{
    const tools::ArchiveRecord* record = index.find(std::u16string_view(name));
    EXPECT_NE(record, nullptr);
    static const tools::ArchiveRecord none;
    return record ? *record : none;
}

// Writes the most significant byte first; for example 0x01020304 gives 01 02 03 04. at() throws
// std::out_of_range if the four bytes reach past the end.
void putBe32(std::vector<uint8_t>& data, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        data.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Writes the least significant byte first; for example 0x01020304 gives 04 03 02 01.
void putLe32(std::vector<uint8_t>& data, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        data.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(value >> (8 * i));
}

}

// Each damaged archive must end with status 1, show ERROR and the damaged entry's name in the
// dump, and say "is damaged" on standard error.
TEST_F(Bardump, AnEntryReachingPastTheEndOfItsFileIsNamedAndFailsTheDump)
{
    ASSERT_FALSE(tools::test::builtDemoArchive().empty()) << QM_DEMO_ARCHIVE << " has not been built";
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&, const tools::ArchiveIndex&)> damage;
        const char* named;
    } cases[] = {
        { "the text pack's index record reaches one byte past the archive",
          [](std::vector<uint8_t>& data, const tools::ArchiveIndex& index) {
              const tools::ArchiveRecord& text = recordOf(index, u"text.pk");
              // The record: name length (2), the name (ASCII here), offset (4), size (4).
              putBe32(data, text.recordAt + 2 + text.name.size() + 4, static_cast<uint32_t>(data.size() + 1 - size_t(text.offset)));
          },
          "\"text.pk\"" },
        { "the text pack's last entry reaches one byte past the pack",
          [](std::vector<uint8_t>& data, const tools::ArchiveIndex& index) {
              const tools::ArchiveRecord& text = recordOf(index, u"text.pk");
              const size_t at = size_t(text.offset);
              // 16-bit little-endian counts; << binds tighter than |, so each high byte is shifted
              // before it is combined.
              const uint32_t entries = data.at(at) | data.at(at + 1) << 8;
              const uint32_t files = data.at(at + 2) | data.at(at + 3) << 8;
              // An ASSERT inside the lambda returns only from the lambda.
              ASSERT_EQ(files, 1u);
              // The header (entry count, file count, first entries), then entries + 1 offsets.
              putLe32(data, at + 4 + 2 * files + 4 * entries, static_cast<uint32_t>(text.size + 1));
          },
          "/text.pk" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(file("damaged.bar"), damagedDemo(c.damage));
        Finished f = run({ file("damaged.bar") });
        EXPECT_FALSE(f.killed);
        EXPECT_EQ(f.status, 1) << f.err;
        EXPECT_NE(f.out.find("ERROR"), std::string::npos);
        // Only the first 2000 characters of the output are shown on failure.
        EXPECT_NE(f.out.find(c.named), std::string::npos) << f.out.substr(0, 2000);
        EXPECT_NE(f.err.find("is damaged"), std::string::npos) << f.err;
    }
}

TEST_F(Bardump, RepeatedNotesOfADescriptorAreCounted)
{
    // An app.jad of a million empty lines: a few notes of each kind, then their count.
    const std::string jad = "MIDlet-1: Quellmark, , Quorvex\r\n" + std::string(1000000, '\n');
    tools::ArchiveWriter writer;
    writer.addText("app.jad", jad);
    writeBytes(file("lines.bar"), writer.finish());
    // A guard against a hang only: under the sanitizers on a busy machine the million lines take
    // over a minute.
    Finished f = run({ file("lines.bar") }, std::chrono::seconds(240));
    EXPECT_FALSE(f.killed);
    // A cap of 4000 bytes holds only if the repeated notes are summed up rather than printed one
    // by one.
    EXPECT_LT(f.out.size(), 4000u) << f.out.substr(0, 4000);
    EXPECT_NE(f.out.find("app.jad line 2: empty line skipped"), std::string::npos) << f.out;
    // 999997 plus the notes printed in full makes the million, which means three are printed in
    // full.
    EXPECT_NE(f.out.find("... and 999997 more empty lines skipped"), std::string::npos) << f.out;
    EXPECT_NE(f.out.find("... and 999997 more like \"line ends in LF without CR"), std::string::npos) << f.out;
}
