#pragma once
// A runtime with room for sprites, the game's sprite, track-sprite and font tables, the rider
// colour tables and the pack-name constants of the loaders, and helpers that write small sprite,
// font and sound packs into the archive.

#include "game/base/HalvixPlayer.h"
#include "game/base/Util.h"
#include "game/base/LifecycleStatics.h"
#include "game/data/SpriteLoading.h"
#include "game/sprites/SpriteSlotNeeds.h"
#include "game/sprites/ASprite.h"
#include "tests/game/GameDataFixture.h"
#include "tools/formats/SerialisedArray.h"
#include "tools/formats/SpriteWriter.h"

#include "runtime/JavaMath.h"
#include "runtime/StringConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <algorithm>
#include <iterator>
#include <vector>

class LoaderTest : public GameDataTest {
protected:
    tolv::RuntimeConfig config() override
    {
        tolv::RuntimeConfig c;
        c.objectsHeapSize = 4 << 20;
        c.movableHeapSize = 8 << 20;
        return c;
    }

    void SetUp() override
    {
        GameDataTest::SetUp();
        setConstant(tolv::sc::kSoundPack, u"/sound.pk");
        setConstant(tolv::sc::kSpritePack, u"/sprite.pk");
        setConstant(tolv::sc::kFontPack, u"/font.pk");
        setConstant(tolv::sc::kTrackObjectPack, u"/object.pk");
        ASprite::gcAfterLoad = false;
        ASprite::useLargeDecodeBuffer();
        LifecycleStatics::sprites = ObjectArray::create(SpriteLoading::kSpriteSlots);
        LifecycleStatics::trackSprites = ObjectArray::create(SpriteLoading::kTrackSpriteSlots);
        LifecycleStatics::fonts = ObjectArray::create(SpriteLoading::kFontSlots);
        Util::initColourTables();
    }

    // A sprite of `palettes` palettes of 32 opaque colours (palette p, colour i: 0xFF000000 |
    // (0x40 + p) << 16 | i << 8 | p; colour 0 the transparent key), two 4 x 4 image modules, and
    // frames that also serve as a font's (frame 0 with three frame modules).
    static tools::sprite::Sprite smallSprite(int32_t palettes, int32_t frames = 2)
    {
        tools::sprite::Sprite s;
        for (int32_t m = 0; m < 2; ++m) {
            tools::sprite::Module module;
            module.width = 4;
            module.height = 4;
            for (int32_t i = 0; i < 16; ++i)
                module.pixels.push_back(static_cast<uint8_t>(1 + (i + m) % 30));
            s.modules.push_back(module);
        }
        for (int32_t f = 0; f < frames; ++f) {
            tools::sprite::Frame frame;
            frame.parts.push_back({ f % 2, 0, 0, 0 });
            if (f == 0) {
                // Frame 0 of a font gives the line metrics from its first three frame modules.
                frame.parts.push_back({ 0, 0, 4, 0 });
                frame.parts.push_back({ 0, 0, 6, 0 });
            }
            s.frames.push_back(frame);
        }
        tools::sprite::Anim anim;
        anim.frames.push_back({ 0, 1, 0, 0, 0 });
        s.anims.push_back(anim);
        for (int32_t p = 0; p < palettes; ++p) {
            std::vector<uint32_t> colours { tools::sprite::kTransparent };
            for (uint32_t i = 1; i < 32; ++i)
                colours.push_back(0xFF000000u | uint32_t(0x40 + p) << 16 | i << 8 | uint32_t(p));
            s.palettes.push_back(colours);
        }
        s.encoding = tools::sprite::kRunOrLiteral;
        return s;
    }
    // `s` grown to what the game reads of sprite-pack slot `slot` (game/sprites/SpriteSlotNeeds.h),
    // so the loader takes it rather than a stand-in: frames and animations repeat the last one,
    // palettes repeat palette 0, palettes get transparent colours, invisible markers are added
    // as modules and as the marker points the slot reads. What `s` has already stays as it is.
    static tools::sprite::Sprite meetSlot(tools::sprite::Sprite s, int32_t slot)
    {
        using namespace tools::sprite;
        const SpriteSlotNeeds* needs = spriteSlotNeeds(slot);
        if (!needs)
            return s;
        const int32_t marker = static_cast<int32_t>(s.modules.size());
        Module markerModule;
        markerModule.kind = ModuleKind::Marker;
        if (std::any_of(std::begin(needs->markers), std::end(needs->markers), [](int32_t n) { return n > 0; }))
            s.modules.push_back(markerModule);
        while (static_cast<int32_t>(s.modules.size()) < needs->modules)
            s.modules.push_back(markerModule);
        while (static_cast<int32_t>(s.frames.size()) < needs->frames)
            s.frames.push_back(s.frames.back());
        for (size_t k = 0; k < std::size(needs->markerFrames); ++k)
            if (needs->markerFrames[k] >= 0)
                s.frames[static_cast<size_t>(needs->markerFrames[k])].parts.resize(
                    s.frames[static_cast<size_t>(needs->markerFrames[k])].parts.size() + static_cast<size_t>(needs->markers[k]),
                    FrameModule { marker, 0, 0, 0 });
        if (s.anims.empty())
            s.anims.push_back(Anim { { AnimFrame { 0, 1 } } });
        while (static_cast<int32_t>(s.anims[0].frames.size()) < needs->firstAnimFrames)
            s.anims[0].frames.push_back(s.anims[0].frames.back());
        while (static_cast<int32_t>(s.anims.size()) < needs->anims)
            s.anims.push_back(s.anims.back());
        while (static_cast<int32_t>(s.palettes.size()) < needs->palettes)
            s.palettes.push_back(s.palettes[0]);
        for (auto& palette : s.palettes)
            if (static_cast<int32_t>(palette.size()) < needs->colours)
                palette.resize(static_cast<size_t>(needs->colours), kTransparent);
        return s;
    }

    static std::vector<uint8_t> spriteBytes(int32_t palettes, int32_t frames = 2)
    {
        return tools::sprite::writeSprite(smallSprite(palettes, frames));
    }

    // A pack whose entry i holds entries[i] (an empty vector: an empty entry).
    static tools::PackFiles packOf(const std::vector<std::vector<uint8_t>>& entries)
    {
        tools::PackWriter pack;
        for (const auto& e : entries) {
            if (e.empty())
                pack.addEmpty();
            else
                pack.add(0, e);
        }
        return pack.finish();
    }

    static ASprite* slot(int32_t n) { return SpriteLoading::spriteAt(n); }
};
