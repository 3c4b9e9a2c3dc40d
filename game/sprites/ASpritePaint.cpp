// Painting animation frames, frames, frame modules and modules; the bounds pass that measures
// them; frame rectangles and marker points.

#include "game/sprites/ASprite.h"
#include "game/sprites/TextProbe.h"
#include "game/sprites/SpriteBlocks.h"

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "runtime/Log.h"

#include <algorithm>
#include <climits>

// When a map is selected, the module number is first looked up in it. The result must be an
// existing module; otherwise an array-index exception is raised and -1 is returned.
int32_t ASprite::mapModule(int32_t module)
{
    if (moduleMapIndex >= 0 && moduleMaps) {
        ShortArray* map = static_cast<ShortArray*>(moduleMaps->get(moduleMapIndex));
        if (map)
            module = map->get(module);
    }
    if (module < 0 || module >= moduleCount) {
        tolv::raiseArrayIndexOutOfBounds(module);
        return -1;
    }
    return module;
}

void ASprite::paintAnimFrame(javax_microedition_lcdui_Graphics* g, int32_t anim, int32_t aframe, int32_t x, int32_t y, int32_t paintFlags, int32_t,
                             int32_t)
{
    // A negative index draws nothing.
    const int32_t i = animFrameIndex(anim, aframe);
    if (i < 0)
        return;
    const int32_t f = aframeFlags->get(i);
    // The frame number is the low byte plus flag bits 0xC0 as bits 8 and 9. The low four flag bits
    // are the frame's own transform.
    const int32_t frame = (aframeFrame->get(i) & 0xFF) | (f & 0xC0) << 2;
    // An animation frame may name a frame the sprite does not have: it shows nothing.
    if (!hasFrame(frame))
        return;
    int32_t ox = aframeX->get(i), oy = aframeY->get(i);
    int32_t t = f & 15;
    // Each requested transform is composed with the stored one and moves the offset along with it.
    // A turn maps (ox, oy) to (-oy, ox), so offset (3, 5) becomes (-5, 3).
    if (paintFlags & kMirrorX) {
        t = compose(composeFlipX, t);
        ox = -ox;
    }
    if (paintFlags & kMirrorY) {
        t = compose(composeFlipY, t);
        oy = -oy;
    }
    if (paintFlags & kTurn) {
        t = compose(composeRotate, t);
        const int32_t turned = -oy;
        oy = ox;
        ox = turned;
    }
    paintFrame(g, frame, x + ox, y + oy, t, 0, 0);
}

void ASprite::paintFrame(javax_microedition_lcdui_Graphics* g, int32_t frame, int32_t x, int32_t y, int32_t paintFlags, int32_t, int32_t)
{
    if (text_probe::layoutActive() && g)
        text_probe::reportFrame({ this, frame, x + g->getTranslateX(), y + g->getTranslateY(), paintFlags });
    const int32_t count = getFrameFModuleCount(frame);
    // Stops after any frame module that raised an exception, such as a bad module map entry.
    for (int32_t i = 0; i < count && !tolv::exceptionPending(); ++i)
        paintFrameModule(g, frame, i, x, y, paintFlags);
}

void ASprite::paintFrameModule(javax_microedition_lcdui_Graphics* g, int32_t frame, int32_t i, int32_t x, int32_t y, int32_t paintFlags)
{
    const int32_t j = frameModuleIndex(frame, i);
    if (j < 0)
        return;
    // A frame module may name a module the sprite does not have (a sprite without modules has
    // frames all the same): it draws and measures nothing.
    const int32_t named = frameModuleModule(j);
    if (!hasModule(named))
        return;
    int32_t f = fmoduleFlags->get(j) & 0xFF;
    const int32_t m = mapModule(named);
    if (m < 0)
        return;
    int32_t w = getModuleWidth(m), h = getModuleHeight(m);
    // The module's own turn swaps its size before the offset is mirrored around it.
    if (f & kTurn)
        std::swap(w, h);
    int32_t fx = fmoduleX->get(j), fy = fmoduleY->get(j);
    if (paintFlags & kMirrorX) {
        f = compose(composeFlipX, f);
        // Mirroring reflects the module's whole box. Example: fx 4 with width 10 covers 4..14; it
        // becomes -14 and covers -14..-4.
        fx = -(fx + w);
    }
    if (paintFlags & kMirrorY) {
        f = compose(composeFlipY, f);
        fy = -(fy + h);
    }
    if (paintFlags & kTurn) {
        f = compose(composeRotate, f);
        const int32_t turned = -(fy + h);
        fy = fx;
        fx = turned;
    }
    // Only the low four bits of the combined flags reach paintModule.
    paintModule(g, m, x + fx, y + fy, f & 15);
}

void ASprite::paintModule(javax_microedition_lcdui_Graphics* g, int32_t module, int32_t x, int32_t y, int32_t paintFlags)
{
    const int32_t m = mapModule(module);
    if (m < 0 || !tolv::nullCheck(moduleType) || !tolv::nullCheck(moduleColour))
        return;
    int32_t w = getModuleWidth(m), h = getModuleHeight(m);
    if (paintFlags & kTurn)
        std::swap(w, h);
    const int32_t kind = moduleType->get(m);
    // A null Graphics is the bounds pass. With boundsMode 1, every module kind, image or shape,
    // only widens the box to take in (x, y) to (x + w, y + h). Outside that pass, a null Graphics
    // draws nothing.
    if (kind == kImage || !g) {
        if (boundsMode == 1) {
            boundsMinX = std::min<int32_t>(boundsMinX, x);
            boundsMinY = std::min<int32_t>(boundsMinY, y);
            boundsMaxX = std::max<int32_t>(boundsMaxX, x + w);
            boundsMaxY = std::max<int32_t>(boundsMaxY, y + h);
            return;
        }
        if (!g || w < 1 || h < 1)
            return;
        const int32_t clipX = g->getClipX(), clipY = g->getClipY();
        // A module wholly outside the clip is skipped before any pixels are built.
        if (x + w < clipX || y + h < clipY || x >= clipX + g->getClipWidth() || y >= clipY + g->getClipHeight())
            return;
        if (!hasPixelFlag())
            return;
        paintImageModule(g, m, x, y, paintFlags);
        return;
    }
    paintShape(g, m, kind, x, y, w, h, paintFlags);
}

void ASprite::paintImageModule(javax_microedition_lcdui_Graphics* g, int32_t m, int32_t x, int32_t y, int32_t paintFlags)
{
    const int32_t mw = getModuleWidth(m), mh = getModuleHeight(m);
    auto cached = [&](ObjectArray* table) -> Object* {
        if (!table || currentPalette >= table->count())
            return nullptr;
        ObjectArray* modules = static_cast<ObjectArray*>(table->get(currentPalette));
        return modules && m < modules->count() ? modules->get(m) : nullptr;
    };
    // When bit 0 of cacheMode is set, cached images are skipped. Otherwise, an image cached for
    // this palette and module is drawn with the MIDP transform that matches the low three flag
    // bits.
    if (!(cacheMode & 1)) {
        auto* img = static_cast<javax_microedition_lcdui_Image*>(cached(imageCache));
        if (img) {
            const int32_t t = transformToMidp->get(paintFlags & 7);
            if (t == 0)
                g->drawImage(img, x, y, 0);
            else
                g->drawRegion(img, 0, 0, img->getWidth(), img->getHeight(), t, x, y, 0);
            return;
        }
    }
    // Without a cached image, the pixels come from the per-palette pixel cache, or else
    // getModulePixels builds them.
    IntArray* pixels = static_cast<IntArray*>(cached(pixelCache));
    if (!pixels)
        pixels = getModulePixels(m);
    if (!pixels)
        return; // freed data or a missing palette: the module is not drawn
    SpriteBlocks::drawRGBTransformed(g, pixels, 0, mw, x, y, mw, mh, hasTransparency, hasTransparency, paintFlags);
}

void ASprite::paintShape(javax_microedition_lcdui_Graphics* g, int32_t m, int32_t kind, int32_t x, int32_t y, int32_t w, int32_t h,
                         int32_t paintFlags)
{
    const int32_t colour = moduleColour->get(m);
    g->setColor(colour);
    switch (kind) {
    case kRect:
        // Drawn on the Graphics given (painting into an Image keeps its outlines there).
        g->drawRect(x, y, w - 1, h - 1);
        break;
    case kFillRect: {
        const uint32_t alpha = static_cast<uint32_t>(colour) >> 24;
        // Fully opaque colours and alpha 0 use the plain fillRect. Other alphas go through the
        // blended block fill.
        if (alpha == 0xFF || alpha == 0) {
            g->fillRect(x, y, w, h);
        } else {
            SpriteBlocks::prepareFillBlock(colour);
            SpriteBlocks::fillRectAlpha(g, x, y, w, h);
        }
        break;
    }
    case kArc:
    case kFillArc: {
        const int32_t at = getShapeStart(m);
        // A negative start draws nothing.
        if (at < 0)
            break;
        int32_t start = shapeValues->get(at), arc = shapeValues->get(at + 1);
        // The transform moves the angles only; a negative angle reaches Graphics as it is.
        if (paintFlags & kMirrorX)
            start = 90 - start;
        if (paintFlags & kMirrorY) {
            start = -start;
            arc = -arc;
        }
        if (paintFlags & kTurn)
            start -= 90;
        if (kind == kArc)
            g->drawArc(x, y, w, h, start, arc);
        else
            g->fillArc(x, y, w, h, start, arc);
        break;
    }
    case kTriangle:
    case kFillTriangle: {
        const int32_t at = getShapeStart(m);
        if (at < 0)
            break;
        // The corners are drawn as stored: the transform only moved the module's place.
        const int32_t x1 = shapeValues->get(at), y1 = shapeValues->get(at + 1);
        const int32_t x2 = shapeValues->get(at + 2), y2 = shapeValues->get(at + 3);
        if (kind == kTriangle) {
            // The outline runs from the origin to corner 1, from corner 1 to corner 2, and from
            // corner 2 back to the origin. The corners are offsets from (x, y).
            g->drawLine(x, y, x + x1, y + y1);
            g->drawLine(x + x1, y + y1, x + x2, y + y2);
            g->drawLine(x, y, x + x2, y + y2);
        } else {
            g->fillTriangle(x, y, x + x1, y + y1, x + x2, y + y2);
        }
        break;
    }
    default:
        break; // markers paint nothing
    }
}

// Measures a frame by painting it with a null Graphics in bounds mode; rect receives left, top,
// right and bottom. A frame that draws nothing leaves INT_MAX, INT_MAX, INT_MIN, INT_MIN.
void ASprite::getFrameBounds(IntArray* rect, int32_t frame, int32_t x, int32_t y, int32_t paintFlags)
{
    boundsMode = 1;
    boundsMinX = INT_MAX;
    boundsMinY = INT_MAX;
    boundsMaxX = INT_MIN;
    boundsMaxY = INT_MIN;
    paintFrame(nullptr, frame, x, y, paintFlags, 0, 0);
    boundsMode = 0;
    if (!tolv::nullCheck(rect))
        return;
    rect->set(0, boundsMinX);
    rect->set(1, boundsMinY);
    rect->set(2, boundsMaxX);
    rect->set(3, boundsMaxY);
}

// Runs the same bounds pass for a single frame module.
void ASprite::getFModuleBounds(IntArray* rect, int32_t frame, int32_t i, int32_t x, int32_t y, int32_t paintFlags)
{
    boundsMode = 1;
    boundsMinX = INT_MAX;
    boundsMinY = INT_MAX;
    boundsMaxX = INT_MIN;
    boundsMaxY = INT_MIN;
    paintFrameModule(nullptr, frame, i, x, y, paintFlags);
    boundsMode = 0;
    if (!tolv::nullCheck(rect))
        return;
    rect->set(0, boundsMinX);
    rect->set(1, boundsMinY);
    rect->set(2, boundsMaxX);
    rect->set(3, boundsMaxY);
}

// Takes the union of the frame modules' boxes at offset 0, skipping marker modules after index 0.
// It then places the box at (x, y), mirrored if asked. Example: a box with left -4 and width 10,
// placed at x 100, gives 96..106, or 94..104 when mirrored in x.
void ASprite::getFrameRect(ASprite* sprite, IntArray* rect, int32_t frame, int32_t x, int32_t y, int32_t paintFlags)
{
    if (!tolv::nullCheck(sprite) || !tolv::nullCheck(rect))
        return;
    sprite->getFModuleBounds(rect, frame, 0, 0, 0, 0);
    int32_t left = rect->get(0), top = rect->get(1);
    int32_t w = rect->get(2) - left, h = rect->get(3) - top;
    const int32_t count = sprite->getFrameFModuleCount(frame);
    for (int32_t i = 1; i < count; ++i) {
        const int32_t m = sprite->getFModuleModule(frame, i);
        if (sprite->hasModule(m) && sprite->getModuleKind(m) == kMarker)
            continue;
        sprite->getFModuleBounds(rect, frame, i, 0, 0, 0);
        if (rect->get(0) < left) {
            w += left - rect->get(0);
            left = rect->get(0);
        }
        if (rect->get(1) < top) {
            h += top - rect->get(1);
            top = rect->get(1);
        }
        if (left + w < rect->get(2))
            w = rect->get(2) - left;
        if (top + h < rect->get(3))
            h = rect->get(3) - top;
    }
    left = (paintFlags & kMirrorX) ? x - w - left : left + x;
    top = (paintFlags & kMirrorY) ? y - h - top : top + y;
    rect->set(0, left);
    rect->set(1, top);
    rect->set(2, left + w);
    rect->set(3, top + h);
}

void ASprite::getModuleRect(IntArray* rect, int32_t module, int32_t x, int32_t y, int32_t paintFlags)
{
    if (!tolv::nullCheck(rect))
        return;
    // Uses the module number as given, without the module map.
    int32_t w = getModuleWidth(module), h = getModuleHeight(module);
    if (paintFlags & kTurn)
        std::swap(w, h);
    rect->set(0, x);
    rect->set(1, y);
    rect->set(2, x + w);
    rect->set(3, y + h);
}

int32_t ASprite::countFrameMarkers(int32_t frame, int32_t module)
{
    int32_t n = 0;
    const int32_t count = getFrameFModuleCount(frame);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t m = getFModuleModule(frame, i);
        // kNoMarker in a frame module's flags hides that marker. A module of -1 counts markers of
        // every module.
        if (!(getFModuleFlags(frame, i) & kNoMarker) && hasModule(m) && getModuleKind(m) == kMarker && (module == -1 || m == module))
            ++n;
    }
    return n;
}

IntArray* ASprite::getFrameMarkers(ASprite* sprite, int32_t frame, IntArray* out, int32_t mode, int32_t module)
{
    if (!tolv::nullCheck(sprite))
        return nullptr;
    const int32_t n = sprite->countFrameMarkers(frame, module);
    if (n < 1)
        return nullptr;
    // The size comes from countFrameMarkers, so the loop below must filter the same way. Mode bit
    // 0 adds the module and the frame-module index to each x, y pair, and a mode of 2 or more puts
    // the count first. Example: two markers in mode 3 give nine ints {2, x, y, m, i, x, y, m, i}.
    const int32_t size = ((mode & 1) ? n * 4 : n * 2) + (mode >= 2 ? 1 : 0);
    // A given array is reused when it is big enough, and its entries past size keep their old
    // values.
    if (!out || out->count() < size)
        out = IntArray::create(size);
    if (!out)
        return nullptr;
    int32_t k = 0;
    if (mode >= 2)
        out->set(k++, n);
    const int32_t count = sprite->getFrameFModuleCount(frame);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t m = sprite->getFModuleModule(frame, i);
        if ((sprite->getFModuleFlags(frame, i) & kNoMarker) || !sprite->hasModule(m) || sprite->getModuleKind(m) != kMarker
            || (module != -1 && m != module))
            continue;
        out->set(k, sprite->getFrameModuleX(frame, i));
        out->set(k + 1, sprite->getFrameModuleY(frame, i));
        if (mode & 1) {
            out->set(k + 2, m);
            out->set(k + 3, i);
            k += 4;
        } else {
            k += 2;
        }
    }
    return out;
}
