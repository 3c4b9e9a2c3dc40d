/*
 * Gathers the renderer's structs of statics under one base; the struct adds no members of its own.
 */
#pragma once
// The race renderer's share of cGame: its statics and its operations. cGame inherits RenderShare,
// so game code writes RaceCamera::updateCamera, RenderStatics::rowScale, RaceScene::paintRaceScene and so on.

#include "game/render/EntityPainting.h"
#include "game/render/ForkProjection.h"
#include "game/render/Particles.h"
#include "game/render/RaceCamera.h"
#include "game/render/RaceHud.h"
#include "game/render/RaceOverlays.h"
#include "game/render/RaceScene.h"
#include "game/render/Rasterisers.h"
#include "game/render/RenderStatics.h"
#include "game/render/RowPainter.h"
#include "game/render/SceneLayerStatics.h"
#include "game/render/SegmentProjection.h"
#include "game/render/SkyTerrain.h"
#include "game/render/SlopeStrips.h"
#include "game/render/TrackModels.h"
#include "game/render/TrackTexture.h"

// A member named the same in two of these bases is ambiguous when used unqualified from a derived
// class, so it has to be qualified with the base that declares it; adding a base means checking
// its names against the others.
struct RenderShare : RenderStatics,
                     RaceCamera,
                     Rasterisers,
                     SegmentProjection,
                     ForkProjection,
                     TrackTexture,
                     SlopeStrips,
                     TrackModels,
                     RowPainter,
                     RaceScene,
                     SceneLayerStatics,
                     SkyTerrain,
                     Particles,
                     RaceOverlays,
                     EntityPainting,
                     RaceHud { };
