#pragma once
// The rider-parameter loader (RiderParams) reads an entry of the rider pack into a plain value;
// loadRiderParams places the entity with reset(0, 0, 0, 0) and copies that value into the race
// entity's fields (paramFlag, paramScaled, coastDecel, gearSpeeds, speedTable, params,
// paramByte), so the level load fills RaceStatics::player with loadRiderParams(0, player).

#include "game/base/RiderParams.h"
#include "game/race/cEntity.h"

#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"

#include <cstdint>

// The reset entity takes the values: the mode speeds into its own list (made when missing), the
// speed steps and the extents into new arrays.
inline void copyRiderParams(const RiderParams::Values& v, cEntity* e)
{
    e->paramFlag = v.flag;
    e->paramScaled = v.scale;
    e->coastDecel = v.rate;
    if (!e->gearSpeeds)
        e->gearSpeeds = IntArray::create(RiderParams::kModeSpeedCount);
    if (IntArray* speeds = e->gearSpeeds) {
        for (int32_t i = 0; i < RiderParams::kModeSpeedCount && i < speeds->count(); ++i)
            speeds->set(i, v.modeSpeeds[i]);
    }
    e->speedTable = IntArray::create(static_cast<int32_t>(v.speedSteps.size()));
    if (IntArray* list = e->speedTable) {
        for (int32_t i = 0; i < list->count(); ++i)
            list->set(i, v.speedSteps[i]);
    }
    e->params = ShortArray::create(RiderParams::kExtentCount);
    if (ShortArray* extents = e->params) {
        for (int32_t i = 0; i < RiderParams::kExtentCount; ++i)
            extents->set(i, v.extents[i]);
    }
    e->paramByte = v.side;
}

// Reads entry `entry` of the rider pack into e; nothing happens for a null entity.
inline void loadRiderParams(int32_t entry, cEntity* e)
{
    if (!tolv::nullCheck(e))
        return;
    const RiderParams::Values values = RiderParams::loadPlayerParams(entry, e->kind);
    e->reset(0, 0, 0, 0);
    copyRiderParams(values, e);
}
