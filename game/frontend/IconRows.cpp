/*
 * Paints small rows of sprite frames. One is a row of stamps that settle into place as a drop
 * counter grows. The other is a row of up to three icons read from a comma-separated text of frame
 * numbers. Both draw through ScreenFurniture's sprite slots.
 */
#include "game/frontend/IconRows.h"

#include "game/frontend/ScreenFurniture.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/SpriteSlots.h"

#include "classlib/lang/Integer.h"
#include "runtime/Log.h"

namespace {

// Frame `frame` of sprite 7, unless the text names a frame the sprite lacks (logged).
void paintIcon(int32_t frame, int32_t x, int32_t y)
{
    ASprite* icons = ScreenFurniture::spriteAt(kButtonSprite);
    if (!icons)
        return;
    // A frame number outside the sprite is logged and skipped, so a bad text entry costs one icon
    // rather than a crash.
    if (frame < 0 || frame >= icons->getFrameCount()) {
        tolv::log("IconRows::drawIconSequence(): no icon frame %d\n", frame);
        return;
    }
    ScreenFurniture::paintSpriteFrame(kButtonSprite, frame, x, y);
}

}

void IconRows::paintStampRow(int32_t count, int32_t filled, int32_t right, int32_t y, int32_t d)
{
    for (int32_t i = 0; i < count; ++i) {
        // Stamp i starts 3i pixels up and falls 3 pixels per unit of d until the lift clamps at 0.
        // With count 3 and right 300, the stamps sit at x 237, 258 and 279.
        int32_t lift = 3 * i - 3 * d;
        if (lift < 0)
            lift = 0;
        ScreenFurniture::paintSpriteFrame(kIconSprite, i < filled ? 0 : 2, right - 21 * count + 21 * i, y + 5 - lift);
    }
}

int32_t IconRows::drawIconSequence(String* spec, int32_t x, int32_t y)
{
    if (!spec)
        return 0;
    ASprite* icons = ScreenFurniture::spriteAt(kButtonSprite);
    // The spacing is the width of frame 25 plus 10, or just 10 when that frame is missing.
    int32_t step = (icons && kIconSizeFrame < icons->getFrameCount() ? icons->getFrameWidth(kIconSizeFrame) : 0) + 10;
    String* separator = String::create(u", ");
    int32_t count = 0;
    String* rest = spec;
    while (rest && count < 3) {
        // Only the first two parts are cut at ", ". The third part takes the whole rest of the
        // text.
        int32_t cut = count < 2 ? rest->indexOf(separator, 0) : -1;
        String* part = cut >= 0 ? rest->substring(0, cut) : rest;
        paintIcon(java_lang_Integer::parseInt(part), x + step * count, y);
        count += 1;
        rest = cut >= 0 ? rest->substring(cut + 2) : nullptr;
    }
    return count;
}
