#pragma once
// The race tables of a track entry: object placements and kinds, edge zones, fog start, drift
// grip and block styles (TrackTables.h), in an optional section that ends the entry after its
// last route. An entry without it (the older layout) loads as it always did, and the race sees
// the tables' defaults.
//
// Section layout (big-endian), opened by two words that no route starts with:
//   u16 0xFFFF, u16 0x5254
//   u8 K object kinds     K x {s16 width, u8 effect, s16 height, u8 sprite (255 none),
//                              u8 hit sprite slot (0 none), u8 hit animation, u8 P, P x s16}
//   u16 L placements      L x {s16 x, u8 kind}
//   u16 object zoom
//   u8 Z edge zones       Z x {u8 route, u16 first, u16 last, u8 period, u8 left model,
//                              u8 right model, u8 flags}
//   u16 fog start (0xFFFF: no fog) | u8 drift grip percent
//   u8 B block styles     B x {u8 texture, u8 flat top, RGB top, RGB wall}
//
// The reader refuses (IOException pending, with a log line, so the whole entry is refused) only
// counts beyond the bytes left, before it makes tables of their size. Every id and number in
// the section is kept as read: the race and the renderer look each up where they use it and pass
// by what the tables do not have (a placement or kind beyond them, a style not defined, a zone
// without a period, a model with no template, a sprite beyond the track-object sprites). The
// zone count is a byte, as the renderer reads it. Bytes after the section are not read.

#include <cstdint>

struct TrackRaceTables {
    // Called with the pack right after the loaded route (number `route`): passes over the routes
    // after it and reads the section when the entry has one. Routes after the loaded one that
    // are damaged end the search quietly (the loader never read them before the section
    // existed); a damaged section refuses the entry.
    static void readAfterRoute(int32_t route);

    // Makes cached frame 175 + kind the frame of each object kind's sprite (cached frame 27 +
    // sprite), once the level load has flattened the track-object sprites.
    static void shareObjectKindFrames();

    static constexpr int32_t kMarker = 0xFFFF;
    static constexpr int32_t kTag = 0x5254;
    static constexpr int32_t kNoSprite = 255;
    static constexpr int32_t kNoModel = 255;
    static constexpr int32_t kNoStyle = 255;
    static constexpr int32_t kNoFogStart = 0xFFFF;
    static constexpr int32_t kObjectFrameBase = 175;
    static constexpr int32_t kTrackSpriteFrameBase = 27;
};
