#pragma once
// What the game's loaders and screens index in each entry of the sprite pack (string constant
// 297), and the lint that refuses a pack whose entries fall short of it. A loader that finds
// fewer frames, animations, palettes, colours or markers than it indexes reads outside the
// sprite; the lint makes that a build error instead.
//
// The entries the boot, the front end and the loading screens read must be present; the race
// entries are checked when present.

#include "tools/formats/Issue.h"
#include "tools/formats/PackWriter.h"
#include "tools/formats/SpriteData.h"

#include <cstdint>
#include <span>
#include <string>

namespace tools {

struct SpriteSlotMinimum {
    int32_t slot = 0;
    bool required = false;   // read on the way to the main menu
    int32_t frames = 1;
    int32_t anims = 0;
    int32_t palettes = 1;
    int32_t colours = 0;     // colours per palette
    int32_t modules = 0;
    // Frames whose marker points the game reads, and how many each needs at least.
    int32_t markerFrames[4] = { -1, -1, -1, -1 };
    int32_t markers[4] = { 0, 0, 0, 0 };
    int32_t firstAnimFrames = 0; // animation frames of animation 0
    int32_t frame0Width = 0;     // frame 0 at least this wide and high, its top-left at (0, 0)
    int32_t frame0Height = 0;
    // Frames the level load flattens into cached frames: at most 255 x 255 pixels, their
    // top-left corner within -128..127 of the origin (the cache stores each in a byte).
    int32_t cachedFrames[4] = { -1, -1, -1, -1 };
    // Every animation has a frame and every animation frame lasts at least a tick: the race's
    // animation player would otherwise read before the animation or never leave a frame.
    bool timedAnims = false;
    // Animations that must show a given frame (the race compares a landing with it): {anim, frame}.
    int32_t animShows[2][2] = { { -1, -1 }, { -1, -1 } };
    // Sky panoramas: frame 0 at least this wide (the sky painter draws two copies side by side
    // across the 640-pixel screen), and module 2 with a height (the height of the sky band; a
    // band of height 0 is never drawn).
    int32_t panoramaWidth = 0;
    bool bandModule = false;
};

std::span<const SpriteSlotMinimum> spriteSlotMinimums();

// The findings for one decoded sprite against its slot's minimum (none for a slot without one).
Issues lintSpriteSlot(int32_t slot, const sprite::Sprite& sprite, const std::string& source);
// The whole sprite pack.
Issues lintSpritePack(const PackFiles& pack, const std::string& source);

}
