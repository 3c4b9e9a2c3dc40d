#pragma once
// The share of cGame's statics and static functions that the track loader declares: cGame
// inherits TrackData, so game code writes TrackEntryLoader::loadTrack, TrackTables::segmentCurve,
// SceneSelection::lightingVariant and so on.

#include "game/data/SceneSelection.h"
#include "game/data/TrackEntryLoader.h"
#include "game/data/TrackRoutes.h"
#include "game/data/TrackTables.h"
#include "game/data/TrackTemplates.h"

struct TrackData : TrackTables, SceneSelection, TrackEntryLoader, TrackTemplates, TrackRoutes { };
