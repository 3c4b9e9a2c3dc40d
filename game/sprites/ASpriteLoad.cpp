// Loading a sprite: the header, the five sections, the palette section (ASpritePalettes.cpp),
// the cross-checks and the computed frame rectangles.

#include "game/sprites/ASprite.h"
#include "game/sprites/SpriteCursor.h"

#include "runtime/Log.h"
#include "runtime/System.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

namespace {

// Why the sprite being loaded was refused, and what its data is, for the one line that refuses it.
char s_refusal[160];
// Holds the name of the next sprite's data for log lines. loadAs takes it and empties it, so it
// applies to one load only.
std::string s_source;

}

// Formats into the fixed 160-byte buffer. vsnprintf truncates a longer reason, and each call
// replaces the previous one.
void ASprite::noteRefusalV(const char* format, va_list args)
{
    std::vsnprintf(s_refusal, sizeof s_refusal, format, args);
}

void ASprite::noteRefusal(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    noteRefusalV(format, args);
    va_end(args);
}

void ASprite::setLoadSource(std::string source)
{
    s_source = std::move(source);
}

// Reads count shorts into dst from dstOffset; in byteMode it reads signed bytes and widens them.
// It returns the offset after them, or -1 when dst cannot hold them or the data ran out.
int32_t ASprite::readShorts(ByteArray* data, int32_t offset, ShortArray* dst, int32_t dstOffset, int32_t count, bool byteMode)
{
    SpriteCursor in(data, offset);
    if (!dst || !dst->checkRange(dstOffset, count))
        return -1;
    for (int32_t i = 0; i < count && in.ok(); ++i)
        dst->set(dstOffset + i, static_cast<int16_t>(byteMode ? in.s8() : in.s16()));
    return in.ok() ? in.position() : -1;
}

int32_t ASprite::loadModules(ByteArray* data, int32_t offset)
{
    SpriteCursor in(data, offset);
    // moduleCount is set before any check, so a failed read still leaves the claimed count.
    // clearTables sets it back to 0 when loadAs refuses the sprite.
    const int32_t n = in.count();
    moduleCount = n;
    // An empty section is not an error: the loader returns the position after the count.
    if (!in.ok() || n <= 0)
        return in.ok() ? in.position() : -1;
    // The shortest record: a type byte and a size (an image or a marker without a position).
    if (!in.holds(n, 1 + 2 * ((flags & kFlagWideSizes) ? 2 : 1), "modules"))
        return -1;
    if (flags & kFlagModulePositions) {
        moduleX = ShortArray::create(n);
        moduleY = ShortArray::create(n);
    }
    moduleWidth = ShortArray::create(n);
    moduleHeight = ShortArray::create(n);
    moduleType = ByteArray::create(n);
    moduleColour = IntArray::create(n);
    if (!moduleWidth || !moduleHeight || !moduleType || !moduleColour || ((flags & kFlagModulePositions) && (!moduleX || !moduleY)))
        return -1;
    // Shape values are collected first and packed after the last record.
    int32_t shapeCount = 0;
    int32_t shapeModules = 0;
    const int32_t start = in.position();
    // The loop makes two passes over the same records. The first only counts arc and triangle
    // values, so shapeValues and shapeIndex can be sized exactly; the second fills every table.
    // Example: a rect, an arc and a triangle give 6 values over 2 modules. Pass two stores
    // shapeIndex {1, 0, 2, 2} as (module, first value) pairs, followed by the six values.
    for (int32_t pass = 0; pass < 2 && in.ok(); ++pass) {
        in.seek(start);
        int32_t value = 0;
        int32_t pair = 0;
        for (int32_t m = 0; m < n && in.ok(); ++m) {
            const int32_t type = in.u8();
            int32_t kind = -1;
            switch (type) {
            case 0x00: kind = kImage; break;
            case 0xFF: kind = kRect; break;
            case 0xFE: kind = kFillRect; break;
            case 0xFC: kind = kArc; break;
            case 0xFB: kind = kFillArc; break;
            case 0xFD: kind = kMarker; break;
            case 0xFA: kind = kTriangle; break;
            case 0xF9: kind = kFillTriangle; break;
            }
            if (kind < 0) {
                // The record's layout is unknown: nothing after it can be read.
                in.fail("module %d has the unknown type 0x%02X", m, type);
                break;
            }
            // Images and markers have no colour word; every other kind starts with a 32-bit
            // colour.
            const bool hasColour = kind != kImage && kind != kMarker;
            const int32_t colour = hasColour ? in.s32() : 0;
            int32_t x = 0, y = 0;
            // Only images carry a position, and only when the flags ask for module positions.
            if (kind == kImage && (flags & kFlagModulePositions)) {
                x = in.s16();
                y = in.s16();
            }
            int32_t w = 0, h = 0;
            // Kinds up to kMarker carry a width and height, one byte each or two with wide sizes.
            // Other kinds leave both at 0.
            if (kind <= kMarker) {
                w = (flags & kFlagWideSizes) ? in.u16() : in.u8();
                h = (flags & kFlagWideSizes) ? in.u16() : in.u8();
            }
            // Arcs carry two values and triangles carry four, as paintShape reads them: a start
            // angle and an arc, or two corner offsets.
            const int32_t values = kind == kArc || kind == kFillArc ? 2 : kind >= kTriangle ? 4 : 0;
            if (pass == 0) {
                for (int32_t k = 0; k < values; ++k)
                    in.s16();
                shapeCount += values;
                shapeModules += values > 0;
                continue;
            }
            moduleType->set(m, static_cast<int8_t>(kind));
            moduleColour->set(m, colour);
            moduleWidth->set(m, static_cast<int16_t>(w));
            moduleHeight->set(m, static_cast<int16_t>(h));
            if (moduleX) {
                moduleX->set(m, static_cast<int16_t>(x));
                moduleY->set(m, static_cast<int16_t>(y));
            }
            if (values > 0) {
                shapeIndex->set(pair++, static_cast<int16_t>(m));
                shapeIndex->set(pair++, static_cast<int16_t>(value));
                for (int32_t k = 0; k < values; ++k)
                    shapeValues->set(value++, static_cast<int16_t>(in.s16()));
            }
        }
        // The shape tables are allocated only after a full counting pass. If that pass failed,
        // in.ok() is false and the second pass does not run.
        if (pass == 0 && in.ok()) {
            shapeValues = ShortArray::create(shapeCount);
            shapeIndex = ShortArray::create(shapeModules * 2);
            if (!shapeValues || !shapeIndex)
                return -1;
        }
    }
    return in.ok() ? in.position() : -1;
}

int32_t ASprite::loadFModules(ByteArray* data, int32_t offset)
{
    SpriteCursor in(data, offset);
    const int32_t n = in.count();
    if (!in.ok() || n <= 0)
        return in.ok() ? in.position() : -1;
    // A record is a module byte, then x and y, then a flags byte. x and y are signed bytes, or
    // shorts when wide, so a record is 4 or 6 bytes.
    const bool wide = flags & kFlagWideOffsets;
    if (!in.holds(n, wide ? 6 : 4, "frame modules"))
        return -1;
    fmoduleModule = ByteArray::create(n);
    fmoduleX = ShortArray::create(n);
    fmoduleY = ShortArray::create(n);
    fmoduleFlags = ByteArray::create(n);
    if (!fmoduleModule || !fmoduleX || !fmoduleY || !fmoduleFlags)
        return -1;
    for (int32_t i = 0; i < n && in.ok(); ++i) {
        // Only the low 8 bits of the module number are stored here; its top two bits are flag bits
        // 0xC0. For example, byte 5 with flags 0x40 names module 5 | 256 = 261.
        fmoduleModule->set(i, static_cast<int8_t>(in.u8()));
        fmoduleX->set(i, static_cast<int16_t>(wide ? in.s16() : in.s8()));
        fmoduleY->set(i, static_cast<int16_t>(wide ? in.s16() : in.s8()));
        fmoduleFlags->set(i, static_cast<int8_t>(in.u8()));
    }
    return in.ok() ? in.position() : -1;
}

int32_t ASprite::loadFrames(ByteArray* data, int32_t offset)
{
    SpriteCursor in(data, offset);
    const bool wide = flags & kFlagWideOffsets;
    // With pooled rectangles, a shared table of c rectangles comes before the frames, with four
    // values for each rectangle.
    if (flags & kFlagPooledRects) {
        const int32_t c = in.count();
        if (c > 0 && in.ok()) {
            if (!in.holds(c, wide ? 8 : 4, "pooled rectangles"))
                return -1;
            if (wide) {
                ShortArray* rects = ShortArray::create(c * 4);
                collisionRects = rects;
                if (!rects)
                    return -1;
                // readShorts returns the position after the shorts, and the cursor continues from
                // there.
                in.seek(readShorts(data, in.position(), rects, 0, c * 4, false));
            } else {
                ByteArray* rects = ByteArray::create(c * 4);
                collisionRects = rects;
                if (!rects)
                    return -1;
                for (int32_t i = 0; i < c * 4 && in.ok(); ++i)
                    rects->set(i, static_cast<int8_t>(in.s8()));
            }
        }
    }
    const int32_t n = in.count();
    if (!in.ok() || n <= 0)
        return in.ok() ? in.position() : -1;
    // A frame's record, then its rectangle unless the rectangles are computed.
    const int32_t frameBytes = 3 + ((flags & kFlagPooledRects) ? 1 : 0) + ((flags & kFlagComputedRects) ? 0 : (wide ? 8 : 4));
    // Example: with pooled rectangles, narrow offsets and stored rectangles, a frame takes 3 + 1 +
    // 4 = 8 bytes.
    if (!in.holds(n, frameBytes, "frames"))
        return -1;
    frameFModuleCount = ByteArray::create(n);
    frameFirstFModule = ShortArray::create(n);
    if (flags & kFlagPooledRects)
        frameFirstCollisionRect = ShortArray::create(n + 1);
    if (!frameFModuleCount || !frameFirstFModule || ((flags & kFlagPooledRects) && !frameFirstCollisionRect))
        return -1;
    int32_t pooled = 0;
    for (int32_t i = 0; i < n && in.ok(); ++i) {
        frameFModuleCount->set(i, static_cast<int8_t>(in.u8()));
        frameFirstFModule->set(i, static_cast<int16_t>(in.s16()));
        if (frameFirstCollisionRect) {
            frameFirstCollisionRect->set(i, static_cast<int16_t>(pooled));
            // Each frame's count is a signed byte added to the running total.
            pooled += in.s8();
        }
    }
    if (frameFirstCollisionRect)
        frameFirstCollisionRect->set(n, static_cast<int16_t>(pooled));
    // When rectangles are computed, none are stored here; loadAs later has computeFrameRects fill
    // frameRects.
    if (!(flags & kFlagComputedRects) && in.ok()) {
        if (wide) {
            ShortArray* rects = ShortArray::create(n * 4);
            frameRects = rects;
            if (!rects)
                return -1;
            in.seek(readShorts(data, in.position(), rects, 0, n * 4, false));
        } else {
            ByteArray* rects = ByteArray::create(n * 4);
            frameRects = rects;
            if (!rects)
                return -1;
            for (int32_t i = 0; i < n * 4 && in.ok(); ++i)
                rects->set(i, static_cast<int8_t>(in.s8()));
        }
    }
    return in.ok() ? in.position() : -1;
}

int32_t ASprite::loadAFrames(ByteArray* data, int32_t offset)
{
    SpriteCursor in(data, offset);
    const int32_t n = in.count();
    if (!in.ok() || n <= 0)
        return in.ok() ? in.position() : -1;
    // Each record is five bytes: the frame's low byte, a time, signed x and y offsets, and flags.
    if (!in.holds(n, 5, "animation frames"))
        return -1;
    aframeFrame = ByteArray::create(n);
    aframeTime = ByteArray::create(n);
    aframeX = ByteArray::create(n);
    aframeY = ByteArray::create(n);
    aframeFlags = ByteArray::create(n);
    if (!aframeFrame || !aframeTime || !aframeX || !aframeY || !aframeFlags)
        return -1;
    for (int32_t i = 0; i < n && in.ok(); ++i) {
        aframeFrame->set(i, static_cast<int8_t>(in.u8()));
        aframeTime->set(i, static_cast<int8_t>(in.u8()));
        aframeX->set(i, static_cast<int8_t>(in.s8()));
        aframeY->set(i, static_cast<int8_t>(in.s8()));
        aframeFlags->set(i, static_cast<int8_t>(in.u8()));
    }
    return in.ok() ? in.position() : -1;
}

int32_t ASprite::loadAnims(ByteArray* data, int32_t offset)
{
    SpriteCursor in(data, offset);
    const int32_t n = in.count();
    if (!in.ok() || n <= 0)
        return in.ok() ? in.position() : -1;
    // Each animation is three bytes: a count of animation frames and the index of the first one.
    if (!in.holds(n, 3, "animations"))
        return -1;
    animAFrameCount = ByteArray::create(n);
    animFirstAFrame = ShortArray::create(n);
    if (!animAFrameCount || !animFirstAFrame)
        return -1;
    for (int32_t i = 0; i < n && in.ok(); ++i) {
        animAFrameCount->set(i, static_cast<int8_t>(in.u8()));
        animFirstAFrame->set(i, static_cast<int16_t>(in.s16()));
    }
    return in.ok() ? in.position() : -1;
}

// Returns every table to empty, so a refused sprite has no modules, frames or animations to draw.
// The loaded field is left as loadAs set it.
void ASprite::clearTables()
{
    moduleCount = 0;
    moduleX = moduleY = moduleWidth = moduleHeight = shapeValues = shapeIndex = nullptr;
    frameFModuleCount = nullptr;
    frameFirstFModule = nullptr;
    frameRects = collisionRects = nullptr;
    frameFirstCollisionRect = nullptr;
    fmoduleModule = fmoduleFlags = nullptr;
    fmoduleX = fmoduleY = nullptr;
    animAFrameCount = nullptr;
    animFirstAFrame = nullptr;
    aframeFrame = aframeTime = aframeX = aframeY = aframeFlags = nullptr;
    moduleMaps = nullptr;
    moduleMapIndex = -1;
    modulePixelData = nullptr;
    moduleDataOffset = nullptr;
    palettes = nullptr;
    paletteCount = 0;
    coloursPerPalette = 0;
    currentPalette = 0;
    moduleType = nullptr;
    moduleColour = nullptr;
    rawPixelCache = nullptr;
    pngPaletteChunks = nullptr;
}

void ASprite::noteDanglingReferences(const std::string& source)
{
    // The reader takes these as they stand; painting and the accessors pass over what names
    // nothing. One line tells how many there are and the first.
    int32_t count = 0;
    std::string first;
    // Only the first dangling reference's text is built; later ones are only counted.
    auto note = [&](auto describe) {
        if (count++ == 0)
            first = describe();
    };
    auto str = [](int32_t v) { return std::to_string(v); };
    const int32_t fmodules = fmoduleModule ? fmoduleModule->count() : 0;
    const int32_t frames = getFrameCount();
    const int32_t aframes = aframeFrame ? aframeFrame->count() : 0;
    for (int32_t i = 0; i < fmodules; ++i) {
        // Each index combines the low byte with flag bits 0xC0 shifted to bits 8 and 9, the same
        // way paintAnimFrame builds frame numbers.
        const int32_t m = (fmoduleModule->get(i) & 0xFF) | (fmoduleFlags->get(i) & 0xC0) << 2;
        if (m >= moduleCount)
            note([&] { return "frame module " + str(i) + " names module " + str(m) + " of " + str(moduleCount); });
    }
    for (int32_t f = 0; f < frames; ++f) {
        const int32_t n = frameFModuleCount->get(f) & 0xFF;
        const int32_t at = frameFirstFModule->get(f);
        // A frame's n entries must fit inside the table, so at + n can be at most its size. An
        // empty frame names nothing and is never reported.
        if (n > 0 && (at < 0 || at + n > fmodules))
            note([&] { return "frame " + str(f) + " names frame modules " + str(at) + ".." + str(at + n - 1) + " of " + str(fmodules); });
    }
    for (int32_t i = 0; i < aframes; ++i) {
        const int32_t f = (aframeFrame->get(i) & 0xFF) | (aframeFlags->get(i) & 0xC0) << 2;
        if (f >= frames)
            note([&] { return "animation frame " + str(i) + " names frame " + str(f) + " of " + str(frames); });
    }
    for (int32_t a = 0; a < getAnimCount(); ++a) {
        const int32_t n = animAFrameCount->get(a) & 0xFF;
        const int32_t at = animFirstAFrame->get(a);
        if (n > 0 && (at < 0 || at + n > aframes))
            note([&] { return "animation " + str(a) + " names animation frames " + str(at) + ".." + str(at + n - 1) + " of " + str(aframes); });
    }
    if (count > 0)
        tolv::log("ASprite::load(): %s: %d references name nothing (the first: %s); they draw nothing\n", source.c_str(), count, first.c_str());
}

// Runs the bounds pass over each frame. It stores left, top, width and height, not right and
// bottom, in the table size that the wide flag picks. The pass reads the module, frame-module and
// frame tables, so all of them must already be loaded.
void ASprite::computeFrameRects()
{
    const int32_t n = getFrameCount();
    IntArray* rect = IntArray::create(4);
    if (!rect)
        return;
    const bool wide = flags & kFlagWideOffsets;
    Array* rects = wide ? static_cast<Array*>(ShortArray::create(n * 4)) : static_cast<Array*>(ByteArray::create(n * 4));
    frameRects = rects;
    if (!rects)
        return;
    for (int32_t f = 0; f < n; ++f) {
        // Uses offset 0, 0 and no transform, so each rectangle is relative to the frame's origin.
        getFrameBounds(rect, f, 0, 0, 0);
        const int32_t left = rect->get(0), top = rect->get(1);
        const int32_t values[4] = { left, top, rect->get(2) - left, rect->get(3) - top };
        for (int32_t k = 0; k < 4; ++k) {
            if (wide)
                static_cast<ShortArray*>(frameRects)->set(f * 4 + k, static_cast<int16_t>(values[k]));
            else
                static_cast<ByteArray*>(frameRects)->set(f * 4 + k, static_cast<int8_t>(values[k]));
        }
    }
}

// The two trailing arguments are ignored, and the data is read in the plain layout.
void ASprite::load(ByteArray* data, int32_t offset, int32_t, int32_t)
{
    loadAs(data, offset, kLayoutPlain);
}

void ASprite::loadAs(ByteArray* data, int32_t offset, Layout layout)
{
    // loaded stays false unless every section reads.
    loaded = false;
    // Clears the reason buffer so a reason noted by an earlier load cannot appear in this load's
    // message.
    s_refusal[0] = 0;
    // std::exchange empties s_source, so a name set for one load is not reused for the next.
    const std::string source = s_source.empty() ? std::string("sprite data") : std::exchange(s_source, std::string());
    if (!data) {
        tolv::log("ASprite::load(): %s: no data\n", source.c_str());
        return;
    }
    if (gcAfterLoad)
        java_lang_System::gc();
    SpriteCursor header(data, offset);
    // The header is a 16-bit version followed by 32-bit flags. The flags decide the layout of
    // every section after it.
    const int32_t version = header.u16();
    flags = header.s32();
    int32_t at = header.ok() ? header.position() : -1;
    // A different version is only a note: the data is read as this version.
    if (header.ok() && version != ASprite::kFormatVersion)
        tolv::log("ASprite::load(): version %d, reading as %d\n", version, ASprite::kFormatVersion);

    const bool columns = layout == kLayoutColumns;
    // section names the step being read, so the refusal line names the step that failed.
    const char* section = "header";
    // Each loader takes the offset after the previous section and returns its own end, or -1. Once
    // a loader returns -1, no later section is read.
    if (at >= 0) {
        section = "modules";
        at = columns ? loadModulesColumns(data, at) : loadModules(data, at);
    }
    if (at >= 0) {
        section = "frame modules";
        at = columns ? loadFModulesColumns(data, at) : loadFModules(data, at);
    }
    if (at >= 0) {
        section = "frames";
        at = columns ? loadFramesColumns(data, at) : loadFrames(data, at);
    }
    if (at >= 0) {
        section = "animation frames";
        at = columns ? loadAFramesColumns(data, at) : loadAFrames(data, at);
    }
    if (at >= 0) {
        section = "animations";
        at = columns ? loadAnimsColumns(data, at) : loadAnims(data, at);
    }
    // Pixel data is read only for a sprite with modules and the pixel flag. The layout then picks
    // raw ARGB, embedded PNG or palettes.
    if (at >= 0 && moduleCount > 0 && (flags & kFlagPixelData)) {
        section = "palettes and pixels";
        if (layout == kLayoutRawArgb) {
            section = "raw ARGB pixels";
            at = loadRawArgb(data, at);
        } else if (layout == kLayoutEmbeddedPng) {
            section = "embedded PNG";
            at = loadEmbeddedPng(data, at);
        } else {
            at = loadPaletteData(data, at, 0);
        }
    }
    if (at < 0) {
        tolv::log("ASprite::load(): %s: damaged at offset %d (%s%s%s); the sprite is refused and draws nothing\n", source.c_str(), offset,
                  section, s_refusal[0] ? ": " : "", s_refusal);
        // A damaged sprite is emptied and its flags are zeroed, so it draws nothing rather than
        // part of a sprite.
        clearTables();
        flags = 0;
        return;
    }
    noteDanglingReferences(source);
    if (moduleCount > 0) {
        // Creates sixteen slots for module maps with none selected (-1), so mapModule uses module
        // numbers as stored.
        moduleMaps = ObjectArray::create(16);
        moduleMapIndex = -1;
        if ((flags & kFlagComputedRects) && getFrameCount() > 0)
            computeFrameRects();
    }
    loaded = true;
    if (gcAfterLoad)
        java_lang_System::gc();
}
