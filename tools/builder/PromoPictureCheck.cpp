/*
 * Checks every picture in a promotion file the way the game's loading steps would read and decode
 * it, and turns each one the game would show blank, unfinished or not at all into a finding.
 * picturesRead turns the header's counts into an ordered list of sections, each with a name for
 * every picture it holds, and leaves out steps beyond the last one the screen runs.
 * checkPromoPictures indexes the file, reads the header from section 0, then walks each listed
 * section with a PromoCursor and lets shown() describe each decoded picture. A missing section or
 * a block that runs past its section gives one finding that also covers the pictures after it.
 */
#include "tools/builder/PromoPictureCheck.h"

#include "tools/formats/GamePicture.h"
#include "tools/formats/ModifiedUtf8.h"
#include "tools/formats/PromoFileReader.h"

#include <algorithm>
#include <vector>

namespace tools {

namespace {

constexpr int32_t kInterfacePictures = 14;

// The pictures one loading step reads from its section, in file order, each named by what it
// pictures.
struct SectionPictures {
    int32_t section = 0;
    std::vector<std::string> names;
    // The last picture is read only when bytes follow the one before it (the catalogue overlay).
    bool lastOnlyWhenPresent = false;
};

// Converts the UTF-16 name to UTF-8 for the message.
std::string quoted(std::u16string_view name) { return "\"" + utf16ToUtf8(name) + "\""; }

std::string pictures(size_t n) { return std::to_string(n) + (n == 1 ? " picture" : " pictures"); }

// What the game shows of one picture, in words; empty when it shows all of it.
std::string shown(std::span<const uint8_t> png)
{
    // An empty block is reported before any decoding is tried.
    if (png.empty())
        return "empty: the game shows nothing in its place";
    const GamePicture p = pictureAsGame(png);
    const std::string size = std::to_string(p.width) + " x " + std::to_string(p.height);
    switch (p.stop) {
    case GamePicture::Stop::Nowhere:
        return {};
    case GamePicture::Stop::ChunkWalk:
        return "its chunks end before an IEND chunk (the PNG is cut short): the game shows nothing in its place";
    case GamePicture::Stop::Header:
        if (p.outcome == GamePicture::Outcome::Blank)
            return "the game's PNG decoder refuses it (" + p.reason + "): the game shows a blank picture of " + size + " in its place";
        return "the game's PNG decoder refuses it (" + p.reason + "), and the size its header gives (" + size
               + ") makes no picture: the game shows nothing in its place";
    case GamePicture::Stop::Size:
        // Shifting right by 20 turns the heap's byte count into whole MiB for the message.
        return "its " + size + " pixels do not fit the game's image heap (" + std::to_string(kGameImageHeapBytes >> 20)
               + " MiB): the game shows nothing in its place";
    case GamePicture::Stop::Rows:
        if (p.interlaced)
            return "the game's PNG decoder stops before the interlaced picture is whole (" + p.reason + "): the game shows it unfinished";
        return "the game's PNG decoder stops after " + std::to_string(p.rowsDecoded) + " of its " + std::to_string(p.height) + " rows ("
               + p.reason + "): the game shows the rest blank";
    }
    return {};
}

// The sections the loading steps read pictures from, by the header's counts; a step the screen
// never runs reads nothing.
std::vector<SectionPictures> picturesRead(const PromoHeader& header, std::span<const std::u16string> overlayContexts)
{
    // Each name adds one step, plus four, plus one when the flag is set. For example, 3 names with
    // the flag set give 8, so lastStep is 11 and sections 2..9 are all read. With no names and no
    // flag it is 4, so lastStep is 7 and the catalogue (8) is never read.
    const int32_t entryCount = static_cast<int32_t>(header.entryNames.size()) + 4 + (header.optionFlag0 ? 1 : 0);
    // Steps -1 .. entryCount + 3; step s reads section s, and the optional step (9, only with the
    // flag) section 9.
    const int32_t lastStep = entryCount + 3;
    std::vector<SectionPictures> read;
    // Returns null for a section past lastStep, which skips that block. The returned pointer is
    // used only before the next call, because a later emplace_back may reallocate the vector.
    auto step = [&](int32_t section) -> SectionPictures* {
        if (section > lastStep)
            return nullptr;
        return &read.emplace_back(SectionPictures { section, {}, false });
    };
    auto allButLast = [](const std::vector<std::u16string>& names, const std::string& list, std::vector<std::string>& out) {
        // Writing the test as j + 1 < size avoids unsigned underflow on an empty list. Three names
        // give two pictures.
        for (size_t j = 0; j + 1 < names.size(); ++j)
            out.push_back(list + "'s " + quoted(names[j]));
    };

    if (auto* font = step(2))
        font->names = { "the font" };
    if (auto* interface = step(3)) {
        for (int32_t i = 0; i < kInterfacePictures; ++i)
            interface->names.push_back("interface picture " + std::to_string(i));
    }
    if (auto* games = step(4)) {
        for (const std::u16string& name : header.entryNames)
            games->names.push_back("game entry " + quoted(name));
    }
    if (auto* featured = step(5)) {
        featured->names = { "the featured entry" };
        for (const std::u16string& name : header.contextNames)
            featured->names.push_back("context " + quoted(name));
    }
    if (auto* listA = step(6))
        allButLast(header.listNamesA, "list A", listA->names);
    if (auto* listB = step(7))
        allButLast(header.listNamesB, "list B", listB->names);
    if (auto* catalogue = step(8)) {
        catalogue->names = { "the catalogue entry" };
        // The overlay is listed when any context in the header also appears in overlayContexts.
        const bool overlay = std::any_of(header.contextNames.begin(), header.contextNames.end(), [&](const std::u16string& name) {
            return std::find(overlayContexts.begin(), overlayContexts.end(), name) != overlayContexts.end();
        });
        if (overlay) {
            catalogue->names.push_back("the catalogue overlay");
            catalogue->lastOnlyWhenPresent = true;
        }
    }
    // Section 9 is read only with the flag, even when lastStep reaches it.
    if (header.optionFlag0) {
        if (auto* extra = step(9))
            extra->names = { "the extra entry" };
    }
    return read;
}

}

Issues checkPromoPictures(std::span<const uint8_t> file, std::span<const std::u16string> overlayContexts, const std::string& source)
{
    Issues issues;
    const PromoFileIndex index(file);
    const auto headerBytes = index.section(0);
    // An unreadable index or a missing header yields no findings, since the game never loads such
    // a file.
    if (!index.readable() || !headerBytes)
        return issues;
    const PromoHeader header = readPromoHeader(*headerBytes);
    if (header.contextNames.empty())
        return issues;

    for (const SectionPictures& step : picturesRead(header, overlayContexts)) {
        // A section with no named pictures, for example a list with one name, gives no finding
        // even when it is absent.
        if (step.names.empty())
            continue;
        const std::string where = "section " + std::to_string(step.section);
        const auto section = index.section(step.section);
        if (!section) {
            // The optional overlay is not counted. A catalogue with the overlay has 2 names, so
            // the count is 1 and the message names "the catalogue entry".
            const size_t count = step.names.size() - (step.lastOnlyWhenPresent ? 1 : 0);
            const std::string what = count == 1 ? "its picture (" + step.names[0] + ")" : "its " + pictures(count);
            issues.push_back({ source, 0, where + " is missing (the section table gives it no bytes within the file): the game shows nothing in place of "
                                              + what });
            continue;
        }
        PromoCursor cursor(*section);
        for (size_t i = 0; i < step.names.size(); ++i) {
            // The optional last picture is skipped when the cursor has already reached the
            // section's end.
            if (step.lastOnlyWhenPresent && i + 1 == step.names.size() && cursor.position() >= cursor.size())
                break;
            const std::string which = where + ", picture " + std::to_string(i) + " (" + step.names[i] + "): ";
            // Taken before block() so that the message reports the bytes left where this picture
            // starts.
            const size_t left = cursor.size() - cursor.position();
            const auto png = cursor.block();
            if (!png) {
                // The pictures after it that the step reads for certain (not an optional last one).
                size_t after = step.names.size() - i - 1;
                // The optional overlay is not counted among the pictures lost. A failure at
                // catalogue picture 0 with the overlay gives 2 - 0 - 1 = 1, then 0, so no "nor in
                // place of" is added.
                if (after > 0 && step.lastOnlyWhenPresent)
                    --after;
                // With fewer than two bytes left, the picture counts as absent. Otherwise the
                // message gives the bytes left beyond the first two.
                const std::string cut = left < 2 ? "the section ends before it"
                                                 : "its block runs past the section's end (" + std::to_string(left - 2) + " bytes left)";
                issues.push_back({ source, 0, which + cut + ": the game shows nothing in its place"
                                                  + (after > 0 ? ", nor in place of the " + pictures(after) + " after it" : "") });
                // No later picture in this section is read once a block fails.
                break;
            }
            if (const std::string why = shown(*png); !why.empty())
                issues.push_back({ source, 0, which + why });
        }
    }
    return issues;
}

}
