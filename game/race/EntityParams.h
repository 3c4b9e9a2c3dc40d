#pragma once
// The rider-parameter loader (RiderParams) reads an entry of the rider pack into an entity
// through the field names of its record format: flagParam, scaleParam, rateParam, modeSpeeds,
// speedSteps, extents and sideParam. RiderParamsView maps those onto the race entity's fields
// (paramFlag, paramScaled, coastDecel, gearSpeeds, speedTable, params, paramByte), so the level
// load fills RaceStatics::player with loadRiderParams(0, player). The loader's reset places the entity
// with reset(0, 0, 0, 0).

#include "game/base/RiderParams.h"
#include "game/race/cEntity.h"

#include <cstdint>

class RiderParamsView {
public:
    explicit RiderParamsView(cEntity* e)
        : kind(e->kind)
        , flagParam(e->paramFlag)
        , scaleParam(e->paramScaled)
        , rateParam(e->coastDecel)
        , modeSpeeds(e->gearSpeeds)
        , speedSteps(e->speedTable)
        , extents(e->params)
        , sideParam(e->paramByte)
        , m_entity(e)
    {
    }

    void reset() { m_entity->reset(0, 0, 0, 0); }

    int32_t& kind;
    bool& flagParam;
    int32_t& scaleParam;
    int32_t& rateParam;
    IntArray*& modeSpeeds;
    IntArray*& speedSteps;
    ShortArray*& extents;
    int32_t& sideParam;

private:
    cEntity* m_entity;
};

// Reads entry `entry` of the rider pack into e; nothing happens for a null entity.
inline void loadRiderParams(int32_t entry, cEntity* e)
{
    if (!tolv::nullCheck(e))
        return;
    RiderParamsView view(e);
    RiderParams::loadPlayerParams(entry, &view);
}
