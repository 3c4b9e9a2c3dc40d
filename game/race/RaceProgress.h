#pragma once
// The share of cGame that the race's track model, track positions, opponents, set-up, race step,
// scoring and objectives declare. cGame inherits RaceProgress, so race code writes
// TrackModel::segmentCount, RaceSetup::initRace, TrickScoring::awardTrick and so on.

#include "game/race/ObjectiveSetup.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceSetup.h"
#include "game/race/RaceTiming.h"
#include "game/race/RaceUpdate.h"
#include "game/race/TrackModel.h"
#include "game/race/TrickScoring.h"

struct RaceProgress : TrackModel,
                      RaceTiming,
                      TrickScoring,
                      RaceProgressStatics,
                      ObjectiveSetup,
                      RaceSetup,
                      RaceUpdate { };
