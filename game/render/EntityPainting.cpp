/*
 * Paints race entities at their screen positions, choosing by kind between the player's rider and
 * an opponent. The player's path layers a hit effect, the entity's own effect sprite, the rider
 * frame under a fixed palette and an optional flip, then the effect animation. Opponents draw a
 * grid frame chosen by airborne state and lean, then the same effect animation. Timed effects pick
 * their frame from elapsed over total in paintAnimByRatio.
 */
#include "game/render/EntityPainting.h"

#include "game/base/BuildDef.h"
#include "game/data/LoadStatics.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceView.h"
#include "game/race/cEntity.h"
#include "game/render/LayerEntities.h"
#include "game/render/RaceCamera.h"
#include "game/render/RenderDraw.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "game/sprites/ASprite.h"

using render::jdiv;
using render::jrem;

namespace {

constexpr int32_t kRiderPalette = 1;

}

bool EntityPainting::paintAnimByRatio(ASprite* sprite, int32_t anim, int32_t x, int32_t y, int32_t elapsed, int32_t total)
{
    if (!tolv::nullCheck(sprite))
        return true;
    const int32_t n = sprite->getAFrameCount(anim);
    // For example, n = 8, elapsed 150 and total 400 give frame 1200 / 400 = 3. Elapsed 400 gives
    // 8, which is drawn as frame 7 and returns true.
    const int32_t f = total > 0 ? jdiv(n * elapsed, total) : n;
    javax_microedition_lcdui_Graphics* g = render::graphics();
    // With no frames, nothing is drawn, and the result is true because f is never below 0.
    if (n > 0 && tolv::nullCheck(g))
        sprite->paintAnimFrame(g, anim, std::min(f, n - 1), x, y, 0, 0, 0);
    return f > n - 1;
}

void EntityPainting::paint(cEntity* e)
{
    if (e->kind == cEntity::kPlayer)
        paintPlayerRider(e, e->screenX, e->screenY);
    else if (e->kind == cEntity::kOpponent)
        paintOpponent(e, e->screenX, e->screenY, e->scale);
    // A track object draws nothing.
}

void EntityPainting::paintEffectAnim(cEntity* e, int32_t x, int32_t y)
{
    if (e->effectSprite >= 0 && e->effectAnim >= 0)
        paintAnimByRatio(render::spriteAt(e->effectSprite), e->effectAnim, x, y, e->effectTime, e->effectDuration);
}

void EntityPainting::paintPlayerRider(cEntity* e, int32_t x, int32_t y)
{
    if (e->hitEffectTime > 0) {
        // A hitEffectTime equal to time400ms paints frame 0, and the frame advances as
        // hitEffectTime shrinks.
        const int32_t total = Entity::time400ms;
        paintAnimByRatio(render::spriteAt(cEntity::hitEffectSprite), cEntity::hitEffectAnim,
                         x + cEntity::hitEffectOffsetX, y, total - e->hitEffectTime, total);
    }
    if (!e->gapFall)
        e->paintEffectSprite();
    paintRiderSprite(e, x, y, kRiderPalette, e->facingLeft);
    paintEffectAnim(e, x, y);
}

void EntityPainting::paintRiderSprite(cEntity* e, int32_t x, int32_t y, int32_t palette, bool flip)
{
    BuildDef::pushHistory(x, y, e->anim, e->frame);
    // The palette is set on the sprite in the player slot before the rider is drawn; with no
    // sprite in that slot, the palette is left as it was.
    if (ASprite* slotSprite = render::spriteAt(LoadStatics::playerSpriteSlot))
        slotSprite->setPalette(palette);
    ASprite* sprite = e->riderSprite;
    javax_microedition_lcdui_Graphics* g = render::graphics();
    if (tolv::nullCheck(sprite) && tolv::nullCheck(g))
        sprite->paintAnimFrame(g, e->anim, e->frame, x, y, flip ? 1 : 0, 0, 0);
}

void EntityPainting::paintOpponent(cEntity* e, int32_t x, int32_t y, int32_t scale)
{
    if (!e->active)
        return;
    // For example, a grounded rider with lean -3 takes column 1, and the last argument below is 0.
    const int32_t column = e->airborne ? 2 : (e->lean != 0 ? 1 : 0);
    RaceCamera::drawGridFrame(e->aiPhase, column, scale, x, y, e->lean >= 0 ? 1 : 0);
    paintEffectAnim(e, x, y);
}
