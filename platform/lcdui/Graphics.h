#pragma once
// javax.microedition.lcdui.Graphics: the state (colour, clip, translation) and every drawing
// primitive on an Image's 16-bit pixels. Bad arguments never raise: a failed check logs its
// text and the stack trace, and drawing stays inside the clip and the target whatever the
// arguments.

#include "platform/lcdui/PixelSurface.h"
#include "platform/lcdui/RegionTransform.h"

#include "runtime/Arrays.h"
#include "runtime/Object.h"

#include <cstdint>
#include <string_view>

class String;
class javax_microedition_lcdui_Font;
class javax_microedition_lcdui_Image;

class javax_microedition_lcdui_Graphics : public Object {
public:
    static constexpr int32_t kClassId = 89;

    // Anchor bits.
    static constexpr int32_t HCENTER = 1;
    static constexpr int32_t VCENTER = 2;
    static constexpr int32_t LEFT = 4;
    static constexpr int32_t RIGHT = 8;
    static constexpr int32_t TOP = 16;
    static constexpr int32_t BOTTOM = 32;
    static constexpr int32_t BASELINE = 64;

    static void listRefs(tolv::RefList& refs) { refs.add<javax_microedition_lcdui_Graphics>(&javax_microedition_lcdui_Graphics::target); }

    // new Graphics(image).
    static javax_microedition_lcdui_Graphics* create(javax_microedition_lcdui_Image* image);
    // Graphics(Image): clip = the whole image, no translation, colour 0 (which draws nothing
    // until setColor).
    void construct(javax_microedition_lcdui_Image* image);

    void setColor(int32_t rgb);
    void setColor(int32_t r, int32_t g, int32_t b);
    int32_t getColor() { return colour; }
    int32_t getRedComponent() { return (colour >> 16) & 0xFF; }
    int32_t getGreenComponent() { return (colour >> 8) & 0xFF; }
    int32_t getBlueComponent() { return colour & 0xFF; }
    int32_t getDisplayColor(int32_t c) { return c; }

    void translate(int32_t dx, int32_t dy);
    int32_t getTranslateX() { return translateX; }
    int32_t getTranslateY() { return translateY; }
    void setClip(int32_t x, int32_t y, int32_t w, int32_t h);
    void clipRect(int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t getClipX() { return clipLeft - translateX; }
    int32_t getClipY() { return clipTop - translateY; }
    int32_t getClipWidth() { return clipRight - clipLeft; }
    int32_t getClipHeight() { return clipBottom - clipTop; }

    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void drawRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void drawRoundRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t arcWidth, int32_t arcHeight);
    void fillRoundRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t arcWidth, int32_t arcHeight);
    void drawArc(int32_t x, int32_t y, int32_t w, int32_t h, int32_t startAngle, int32_t arcAngle);
    void fillArc(int32_t x, int32_t y, int32_t w, int32_t h, int32_t startAngle, int32_t arcAngle);
    void fillTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);

    void drawImage(javax_microedition_lcdui_Image* img, int32_t x, int32_t y, int32_t anchor);
    void drawRegion(javax_microedition_lcdui_Image* src, int32_t xs, int32_t ys, int32_t w, int32_t h, int32_t transform, int32_t xd, int32_t yd, int32_t anchor);
    void drawRGB(IntArray* rgb, int32_t offset, int32_t scanlength, int32_t x, int32_t y, int32_t w, int32_t h, bool processAlpha);
    // Copies a rectangle of the target onto the target (overlap allowed); the source rectangle
    // is cut to the target, the destination to the clip.
    void copyArea(int32_t xSrc, int32_t ySrc, int32_t w, int32_t h, int32_t xDest, int32_t yDest, int32_t anchor);

    // Offered and never called: the one system font draws all text, lines are always solid and
    // the screen has colour. Each does nothing or returns 0.
    void setFont(javax_microedition_lcdui_Font*) { }
    void setStrokeStyle(int32_t) { }
    int32_t getStrokeStyle() { return 0; }
    void setGrayScale(int32_t) { }
    int32_t getGrayScale() { return 0; }

    void drawString(String* str, int32_t x, int32_t y, int32_t anchor);
    void drawSubstring(String* str, int32_t offset, int32_t len, int32_t x, int32_t y, int32_t anchor);
    void drawChar(char16_t c, int32_t x, int32_t y, int32_t anchor);
    void drawChars(CharArray* data, int32_t offset, int32_t length, int32_t x, int32_t y, int32_t anchor);

    javax_microedition_lcdui_Image* target;
    int32_t colour;
    int32_t clipLeft;
    int32_t clipTop;
    int32_t clipRight;
    int32_t clipBottom;
    int32_t translateX;
    int32_t translateY;

private:
    // The target's pixels and the clip cut to them; an empty clip when nothing can be drawn.
    struct DrawTarget {
        lcdui::PixelSurface surface;
        lcdui::ClipBox clip;
        bool isEmpty() const { return !surface.isValid() || clip.isEmpty(); }
    };
    DrawTarget drawTarget();

    void storeClip(int64_t left, int64_t top, int64_t right, int64_t bottom);
    // fillRect in absolute coordinates (translation applied), with the colour's fill rule.
    void fillAbsolute(const DrawTarget& t, int64_t x, int64_t y, int64_t w, int64_t h);
    void lineAbsolute(const DrawTarget& t, int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    // drawArc and fillArc: the whole quadrants the angles cover, as points or as spans.
    void DrawArc16(int32_t x, int32_t y, int32_t w, int32_t h, int32_t startAngle, int32_t arcAngle, bool fill);
    // drawRegion once the placement is clipped to the target: the source checks, then the copy
    // by the source's pixel type.
    void DrawRegionClipped(const DrawTarget& t, javax_microedition_lcdui_Image* src, lcdui::RegionPlacement placement, const lcdui::RegionWalk& walk);
    void roundRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t arcWidth, bool fill);
    void drawText(std::u16string_view text, int32_t x, int32_t y, int32_t anchor);
};
