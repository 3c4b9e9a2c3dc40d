#pragma once
// Hostile things put where the program expects one of its files: links out of the folder, links
// inside it, dangling links, FIFOs, folders and devices. Shared by the tests of every layer that
// opens a file in the data or save folder, with a watchdog that frees an open stuck on a FIFO
// (so a fault fails the test instead of hanging it) and a snapshot of the folder outside that
// shows whether anything there was created or changed.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace hostile {

enum class Kind {
    LinkOut,  // a symbolic link to a regular file outside the folder
    LinkIn,   // a symbolic link to a regular file beside it, in the folder
    Dangling, // a symbolic link to a missing file outside the folder
    Fifo,
    Folder,
    Device, // a character device (needs the right to make one; skipped otherwise)
};

struct KindCase {
    Kind kind;
    const char* name;
    // What the log line that refuses it says of it.
    const char* logged;
};

inline const std::vector<KindCase>& kinds()
{
    static const std::vector<KindCase> all {
        { Kind::LinkOut, "a link out", "symbolic link" },
        { Kind::LinkIn, "a link inside", "symbolic link" },
        { Kind::Dangling, "a dangling link", "symbolic link" },
        { Kind::Fifo, "a FIFO", "FIFO" },
        { Kind::Folder, "a folder", "folder" },
        { Kind::Device, "a device", "device" },
    };
    return all;
}

inline std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A temporary folder removed with everything in it.
class Folder {
public:
    explicit Folder(const char* stem)
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + "-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (char* made = mkdtemp(buffer.data()))
            m_path = made;
    }
    ~Folder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The folder outside the program's folders that links point into.
class Outside {
public:
    static constexpr const char* kContent = "outside, not to be touched\n";

    Outside()
    {
        std::ofstream(target(), std::ios::binary) << kContent;
        m_before = snapshot();
    }

    std::string target() const { return m_folder.file("target.txt"); }
    std::string missing() const { return m_folder.file("created-outside.txt"); }

    // Every file outside with its contents.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.path()))
            files[entry.path().filename().string()] = slurp(entry.path().string());
        return files;
    }
    bool untouched() const { return snapshot() == m_before; }

private:
    Folder m_folder { "QmOutside" };
    std::map<std::string, std::string> m_before;
};

// Makes `path` the hostile kind. False when it cannot be made here (a device without the right).
inline bool make(Kind kind, const std::string& path, const Outside& outside)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    switch (kind) {
    case Kind::LinkOut:
        return ::symlink(outside.target().c_str(), path.c_str()) == 0;
    case Kind::LinkIn: {
        std::string beside = path + ".real";
        std::ofstream(beside, std::ios::binary) << "inside\n";
        return ::symlink(beside.c_str(), path.c_str()) == 0;
    }
    case Kind::Dangling:
        return ::symlink(outside.missing().c_str(), path.c_str()) == 0;
    case Kind::Fifo:
        return ::mkfifo(path.c_str(), 0600) == 0;
    case Kind::Folder:
        return std::filesystem::create_directory(path, ignored);
    case Kind::Device:
        // The same device numbers as /dev/null.
        return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    }
    return false;
}

// Frees an open that waits on a FIFO at `path`: if the guarded step has not finished after a
// while, the FIFO gets both a reader and a writer (which never blocks), so the stuck open
// returns and the test can fail instead of hanging.
class Watchdog {
public:
    explicit Watchdog(std::string path, std::chrono::milliseconds patience = std::chrono::milliseconds(2000))
        : m_path(std::move(path))
    {
        m_thread = std::thread([this, patience] {
            std::unique_lock lock(m_mutex);
            if (m_changed.wait_for(lock, patience, [this] { return m_finished; }))
                return;
            m_blocked = true;
            struct stat info;
            if (::lstat(m_path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode))
                m_rescue = ::open(m_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        });
    }
    ~Watchdog()
    {
        finish();
        if (m_rescue >= 0)
            ::close(m_rescue);
    }

    // The guarded step is over; true when it had to be freed.
    bool finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_blocked;
    }

private:
    std::string m_path;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_finished = false;
    bool m_blocked = false;
    int m_rescue = -1;
};

}
