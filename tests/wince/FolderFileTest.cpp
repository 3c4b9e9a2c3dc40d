// Opening a file in one of the program's folders: what each mode does to a regular file, and
// what it refuses besides the kinds the layers' own tests put in place of a file (a link in the
// folders between, a second name).

#include "tests/HostileFiles.h"

#include "wince/FolderFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

using wince::FolderFile;
using wince::FolderFileMode;

// Reads everything from the start whatever offset the open left; stops at end of file or on a read
// error.
std::string contentOf(int fd)
{
    std::string text;
    char buffer[256];
    ssize_t n;
    ::lseek(fd, 0, SEEK_SET);
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

// Binary so the text is written byte for byte; the temporary stream flushes and closes at the end
// of the statement.
void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

}

TEST(FolderFile, EachModeOnARegularAndAMissingFile)
{
    hostile::Folder folder("QmFolderFile");
    struct Case {
        const char* what;
        bool present;
        FolderFileMode mode;
        int error;
        // Also "" for a missing file in Read mode, where no descriptor comes back and the content
        // check is skipped.
        std::string content; // what the descriptor reads afterwards
    } cases[] = {
        { "read", true, FolderFileMode::Read, 0, "kept" },
        { "rewrite empties", true, FolderFileMode::Rewrite, 0, "" },
        { "lock keeps", true, FolderFileMode::Lock, 0, "kept" },
        { "read of a missing file", false, FolderFileMode::Read, ENOENT, "" },
        { "rewrite makes it", false, FolderFileMode::Rewrite, 0, "" },
        { "lock makes it", false, FolderFileMode::Lock, 0, "" },
    };
    // Each case starts from a freshly emptied sub folder, so one case's file never carries into
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = folder.file("sub/file.txt");
        std::filesystem::remove_all(folder.file("sub"));
        std::filesystem::create_directory(folder.file("sub"));
        if (c.present)
            writeText(path, "kept");
        FolderFile file = wince::openFolderFile(folder.path(), "sub/file.txt", c.mode);
        EXPECT_EQ(file.error, c.error) << file.why();
        // Neither a regular file nor a missing one is a refusal; a missing file in Read mode is an
        // error only.
        EXPECT_FALSE(file.refused());
        if (file.fd < 0)
            continue;
        // The size taken at open: 4 for "kept" in Read and Lock, 0 after Rewrite empties it or
        // when the call made the file.
        EXPECT_EQ(file.info.st_size, static_cast<off_t>(c.content.size()));
        if (c.mode == FolderFileMode::Rewrite) {
            EXPECT_EQ(::write(file.fd, "new", 3), 3) << "a rewrite is open for writing";
        } else if (c.mode == FolderFileMode::Read || c.mode == FolderFileMode::Lock) {
            EXPECT_EQ(contentOf(file.fd), c.content);
        }
        // The message implies the file is opened non-blocking; by the time it is handed back the
        // flag must be cleared.
        EXPECT_EQ(::fcntl(file.fd, F_GETFL) & O_NONBLOCK, 0) << "blocking again once it is known to be a regular file";
        EXPECT_NE(::fcntl(file.fd, F_GETFD) & FD_CLOEXEC, 0);
        ::close(file.fd);
        struct stat info;
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // A file that existed keeps its mode (compared with itself); only a file the call created
        // is held to 0600.
        EXPECT_EQ(info.st_mode & 0777, c.present ? info.st_mode & 0777 : 0600u);
    }
}

TEST(FolderFile, LinksInTheFoldersBetweenAndSecondNamesAreRefused)
{
    hostile::Folder folder("QmFolderFile");
    hostile::Outside outside;
    // sub is a link to the folder outside, so sub/target.txt would be the file there.
    ASSERT_EQ(::symlink(std::filesystem::path(outside.target()).parent_path().c_str(), folder.file("sub").c_str()), 0);
    for (FolderFileMode mode : { FolderFileMode::Read, FolderFileMode::Rewrite, FolderFileMode::Lock }) {
        FolderFile file = wince::openFolderFile(folder.path(), "sub/target.txt", mode);
        EXPECT_EQ(file.fd, -1);
        // Every mode fails with ELOOP and a message naming the linked folder, and measuring
        // without opening refuses it too.
        EXPECT_EQ(file.error, ELOOP);
        EXPECT_NE(file.why().find("its folder sub is a symbolic link"), std::string::npos) << file.why();
        FolderFile measured = wince::measureFolderFile(folder.path(), "sub/target.txt");
        EXPECT_EQ(measured.error, ELOOP);
    }
    EXPECT_TRUE(outside.untouched());

    // A second name of the file outside: reading it is harmless, emptying it is not.
    std::string alias = folder.file("alias.txt");
    // A hard link in the folder to the outside file; both names share one inode, so its link count
    // is 2.
    ASSERT_EQ(::link(outside.target().c_str(), alias.c_str()), 0);
    FolderFile read = wince::openFolderFile(alias, FolderFileMode::Read);
    EXPECT_TRUE(read.ok());
    ::close(read.fd);
    FolderFile rewrite = wince::openFolderFile(alias, FolderFileMode::Rewrite);
    // Rewrite refuses with EMLINK because emptying this name would empty the outside file as well;
    // the message gives the name count.
    EXPECT_EQ(rewrite.error, EMLINK);
    EXPECT_NE(rewrite.why().find("2 names"), std::string::npos) << rewrite.why();
    EXPECT_TRUE(outside.untouched());
}

TEST(FolderFile, EveryKindThatIsNoRegularFileIsRefusedInEveryMode)
{
    hostile::Folder folder("QmFolderFile");
    hostile::Outside outside;
    // Kinds that make() cannot create here are skipped rather than failed.
    for (const hostile::KindCase& kind : hostile::kinds()) {
        for (FolderFileMode mode : { FolderFileMode::Read, FolderFileMode::Rewrite, FolderFileMode::Lock }) {
            SCOPED_TRACE(std::string(kind.name) + " mode " + std::to_string(static_cast<int>(mode)));
            std::string path = folder.file("file");
            if (!hostile::make(kind.kind, path, outside))
                continue;
            // Both calls run under the watchdog; finish() reports true if either blocked, as
            // opening a FIFO with no writer could.
            hostile::Watchdog watchdog(path);
            FolderFile file = wince::openFolderFile(path, mode);
            FolderFile measured = wince::measureFolderFile(path);
            EXPECT_FALSE(watchdog.finish()) << "it blocked";
            EXPECT_EQ(file.fd, -1);
            EXPECT_TRUE(file.refused());
            EXPECT_NE(file.why().find(kind.logged), std::string::npos) << file.why();
            EXPECT_TRUE(measured.refused());
            EXPECT_TRUE(outside.untouched());
            // Closes a descriptor that got through, so a failing case does not leak it into later
            // iterations.
            if (file.fd >= 0)
                ::close(file.fd);
        }
    }
}
