#pragma once
// The Graphics calls of the race renderer, in one place: each forwards to the Graphics and, when
// a probe is installed, reports the call with its arguments first. Tests install a probe to read
// the renderer's output as a call log; without one these are plain forwarding calls.

#include "runtime/Arrays.h"

#include <cstdint>
#include <initializer_list>

class javax_microedition_lcdui_Graphics;
class javax_microedition_lcdui_Image;

class RenderProbe {
public:
    virtual ~RenderProbe() = default;
    // op is the primitive's name; args its integer arguments in order; pixels the block of a
    // drawRGB (else null), valid only during the call.
    virtual void call(const char* op, std::initializer_list<int32_t> args, IntArray* pixels) = 0;
};

struct RenderDraw {
    static void setProbe(RenderProbe* probe);
    static RenderProbe* probe();

    static void setColor(javax_microedition_lcdui_Graphics* g, int32_t rgb);
    static void fillRect(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h);
    static void fillTriangle(javax_microedition_lcdui_Graphics* g, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    static void drawLine(javax_microedition_lcdui_Graphics* g, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    static void drawRGB(javax_microedition_lcdui_Graphics* g, IntArray* rgb, int32_t offset, int32_t scan, int32_t x, int32_t y, int32_t w,
                        int32_t h, bool alpha);
    static void drawRegion(javax_microedition_lcdui_Graphics* g, javax_microedition_lcdui_Image* image, int32_t xs, int32_t ys, int32_t w,
                           int32_t h, int32_t transform, int32_t x, int32_t y, int32_t anchor);
    static void setClip(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h);
    static void clipRect(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h);
    static void translate(javax_microedition_lcdui_Graphics* g, int32_t dx, int32_t dy);
    // A cached frame scaled (the sprite subsystem's drawScaledFrame).
    static void drawScaledFrame(javax_microedition_lcdui_Graphics* g, int32_t slot, int32_t scaleX, int32_t scaleY, int32_t x, int32_t y,
                                int32_t flags);
};
