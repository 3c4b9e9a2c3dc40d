#pragma once
// The track-object pack (string constant 299) against the tracks that use it. The level load
// reads, for the track and route of a race, every object the track's sprite list names, every
// object of its scenery rows, the objects of the sprite records (type 12) of the track models
// its route places, and object 82 (the banner over a gap) whatever the track. Each is loaded
// and its frame 0 flattened into a cached frame in the palette of the race's lighting variant
// (0..3). An empty entry would be read out of range by the sprite loader, and a frame that a
// cached frame cannot hold (image modules within 255 x 255 pixels, its top-left within
// -128..127) leaves the object invisible; the lint makes both a build error.
//
// A ramp's top is drawn with the object whose id is the low byte of its type word (its template
// id); that object must be one its route loads, or the ramp has no surface.

#include "tools/formats/Issue.h"
#include "tools/formats/PackWriter.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace tools {

inline constexpr int32_t kTrackObjectCount = 148;
inline constexpr int32_t kGapBannerObject = 82;
inline constexpr int32_t kLightingVariants = 4;

// The objects a track pack's races load: the union over every track and route, object 82
// included. Findings about ramps whose top no loaded object covers are appended to issues.
// Nothing when the pack cannot be read (reported).
std::optional<std::set<int32_t>> trackObjectsLoaded(const PackFiles& trackPack, const std::string& source, Issues& issues);

// The track-object pack: every loaded object present and fit to flatten in every lighting
// variant; the pack holds at least the 148 entries the load indexes. Without a track pack
// (nothing known of what it uses) only object 82 is required.
Issues lintTrackObjectPack(const PackFiles& pack, const std::optional<std::set<int32_t>>& loaded, const std::string& source);

}
