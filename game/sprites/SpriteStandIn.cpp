#include "game/sprites/SpriteStandIn.h"

#include "game/sprites/ASprite.h"

#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr int32_t kMarkerType = 0xFD;
constexpr int32_t kMaxTableCount = 255; // counts the stand-in's tables keep in a byte
constexpr int32_t kFontMetrics = 3;     // frame modules a font's metrics read from frame 0 on

class Bytes {
public:
    // Keeps only the low byte, so u8(0x1FF) stores 0xFF.
    void u8(int32_t v) { m_bytes.push_back(static_cast<int8_t>(v)); }
    // Little-endian: u16(0x1234) writes 0x34 then 0x12, and s32 writes its low half first, so
    // 0x01020304 becomes 04 03 02 01.
    void u16(int32_t v)
    {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void s32(int32_t v)
    {
        u16(v & 0xFFFF);
        u16((v >> 16) & 0xFFFF);
    }
    // Null when the array cannot be allocated; an empty buffer gives an empty array and skips the
    // copy.
    ByteArray* managed() const
    {
        ByteArray* array = ByteArray::create(static_cast<int32_t>(m_bytes.size()));
        if (array && !m_bytes.empty())
            std::memcpy(array->data, m_bytes.data(), m_bytes.size());
        return array;
    }

private:
    std::vector<int8_t> m_bytes;
};

// shortOf("frames", 2, 5) gives "has 2 frames, the game reads 5".
std::string shortOf(const char* what, int32_t have, int32_t want)
{
    return "has " + std::to_string(have) + " " + what + ", the game reads " + std::to_string(want);
}

// How many frame modules frame f of the stand-in holds: the marker points the needs read of it, at
// least one.
int32_t partsOf(const SpriteSlotNeeds& needs, int32_t f)
{
    int32_t parts = 1;
    for (size_t k = 0; k < std::size(needs.markerFrames); ++k)
        if (needs.markerFrames[k] == f)
            parts = std::max(parts, needs.markers[k]);
    // Capped because make writes each frame's count in one byte, so a need of 300 marker points
    // gives 255.
    return std::min(parts, kMaxTableCount);
}

}

std::string SpriteStandIn::shortfall(ASprite* sprite, const SpriteSlotNeeds& needs)
{
    if (!sprite || !sprite->isLoaded())
        return "it was refused";
    const int32_t frames = sprite->getFrameCount();
    const int32_t anims = sprite->getAnimCount();
    // The checks run in this order and the first gap wins, so a sprite short of both frames and
    // animations reports only the frames.
    if (frames < needs.frames)
        return shortOf("frames", frames, needs.frames);
    if (anims < needs.anims)
        return shortOf("animations", anims, needs.anims);
    if (sprite->getModuleCount() < needs.modules)
        return shortOf("modules", sprite->getModuleCount(), needs.modules);
    // When animation 0 is needed but the sprite has no animation, it reports 0 frames instead of
    // querying animation 0.
    if (needs.firstAnimFrames > 0 && (anims < 1 || sprite->getAFrameCount(0) < needs.firstAnimFrames))
        return shortOf("frames in animation 0", anims < 1 ? 0 : sprite->getAFrameCount(0), needs.firstAnimFrames);
    for (size_t k = 0; k < std::size(needs.markerFrames); ++k) {
        const int32_t f = needs.markerFrames[k];
        // A marker frame outside the sprite's frames is skipped rather than reported.
        if (f < 0 || f >= frames)
            continue;
        const int32_t markers = sprite->countFrameMarkers(f, -1);
        if (markers < needs.markers[k])
            return "frame " + std::to_string(f) + " " + shortOf("marker points", markers, needs.markers[k]);
    }
    if (needs.framedAnims) {
        for (int32_t a = 0; a < anims; ++a)
            if (sprite->getAFrameCount(a) < 1)
                return "animation " + std::to_string(a) + " has no frame";
    }
    return {};
}

ASprite* SpriteStandIn::make(const SpriteSlotNeeds& needs)
{
    // Each count is at least 1, so every table has an entry, and at most 255, since the per-frame
    // and per-animation counts are single bytes; the colour count likewise has to fit in its byte.
    const int32_t modules = std::clamp(needs.modules, 1, kMaxTableCount);
    const int32_t frames = std::clamp(needs.frames, 1, kMaxTableCount);
    const int32_t anims = std::clamp(needs.anims, 1, kMaxTableCount);
    const int32_t firstAnimFrames = std::clamp(needs.firstAnimFrames, 1, kMaxTableCount);
    const int32_t palettes = std::clamp(needs.palettes, 1, ASprite::kMaxPalettes);
    const int32_t colours = std::clamp(needs.colours, 1, 255);
    // The shared run is as long as the most any frame needs, and never under three. With marker
    // needs of 2 on frame 0 and 5 on frame 4, parts is 5.
    int32_t parts = kFontMetrics;
    for (int32_t f = 0; f < frames; ++f)
        parts = std::max(parts, partsOf(needs, f));

    Bytes b;
    b.u16(ASprite::kFormatVersion);
    b.s32(ASprite::kFlagPixelData);
    b.u16(modules);
    for (int32_t m = 0; m < modules; ++m) {
        b.u8(kMarkerType);
        b.u8(0);
        b.u8(0);
    }
    // One run of frame modules, all module 0 at (0, 0), shared by every frame.
    b.u16(parts);
    for (int32_t i = 0; i < parts; ++i) {
        b.u8(0);
        b.u8(0);
        b.u8(0);
        b.u8(0);
    }
    b.u16(frames);
    for (int32_t f = 0; f < frames; ++f) {
        // Each frame uses the first partsOf entries of the shared run, starting at offset 0, and
        // parts already covers all of them.
        b.u8(partsOf(needs, f));
        b.u16(0);
    }
    for (int32_t i = 0; i < frames * 4; ++i)
        b.u8(0);
    // One run of animation frames showing frame 0 for a tick, shared by every animation.
    b.u16(firstAnimFrames);
    for (int32_t i = 0; i < firstAnimFrames; ++i) {
        b.u8(0);
        b.u8(1);
        b.u8(0);
        b.u8(0);
        b.u8(0);
    }
    b.u16(anims);
    for (int32_t a = 0; a < anims; ++a) {
        // With firstAnimFrames 4 and three animations, the counts written are 4, 1 and 1, all
        // starting at offset 0.
        b.u8(a == 0 ? firstAnimFrames : 1);
        b.u16(0);
    }
    b.u16(ASprite::kPalette8888);
    b.u8(palettes);
    b.u8(colours);
    // Every colour of every palette is the transparent key, so 2 palettes of 16 colours write 32
    // entries.
    for (int32_t i = 0; i < palettes * colours; ++i)
        b.s32(ASprite::kTransparentKey);
    b.u16(ASprite::kRunOrLiteral);
    for (int32_t m = 0; m < modules; ++m)
        b.u16(0);

    ByteArray* data = b.managed();
    ASprite* sprite = ASprite::create();
    // Null when either allocation fails; nothing is loaded in that case.
    if (!data || !sprite)
        return nullptr;
    ASprite::setLoadSource("the stand-in sprite");
    sprite->load(data, 0, 0xFFFFFF, 1);
    return sprite;
}
