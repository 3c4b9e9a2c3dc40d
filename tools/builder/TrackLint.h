#pragma once
// Checks a track entry (TrackModel.h) for what would not work in a race: the loader reads every
// entry that holds its counts and segment numbers, and the race and the renderer pass by an id
// or a number they cannot use, so most findings name something that would be missing or wrong
// on the slope rather than something the game refuses. Each finding is an Issue naming the
// source; an empty list means the entry is fit to race on.
//
// Per entry:
//   - the heading divisor and the texture depth divisor (textureParams[0]) are not 0 (with 0 the
//     background does not turn, the track texture is not built);
//   - at least one band of textured rows (band count 1..7);
//   - template slots are below the slot count and below 256, each used once (warnings); record
//     values fit;
//   - sprite ids of the scenery below 148; of the sprite-use list and the sprite records below
//     148 (warnings: the game ignores the others);
//   - at most 127 scenery rows;
// Per route:
//   - at least kMinimumSegments segments (the race starts 10 before the end and counts the lap
//     28 before it);
//   - at most 32767 elements; every model element's template id (its low 11 bits) below the
//     slot count and naming a template (the low bits of other kinds are not template ids: a
//     ramp's texture, a block's style, a placement's id);
//   - every surface type below the surface count (below 1 when there are none) (a warning);
//   - every fork and join segment below N, forks and joins in pairs, and the lap line N - 28 and
//     the start N - 10 outside every branch.
//   - placed objects and pickups only with the race tables (a warning: the race ignores them
//     without), naming a placement there, a
//     pickup's kind with the parameter it gives; a 0xB000 element's style (unless 255, none)
//     within the block styles, which it needs to be drawn.
// Race tables, when the entry has them:
//   - at most kMaxObjectKinds kinds (kinds beyond have no cached frame), their sprites below
//     148, hit sprites below the sprite slots, and a sprite for every kind riders can hit;
//   - every placement's kind below the kind count;
//   - every edge zone on a route of the entry, within its segments, with a period, naming
//     defined templates (or none) and a model on at least one side; at most 127 per route (the
//     zone count is a byte);
//   - a drift grip of at most 100 percent; block textures below 148.
// Per pack: at least kTrackCount entries with at least kRoutesPerTrack routes each (every event
// of every track must find its route).

#include "tools/formats/Issue.h"
#include "tools/formats/TrackModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

inline constexpr int32_t kTrackCount = 4;
inline constexpr int32_t kRoutesPerTrack = 6;
inline constexpr int32_t kMinimumSegments = 40;
inline constexpr int32_t kTrackSpriteCount = 148;
inline constexpr int32_t kSpriteSlotCount = 37;
// Object kinds draw from cached frames 175 + kind of the 348.
inline constexpr int32_t kMaxObjectKinds = 348 - 175;

// The findings; what the game reads past or ignores and then plays on (a sprite-use id or a
// sprite record beyond the track-object sprites, a template slot beyond the slot count or defined
// twice, a surface type beyond the surface rows, a placed object or a pickup on a track without
// the race tables) goes to warnings, or joins the findings when
// there is no warnings list, as the builder holds its own content to it.
Issues lintTrackEntry(const TrackEntry& entry, const std::string& source, Issues* warnings = nullptr);
Issues lintTrackPack(const std::vector<TrackEntry>& tracks, const std::string& source);

}
