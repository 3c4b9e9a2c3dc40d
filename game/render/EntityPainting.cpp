#include "game/render/EntityPainting.h"

#include "game/base/BuildDef.h"
#include "game/data/LoadStatics.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceView.h"
#include "game/race/cEntity.h"
#include "game/render/LayerEntities.h"
#include "game/render/RaceCamera.h"
#include "game/render/RenderDraw.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "game/sprites/CachedFrames.h"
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

void EntityPainting::drawObjectKind(int32_t kind, int32_t scale, int32_t x, int32_t footY, int32_t flags)
{
    const int32_t slot = RenderStatics::kObjectTileBase + kind;
    ObjectArray* sizes = CachedFrames::textureSizes;
    if (kind < 0 || !sizes || slot >= sizes->count())
        return;
    auto* size = static_cast<ByteArray*>(sizes->get(slot));
    if (!size || size->count() < 4)
        return;
    const int32_t w = size->get(0) & 0xFF, h = size->get(1) & 0xFF, ox = size->get(2), oy = size->get(3);
    if (w == 0 || h == 0)
        return;
    // The placed-object scale draws a frame 100 / 32 times the size an entity's scale gives it,
    // and the entities' scale is the track's times scaleNumerator / focalLength: the picture is
    // brought to the track's own scale, which the models and the track are drawn at.
    const int64_t width = render::at(TrackTables::objectKindWidth.get(), kind);
    const int64_t focal = RaceView::focalLength;
    const int64_t units = width > 0 ? width : w;
    const int64_t fit = (units * 4096 * 32 * focal) / (100 * int64_t(w) * RenderStatics::kScaleNumerator);
    const int32_t s = static_cast<int32_t>((int64_t(scale) * fit) >> 12);
    if (s <= 0)
        return;
    // Whatever the frame's own offsets, the picture's bottom centre lands on (x, footY).
    const int32_t left = x - static_cast<int32_t>(((2 * int64_t(ox) + w) * s) >> 13);
    const int32_t top = footY - static_cast<int32_t>(((int64_t(oy) + h) * s) >> 12);
    RenderDraw::drawScaledFrame(render::graphics(), slot, s, s, left, top, flags);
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
