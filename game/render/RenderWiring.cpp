#include "game/render/RenderWiring.h"

#include "game/core/SoundSettings.h"
#include "game/core/StateMachine.h"
#include "game/race/RaceConstants.h"
#include "game/race/RidingModes.h"
#include "game/race/cEntity.h"
#include "game/render/LayerEntities.h"
#include "game/render/Particles.h"
#include "game/render/RaceHud.h"
#include "game/render/RaceOverlays.h"
#include "game/render/RaceSceneHooks.h"
#include "game/render/RenderBorrowedStatics.h"
#include "game/render/SkyTerrain.h"

void RenderWiring::wireRaceScene()
{
    RaceSceneHooks& h = RaceSceneHooks::get();
    h.readEntity = [](Object* o, RaceEntityView& v) {
        cEntity* e = render::asEntity(o);
        if (!e)
            return false;
        v.active = e->active;
        v.kind = e->kind;
        v.segment = e->segment;
        v.subPosition = e->subPosition;
        v.prevSegment = e->prevSegment;
        v.lateral = e->lateral;
        v.forkBranch = e->forkBranch(e->segment);
        v.speed = e->speed;
        v.surfaceHeight = e->surfaceHeight;
        v.gapFall = e->gapFall;
        v.aiActionLocked = e->aiActionLocked;
        v.bankDegrees = Entity::bankDegrees;
        v.bankAngleUnits = Entity::bankAngleUnits;
        return true;
    };
    h.dropPlayer = [](Object* o, int32_t tag) {
        cEntity* e = render::asEntity(o);
        if (!e)
            return;
        if (e->fallen)
            e->advance(200);
        e->height -= tag;
        e->airborne = true;
    };
    h.modeSpeedRatio = [](int32_t speed) { return RidingModes::modeSpeedRatio(speed); };
    h.projectToScreen = [](Object* o, int32_t row) {
        cEntity* e = render::asEntity(o);
        return e && e->projectToScreen(row);
    };
    h.paintEntity = [](Object* o) {
        if (cEntity* e = render::asEntity(o))
            e->paint();
    };
    h.paintSkyBand = [] { SkyTerrain::paintSkyBand(); };
    h.drawTerrain = [](bool mainPass) { SkyTerrain::drawTerrain(mainPass); };
    h.paintSpray = [] { Particles::paintSpray(); };
    h.paintWeather = [](bool animate) { Particles::paintWeather(animate); };
    h.paintBalanceGauge = [] { RaceOverlays::paintBalanceGauge(); };
    h.paintHud = [] { RaceHud::paintHud(); };
}
