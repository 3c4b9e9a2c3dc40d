// bardump: prints a resource archive: its index (number, offset, size, name), then the entries it
// knows how to decode: constants.bin (every constant with its number, in the escaped form of
// content/constants.tsv), app.jad (name: value lines), and the game's resources that the pool
// names: the media-type string table, and every resource pack with its files and entries, the
// start-up tables and the texts decoded (PackDump.h). A damaged archive, or one the program would
// refuse to start on (no entry inside the file), is reported in words and gives exit status 1;
// an unreadable file (missing, a folder, a FIFO, a device) or bad arguments give 2. Only the
// index and the entries inside the file are read, so a large file costs no more than its entries.
//
//   bardump ARCHIVE                  index and decoded entries
//   bardump --index ARCHIVE          index only
//   bardump --extract NAME ARCHIVE   the raw bytes of one entry on standard output
//   bardump --png P:E:F OUT ARCHIVE  frame F of sprite entry E of pack constant P, written as a PNG

#include "tools/formats/AppJad.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/ModifiedUtf8.h"
#include "tools/bardump/PackDump.h"
#include "tools/bardump/SpriteDump.h"
#include "tools/builder/TrackPack.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::cerr << "usage: bardump [--index | --extract NAME | --png PACK:ENTRY:FRAME OUT] ARCHIVE\n";
    return 2;
}

std::string shown(std::u16string_view text) { return "\"" + tools::escapeConstant(text) + "\""; }

std::u16string widen(std::string_view latin1)
{
    std::u16string out;
    for (char c : latin1)
        out.push_back(static_cast<unsigned char>(c));
    return out;
}

bool dumpConstants(std::span<const uint8_t> data, std::vector<std::u16string>& pool)
{
    tools::ConstantsDump dump = tools::readConstantsLenient(data);
    pool = dump.texts;
    std::cout << "\nconstants.bin: count " << dump.count << "\n";
    for (size_t i = 0; i < dump.texts.size(); ++i)
        std::cout << i << "\t" << tools::escapeConstant(dump.texts[i]) << "\n";
    bool good = dump.error.empty();
    if (!good)
        std::cout << "ERROR: " << dump.error << "\n";
    if (dump.trailingBytes) {
        std::cout << "ERROR: constants.bin: " << dump.trailingBytes << " bytes follow the last string\n";
        good = false;
    }
    return good;
}

// Notes of one kind (the same message once its numbers are set aside) are printed for the first
// few lines only, then counted: a descriptor of a million empty lines gives a few lines of output.
class NoteCollapser {
public:
    static constexpr int kShownPerKind = 3;

    void add(const std::string& text, const std::string& message)
    {
        Kind& kind = m_kinds[kindOf(message)];
        if (kind.seen++ < kShownPerKind)
            std::cout << "note: " << text << "\n";
        else if (kind.example.empty())
            kind.example = message;
        if (kind.order == 0)
            kind.order = ++m_kindsSeen;
    }

    // "... and N more" for each kind that had more than were shown, in the order the kinds came.
    void finish(const std::string& where)
    {
        std::vector<const Kind*> counted;
        for (const auto& [key, kind] : m_kinds)
            if (kind.seen > kShownPerKind)
                counted.push_back(&kind);
        std::sort(counted.begin(), counted.end(), [](const Kind* a, const Kind* b) { return a->order < b->order; });
        for (const Kind* kind : counted)
            std::cout << "note: " << where << ": ... and " << kind->seen - kShownPerKind << " more " << plural(kind->example) << "\n";
    }

private:
    struct Kind {
        int64_t seen = 0;
        int order = 0;
        std::string example;
    };

    static std::string kindOf(const std::string& message)
    {
        std::string key;
        for (char c : message) {
            if (c >= '0' && c <= '9') {
                if (key.empty() || key.back() != '#')
                    key.push_back('#');
            } else {
                key.push_back(c);
            }
        }
        return key;
    }

    static std::string plural(const std::string& message)
    {
        if (message == "empty line skipped")
            return "empty lines skipped";
        if (message == "line without ':' skipped")
            return "lines without ':' skipped";
        return "like \"" + message + "\"";
    }

    std::map<std::string, Kind> m_kinds;
    int m_kindsSeen = 0;
};

void dumpAppJad(std::span<const uint8_t> data)
{
    tools::AppJad jad = tools::parseAppJad(data);
    std::cout << "\napp.jad: " << jad.lines.size() << " properties\n";
    for (const auto& line : jad.lines)
        std::cout << tools::escapeConstant(widen(line.name)) << ": " << tools::escapeConstant(widen(line.value)) << "\n";
    NoteCollapser skipped;
    for (const auto& issue : jad.skipped)
        skipped.add("app.jad line " + std::to_string(issue.line) + ": " + issue.message, issue.message);
    skipped.finish("app.jad");
    NoteCollapser format;
    for (const auto& issue : tools::checkAppJadFormat(data, "app.jad"))
        format.add(issue.format(), issue.message);
    format.finish("app.jad");
}

int dump(const std::string& path, bool indexOnly, const std::string& extract, const std::string& png, const std::string& pngOut)
{
    tools::ArchiveFile file = tools::readArchiveFile(path);
    if (!file.error.empty()) {
        std::cerr << "bardump: " << file.error << "\n";
        return file.unreadable ? 2 : 1;
    }
    const tools::ArchiveIndex& index = file.index;
    std::span<const uint8_t> archive(file.bytes);

    if (!extract.empty()) {
        const tools::ArchiveRecord* record = index.find(extract);
        if (!record) {
            std::cerr << "bardump: no entry \"" << extract << "\" in " << path << "\n";
            return 1;
        }
        auto data = tools::entryData(archive, *record);
        if (!data) {
            std::cerr << "bardump: entry \"" << extract << "\" lies outside the archive\n";
            return 1;
        }
        std::cout.write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
        return std::cout ? 0 : 2;
    }

    if (!png.empty()) {
        int pack = 0, entry = 0, frame = 0;
        char tail = 0;
        if (std::sscanf(png.c_str(), "%d:%d:%d%c", &pack, &entry, &frame, &tail) != 3)
            return usage();
        std::vector<std::u16string> pool;
        if (const auto* record = index.find(std::u16string_view(u"constants.bin"))) {
            if (auto data = tools::entryData(archive, *record))
                pool = tools::readConstantsLenient(*data).texts;
        }
        try {
            tools::writeSpriteFramePng(archive, index, pool, pack, entry, frame, pngOut);
        } catch (const tools::FormatError& error) {
            std::cerr << "bardump: " << error.what() << "\n";
            return 1;
        }
        return 0;
    }

    std::cout << "archive: " << path << " (" << file.fileSize << " bytes)\n";
    std::cout << "index: count " << index.count << ", " << index.records.size() << " records read, ends at byte "
              << index.indexEnd << "\n";
    if (!index.records.empty())
        std::cout << std::setw(6) << "#" << std::setw(11) << "offset" << std::setw(11) << "size" << "  name\n";
    for (const auto& record : index.records) {
        std::cout << std::setw(6) << record.number << std::setw(11) << record.offset << std::setw(11) << record.size
                  << "  " << shown(record.name) << (record.inBounds ? "" : "  (outside the archive)") << "\n";
    }
    for (const auto& warning : index.warnings)
        std::cout << "warning: " << warning << "\n";
    for (const auto& error : index.errors)
        std::cout << "ERROR: " << error << "\n";

    bool good = index.ok();
    if (!indexOnly) {
        // Decode the entries a lookup would find under the known names.
        std::vector<std::u16string> pool;
        if (const auto* record = index.find(std::u16string_view(u"constants.bin"))) {
            if (auto data = tools::entryData(archive, *record))
                good = dumpConstants(*data, pool) && good;
        }
        if (const auto* record = index.find(std::u16string_view(u"app.jad"))) {
            if (auto data = tools::entryData(archive, *record))
                dumpAppJad(*data);
        }
        good = tools::dumpGameResources(std::cout, archive, index, pool) && good;
        good = tools::dumpTrackPack(std::cout, archive, index, pool) && good;
    }
    if (index.usableCount() == 0) {
        std::cerr << "bardump: the program refuses " << path << ": its index names no entry inside the file\n";
        return 1;
    }
    if (!good)
        std::cerr << "bardump: " << path << " is damaged\n";
    return good ? 0 : 1;
}

}

int main(int argc, char** argv)
{
    bool indexOnly = false;
    std::string extract;
    std::string png;
    std::string pngOut;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--index")
            indexOnly = true;
        else if (arg == "--extract" && i + 1 < argc)
            extract = argv[++i];
        else if (arg == "--png" && i + 2 < argc) {
            png = argv[++i];
            pngOut = argv[++i];
        } else if (!arg.empty() && arg[0] == '-')
            return usage();
        else if (path.empty())
            path = arg;
        else
            return usage();
    }
    if (path.empty())
        return usage();
    // Every failure ends in a message and a failing status, never in an uncaught exception.
    try {
        return dump(path, indexOnly, extract, png, pngOut);
    } catch (const std::exception& error) {
        std::cerr << "bardump: " << path << ": " << error.what() << "\n";
        return 2;
    }
}
