/*
 * Paints one race frame. It projects the track segments from the camera, with a second pass from a
 * traced fork point when one is pending, then the sky, terrain and track rows. Next it sorts the
 * entities into per-row lists, paints the segments with their entities, and adds spray, speed
 * lines, weather and the balance gauge, with the HUD over the top. Any pending exception after a
 * stage ends the frame there. Entities can only be entered after projection, because row lookup
 * reads the projected row segments.
 */
#include "game/base/CoreMaths.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/cEntity.h"
#include "platform/lcdui/Graphics.h"
#include "game/render/RaceScene.h"

#include "game/render/ForkProjection.h"
#include "game/data/SceneSelection.h"
#include "game/render/RaceCamera.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceStatics.h"
#include "game/render/LayerEntities.h"
#include "game/render/Particles.h"
#include "game/render/RaceHud.h"
#include "game/render/RaceOverlays.h"
#include "game/render/SceneLayerStatics.h"
#include "game/render/SkyTerrain.h"
#include "game/render/Rasterisers.h"
#include "game/render/RenderDraw.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "game/render/RowPainter.h"
#include "game/render/SegmentProjection.h"
#include "game/render/TrackTexture.h"
#include "game/base/GameState.h"
#include "game/race/RaceView.h"
#include "game/base/GameTables.h"
#include "runtime/Exceptions.h"

using render::jdiv;
using render::jrem;
using render::jshl;

using render::valueAt;

namespace {

constexpr int32_t kSpeedLineThreshold = 110;

// Track objects come first, then the opponents, then the player. The row insert puts a newcomer
// after entries with an equal sub-position, so for ties the player goes after the others.
void enterEntities(bool mainPass)
{
    if (!RaceStatics::hideTrackObjects) {
        if (ObjectArray* objects = RaceStatics::trackObjects) {
            for (int32_t i = 0; i < objects->count(); ++i)
                RaceScene::addEntityToRows(objects->get(i), mainPass);
        }
    }
    if (RaceProgressStatics::opponentsEnabled && !RaceProgressStatics::menuAttract) {
        if (ObjectArray* opponents = RaceStatics::opponents) {
            // Only opponents with aiActionLocked are entered, at most opponentCount and never past
            // the array's end.
            const int32_t count = std::min<int32_t>(RaceProgressStatics::opponentCount, opponents->count());
            for (int32_t i = 0; i < count; ++i) {
                cEntity* opponent = render::asEntity(opponents->get(i));
                if (opponent && opponent->aiActionLocked)
                    RaceScene::addEntityToRows(opponent, mainPass);
            }
        }
    }
    RaceScene::addEntityToRows(RaceStatics::player, mainPass);
}

void paintSpeedLines()
{
    if (!render::playerEntity())
        return;
    const int32_t kmh = render::playerKmh();
    IntArray* lines = SceneLayerStatics::speedLines;
    // Speed lines show only above 110 km/h, and never while track objects are hidden.
    if (RaceStatics::hideTrackObjects || kmh <= kSpeedLineThreshold || !lines)
        return;
    javax_microedition_lcdui_Graphics* g = render::graphics();
    RaceCamera::setClipInCamera(0, 0, RenderStatics::kScreenWidth, RenderStatics::kScreenHeight);
    RaceCamera::clipRectUnshaken(1, 1, 638, 478);
    const int32_t centreY = 250 + RenderStatics::gearEffect;
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t angle = valueAt(lines, 2 * i), offset = valueAt(lines, 2 * i + 1);
        // For example, a gearEffect of 0 and an offset of 20 give n = 80 and an inner radius of 16
        // × 8 = 128. The outer end sits 320 pixels out from (kCentreX, centreY), and the inner end
        // is shifted by the track drift.
        const int32_t n = (60 - RenderStatics::gearEffect) + offset;
        const int32_t s = render::sinFixed(angle), c = CoreMaths::cosFixed(angle);
        RenderDraw::setColor(g, valueAt(GameTables::sceneColours.get(), SceneSelection::trackVariant));
        const int32_t inner = 16 * jdiv(n, 10);
        RenderDraw::drawLine(g, RenderStatics::kCentreX + ((s * 320) >> 12), centreY + ((c * 320) >> 12), RenderStatics::kCentreX + RowPainter::trackDriftX + ((s * inner) >> 12),
                             centreY + ((c * inner) >> 12));
    }
}

}

void RaceScene::paintRace()
{
    paintRaceScene();
    if (tolv::exceptionPending())
        return;
    RaceHud::paintHud();
}

void RaceScene::paintRaceScene()
{
    // The camera is shifted up by the letterbox height, so the scene clears the top bar.
    if (RenderStatics::letterboxTop != 0)
        RaceCamera::setCameraTranslation(0, -RenderStatics::letterboxTop);
    // A new frame may have a new horizon: no projection of an earlier frame is reused.
    Rasterisers::forgetProjections();
    ForkProjection::forgetJoin();
    RaceCamera::updateCamera();
    SegmentProjection::projectSegments(true, RaceView::cameraSegment, RaceView::cameraHeading, -RaceCamera::cameraX, -RaceView::cameraSubPosition, -RaceView::cameraDistance);
    if (tolv::exceptionPending())
        return;
    // The fork's second pass projects from the point traced in the main pass. The join between the
    // two passes is repaired only when a join row was found.
    if (ForkProjection::secondPassPending) {
        SegmentProjection::projectSegments(false, ForkProjection::tracedSegment, ForkProjection::tracedHeading, ForkProjection::tracedX, ForkProjection::tracedZ, ForkProjection::tracedY);
        if (tolv::exceptionPending())
            return;
        if (ForkProjection::joinRow >= 0)
            ForkProjection::repairJoin();
        if (tolv::exceptionPending())
            return;
    }
    SkyTerrain::paintSkyBand();
    if (RenderStatics::terrainEnabled) {
        RaceCamera::setClipInCamera(0, 0, RenderStatics::kScreenWidth, RenderStatics::kScreenHeight);
        SkyTerrain::drawTerrain(true);
        TrackTexture::paintTrackRows(true);
        if (ForkProjection::secondPassPending)
            TrackTexture::paintTrackRows(false);
    }
    // Entities are entered even when terrain is off. The second pass fills the rows from
    // kSecondPassFirstRow.
    enterEntities(true);
    if (ForkProjection::secondPassPending)
        enterEntities(false);
    RowPainter::paintSegments(ForkProjection::secondPassPending);
    if (tolv::exceptionPending())
        return;
    Particles::paintSpray();
    paintSpeedLines();
    Particles::paintWeather(GameState::gameState >= GameState::kStateRace);
    if (RaceStatics::balanceActive)
        RaceOverlays::paintBalanceGauge();
}

void RaceScene::addEntityToRows(Object* entity, bool mainPass)
{
    if (!entity || !RenderStatics::rowSegment || !RenderStatics::rowEntities)
        return;
    cEntity* rider = render::asEntity(entity);
    if (!rider || !rider->active)
        return;
    const int32_t first = mainPass ? 0 : RenderStatics::kSecondPassFirstRow;
    int32_t row = -1;
    // On a loop the eye stepped back round, the player's segment shows in more than one row, the
    // first of them behind him: he is as many rows ahead of the eye as it stepped back.
    const int32_t round = RaceCamera::stepsRoundTheLoopToPlayer();
    // This uses the row ahead by the loop steps only when that row actually holds the player's
    // segment. Otherwise the scan below takes the first matching row.
    if (mainPass && round > 0 && rider == render::playerEntity() && round < RenderStatics::kVisibleRows
        && RenderStatics::rowSegment->get(first + round) == rider->segment)
        row = first + round;
    for (int32_t r = first; row < 0 && r < first + RenderStatics::kVisibleRows; ++r) {
        if (RenderStatics::rowSegment->get(r) == rider->segment)
            row = r;
    }
    if (row < 0)
        return;
    // In the last visible row, an entity whose sub-position is not below the camera's is left out.
    if (row == first + RenderStatics::kVisibleRows - 1 && rider->subPosition >= RaceView::cameraSubPosition)
        return;
    if (!rider->projectToScreen(row))
        return;
    auto* list = static_cast<ObjectArray*>(RenderStatics::rowEntities->get(row));
    const int32_t count = RenderStatics::rowEntityCount->get(row);
    // An entity that finds its row list full, by the array's length or by kRowListLength, is
    // dropped.
    if (!list || count >= list->count() || count >= RenderStatics::kRowListLength)
        return;
    // The list is kept in falling sub-position order. k is the first entry with a smaller
    // sub-position. For example, [90, 50] plus 60 gives k = 1, and the entries shift to [90, 60,
    // 50]. Null entries are passed over.
    int32_t k = count;
    for (int32_t i = 0; i < count; ++i) {
        cEntity* other = render::asEntity(list->get(i));
        if (other && other->subPosition < rider->subPosition) {
            k = i;
            break;
        }
    }
    for (int32_t i = count; i > k; --i)
        list->set(i, list->get(i - 1));
    list->set(k, entity);
    // The count is stored as a 16-bit value.
    RenderStatics::rowEntityCount->set(row, static_cast<int16_t>(count + 1));
}
