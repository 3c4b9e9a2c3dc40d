// bargen: builds the demo archive data.bar from the readable sources in content/.
//
//   bargen --content DIR --out FILE    lint the sources and write the archive
//   bargen --content DIR --lint        lint only
//   bargen --check FILE                check a built archive against what the game reads; data
//                                      the game reads past, ignores or shows as written (a
//                                      placeholder) is a warning
//
// Before writing, the built archive is checked against what the game reads from it
// (ArchiveCheck.h). On any lint or check finding nothing is written and the exit status is 1; the
// archive is written to a temporary file and renamed into place, so a failed or interrupted run
// never leaves half an archive where the build expects a whole one.

#include "tools/builder/ArchiveCheck.h"
#include "tools/formats/BarReader.h"
#include "tools/builder/DemoArchive.h"
#include "tools/sound/VorbisEncoder.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: bargen --content DIR (--out FILE | --lint)\n       bargen --check FILE\n";
    return 2;
}

bool writeAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "cannot create " + path.parent_path().string() + ": " + ec.message();
        return false;
    }
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            error = "cannot write " + temporary.string();
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = "cannot rename " + temporary.string() + " to " + path.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

int printFindings(const tools::Issues& issues, const std::string& what)
{
    for (const auto& issue : issues)
        std::cerr << issue.format() << "\n";
    std::cerr << "bargen: " << issues.size() << " problem" << (issues.size() == 1 ? "" : "s") << " " << what << "\n";
    return 1;
}

int checkFile(const std::string& path)
{
    tools::ArchiveFile file = tools::readArchiveFile(path);
    if (!file.error.empty()) {
        std::cerr << "bargen: " << path << ": " << file.error << "\n";
        return 1;
    }
    tools::Issues issues;
    tools::Issues warnings;
    // The check reports what it cannot read as findings; anything still thrown from it is one more
    // finding about this archive, never an abort.
    try {
        issues = tools::checkArchive(file.bytes, path, &warnings);
    } catch (const std::exception& error) {
        issues.push_back({ path, 0, std::string("the check stopped: ") + error.what() });
    }
    for (const auto& warning : warnings)
        std::cerr << "warning: " << warning.format() << "\n";
    if (!issues.empty())
        return printFindings(issues, "in the archive: the game reads what it lacks");
    std::cout << "bargen: " << path << " holds everything the game reads";
    if (!warnings.empty())
        std::cout << " (" << warnings.size() << " warning" << (warnings.size() == 1 ? "" : "s") << ": data it reads past, ignores or shows as written)";
    std::cout << "\n";
    return 0;
}

}

int main(int argc, char** argv)
{
    std::string content;
    std::string out;
    std::string check;
    bool lintOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--content" && i + 1 < argc)
            content = argv[++i];
        else if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (arg == "--check" && i + 1 < argc)
            check = argv[++i];
        else if (arg == "--lint")
            lintOnly = true;
        else
            return usage();
    }
    if (!check.empty())
        return content.empty() && out.empty() && !lintOnly ? checkFile(check) : usage();
    if (content.empty() || (!lintOnly && out.empty()) || (lintOnly && !out.empty()))
        return usage();

    tools::useVorbisEncoder();
    tools::DemoArchive archive = tools::buildDemoArchive(content);
    if (!archive.ok())
        return printFindings(archive.issues, "in the content; no archive written");
    if (tools::Issues issues = tools::checkArchive(archive.bytes, "data.bar"); !issues.empty())
        return printFindings(issues, "in the built archive: the game reads what it lacks; no archive written");
    if (lintOnly) {
        std::cout << "bargen: content is fine (" << archive.layout.size() << " entries)\n";
        return 0;
    }
    std::string error;
    if (!writeAtomically(out, archive.bytes, error)) {
        std::cerr << "bargen: " << error << "\n";
        return 1;
    }
    std::cout << "bargen: wrote " << out << " (" << archive.layout.size() << " entries, " << archive.bytes.size()
              << " bytes)\n";
    return 0;
}
