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
    const int32_t f = total > 0 ? jdiv(n * elapsed, total) : n;
    javax_microedition_lcdui_Graphics* g = render::graphics();
    if (n > 0 && tolv::nullCheck(g))
        sprite->paintAnimFrame(g, anim, std::min(f, n - 1), x, y, 0, 0, 0);
    return f > n - 1;
}

void cEntity::paint()
{
    if (kind == kPlayer)
        paintPlayerRider(screenX, screenY);
    else if (kind == kOpponent)
        paintOpponent(screenX, screenY, scale);
    // A track object draws nothing.
}

void cEntity::paintEffectAnim(int32_t x, int32_t y)
{
    if (effectSprite >= 0 && effectAnim >= 0)
        EntityPainting::paintAnimByRatio(render::spriteAt(effectSprite), effectAnim, x, y, effectTime, effectDuration);
}

void cEntity::paintPlayerRider(int32_t x, int32_t y)
{
    if (hitEffectTime > 0) {
        const int32_t total = Entity::time400ms;
        EntityPainting::paintAnimByRatio(render::spriteAt(cEntity::hitEffectSprite), cEntity::hitEffectAnim,
                                         x + cEntity::hitEffectOffsetX, y, total - hitEffectTime, total);
    }
    if (!gapFall)
        paintEffectSprite();
    paintRiderSprite(x, y, kRiderPalette, facingLeft);
    paintEffectAnim(x, y);
}

void cEntity::paintRiderSprite(int32_t x, int32_t y, int32_t palette, bool flip)
{
    BuildDef::pushHistory(x, y, anim, frame);
    if (ASprite* slotSprite = render::spriteAt(LoadStatics::playerSpriteSlot))
        slotSprite->setPalette(palette);
    ASprite* sprite = riderSprite;
    javax_microedition_lcdui_Graphics* g = render::graphics();
    if (tolv::nullCheck(sprite) && tolv::nullCheck(g))
        sprite->paintAnimFrame(g, anim, frame, x, y, flip ? 1 : 0, 0, 0);
}

void cEntity::paintOpponent(int32_t x, int32_t y, int32_t scale)
{
    if (!active)
        return;
    const int32_t column = airborne ? 2 : (lean != 0 ? 1 : 0);
    RaceCamera::drawGridFrame(aiPhase, column, scale, x, y, lean >= 0 ? 1 : 0);
    paintEffectAnim(x, y);
}
