#pragma once
// The manifest check of a finished archive: everything the game reads from it by a fixed number,
// read back from the archive's bytes the way the game finds it (the pool's pack names, sub-packs
// joined by the pool's separator). bargen runs it on the demo archive before writing it, so the
// build fails when the content lacks something the code reads; `bargen --check FILE` runs it on
// any data.bar, such as a player's own.
//
// It checks:
//   - the pool: every string constant the code names (runtime/StringConstants.h) present and
//     not a placeholder "cN" (a warning: the code uses it as written);
//   - the start-up and text packs (PackLint.h), every text decodable in the encoding the pool
//     names (checkTextEncoding), and in each text table every text the code shows (GameReads.h)
//     written: neither absent nor the builder's placeholder "TAG#id" (a warning: the game shows
//     it as written);
//   - the career's event names and objective texts (CareerTextCheck.h, its placeholders as
//     warnings);
//   - the sprite pack per slot (SpriteSlotLint.h): frames, animations, palettes, colours,
//     markers, modules;
//   - the font pack: the character map a short[] with a bucket, every part of it readable
//     (game/sprites/CharMapLayout.h; every font takes the whole map, whatever frames it names),
//     every font the code builds with its palettes and its fallback glyph;
//   - the texts the screens draw in a box (TextFit.h): each fits its box in its font; the race's
//     trick names fit between the touch controls, and the objective pop-up's card is as wide as
//     its text in every frame of its animation; every head of an icon list names icon frames the
//     icon sprite has;
//   - the sound pack: every sound the code plays present, its media type one the player plays,
//     and its header one that player decodes (SoundHeaders.h);
//   - the promotion screen's featured text (the descriptor's Promo-Featured-Text): laid out as
//     the screen lays it out in the promotion file's font (checkFeaturedText);
//   - the promotion file's pictures, each decoded as the game decodes it: one the game shows
//     blank, unfinished or not at all is named (PromoPictureCheck.h);
//   - the track pack (TrackLint.h, its warnings as warnings: the fields the race divides by or
//     counts with, the race tables' counts and indexes), that the tracks together use every race
//     table once any track has them (checkRaceTablesUsed, warnings: a table no track uses is only
//     never seen), that every objective counting kickers ridden over can be met on its event's
//     route (checkKickerObjectives), and the track-object pack against the objects the tracks
//     load (TrackObjectLint.h).

#include "tools/builder/GameReads.h"
#include "tools/formats/Issue.h"
#include "tools/formats/PackWriter.h"
#include "tools/formats/TrackModel.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tools {

// The findings: what the game lacks or misplays. What it reads past, ignores or shows as written
// (a placeholder never replaced by its text) and then plays on goes to warnings, or joins the
// findings when there is no warnings list (the builder holds its own archive to it). No archive
// ends the check by an exception: a check that cannot go on is a finding naming where, and the
// checks after it still run. A pack the game refuses to open is one finding, under the pack's
// name; the checks that read it beside another pack (the texts in their fonts) skip it.
Issues checkArchive(std::span<const uint8_t> archive, const std::string& source, Issues* warnings = nullptr);

// The checks one by one, for packs already in hand.
// A placeholder goes to warnings, when there is a list, as in checkArchive.
Issues checkNamedConstants(const std::vector<std::u16string>& pool, std::span<const NamedConstant> names,
                           const std::string& source, Issues* warnings = nullptr);
Issues checkTextsRead(const PackFiles& textPack, const std::string& source, Issues* warnings = nullptr);
// Every text of the text pack as the game decodes it in the encoding the pool names (string
// constant 72, TextFit.h): a name the game's String does not know (every text would be empty),
// and each text whose bytes are not text in that encoding, with the byte and what the game shows.
Issues checkTextEncoding(const PackFiles& textPack, std::u16string_view encodingName, const std::string& source);
Issues checkFontPack(const PackFiles& fontPack, const std::string& source);
// Once any track has the race tables: some track places an upright object, a patch on the
// snow and an object with a hit effect, lays a pickup, has an edge zone and a fog start, and
// draws a 0xB000 element with a block style. The game plays without any of them, so each one
// missing goes to warnings when there is a list; the builder holds the demo to using them all.
Issues checkRaceTablesUsed(const std::vector<TrackEntry>& tracks, const std::string& source, Issues* warnings = nullptr);
// The career's objectives that count the ramps the player gets onto ("kickers ridden over",
// game/base/CareerTables.h), each against the route its event is ridden on: tracks[t] is track
// pack entry t, and event e rides route e % 6 of track e / 6. A ride starts 10 segments before the
// route's end, passes the end onto its first lap and finishes on reaching the lap line 28 segments
// before the end; at a fork it takes one branch. It can get onto a ramp only where the ramp reaches
// into the band the player is kept in: the segment's half-width and twice the track's border
// width on either side of the centre line (the border push of the track interaction); a raised
// ramp, which the race lets a rider onto only from above, counts only where its surface lies below
// the snow. An objective that asks for more ramps than the ride that meets the most of them
// passes is refused, naming the ramps that ride meets.
Issues checkKickerObjectives(std::span<const TrackEntry> tracks, const std::string& source);
// The featured text of the promotion screen (the descriptor's value, one character per byte),
// upper-cased as the runtime does and laid out as the screen lays it out
// (game/frontend/promo/FeaturedLayout.h) in glyphWidths (by character code, 0 for a code without
// a glyph) at screenWidth: a text the screen would show none of is refused, saying why.
Issues checkFeaturedText(std::u16string_view text, std::span<const int32_t> glyphWidths, int32_t screenWidth, const std::string& source);
// mediaTypes: the media-type string table, a sound's format byte indexing it.
Issues checkSoundPack(const PackFiles& soundPack, const std::vector<std::string>& mediaTypes, const std::string& source);

}
