// The module image caches: per palette, per module, an Image (cacheMode bit 0 clear) or an ARGB
// int[] block (bit 0 set). Painting reads only these once they are built.

#include "game/sprites/ASprite.h"
#include "game/sprites/SpriteBlocks.h"

#include "platform/lcdui/Graphics.h"

#include "platform/lcdui/Image.h"
#include "runtime/Log.h"
#include "runtime/System.h"

#include <algorithm>

// Builds, looks up and frees a sprite's per-palette module caches, and paints whole cached frames.
// Bit 0 of cacheMode, set by setCacheMode, decides whether ensureModuleCache, storeModuleImage,
// addPaletteSlot and freeModuleCaches work on the pixel-block table or on the Image table, so
// flipping the bit sends later calls to the other table. buildModuleImages sizes the palette's
// slot through ensureModuleCache. It then either shares another palette's entries or stores each
// image module decoded under that palette, adding faded copies in a new palette slot when a module
// effect is set. getModuleCache reads the Image table before the raw ARGB table, and
// paintFrameImage draws a frame from the frame caches with the flip and turn flags.
void ASprite::setCacheMode(ASprite* sprite, bool on)
{
    if (!tolv::nullCheck(sprite))
        return;
    if (on)
        sprite->cacheMode |= 1;
    else
        sprite->cacheMode &= ~1;
}

void ASprite::ensureModuleCache(int32_t palette)
{
    // A negative palette cannot index the table, so it is logged and nothing is built.
    if (palette < 0) {
        tolv::log("ASprite::ensureModuleCache(): palette %d\n", palette);
        return;
    }
    ObjectArray* table = (cacheMode & 1) ? pixelCache : imageCache;
    // The outer table has a slot for every palette, and for the one asked for.
    const int32_t wanted = std::max(paletteCount, palette + 1);
    // Growing copies the old palette entries into the larger table, so palettes already built keep
    // their modules.
    if (!table || table->count() < wanted) {
        ObjectArray* grown = ObjectArray::create(wanted);
        if (!grown)
            return;
        if (table)
            java_lang_System::arraycopy(table, 0, grown, 0, table->count());
        table = grown;
        if (cacheMode & 1)
            pixelCache = table;
        else
            imageCache = table;
    }
    // A palette's module table is created once, with moduleCount empty slots; later calls keep the
    // entries already stored.
    if (!table->get(palette)) {
        ObjectArray* modules = ObjectArray::create(moduleCount);
        // If creating the module table failed, the slot stays null and storeModuleImage stores
        // nothing for this palette.
        table = (cacheMode & 1) ? pixelCache : imageCache;
        table->set(palette, modules);
    }
}

// Stores the first w x h pixels as module's entry under palette: as a copied int block in pixel
// mode, and as an Image otherwise. The palette's module table must already exist through
// ensureModuleCache, or nothing is stored.
void ASprite::storeModuleImage(IntArray* pixels, int32_t w, int32_t h, int32_t palette, int32_t module)
{
    if (!tolv::nullCheck(pixels) || w < 1 || h < 1)
        return;
    const int32_t n = w * h;
    if (n > pixels->count())
        return;
    ObjectArray* table = (cacheMode & 1) ? pixelCache : imageCache;
    ObjectArray* modules = table && palette >= 0 && palette < table->count() ? static_cast<ObjectArray*>(table->get(palette)) : nullptr;
    if (!tolv::nullCheck(modules))
        return;
    if (cacheMode & 1) {
        // An existing block of the same size is overwritten in place; a block of a different size
        // is replaced.
        IntArray* block = static_cast<IntArray*>(modules->get(module));
        if (!block || block->count() != n) {
            block = IntArray::create(n);
            if (!block)
                return;
            modules->set(module, block);
        }
        java_lang_System::arraycopy(pixels, 0, block, 0, n);
        return;
    }
    // The Image gets alpha processing when any pixel is below full alpha; the first such pixel
    // ends the scan.
    bool processAlpha = false;
    for (int32_t i = 0; i < n && !processAlpha; ++i)
        processAlpha = (static_cast<uint32_t>(pixels->get(i)) >> 24) < 0xFF;
    // The Image is made from exactly the module's pixels: the rest of a shared buffer holds other
    // modules' pixels, which must not decide the Image's pixel type.
    IntArray* exact = IntArray::create(n);
    if (!exact)
        return;
    java_lang_System::arraycopy(pixels, 0, exact, 0, n);
    Object* image = javax_microedition_lcdui_Image::createRGBImage(exact, w, h, processAlpha);
    table = imageCache;
    modules = static_cast<ObjectArray*>(table->get(palette));
    modules->set(module, image);
}

// Builds the entries of modules firstModule through lastModule (-1 means the last module) for
// palette. When sourcePalette is 0 or more, it instead points this palette's slots at that
// palette's objects. Nothing is built unless hasPixelFlag() holds, and the gc calls run only when
// gcAfterLoad is set.
void ASprite::buildModuleImages(int32_t palette, int32_t firstModule, int32_t lastModule, int32_t sourcePalette)
{
    ensureModuleCache(palette);
    if (moduleCount == 0)
        return;
    if (lastModule == -1)
        lastModule = moduleCount - 1;
    if (hasPixelFlag() && palette >= 0) {
        ObjectArray* table = (cacheMode & 1) ? pixelCache : imageCache;
        ObjectArray* target = table && palette < table->count() ? static_cast<ObjectArray*>(table->get(palette)) : nullptr;
        // The range is clamped to the modules that exist, so a range that runs too far is cut
        // rather than rejected.
        firstModule = std::max(firstModule, 0);
        lastModule = std::min(lastModule, moduleCount - 1);
        if (sourcePalette >= 0) {
            ObjectArray* source = table && sourcePalette < table->count() ? static_cast<ObjectArray*>(table->get(sourcePalette)) : nullptr;
            if (!source || !target) {
                tolv::log("ASprite::buildModuleImages(): palette %d has no built images to share\n", sourcePalette);
            } else {
                for (int32_t m = firstModule; m <= lastModule; ++m)
                    target->set(m, source->get(m));
            }
        } else {
            // currentPalette is switched to palette for the loop, so getModulePixels is called
            // with it current; it is restored afterwards.
            const int32_t saved = currentPalette;
            currentPalette = palette;
            if (gcAfterLoad)
                java_lang_System::gc();
            // With a module effect installed, a new palette slot takes graded copies of the
            // effect's modules.
            IntArray* effects = moduleEffects;
            // The effect table needs seven entries: 0 and 1 are the module range, and 2 to 6 are
            // the mode, alphas and margins passed to applyAlphaGradient. Each build with an effect
            // appends one new palette slot.
            const int32_t effectSlot = effects && effects->count() >= 7 ? addPaletteSlot() : -1;
            for (int32_t m = firstModule; m <= lastModule; ++m) {
                // Only kImage modules are cached; other types, zero-sized modules and modules
                // without pixels leave their slots empty.
                if (moduleType->get(m) != kImage)
                    continue;
                const int32_t w = getModuleWidth(m), h = getModuleHeight(m);
                if (w < 1 || h < 1)
                    continue;
                IntArray* pixels = getModulePixels(m);
                if (!pixels)
                    continue;
                storeModuleImage(pixels, w, h, palette, m);
                if (effectSlot >= 0 && m >= effects->get(0) && m <= effects->get(1))
                    storeGradedCopy(pixels, w, h, effectSlot, m);
            }
            if (gcAfterLoad)
                java_lang_System::gc();
            currentPalette = saved;
        }
    }
    if (gcAfterLoad)
        java_lang_System::gc();
}

// Fades a copy of the module's pixels with applyAlphaGradient, so the original pixels stay
// untouched, and stores the copy under slot.
void ASprite::storeGradedCopy(IntArray* pixels, int32_t w, int32_t h, int32_t slot, int32_t module)
{
    IntArray* effects = moduleEffects;
    IntArray* copy = IntArray::create(w * h);
    if (!copy)
        return;
    java_lang_System::arraycopy(pixels, 0, copy, 0, w * h);
    applyAlphaGradient(copy, w, h, effects->get(2), effects->get(3), effects->get(4), effects->get(5), effects->get(6));
    storeModuleImage(copy, w, h, slot, module);
}

namespace {

// table[outer][inner], or null when either index is outside its table.
Object* entryOf(ObjectArray* table, int32_t outer, int32_t inner)
{
    if (!table || outer < 0 || outer >= table->count())
        return nullptr;
    auto* inside = static_cast<ObjectArray*>(table->get(outer));
    if (!inside || inner < 0 || inner >= inside->count())
        return nullptr;
    return inside->get(inner);
}

}

// When the palette and module slot exist in the Image table, that entry is returned even if it is
// null. The raw pixel table is read only when there is no such slot.
Object* ASprite::getModuleCache(int32_t module, int32_t palette)
{
    if (imageCache && palette >= 0 && palette < imageCache->count()) {
        auto* modules = static_cast<ObjectArray*>(imageCache->get(palette));
        if (modules && module >= 0 && module < modules->count())
            return modules->get(module);
    }
    // The raw ARGB reader's table: the pixel block of its first palette.
    return entryOf(rawPixelCache, 0, module);
}

// True when either frame cache holds an entry for frame under palette.
bool ASprite::hasFrameImage(int32_t frame, int32_t palette)
{
    return entryOf(frameImageCache, palette, frame) || entryOf(framePixelCache, palette, frame);
}

// Draws a whole frame from its cached Image, or failing that from its cached pixel block, under
// currentPalette. It returns false when neither exists, when g is null, or when the block is
// smaller than the frame.
bool ASprite::paintFrameImage(javax_microedition_lcdui_Graphics* g, int32_t frame, int32_t x, int32_t y, int32_t flags)
{
    auto* image = static_cast<javax_microedition_lcdui_Image*>(entryOf(frameImageCache, currentPalette, frame));
    auto* pixels = static_cast<IntArray*>(entryOf(framePixelCache, currentPalette, frame));
    if ((!image && !pixels) || !tolv::nullCheck(g))
        return false;
    const int32_t w = getFrameWidth(frame), h = getFrameHeight(frame);
    int32_t ox = getFrameX(frame), oy = getFrameY(frame);
    if (tolv::exceptionPending())
        return false;
    // The frame rectangle's offset moves with the transform as a frame module's does.
    if (flags & kMirrorX)
        ox = -(ox + w);
    if (flags & kMirrorY)
        oy = -(oy + h);
    // A turn maps the offset (x, y) to (-(y + h), x): ox = 2, oy = 3 and h = 10 give (-13, 2).
    if (flags & kTurn) {
        const int32_t turnedX = -(oy + h);
        oy = ox;
        ox = turnedX;
    }
    if (image) {
        // transformToMidp maps the low three flag bits to a drawing transform; 0 draws the Image
        // directly, and any other value draws the whole Image through drawRegion.
        const int32_t t = transformToMidp->get(flags & 7);
        if (t == 0)
            g->drawImage(image, x + ox, y + oy, 0);
        else
            g->drawRegion(image, 0, 0, image->getWidth(), image->getHeight(), t, x + ox, y + oy, 0);
        return true;
    }
    if (w * h > pixels->count())
        return false;
    SpriteBlocks::drawRGBTransformed(g, pixels, 0, w, x + ox, y + oy, w, h, true, true, flags & 7);
    return true;
}

// Clears and drops only the table of the current cache mode and leaves the other table alone.
// Pixel mode also empties each palette's module entries; Image mode only clears the palette slots.
void ASprite::freeModuleCaches()
{
    if (cacheMode & 1) {
        if (!pixelCache)
            return;
        for (int32_t p = 0; p < pixelCache->count(); ++p) {
            ObjectArray* modules = static_cast<ObjectArray*>(pixelCache->get(p));
            for (int32_t m = 0; modules && m < modules->count(); ++m)
                modules->set(m, nullptr);
            pixelCache->set(p, nullptr);
        }
        pixelCache = nullptr;
        return;
    }
    if (!imageCache)
        return;
    for (int32_t p = 0; p < imageCache->count(); ++p)
        imageCache->set(p, nullptr);
    imageCache = nullptr;
}

// Appends one palette slot to the current mode's table, sets paletteCount to the new size and
// creates the slot's module table. Example: a table of 4 palettes grows to 5 and returns 4. It
// returns -1 when there is no table yet or the allocation fails.
int32_t ASprite::addPaletteSlot()
{
    ObjectArray* table = (cacheMode & 1) ? pixelCache : imageCache;
    if (!table)
        return -1;
    const int32_t index = table->count();
    ObjectArray* grown = ObjectArray::create(index + 1);
    if (!grown)
        return -1;
    java_lang_System::arraycopy(table, 0, grown, 0, index);
    if (cacheMode & 1)
        pixelCache = grown;
    else
        imageCache = grown;
    paletteCount = index + 1;
    ensureModuleCache(index);
    return index;
}
