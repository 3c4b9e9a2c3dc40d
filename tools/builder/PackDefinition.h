#pragma once
// The readable source of a resource pack, content/packs/*.pack: what each entry holds, and where
// the pack is split into sub-pack files. One item per line; '#' starts a comment.
//
//   N FORMAT cosine COUNT   entry N: serialised int[COUNT], the fixed-point cosine table
//   N FORMAT sqrt COUNT     entry N: serialised int[COUNT], the fixed-point square-root table
//   N FORMAT texts FILE     entry N: a text pack built from the text table source FILE
//   N FORMAT file FILE      entry N: the bytes of FILE as the payload
//   N FORMAT rider FILE     entry N: a rider-parameter entry from its source FILE
//                           (tools/builder/RiderParamsSource.h)
//   N FORMAT sound FILE     entry N: a WAVE file synthesised from the sound source FILE
//                           (SoundSynth.h)
//   N FORMAT sprite FILE    entry N: a sprite drawn as SVG, from the art source FILE (SpriteArt.h)
//   N FORMAT slot FILE      entry N: a drawn sprite with the palettes, frames and markers its
//                           slot needs, from the slot source FILE (SpriteSlot.h)
//   N FORMAT screen FILE    entry N: a front-end sprite: art source FILE with markers, palettes
//                           and fixed palette indexes (ScreenArt.h)
//   N FORMAT figure FILE    entry N: the poses of a jointed figure, from the figure source FILE
//                           (FigureArt.h)
//   N FORMAT scene FILE     entry N: race scenery, one picture with a palette per lighting variant,
//                           from the scene source FILE (SceneArt.h)
//   N FORMAT font FILE      entry N: a sprite font rendered from DejaVu, from the font source FILE
//   N FORMAT charmap FILE   entry N: the character map of the fonts' character list FILE (FontArt.h)
//   N - empty               entry N: no bytes at all (not even a format byte)
//   split N                 entries from N on go to the next sub-pack file
//
// Entries are numbered 0, 1, 2, ... in order; FORMAT is the entry's format byte (0..255), whose
// meaning belongs to the loader (the sound loader takes it as the media type, the others ignore
// it). FILE is a path relative to the content folder.

#include "tools/formats/Issue.h"
#include "tools/formats/PackWriter.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct PackDefinition {
    struct Entry {
        int line = 0;
        int32_t number = 0;
        int32_t format = -1; // -1 for "empty"
        std::string generator;
        std::string argument;
        int32_t count = 0; // cosine, sqrt
    };
    struct Split {
        int line = 0;
        int32_t firstEntry = 0;
    };

    std::string source;
    std::vector<Entry> entries;
    std::vector<Split> splits;
};

PackDefinition parsePackDefinition(std::string_view text, const std::string& source, Issues& issues);

// Builds the files of the pack. Texts are written in the game's text encoding (named by the
// pool), and text table sources are linted on the way. Findings are appended to issues; nothing is
// returned when there are any.
std::optional<PackFiles> buildPack(const PackDefinition& definition, const std::filesystem::path& contentDir,
                                   std::u16string_view encoding, Issues& issues);

// The readable source of the media-type string table: one string per line (written in the
// game's text encoding); '#' lines and blank lines are skipped.
std::optional<std::vector<uint8_t>> buildStringTable(std::string_view text, const std::string& source,
                                                     std::u16string_view encoding, Issues& issues);

}
