#pragma once
// The level load (game state 49): 42 small steps, one per frame, that build everything a race
// needs while the loading bar fills. Steps, in order: the race texts and a save (0); the track
// tables (1); the visible-row tables (2); the race sounds (3); the texture sources, their capture
// from the texture sprites and the pre-scaled track texture (4-7); the sprite flags and the
// riders (8, 9); the fonts (10); the sky and the particle arrays (11); the flagged sprite slots
// (12, 13); the shadow, the pop-up sprites and their instances (14-16); the opponents' colour
// variants and the countdown frames as cached frames (18-20); the race set-up (22); the
// track-object sprites the route uses, loaded (23-28) and flattened into cached frames (29-38);
// the always-used object 82 (39); done at 41.
//
// Each call performs step GameState::loadStep:
//   - a completed step adds 1 to loadStep and 1 to loadProgress and returns false;
//   - a repeated step (one texture pair, one sprite slot, one track-object id per call) keeps
//     loadStep and still adds 1 to loadProgress;
//   - in steps 24 to 38 every track-object id the route does not use adds 1 more, so those steps
//     add 296 units whatever the route uses; slots step 13 skips add nothing;
//   - a step that leaves an exception pending returns false with loadStep, loadProgress and
//     loadSubStep as they were, so the state machine sees the exception and a retry starts over;
//   - step 41 returns true and changes nothing; any other step number only advances.
// The loading bar shows loadProgress against a fixed 348 (with one texture layer pair and the
// eight race sprites a load ends at 346).
//
// Content it relies on, each checked with a log line instead of read out of range: the texture
// sprites' frame 0 (a smaller frame than the 87 x 22 block is captured on white), the sky's
// module 2 and frame 0, the rider's frames 1, 13 and 41 and the countdown frames 0 to 3 of
// sprite 19. An empty track-object entry is refused by the sprite loader (logged) and leaves its
// cached frame empty.

#include "game/sprites/ASprite.h"
#include "platform/lcdui/Image.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

class ASprite;
class ASpriteInstance;

struct LevelLoad {
    static constexpr int32_t kLastStep = 41;
    // The loading bar's fixed maximum.
    static constexpr int32_t kProgressMax = 348;
    // The track-object sprite every level loads and flattens into cached frame 22.
    static constexpr int32_t kAlwaysUsedObject = 82;
    // The palette the rider painter selects, and the colour the shadow's visible pixels take.
    static constexpr int32_t kRiderPalette = 1;
    static constexpr int32_t kShadowColour = 0x66000000;
    // The font slot of the race's texts.
    static constexpr int32_t kRaceFont = 6;

    // The first of the five race sounds after the music and the effects (loaded with the race
    // sounds, freed by the race unload).
    static constexpr int32_t kFirstRaceSound = 17;
    static inline tolv::Static<int32_t> firstRaceSound;
    // The picture the texture sprites are painted into before their pixels are read (only while
    // the textures are captured).
    static inline tolv::Static<javax_microedition_lcdui_Image*> textureScratch;
    // short[2R + 2] and Object[2R + 2] of entity[10]: a second per-row draw list made beside the
    // renderer's visible-row tables.
    static inline tolv::Static<ShortArray*> rowDrawCount2;
    static inline tolv::Static<ObjectArray*> rowDrawList2;
    // The second draw list dropped with the race, each of its lists emptied first.
    static void dropSecondDrawList();

    // A new instance over the sprite of slot `slot`; null when the heap is exhausted.
    static ASpriteInstance* instanceOver(int32_t slot);

    static bool loadLevelStep();

private:
    enum class Outcome { Advance, Repeat, Finished };
    static Outcome levelStep(int32_t step, int32_t& skipped);
};
