#include "game/core/cGame.h"
#include "game/render/RaceScene.h"

#include "game/core/StateMachine.h"
#include "game/render/ForkProjection.h"
#include "game/data/SceneSelection.h"
#include "game/render/RaceCamera.h"
#include "game/render/RaceSceneHooks.h"
#include "game/render/RenderBorrowedStatics.h"
#include "game/render/RenderDraw.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "game/render/RowPainter.h"
#include "game/render/SegmentProjection.h"
#include "game/render/TrackTexture.h"
#include "runtime/Exceptions.h"

using render::jdiv;
using render::jrem;
using render::jshl;

using R = RenderStatics;
using B = RenderBorrowedStatics;
using render::at;

namespace {

constexpr int32_t kSpeedLineThreshold = 110;

void enterEntities(bool mainPass)
{
    RaceSceneHooks& hooks = RaceSceneHooks::get();
    if (!B::hideTrackObjects) {
        if (ObjectArray* objects = cGame::trackObjects) {
            for (int32_t i = 0; i < objects->count(); ++i)
                RaceScene::addEntityToRows(objects->get(i), mainPass);
        }
    }
    if (cGame::opponentsEnabled && !MainMenu::menuAttract) {
        if (ObjectArray* opponents = cGame::opponents) {
            const int32_t count = std::min<int32_t>(RaceProgressStatics::opponentCount, opponents->count());
            for (int32_t i = 0; i < count; ++i) {
                Object* opponent = opponents->get(i);
                RaceEntityView view;
                if (hooks.readEntity && hooks.readEntity(opponent, view) && view.aiActionLocked)
                    RaceScene::addEntityToRows(opponent, mainPass);
            }
        }
    }
    RaceScene::addEntityToRows(cGame::player, mainPass);
}

void paintSpeedLines()
{
    RaceSceneHooks& hooks = RaceSceneHooks::get();
    RaceEntityView p;
    if (!hooks.readEntity || !hooks.readEntity(cGame::player, p))
        return;
    const int32_t kmh = p.speed == 0 ? 0 : jdiv(p.speed * 36, 10) >> 12;
    IntArray* lines = B::speedLines;
    if (B::hideTrackObjects || kmh <= kSpeedLineThreshold || !lines)
        return;
    javax_microedition_lcdui_Graphics* g = render::graphics();
    RaceCamera::setClipInCamera(0, 0, R::kScreenWidth, R::kScreenHeight);
    RaceCamera::clipRectUnshaken(1, 1, 638, 478);
    const int32_t centreY = 250 + B::gearEffect;
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t angle = at(lines, 2 * i), offset = at(lines, 2 * i + 1);
        const int32_t n = (60 - B::gearEffect) + offset;
        const int32_t s = render::sinFixed(angle), c = CoreMaths::cosFixed(angle);
        RenderDraw::setColor(g, at(B::speedLineColours.get(), SceneSelection::lightingVariant));
        const int32_t inner = 16 * jdiv(n, 10);
        RenderDraw::drawLine(g, R::kCentreX + ((s * 320) >> 12), centreY + ((c * 320) >> 12), R::kCentreX + R::trackDriftX + ((s * inner) >> 12),
                             centreY + ((c * inner) >> 12));
    }
}

}

void RaceScene::paintRace()
{
    paintRaceScene();
    if (tolv::exceptionPending())
        return;
    RaceSceneHooks& hooks = RaceSceneHooks::get();
    if (hooks.paintHud)
        hooks.paintHud();
    else
        RaceSceneHooks::reportMissing("paintHud");
}

void RaceScene::paintRaceScene()
{
    RaceSceneHooks& hooks = RaceSceneHooks::get();
    if (R::letterboxTop != 0)
        RaceCamera::setCameraTranslation(0, -R::letterboxTop);
    // A new frame may have a new horizon: no projection of an earlier frame is reused.
    R::projectionCacheValid = 0;
    R::joinRow = -1;
    RaceCamera::updateCamera();
    SegmentProjection::projectSegments(true, R::cameraSegment, R::cameraHeading, -R::cameraX, -R::cameraSubPosition, -R::cameraDistance);
    if (tolv::exceptionPending())
        return;
    if (R::secondPassPending) {
        SegmentProjection::projectSegments(false, R::tracedSegment, R::tracedHeading, R::tracedX, R::tracedZ, R::tracedY);
        if (tolv::exceptionPending())
            return;
        if (R::joinRow >= 0)
            ForkProjection::repairJoin();
        if (tolv::exceptionPending())
            return;
    }
    if (hooks.paintSkyBand)
        hooks.paintSkyBand();
    else
        RaceSceneHooks::reportMissing("paintSkyBand");
    if (R::terrainEnabled) {
        RaceCamera::setClipInCamera(0, 0, R::kScreenWidth, R::kScreenHeight);
        if (hooks.drawTerrain)
            hooks.drawTerrain(true);
        else
            RaceSceneHooks::reportMissing("drawTerrain");
        TrackTexture::paintTrackRows(true);
        if (R::secondPassPending)
            TrackTexture::paintTrackRows(false);
    }
    enterEntities(true);
    if (R::secondPassPending)
        enterEntities(false);
    RowPainter::paintSegments(R::secondPassPending);
    if (tolv::exceptionPending())
        return;
    if (hooks.paintSpray)
        hooks.paintSpray();
    paintSpeedLines();
    if (hooks.paintWeather)
        hooks.paintWeather(StateMachine::gameState >= 60);
    if (cGame::balanceActive && hooks.paintBalanceGauge)
        hooks.paintBalanceGauge();
}

void RaceScene::addEntityToRows(Object* entity, bool mainPass)
{
    if (!entity || !R::rowSegment || !R::rowEntities)
        return;
    RaceSceneHooks& hooks = RaceSceneHooks::get();
    RaceEntityView view;
    if (!hooks.readEntity || !hooks.readEntity(entity, view) || !view.active)
        return;
    const int32_t first = mainPass ? 0 : R::kSecondPassFirstRow;
    int32_t row = -1;
    for (int32_t r = first; r < first + R::kVisibleRows; ++r) {
        if (R::rowSegment->get(r) == view.segment) {
            row = r;
            break;
        }
    }
    if (row < 0)
        return;
    if (row == first + R::kVisibleRows - 1 && view.subPosition >= R::cameraSubPosition)
        return;
    if (!hooks.projectToScreen) {
        RaceSceneHooks::reportMissing("projectToScreen");
        return;
    }
    if (!hooks.projectToScreen(entity, row))
        return;
    auto* list = static_cast<ObjectArray*>(R::rowEntities->get(row));
    const int32_t count = R::rowEntityCount->get(row);
    if (!list || count >= list->count() || count >= R::kRowListLength)
        return;
    int32_t k = count;
    for (int32_t i = 0; i < count; ++i) {
        RaceEntityView other;
        if (hooks.readEntity(list->get(i), other) && other.subPosition < view.subPosition) {
            k = i;
            break;
        }
    }
    for (int32_t i = count; i > k; --i)
        list->set(i, list->get(i - 1));
    list->set(k, entity);
    R::rowEntityCount->set(row, static_cast<int16_t>(count + 1));
}
