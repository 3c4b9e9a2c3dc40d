#pragma once
// A runtime with room for sprites and screen-sized images, the game's 255 x 255 scratch block
// installed as the sprite decode buffer, and helpers that load sprite bytes (hand-written or made
// with the tools' sprite writer) and read pixels back.

#include "game/sprites/ASprite.h"
#include "game/sprites/SpriteBlocks.h"
#include "tests/game/GameDataFixture.h"
#include "tools/formats/SpriteWriter.h"

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "platform/lcdui/PixelFormat.h"

#include <gtest/gtest.h>

#include <vector>

class SpriteTest : public RuntimeTest {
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
        RuntimeTest::SetUp();
        ASprite::gcAfterLoad = false;
        ASprite::useLargeDecodeBuffer();
        keptSprites = ObjectArray::create(kMaxKeptSprites);
        keptCount = 0;
    }

    static ASprite* load(const std::vector<uint8_t>& bytes)
    {
        ASprite* sprite = ASprite::create();
        if (sprite && keptSprites && keptCount < kMaxKeptSprites)
            keptSprites->set(keptCount++, sprite);
        sprite->load(game_test::byteArray(bytes), 0, 0xFFFFFF, 1);
        return sprite;
    }

    // The collector traces registered statics, roots and thread stacks, never a fixture's
    // members: every sprite a test loads stays reachable from here until the runtime closes.
    static constexpr int32_t kMaxKeptSprites = 256;
    static inline tolv::Static<ObjectArray*> keptSprites;
    static inline int32_t keptCount = 0;
    static ASprite* load(const tools::sprite::Sprite& description) { return load(tools::sprite::writeSprite(description)); }

    static std::vector<int32_t> ints(IntArray* array, int32_t n = -1)
    {
        std::vector<int32_t> out;
        if (!array)
            return out;
        if (n < 0)
            n = array->count();
        for (int32_t i = 0; i < n; ++i)
            out.push_back(array->get(i));
        return out;
    }

    // An opaque colour as an RGB565 target gives it back.
    static int32_t screen(uint32_t argb) { return static_cast<int32_t>(lcdui::argbFromRgb565(lcdui::toRgb565(argb))); }

    // The ARGB pixels of an image, row by row.
    static std::vector<int32_t> pixelsOf(javax_microedition_lcdui_Image* image)
    {
        const int32_t w = image->getWidth(), h = image->getHeight();
        IntArray* rgb = IntArray::create(w * h);
        image->getRGB(rgb, 0, w, 0, 0, w, h);
        return ints(rgb);
    }
};
