#pragma once
// What the game's loaders and screens index in each entry of the sprite pack (string constant
// 297, described in game/sprites/SpriteSlotNeeds.h), and the lint that refuses a pack whose
// entries fall short of it. A loader or screen that finds fewer frames, animations or markers
// than it indexes would read outside the sprite (the game puts a stand-in there), and one that
// finds fewer palettes or colours than it draws in leaves them out; the lint makes either a build
// error instead.
//
// The entries the boot, the front end and the loading screens read must be present; the race
// entries are checked when present.

#include "game/sprites/SpriteSlotNeeds.h"
#include "tools/formats/Issue.h"
#include "tools/formats/PackWriter.h"
#include "tools/formats/SpriteData.h"

#include <cstdint>
#include <span>
#include <string>

namespace tools {

// The game's own description of each slot's needs (game/sprites/SpriteSlotNeeds.h), which its
// loader checks too.
using SpriteSlotMinimum = SpriteSlotNeeds;

std::span<const SpriteSlotMinimum> spriteSlotMinimums();

// The findings for one decoded sprite against its slot's minimum (none for a slot without one).
Issues lintSpriteSlot(int32_t slot, const sprite::Sprite& sprite, const std::string& source);
// The whole sprite pack.
Issues lintSpritePack(const PackFiles& pack, const std::string& source);

}
