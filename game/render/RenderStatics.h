#pragma once
// The statics that the race renderer owns: the scratch records of the triangle path, the
// visible-row tables, the pre-scaled track texture, and the row clips.
// The eye and the projected rows that place the riders are the race's (RaceView.h).
//
// Units: a track segment is 256 deep; a position along the track is a segment and a sub-position
// 0..255. Angles use 2048 units per turn. Camera space has x to the right, y up and z the depth
// in front of the eye; the near plane is z = 40. The screen is 640 x 480 with the projection
// centre at x = 320 and the horizon at horizonY.

#include "platform/lcdui/Image.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct RenderStatics {
    // Rows of one projection pass; the second pass uses rows 15..28, row 14 (29) holds the far
    // end of a pass's last segment.
    static constexpr int32_t kVisibleRows = 14;
    static constexpr int32_t kSecondPassFirstRow = kVisibleRows + 1;
    static constexpr int32_t kRowListLength = 10;
    static constexpr int32_t kNearPlane = 40;
    static constexpr int32_t kScreenWidth = 640;
    static constexpr int32_t kScreenHeight = 480;
    static constexpr int32_t kCentreX = 320;
    // Track widths on the screen, and the pre-scaled texture's width classes 4 + 16k.
    static constexpr int32_t kMinRowWidth = 4;
    static constexpr int32_t kMaxRowWidth = 2004;
    static constexpr int32_t kWidthClasses = 126;
    static constexpr int32_t kTrackTextureWidth = 1004;
    static constexpr int32_t kTrackTextureHeight = 252;
    static constexpr int32_t kTextureSourceWidth = 87;
    static constexpr int32_t kTextureSourceRows = 22;
    // Texture layers per layer pair of the track.
    static constexpr int32_t kTextureLayers = 2;
    // Tiles of element tops and models start here in the cached-frame tables.
    static constexpr int32_t kModelTileBase = 27;
    static constexpr int32_t kObjectTileBase = 175;

    // The per-gear lift of the view, eased toward TrackTables::cameraLiftByGear by the race
    // states; the speed lines are centred and lengthened by it.
    static inline tolv::Static<int32_t> gearEffect;
    // The lift eased to a gear's, `left` of `span` to go.
    static void easeGearEffect(int32_t lift, int32_t left, int32_t span);
    static inline tolv::Static<int32_t> curveLookAhead;
    // Delay line of the rider's bank angle (steerDelay + 1 entries used).
    static inline tolv::Static<IntArray*> steerHistory;
    static inline tolv::Static<int32_t> steerDelay;
    static inline tolv::Static<int32_t> pullBackStartSpeed;
    static inline tolv::Static<int32_t> pullBackAccel;
    static inline tolv::Static<int8_t> speedPullBack;
    // The translation currently applied to the back buffer's Graphics.
    static inline tolv::Static<int32_t> cameraOffsetX;
    static inline tolv::Static<int32_t> cameraOffsetY;
    static void noteTranslation(int32_t x, int32_t y)
    {
        cameraOffsetX = x;
        cameraOffsetY = y;
    }
    static inline tolv::Static<int32_t> letterboxTop;

    // ---- Triangle path ------------------------------------------------------------------------
    // int[10] records {x0, z0, y0, x1, z1, y1, x2, z2, y2, spare}; triangleColour[9] is the
    // fill colour.
    static inline tolv::Static<IntArray*> triangleVertices;
    static inline tolv::Static<IntArray*> splitTriangle;
    static inline tolv::Static<IntArray*> triangleColour;
    static inline tolv::Static<IntArray*> previousTriangle;
    static inline tolv::Static<int8_t> debugOutlines;

    // ---- Visible rows -------------------------------------------------------------------------
    // int[2R + 2]
    static inline tolv::Static<IntArray*> rowSegment;
    static inline tolv::Static<IntArray*> rowHeading;
    static inline tolv::Static<IntArray*> rowClipLimit;
    static inline tolv::Static<IntArray*> rowDropScreen;
    static inline tolv::Static<IntArray*> rowDropScreenNext;
    static inline tolv::Static<IntArray*> rowLeftSide;
    static inline tolv::Static<IntArray*> rowRightSide;
    static inline tolv::Static<IntArray*> rowScale;
    static inline tolv::Static<IntArray*> rowClipLeft;
    static inline tolv::Static<IntArray*> rowClipWidth;
    static inline tolv::Static<IntArray*> rowScreenX;
    static inline tolv::Static<IntArray*> rowScreenY;
    static inline tolv::Static<IntArray*> rowScreenWidth;
    // int[8R + 12]: four scales per row at depths z + 64k.
    static inline tolv::Static<IntArray*> rowQuarterScale;
    // short[2R + 2] and Object[2R + 2] of entity[10]: the per-row draw lists.
    static inline tolv::Static<ShortArray*> rowEntityCount;
    static inline tolv::Static<ObjectArray*> rowEntities;
    // The visible-row tables made for a race (the side profiles among them: the renderer writes
    // them for every row it projects), and dropped when it is left, each draw list emptied first.
    static void makeRaceRows();
    static void dropRaceRows();

    // Height gained since the eye entered a stretch whose left (right) side drops away.
    static inline tolv::Static<int32_t> leftSideClimb;
    static inline tolv::Static<int32_t> rightSideClimb;

    // ---- Track surface ------------------------------------------------------------------------
    // The track texture's sources (the renderer's trackTextureSources): per texture index an
    // Object[2] of int[1914] (22 rows of 87 ARGB pixels).
    static inline tolv::Static<ObjectArray*> textureSources;
    // 1004 x 252: the half lines of both textures at every width class.
    static inline tolv::Static<javax_microedition_lcdui_Image*> trackTextureImage;
    // int[252]: 4 + 16k for the classes k = 0..125.
    static inline tolv::Static<IntArray*> trackTextureWidths;
    // The texture sources of every layer pair of the loaded track, the pre-scaled image and its
    // widths, kept only when all three were made. The race's unload drops the image and the
    // widths; the sources stay until the next load replaces them.
    static void makeTrackTexture();
    static void dropTrackTexture();

    // ---- Track contents -----------------------------------------------------------------------
    // The terrain and the track rows are painted (always set).
    static inline tolv::Static<int8_t> terrainEnabled;

    // The renderer's part of the game's static initialiser: the camera constants and the
    // scratch records of the triangle path.
    static void initRenderStatics();
};
