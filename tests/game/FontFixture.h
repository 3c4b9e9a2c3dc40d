#pragma once
// A small fixture font whose every glyph paints one pixel of a colour that names the glyph and
// the palette, so the picture records every glyph draw (frame, x, y, palette).

#include "game/sprites/ASprite.h"
#include "tests/game/CharMap.h"
#include "tests/game/SpriteFixture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

namespace font_test {

using namespace tools::sprite;

// Frame k >= 2 is the glyph of kChars[k]; frame 1 the fallback glyph; frame 0 the metrics
// (top 0, height 10, line spacing 2).
constexpr char16_t kChars[] = { 0, 0, u' ', u'_', u'A', u'B', u'C', u'?', u'$' };
constexpr int32_t kAdvance[] = { 0, 5, 4, 5, 6, 7, 8, 3, 3 };
constexpr int32_t kGlyphs = 9;
constexpr int32_t kPalettes = 4;

inline uint32_t colourOf(int32_t k, int32_t p) { return 0xFF00FC00u | uint32_t(k * 24) << 16 | uint32_t(p * 64); }

inline Sprite fontSprite()
{
    Sprite d;
    Module marker { ModuleKind::Marker, 0, 0, 0, {}, {}, {} };
    d.modules.push_back(marker);
    for (int32_t k = 0; k < kGlyphs; ++k) {
        Module dot;
        dot.width = dot.height = 1;
        dot.pixels = { static_cast<uint8_t>(k) };
        d.modules.push_back(dot);
    }
    d.frames.push_back({ { { 0, 0, 0, 0 }, { 0, 0, 10, 0 }, { 0, 0, 12, 0 } }, {} });
    for (int32_t k = 1; k < kGlyphs; ++k)
        d.frames.push_back({ { { 0, kAdvance[k], 0, 0 }, { 1 + k, 0, 0, 0 } }, {} });
    for (int32_t p = 0; p < kPalettes; ++p) {
        std::vector<uint32_t> palette;
        for (int32_t k = 0; k < kGlyphs; ++k)
            palette.push_back(colourOf(k, p));
        d.palettes.push_back(palette);
    }
    d.encoding = kPacked4;
    return d;
}

struct Dot {
    int32_t x, y, glyph, palette;
    bool operator==(const Dot&) const = default;
    bool operator<(const Dot& o) const { return std::tie(y, x, glyph, palette) < std::tie(o.y, o.x, o.glyph, o.palette); }
};

class FontTest : public SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        font = load(fontSprite());
        ASSERT_TRUE(font->isLoaded());
        for (int32_t p = 0; p < kPalettes; ++p)
            font->buildModuleImages(p, 0, -1, -1);
        font->setCharMap(game_test::bucketCharMap(kChars, 2, kGlyphs));
        for (int32_t k = 0; k < kGlyphs; ++k)
            for (int32_t p = 0; p < kPalettes; ++p)
                m_dots[screen(colourOf(k, p))] = { k, p };
    }

    // The glyph draws of painting: one dot per glyph, found by its colour.
    std::vector<Dot> draws(const std::function<void(javax_microedition_lcdui_Graphics*)>& paint, int32_t w = 120, int32_t h = 60)
    {
        javax_microedition_lcdui_Image* target = javax_microedition_lcdui_Image::createImage(w, h);
        paint(target->getGraphics());
        std::vector<int32_t> px = pixelsOf(target);
        std::vector<Dot> out;
        for (int32_t i = 0; i < w * h; ++i) {
            if (px[i] == int32_t(0xFF000000))
                continue;
            auto found = m_dots.find(px[i]);
            EXPECT_NE(found, m_dots.end()) << "a pixel of no glyph at " << i % w << "," << i / w;
            if (found != m_dots.end())
                out.push_back({ i % w, i / w, found->second.first, found->second.second });
        }
        return out;
    }

    static String* str(std::u16string_view text) { return tolv::newString(text); }

    ASprite* font = nullptr;
    std::map<int32_t, std::pair<int32_t, int32_t>> m_dots;
};


}
