#pragma once
// What the game's loaders and screens index in each entry of the sprite pack (string constant
// kSpritePack) and in each font of the font pack (kFontPack): the one description of those needs.
// `bargen --check` refuses an archive whose sprites fall short of any of it
// (tools/builder/SpriteSlotLint.h, ArchiveCheck.h). The game checks every sprite it loads into a
// slot against what it would otherwise index outside the sprite (SpriteStandIn.h): the frames,
// animations and modules, animation 0's frames, the marker points and framed animations; one that
// falls short gives way to a stand-in that draws nothing. Palettes, colours and cached frames
// the game guards where it uses them (a palette the sprite lacks is not selected, a colour past
// the palette is not written, a cached frame that does not fit stays empty), so a sprite short
// of them keeps its slot.
//
// Plain data with no dependence on the rest of the game, so that the tools include it too. When a
// loader or screen starts to read more of a sprite, change its row here.

#include <cstdint>
#include <span>

struct SpriteSlotNeeds {
    int32_t slot = 0;
    bool required = false; // read on the way to the main menu
    int32_t frames = 1;
    int32_t anims = 0;
    int32_t palettes = 1;
    int32_t colours = 0; // colours per palette
    int32_t modules = 0;
    // Frames whose marker points the game reads, and how many each needs at least (-1: none).
    int32_t markerFrames[4] = { -1, -1, -1, -1 };
    int32_t markers[4] = { 0, 0, 0, 0 };
    int32_t firstAnimFrames = 0; // animation frames of animation 0
    int32_t frame0Width = 0;     // frame 0 at least this wide and high, its top-left at (0, 0)
    int32_t frame0Height = 0;
    // Frames the level load flattens into cached frames: at most 255 x 255 pixels, their
    // top-left corner within -128..127 of the origin (the cache stores each in a byte). Only
    // `bargen --check` holds a sprite to this: the game's flattening leaves the one cached frame
    // that does not fit empty and keeps the sprite.
    int32_t cachedFrames[4] = { -1, -1, -1, -1 };
    // Every animation has a frame: the players read its first frame, and the race's player holds
    // a finished animation on its last, which an empty animation puts before it. A frame of no
    // time is fine: every player passes it in the same step.
    bool framedAnims = false;
    // Animations that must show a given frame (the race compares a landing with it): {anim, frame}.
    int32_t animShows[2][2] = { { -1, -1 }, { -1, -1 } };
    // Sky panoramas: frame 0 at least this wide (the sky painter draws two copies side by side
    // across the 640-pixel screen), and module 2 with a height (the height of the sky band; a
    // band of height 0 is never drawn).
    int32_t panoramaWidth = 0;
    bool bandModule = false;
};

// Designated initialisers name only what a row needs; arrays are written out whole, since the
// elements a braced list leaves out become 0, not -1.
inline constexpr SpriteSlotNeeds kSpriteSlotNeeds[] = {
    // The start-up logo: the intro, then the whole logo.
    { .slot = 0, .required = true, .frames = 2, .anims = 2, .firstAnimFrames = 13 },
    // A picture in frame 0.
    { .slot = 1, .required = true },
    { .slot = 2, .required = true },
    { .slot = 3, .required = true },
    { .slot = 10, .required = true },
    // The soft keys: frames 0-4 and their pressed forms 6-10 are drawn, placed by the size of
    // modules 0-3.
    { .slot = 16, .required = true, .frames = 11, .modules = 4 },
    { .slot = 4, .required = true, .frames = 11 },  // menu backgrounds 0..3, 9, 10
    { .slot = 5, .required = true, .frames = 31, .anims = 17 },
    // Frame 27: the main menu's nine item points; frame 32: the air controls (pairs 1 to 12);
    // frames 33 and 34: the two ground layouts (pairs 1 to 4). Pair 0 is never used.
    { .slot = 7, .required = true, .frames = 35, .anims = 2, .markerFrames = { 27, 32, 33, 34 }, .markers = { 9, 13, 5, 5 } },
    // The six category icons, each plain (2c) and selected (2c + 1), in palettes 0 (plain),
    // 1 (empty, and the reward page's) and 2 (selected).
    { .slot = 8, .required = true, .frames = 12, .palettes = 3 },
    // The choice picture in the palette of its state: locked, available, new.
    { .slot = 9, .required = true, .palettes = 3 },
    { .slot = 11, .required = true, .frames = 8 }, // track banners 0..3, the quick race's overlays 4..7
    // Track markers 0..3 and their animations t and t + 4 in four palettes (3 the shadow);
    // frame 4: the four tracks' points.
    { .slot = 12, .required = true, .frames = 5, .anims = 8, .palettes = 4, .markerFrames = { 4, -1, -1, -1 }, .markers = { 4, 0, 0, 0 } },
    // Arrows, padlock (4), the unlock animation (4) and the map highlights up to animation 9;
    // frame 31: the four badge points of the track map.
    { .slot = 13, .required = true, .frames = 32, .anims = 10, .markerFrames = { 31, -1, -1, -1 }, .markers = { 4, 0, 0, 0 } },
    { .slot = 14, .required = true, .anims = 1, .palettes = 2 },    // the last palette is the alpha palette
    { .slot = 15, .required = true, .frames = 26, .palettes = 4 },  // icons in palettes 0, 2, 3; markers 24, 25
    { .slot = 18, .required = true, .anims = 1, .colours = 28 },    // the rider colour parts reach index 27
    { .slot = 22, .required = true, .anims = 1, .palettes = 2 },    // the loading animation, alpha palette last
    // The race rider: animations 0..85 by pose, frame ids up to 82 compared, frames 13, 1 and
    // 41 cached for the opponents, the frontside and backside spins near their end at 77, 82.
    { .slot = 17, .frames = 83, .anims = 86, .palettes = 2, .colours = 28, .cachedFrames = { 13, 1, 41, -1 }, .framedAnims = true,
      .animShows = { { 34, 77 }, { 37, 82 } } },
    { .slot = 19, .frames = 4, .cachedFrames = { 0, 1, 2, 3 } }, // the countdown, cached
    { .slot = 20 },                                               // the balance dial
    // Score burst, balance warning, result banner: animations 0 and 1.
    { .slot = 21, .anims = 2, .framedAnims = true },
    { .slot = 26, .anims = 2, .framedAnims = true },
    { .slot = 27, .anims = 2, .framedAnims = true },
    { .slot = 25, .anims = 1, .framedAnims = true }, // the objective pop-up
    // The shadow under the rider: 0..33 carving both ways, 34 fallen, 35..40 braking, 41
    // standing, 42 in the air.
    { .slot = 28, .frames = 43 },
    // Skies: a palette per lighting variant, module 2's height.
    { .slot = 29, .palettes = 4, .modules = 3, .panoramaWidth = 640, .bandModule = true },
    { .slot = 30, .palettes = 4, .modules = 3, .panoramaWidth = 640, .bandModule = true },
    { .slot = 31, .palettes = 4, .modules = 3, .panoramaWidth = 640, .bandModule = true },
    { .slot = 32, .palettes = 4, .modules = 3, .panoramaWidth = 640, .bandModule = true },
    // Texture layers: the top-left 87 x 22 of frame 0 is copied.
    { .slot = 33, .palettes = 4, .frame0Width = 87, .frame0Height = 22 },
    { .slot = 34, .palettes = 4, .frame0Width = 87, .frame0Height = 22 },
};

// The needs of sprite-pack entry `slot`, or null for an entry without any.
constexpr const SpriteSlotNeeds* spriteSlotNeeds(int32_t slot)
{
    for (const SpriteSlotNeeds& needs : kSpriteSlotNeeds)
        if (needs.slot == slot)
            return &needs;
    return nullptr;
}

// Font-pack entries: entry 0 is the character map every font shares (a short[]); each font entry
// is a sprite whose palettes 0..lastPalette are built, whose frame 0 gives the metrics from the
// y of its first three frame modules, whose frame 1 is the glyph of unmapped characters, and
// whose every glyph frame gives its advance as the x of its first frame module.
inline constexpr int32_t kCharMapEntry = 0;
struct FontNeeds {
    int32_t entry;
    int32_t lastPalette;
    const char* what;
};
inline constexpr FontNeeds kFontNeeds[] = {
    { 1, 0, "font 0 (LoadStepMachines)" },
    { 2, 5, "font 2, built in palettes 0..5 (StartupStates, LoadStepMachines)" },
    { 3, 5, "font 1, the menu font, built in palettes 0..5 (LoadStepMachines, LevelLoad)" },
    { 5, 0, "the race font (LevelLoad)" },
};

// The needs of font-pack entry `entry` as a sprite: two frames (the metrics and the fallback
// glyph) and the palettes it builds. A font entry the table does not name needs palette 0. The
// metrics and advances are read from the frame-module table wherever it holds them
// (ASprite::initFontMetrics), so no frame needs a count of frame modules.
constexpr SpriteSlotNeeds fontSpriteNeeds(int32_t entry)
{
    SpriteSlotNeeds needs;
    needs.slot = entry;
    needs.frames = 2;
    for (const FontNeeds& font : kFontNeeds)
        if (font.entry == entry)
            needs.palettes = font.lastPalette + 1;
    return needs;
}
