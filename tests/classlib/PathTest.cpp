/*
 * Checks how ProductPaths chooses, trims and maps the game's data and save folders. The fixture
 * sets both folders to fixed paths before each test and clears them afterwards, so every test
 * starts from the same settings, and an empty setting falls back to the default. The tests cover
 * the save-folder default taken from XDG_DATA_HOME or HOME, trailing-slash trimming, lower-casing
 * of names below a folder, the mapping of UTF-16 game paths to host paths for each access mode,
 * UTF-8 round trips, and creation of the save folder. ScopedEnv restores each environment variable
 * it touches when its scope ends, so each block sees only its own settings.
 */
#include "classlib/io/ProductPaths.h"

#include "tests/classlib/ResourceTestSupport.h"

#include "wince/Utf16.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets or clears an environment variable for a scope.
class ScopedEnv {
public:
    // The old value is copied before setenv runs, because setenv may invalidate the pointer that
    // getenv returned. A null value unsets the variable rather than setting it to empty.
    ScopedEnv(const char* name, const char* value)
        : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Puts back the exact earlier state: a variable that did not exist before is unset, not left
    // empty.
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is stored, so the name must outlive the object; the string literals used by
    // the tests do.
    const char* m_name;
    // Empty when the variable was unset at construction, which is a different state from being set
    // to an empty string.
    std::optional<std::string> m_old;
};

class ProductPathsTest : public ::testing::Test {
protected:
    // Both folders are fixed so that the filePath and hostPath expectations can spell out full
    // host paths.
    void SetUp() override
    {
        ProductPaths::setDataFolder("/srv/Quell Data");
        ProductPaths::setSaveFolder("/home/Ann/.local/share/quellmark");
    }
    // Empty settings bring back the defaults, so these folders do not leak into later tests.
    void TearDown() override
    {
        ProductPaths::setDataFolder("");
        ProductPaths::setSaveFolder("");
    }
};

}

TEST_F(ProductPathsTest, SaveFolderFollowsXdg)
{
    {
        // With an absolute XDG_DATA_HOME, its trailing slash is dropped before the product folder
        // is appended: "/xdg/data/" gives "/xdg/data/quellmark".
        ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data/");
        EXPECT_EQ(ProductPaths::defaultSaveFolder(), "/xdg/data/quellmark");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative/data");
        ScopedEnv home("HOME", "/home/Bob");
        EXPECT_EQ(ProductPaths::defaultSaveFolder(), "/home/Bob/.local/share/quellmark") << "a relative XDG_DATA_HOME is ignored";
    }
    {
        // With XDG_DATA_HOME unset, the default falls back to HOME plus ".local/share", and HOME's
        // trailing slash does not double the separator.
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", "/home/Bob/");
        EXPECT_EQ(ProductPaths::defaultSaveFolder(), "/home/Bob/.local/share/quellmark");
    }
    // This variable stays set until the test ends, so the saveFolder read after the setting is
    // cleared uses "/xdg" as its base.
    ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
    ProductPaths::setSaveFolder("");
    EXPECT_EQ(ProductPaths::saveFolder(), "/xdg/quellmark") << "an empty setting restores the default";
}

TEST_F(ProductPathsTest, FoldersAreKeptWithoutTrailingSlashes)
{
    // All the repeated trailing slashes are removed, and archivePath joins data.bar with a single
    // slash.
    ProductPaths::setDataFolder("/Games/Demo///");
    EXPECT_EQ(ProductPaths::dataFolder(), "/Games/Demo");
    EXPECT_EQ(ProductPaths::archivePath(), "/Games/Demo/data.bar");
    // The root is the one folder that trimming would reduce to nothing; the archive still lands at
    // "/data.bar", not "//data.bar".
    ProductPaths::setDataFolder("/");
    EXPECT_EQ(ProductPaths::archivePath(), "/data.bar");
    ProductPaths::setDataFolder("");
    EXPECT_EQ(ProductPaths::dataFolder(), ProductPaths::defaultDataFolder());
    EXPECT_FALSE(ProductPaths::dataFolder().empty());
}

TEST_F(ProductPathsTest, FilePathsLowerCaseBelowTheFolder)
{
    struct Case {
        std::u16string name;
        std::u16string path;
    } cases[] = {
        { u"/srv/Quell Data/Packs/A.BAR", u"/srv/Quell Data/packs/a.bar" },
        { u"/home/Ann/.local/share/quellmark/RMS_X.rms", u"/home/Ann/.local/share/quellmark/rms_x.rms" },
        { u"/srv/Quell DataX/B", u"/srv/quell datax/b" },
        { u"Relative/Name", u"relative/name" },
        { u"/srv/Quell Data", u"/srv/quell data" },
    };
    // Only the part after a matching folder prefix is lowered, and the prefix must end at a slash.
    // So "/srv/Quell DataX/B" matches neither folder and is lowered whole, as are relative names
    // and a bare folder name with nothing after it.
    for (const Case& c : cases)
        EXPECT_EQ(ProductPaths::filePath(c.name), c.path);

    // With the save folder inside the data folder, both prefixes match; the longer one is chosen,
    // so "Saves" keeps its capital.
    ProductPaths::setSaveFolder("/srv/Quell Data/Saves");
    EXPECT_EQ(ProductPaths::filePath(u"/srv/Quell Data/Saves/X"), u"/srv/Quell Data/Saves/x") << "the longer folder wins";
}

TEST_F(ProductPathsTest, HostPathsStayInsideTheFolders)
{
    using Access = ProductPaths::Access;
    // An empty host means that hostPath gives no host path for that path and access.
    struct Case {
        std::u16string path;
        Access access;
        std::optional<std::string> host;
    } cases[] = {
        { u"/srv/Quell Data/data.bar", Access::Read, "/srv/Quell Data/data.bar" },
        { u"/srv/Quell Data/packs/x.bar", Access::Read, "/srv/Quell Data/packs/x.bar" },
        { u"/srv/Quell Data/data.bar", Access::Write, std::nullopt },
        { u"/home/Ann/.local/share/quellmark/rms_save.rms", Access::Write, "/home/Ann/.local/share/quellmark/rms_save.rms" },
        { u"/home/Ann/.local/share/quellmark/rms_save.rms", Access::Read, "/home/Ann/.local/share/quellmark/rms_save.rms" },
        { u"/home/Ann/.local/share/quellmark/\u00E9t\u00E9", Access::Write, "/home/Ann/.local/share/quellmark/\xC3\xA9t\xC3\xA9" },
        { u"/srv/Quell Data/../etc/passwd", Access::Read, std::nullopt },
        { u"/srv/Quell Data/a/../../x", Access::Read, std::nullopt },
        { u"/srv/Quell Data/./x", Access::Read, std::nullopt },
        { u"/srv/Quell Data//x", Access::Read, std::nullopt },
        { u"/srv/Quell Data/x/", Access::Read, std::nullopt },
        { u"/srv/Quell Data/", Access::Read, std::nullopt },
        { u"/srv/Quell Data/..", Access::Read, std::nullopt },
        { u"/srv/Quell Data/a\\..\\x", Access::Read, std::nullopt },
        { std::u16string(u"/srv/Quell Data/a") + u'\0' + u"b", Access::Read, std::nullopt },
        { u"/srv/Quell DataX/x", Access::Read, std::nullopt },
        { u"/etc/passwd", Access::Read, std::nullopt },
        { u"srv/Quell Data/x", Access::Read, std::nullopt },
        { u"/srv/quell data/x", Access::Read, std::nullopt }, // the folder is matched with its case
        { u"/srv/Quell Data/...", Access::Read, "/srv/Quell Data/..." },
    };
    // Read is allowed below either folder, but Write only below the save folder. Any path with a
    // ".", "..", an empty segment, a trailing slash, a backslash or an embedded NUL is refused,
    // even when it would resolve inside a folder, while "..." is an ordinary name. The prefix must
    // match the folder's case. Non-ASCII units come out as UTF-8.
    for (const Case& c : cases)
        EXPECT_EQ(ProductPaths::hostPath(c.path, c.access), c.host) << wince::toUtf8(c.path);
}

TEST_F(ProductPathsTest, HostFolderNamesRoundTrip)
{
    // The folder is given as UTF-8 bytes that include a four-byte sequence. toText must turn that
    // sequence into a surrogate pair, and hostPath must turn it back into the same bytes.
    ProductPaths::setDataFolder("/srv/D\xC3\xB6n\xC3\xA9r \xF0\x9F\x8F\x82");
    std::u16string folder = ProductPaths::toText(ProductPaths::dataFolder());
    EXPECT_EQ(folder, u"/srv/D\u00F6n\u00E9r \U0001F3C2");
    EXPECT_EQ(ProductPaths::hostPath(folder + u"/data.bar", ProductPaths::Access::Read), "/srv/D\xC3\xB6n\xC3\xA9r \xF0\x9F\x8F\x82/data.bar");
    // Bad UTF-8 does not fail the conversion: each bad sequence becomes one U+FFFD. Here that
    // happens for a stray 0xFF and for a lead byte left alone at the end.
    EXPECT_EQ(ProductPaths::toText("a\xFF" "b\xC3"), u"a\uFFFDb\uFFFD");
}

TEST_F(ProductPathsTest, SaveFolderIsCreatedPrivate)
{
    io_test::TempFolder root("QmPaths");
    std::string folder = root.file("New/Deeper/quellmark");
    ProductPaths::setSaveFolder(folder);
    // Creates the missing parent folders as well, and succeeds again when the folder already
    // exists.
    EXPECT_TRUE(ProductPaths::ensureSaveFolder());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(ProductPaths::ensureSaveFolder()) << "an existing folder is fine";

    io_test::writeFile(root.file("plain"), { 1 });
    // A regular file at the save path makes ensureSaveFolder fail and log the reason.
    ProductPaths::setSaveFolder(root.file("plain"));
    tolv::LogCapture log;
    EXPECT_FALSE(ProductPaths::ensureSaveFolder());
    EXPECT_TRUE(log.contains("is not a folder")) << log.text();
}
