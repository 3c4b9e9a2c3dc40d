#pragma once
// Seam to the sprites and the sprite-font text drawing: ASprite's painters and queries, and the
// canvas's text wrappers. Sprites are passed as the objects of cGame::sprites and cGame::fonts.

#include "game/core/seams/Seam.h"

class CharArray;
class IntArray;
class Object;

struct SpriteSeam {
    struct Hooks {
        std::function<void(Object*, int32_t, int32_t, int32_t, int32_t)> paintFrame;
        std::function<void(Object*, int32_t, int32_t, int32_t, int32_t, int32_t)> paintAnimFrame;
        std::function<int32_t(Object*, int32_t)> getAFrameCount;
        std::function<void(Object*, int32_t, int32_t, int32_t, int32_t)> buildModuleImages;
        std::function<void(Object*)> freeSourceData;
        std::function<IntArray*(Object*, int32_t)> getFrameMarkers;
        std::function<void(int32_t, int32_t)> selectFontPalette;
        std::function<void(CharArray*, int32_t, int32_t, int32_t, int32_t)> drawCharsFont;
        std::function<void(CharArray*, int32_t, int32_t, int32_t, int32_t, int32_t)> drawFormattedText;
        std::function<int32_t(CharArray*, int32_t, int32_t, int32_t, int32_t, int32_t)> drawTextWrapped;
        std::function<void(IntArray*)> shareScratchBuffer;
    };
    static Hooks& hooks();

    // ASprite::paintFrame (g = cGame::currentGraphics, frame, x, y, flags, 0, 0).
    static void paintFrame(Object* sprite, int32_t frame, int32_t x, int32_t y, int32_t flags)
    {
        seam::call(hooks().paintFrame, "sprites", "ASprite::paintFrame", sprite, frame, x, y, flags);
    }
    // ASprite::paintAnimFrame (g = cGame::currentGraphics, anim, aframe, x, y, flags, 0, 0).
    static void paintAnimFrame(Object* sprite, int32_t anim, int32_t aframe, int32_t x, int32_t y, int32_t flags)
    {
        seam::call(hooks().paintAnimFrame, "sprites", "ASprite::paintAnimFrame", sprite, anim, aframe, x, y, flags);
    }
    // 0 (no frames) while unavailable.
    static int32_t getAFrameCount(Object* sprite, int32_t anim)
    {
        return seam::call(hooks().getAFrameCount, "sprites", "ASprite::getAFrameCount", int32_t { 0 }, sprite, anim);
    }
    static void buildModuleImages(Object* sprite, int32_t palette, int32_t firstModule, int32_t lastModule, int32_t flag)
    {
        seam::call(hooks().buildModuleImages, "sprites", "ASprite::buildModuleImages", sprite, palette, firstModule, lastModule, flag);
    }
    static void freeSourceData(Object* sprite) { seam::call(hooks().freeSourceData, "sprites", "ASprite::freeSourceData", sprite); }
    // ASprite::getFrameMarkers into TouchInput::touchMarkers when that list is long enough (the
    // touch controls keep the answer there); null (no markers) while unavailable.
    static IntArray* getFrameMarkers(Object* sprite, int32_t frame)
    {
        return seam::call(hooks().getFrameMarkers, "sprites", "ASprite::getFrameMarkers", static_cast<IntArray*>(nullptr), sprite, frame);
    }
    // Selects palette `palette` of font `font` and its colours (PlayerColor::select with the
    // font's colour-table index).
    static void selectFontPalette(int32_t font, int32_t palette)
    {
        seam::call(hooks().selectFontPalette, "sprites", "ASprite::setPalette", font, palette);
    }
    static void drawCharsFont(CharArray* text, int32_t font, int32_t x, int32_t y, int32_t anchor)
    {
        seam::call(hooks().drawCharsFont, "sprites", "cGame::drawCharsFont", text, font, x, y, anchor);
    }
    static void drawFormattedText(CharArray* text, int32_t font, int32_t x, int32_t y, int32_t width, int32_t anchor)
    {
        seam::call(hooks().drawFormattedText, "sprites", "cGame::drawFormattedText", text, font, x, y, width, anchor);
    }
    static int32_t drawTextWrapped(CharArray* text, int32_t font, int32_t x, int32_t y, int32_t width, int32_t anchor)
    {
        return seam::call(hooks().drawTextWrapped, "sprites", "cGame::drawTextWrapped", int32_t { 0 }, text, font, x, y, width, anchor);
    }
    // The sprite painter's reference to the shared ARGB scratch buffer (cGame::argbBuffer).
    static void shareScratchBuffer(IntArray* buffer) { seam::call(hooks().shareScratchBuffer, "sprites", "ASprite decode buffer", buffer); }
};
