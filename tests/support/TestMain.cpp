// The main of every test program. Before any test runs, the program gets a home of its own: a
// fresh folder under the system's temporary folder becomes HOME, and the XDG data, config and
// cache folders point into it. Whatever a test (or a program it starts) writes to the default
// save folder, a font cache or a settings file lands there and is removed when the program ends,
// so a run of the suite never touches the files of the person who runs it. The temporary files of
// the tests and of the programs they start go in there as well (TMPDIR), where no clean-up of the
// system's temporary folder can remove them mid-run; QM_E2E_KEEP, which keeps the play-throughs'
// folders for a look afterwards, leaves them in the system's temporary folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>
#include <unistd.h>

namespace {

class TestHome {
public:
    TestHome()
    {
        std::error_code ec;
        std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        if (ec)
            temp = "/tmp";
        std::string pattern = (temp / "qm-test-home-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("test home");
            return;
        }
        m_path = pattern;
        m_owner = getpid();
        setenv("HOME", m_path.c_str(), 1);
        setenv("XDG_DATA_HOME", (m_path / ".local" / "share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_path / ".config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_path / ".cache").c_str(), 1);
        if (!std::getenv("QM_E2E_KEEP")) {
            const std::filesystem::path tmp = m_path / "tmp";
            if (std::filesystem::create_directory(tmp, ec))
                setenv("TMPDIR", tmp.c_str(), 1);
        }
    }
    ~TestHome()
    {
        // A forked child that returns through here leaves the folder to its parent.
        std::error_code ignored;
        if (!m_path.empty() && getpid() == m_owner)
            std::filesystem::remove_all(m_path, ignored);
    }
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    bool made() const { return !m_path.empty(); }

private:
    std::filesystem::path m_path;
    pid_t m_owner = 0;
};

}

int main(int argc, char** argv)
{
    TestHome home;
    if (!home.made())
        return 1;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
