/*
 * Holds one sprite's tables (modules, frames, frame modules, animations and their frames, palettes
 * and caches) and reads them back for drawing code. Shared buffers, the bounds and text state, and
 * four 8-entry transform tables live in statics that staticInit fills. listRefs registers the
 * sprite's object fields with the runtime's reference list. The accessors answer 0 or -1 for a
 * missing table or an entry the data lacks, while a caller's out-of-range index raises an
 * exception through the array access or frameModuleIndex and animFrameIndex. unload and
 * freeSourceData drop tables so their memory can be reclaimed.
 */
#include "game/sprites/ASprite.h"

#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/System.h"

#include <algorithm>

tolv::Static<bool> ASprite::gcAfterLoad;
tolv::Static<IntArray*> ASprite::rectScratch;
tolv::Static<IntArray*> ASprite::decodeBuffer;
tolv::Static<IntArray*> ASprite::spareBuffer;
tolv::Static<int32_t> ASprite::boundsMode;
tolv::Static<int32_t> ASprite::boundsMinX;
tolv::Static<int32_t> ASprite::boundsMinY;
tolv::Static<int32_t> ASprite::boundsMaxX;
tolv::Static<int32_t> ASprite::boundsMaxY;
tolv::Static<IntArray*> ASprite::transformToMidp;
tolv::Static<IntArray*> ASprite::composeFlipX;
tolv::Static<IntArray*> ASprite::composeFlipY;
tolv::Static<IntArray*> ASprite::composeRotate;
tolv::Static<int32_t> ASprite::textWidth;
tolv::Static<int32_t> ASprite::textHeight;
tolv::Static<int32_t> ASprite::textStart;
tolv::Static<int32_t> ASprite::textEnd;
tolv::Static<int32_t> ASprite::savedPalette;
tolv::Static<ShortArray*> ASprite::lineBreaks;

ASprite* ASprite::fromSlot(Object* object)
{
    if (!tolv::nullCheck(object) || !tolv::checkCast(object, kClassId))
        return nullptr;
    return static_cast<ASprite*>(object);
}

void ASprite::listRefs(tolv::RefList& refs)
{
    refs.add<ASprite>(&ASprite::charMapBuckets);
    refs.add<ASprite>(&ASprite::moduleX);
    refs.add<ASprite>(&ASprite::moduleY);
    refs.add<ASprite>(&ASprite::moduleWidth);
    refs.add<ASprite>(&ASprite::moduleHeight);
    refs.add<ASprite>(&ASprite::shapeValues);
    refs.add<ASprite>(&ASprite::shapeIndex);
    refs.add<ASprite>(&ASprite::frameFModuleCount);
    refs.add<ASprite>(&ASprite::frameFirstFModule);
    refs.add<ASprite>(&ASprite::frameRects);
    refs.add<ASprite>(&ASprite::collisionRects);
    refs.add<ASprite>(&ASprite::frameFirstCollisionRect);
    refs.add<ASprite>(&ASprite::fmoduleModule);
    refs.add<ASprite>(&ASprite::fmoduleFlags);
    refs.add<ASprite>(&ASprite::fmoduleX);
    refs.add<ASprite>(&ASprite::fmoduleY);
    refs.add<ASprite>(&ASprite::animAFrameCount);
    refs.add<ASprite>(&ASprite::animFirstAFrame);
    refs.add<ASprite>(&ASprite::aframeFrame);
    refs.add<ASprite>(&ASprite::aframeTime);
    refs.add<ASprite>(&ASprite::aframeX);
    refs.add<ASprite>(&ASprite::aframeY);
    refs.add<ASprite>(&ASprite::aframeFlags);
    refs.add<ASprite>(&ASprite::moduleMaps);
    refs.add<ASprite>(&ASprite::modulePixelData);
    refs.add<ASprite>(&ASprite::moduleDataOffset);
    refs.add<ASprite>(&ASprite::palettes);
    refs.add<ASprite>(&ASprite::pixelCache);
    refs.add<ASprite>(&ASprite::imageCache);
    refs.add<ASprite>(&ASprite::frameImageCache);
    refs.add<ASprite>(&ASprite::framePixelCache);
    refs.add<ASprite>(&ASprite::moduleEffects);
    refs.add<ASprite>(&ASprite::rawPixelCache);
    refs.add<ASprite>(&ASprite::pngPaletteChunks);
    refs.add<ASprite>(&ASprite::moduleType);
    refs.add<ASprite>(&ASprite::moduleColour);
}

ASprite* ASprite::create() { return tolv::allocObject<ASprite>(); }

void ASprite::staticInit()
{
    // A true value makes freeSourceData request a garbage collection after dropping the source
    // data.
    gcAfterLoad = true;
    rectScratch = IntArray::create(4);
    spareBuffer = IntArray::create(kSpareBufferSize);
    // Each table maps a 3-bit transform code to another code; compose applies one of them.
    transformToMidp = IntArray::fillVarargs({ 0, 2, 1, 3, 5, 7, 4, 6 });
    composeFlipX = IntArray::fillVarargs({ 1, 0, 3, 2, 6, 7, 4, 5 });
    composeFlipY = IntArray::fillVarargs({ 2, 3, 0, 1, 5, 4, 7, 6 });
    composeRotate = IntArray::fillVarargs({ 4, 5, 6, 7, 3, 2, 1, 0 });
    // The text range starts at -1 rather than at index 0.
    textStart = -1;
    textEnd = -1;
}

int32_t ASprite::compose(IntArray* table, int32_t t)
{
    if (!tolv::nullCheck(table))
        return t;
    // Only the low three bits go through the table; higher bits pass through. For example,
    // composeFlipX maps 9 (low bits 1) to 0 | 8 = 8.
    return table->get(t & 7) | (t & ~7);
}

void ASprite::unload()
{
    moduleX = nullptr;
    moduleY = nullptr;
    moduleWidth = nullptr;
    moduleHeight = nullptr;
    frameFModuleCount = nullptr;
    frameFirstFModule = nullptr;
    frameRects = nullptr;
    collisionRects = nullptr;
    frameFirstCollisionRect = nullptr;
    fmoduleModule = nullptr;
    animAFrameCount = nullptr;
    animFirstAFrame = nullptr;
    aframeFrame = nullptr;
    // The entries are cleared before the array is dropped, so any other holder of the same array
    // no longer reaches the maps or palettes through it.
    if (moduleMaps) {
        for (int32_t i = 0; i < moduleMaps->count(); ++i)
            moduleMaps->set(i, nullptr);
        moduleMaps = nullptr;
    }
    if (palettes) {
        for (int32_t i = 0; i < palettes->count(); ++i)
            palettes->set(i, nullptr);
        palettes = nullptr;
    }
    freeModuleCaches();
}

void ASprite::freeSourceData()
{
    palettes = nullptr;
    modulePixelData = nullptr;
    moduleDataOffset = nullptr;
    // Runs only when gcAfterLoad is set; staticInit sets it to true.
    if (gcAfterLoad)
        java_lang_System::gc();
}

// --- Accessors -------------------------------------------------------------------------------

namespace {

// A checked element of an array field that may be missing: 0 and a pending exception when the
// index is outside, 0 and a log line when the table is missing.
template<typename A>
int32_t element(A* array, int32_t index)
{
    if (!tolv::nullCheck(array))
        return 0;
    return array->get(index);
}

}

// Sizes are read as unsigned 16-bit, so a stored -1 reads as 65535.
int32_t ASprite::getModuleWidth(int32_t module) { return element(moduleWidth, module) & 0xFFFF; }
int32_t ASprite::getModuleHeight(int32_t module) { return element(moduleHeight, module) & 0xFFFF; }
int32_t ASprite::getModuleKind(int32_t module) { return element(moduleType, module); }

// The caller's frame and frame module are checked (a bad one raises); the table entry they lead
// to is the data's: one the table does not hold gives -1 without a word, as the frame module of
// a sprite whose frame names more than its table has.
int32_t ASprite::frameModuleIndex(int32_t frame, int32_t i)
{
    // The count is the low byte of the frame's entry, which makes it 0..255.
    int32_t count = element(frameFModuleCount, frame) & 0xFF;
    if (tolv::exceptionPending())
        return -1;
    if (i < 0 || i >= count) {
        tolv::raiseArrayIndexOutOfBounds(i);
        return -1;
    }
    return fmoduleAt(frame, i);
}

int32_t ASprite::animFrameIndex(int32_t anim, int32_t aframe)
{
    int32_t count = element(animAFrameCount, anim) & 0xFF;
    if (tolv::exceptionPending())
        return -1;
    if (aframe < 0 || aframe >= count) {
        tolv::raiseArrayIndexOutOfBounds(aframe);
        return -1;
    }
    // Every animation-frame table must be present, because the getters below index them with the
    // same i.
    if (!animFirstAFrame || !aframeFrame || !aframeTime || !aframeX || !aframeY || !aframeFlags)
        return -1;
    const int32_t i = animFirstAFrame->get(anim) + aframe;
    // The first-frame offset comes from data, so the sum is checked against the table rather than
    // raised.
    return i >= 0 && i < aframeFrame->count() ? i : -1;
}

int32_t ASprite::frameModuleModule(int32_t j)
{
    if (j < 0 || !fmoduleModule || !fmoduleFlags || j >= fmoduleModule->count())
        return -1;
    // The low byte is the module number and flag bits 0xC0 become bits 8 and 9. For example,
    // module byte 0x05 with flags 0x40 gives 0x05 | 0x100 = 261. getAFrameFrame builds its frame
    // number the same way.
    return (fmoduleModule->get(j) & 0xFF) | (fmoduleFlags->get(j) & 0xC0) << 2;
}

int32_t ASprite::getFrameModuleX(int32_t frame, int32_t i)
{
    int32_t j = frameModuleIndex(frame, i);
    // Any index frameModuleIndex rejects reads as position 0.
    return j < 0 ? 0 : fmoduleX->get(j);
}

int32_t ASprite::getFrameModuleY(int32_t frame, int32_t i)
{
    int32_t j = frameModuleIndex(frame, i);
    return j < 0 ? 0 : fmoduleY->get(j);
}

int32_t ASprite::getFrameFModuleCount(int32_t frame) { return element(frameFModuleCount, frame) & 0xFF; }

int32_t ASprite::getFModuleModule(int32_t frame, int32_t i) { return frameModuleModule(frameModuleIndex(frame, i)); }

int32_t ASprite::getFModuleFlags(int32_t frame, int32_t i)
{
    int32_t j = frameModuleIndex(frame, i);
    // The flags array is bounds-checked on its own, since it can be shorter than the module table.
    return j < 0 || !fmoduleFlags || j >= fmoduleFlags->count() ? 0 : fmoduleFlags->get(j) & 0xFF;
}

int32_t ASprite::getAnimCount() { return animAFrameCount ? animAFrameCount->count() : 0; }
int32_t ASprite::getAFrameCount(int32_t anim) { return element(animAFrameCount, anim) & 0xFF; }

int32_t ASprite::getAFrameTime(int32_t anim, int32_t aframe)
{
    int32_t i = animFrameIndex(anim, aframe);
    return i < 0 ? 0 : aframeTime->get(i) & 0xFF;
}

int32_t ASprite::getAFrameFrame(int32_t anim, int32_t aframe)
{
    int32_t i = animFrameIndex(anim, aframe);
    if (i < 0)
        return 0;
    return (aframeFrame->get(i) & 0xFF) | (aframeFlags->get(i) & 0xC0) << 2;
}

int32_t ASprite::getFrameCount() { return frameFModuleCount ? frameFModuleCount->count() : 0; }

int32_t ASprite::frameRectValue(int32_t frame, int32_t k, bool isSize)
{
    // A sprite whose rectangles are to be computed but that has no modules to compute them from
    // has none: its frames have no extent, which is no fault of the reader.
    if (!frameRects)
        return 0;
    // Frames keep four values each (x, y, width, height) in either a short or a byte array. Sizes
    // are unsigned, positions are signed: byte 0xF0 reads as 240 for a width but -16 for an x.
    if (frameRects->classId == ShortArray::kClassId) {
        int32_t v = static_cast<ShortArray*>(frameRects)->get(frame * 4 + k);
        return isSize ? v & 0xFFFF : v;
    }
    int32_t v = static_cast<ByteArray*>(frameRects)->get(frame * 4 + k);
    return isSize ? v & 0xFF : v;
}

int32_t ASprite::getFrameX(int32_t frame) { return frameRectValue(frame, 0, false); }
int32_t ASprite::getFrameY(int32_t frame) { return frameRectValue(frame, 1, false); }
int32_t ASprite::getFrameWidth(int32_t frame) { return frameRectValue(frame, 2, true); }
int32_t ASprite::getFrameHeight(int32_t frame) { return frameRectValue(frame, 3, true); }

IntArray* ASprite::getPalette(int32_t p)
{
    // The index must fall inside both paletteCount and the array's own length.
    if (p < 0 || p >= paletteCount || !palettes || p >= palettes->count())
        return nullptr;
    return static_cast<IntArray*>(palettes->get(p));
}

int32_t ASprite::getModuleDataOffset(int32_t module) { return element(moduleDataOffset, module); }

int32_t ASprite::getShapeStart(int32_t module)
{
    if (!shapeIndex)
        return -1;
    // shapeIndex is a flat list of (module, start) pairs scanned from the front. The first match
    // wins, and an unpaired trailing value is ignored.
    for (int32_t i = 0; i + 1 < shapeIndex->count(); i += 2) {
        if (shapeIndex->get(i) == module)
            return shapeIndex->get(i + 1);
    }
    return -1;
}

int32_t ASprite::splitAt(String* text, int32_t from, int32_t to, char16_t ch, IntArray* out)
{
    if (!tolv::nullCheck(text) || !tolv::nullCheck(out))
        return 0;
    // Every separator is counted even when `out` is too short to hold it, so the result stays
    // correct and only the stored positions are cut off.
    int32_t n = 0;
    auto store = [&](int32_t value) {
        if (n < out->count())
            out->set(n, value);
        ++n;
    };
    // The list starts at from - 1 and ends at `to`, so piece i spans out[i] + 1 up to out[i + 1].
    // For example, "a,b" with from 0, to 3 and ',' stores -1, 1, 3 and returns 2.
    store(from - 1);
    const int32_t end = std::min(to, text->length());
    for (int32_t i = std::max(from, 0); i < end; ++i) {
        if (text->charAt(i) == ch)
            store(i);
    }
    store(to);
    return n - 1;
}
