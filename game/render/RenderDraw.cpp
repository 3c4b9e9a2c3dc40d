/*
 * Wraps each Graphics primitive the race renderer uses, so that an installed probe receives the
 * primitive's name and integer arguments before the real call runs. The probe is one global
 * pointer set by setProbe and read by every wrapper; it is not owned, so it must outlive its
 * installation. A null Graphics still reaches the probe, which lets a test record a frame with no
 * screen.
 */
#include "game/render/RenderDraw.h"

#include "game/sprites/CachedFrames.h"
#include "platform/lcdui/Graphics.h"
#include "runtime/Exceptions.h"

namespace {

// Shared by all wrappers; null means no reporting.
RenderProbe* s_probe = nullptr;

}

// Passing null removes the probe.
void RenderDraw::setProbe(RenderProbe* probe) { s_probe = probe; }

RenderProbe* RenderDraw::probe() { return s_probe; }

void RenderDraw::setColor(javax_microedition_lcdui_Graphics* g, int32_t rgb)
{
    // Only the low 24 bits are reported, so two colours that differ in the top byte look the same
    // to a probe, while Graphics receives the full value.
    if (s_probe)
        s_probe->call("setColor", { rgb & 0xFFFFFF }, nullptr);
    if (tolv::nullCheck(g))
        g->setColor(rgb);
}

void RenderDraw::fillRect(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (s_probe)
        s_probe->call("fillRect", { x, y, w, h }, nullptr);
    if (tolv::nullCheck(g))
        g->fillRect(x, y, w, h);
}

void RenderDraw::fillTriangle(javax_microedition_lcdui_Graphics* g, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (s_probe)
        s_probe->call("fillTriangle", { x0, y0, x1, y1, x2, y2 }, nullptr);
    if (tolv::nullCheck(g))
        g->fillTriangle(x0, y0, x1, y1, x2, y2);
}

void RenderDraw::drawLine(javax_microedition_lcdui_Graphics* g, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (s_probe)
        s_probe->call("drawLine", { x0, y0, x1, y1 }, nullptr);
    if (tolv::nullCheck(g))
        g->drawLine(x0, y0, x1, y1);
}

void RenderDraw::drawRGB(javax_microedition_lcdui_Graphics* g, IntArray* rgb, int32_t offset, int32_t scan, int32_t x, int32_t y, int32_t w,
                         int32_t h, bool alpha)
{
    // Alpha is reported as 1 or 0 so that every argument fits the integer list.
    if (s_probe)
        s_probe->call("drawRGB", { offset, scan, x, y, w, h, alpha ? 1 : 0 }, rgb);
    if (tolv::nullCheck(g))
        g->drawRGB(rgb, offset, scan, x, y, w, h, alpha);
}

void RenderDraw::drawRegion(javax_microedition_lcdui_Graphics* g, javax_microedition_lcdui_Image* image, int32_t xs, int32_t ys, int32_t w,
                            int32_t h, int32_t transform, int32_t x, int32_t y, int32_t anchor)
{
    if (s_probe)
        s_probe->call("drawRegion", { xs, ys, w, h, transform, x, y, anchor }, nullptr);
    if (tolv::nullCheck(g))
        g->drawRegion(image, xs, ys, w, h, transform, x, y, anchor);
}

void RenderDraw::setClip(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (s_probe)
        s_probe->call("setClip", { x, y, w, h }, nullptr);
    if (tolv::nullCheck(g))
        g->setClip(x, y, w, h);
}

void RenderDraw::clipRect(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (s_probe)
        s_probe->call("clipRect", { x, y, w, h }, nullptr);
    if (tolv::nullCheck(g))
        g->clipRect(x, y, w, h);
}

void RenderDraw::translate(javax_microedition_lcdui_Graphics* g, int32_t dx, int32_t dy)
{
    if (s_probe)
        s_probe->call("translate", { dx, dy }, nullptr);
    if (tolv::nullCheck(g))
        g->translate(dx, dy);
}

void RenderDraw::drawScaledFrame(javax_microedition_lcdui_Graphics* g, int32_t slot, int32_t scaleX, int32_t scaleY, int32_t x, int32_t y,
                                 int32_t flags)
{
    if (s_probe)
        s_probe->call("drawScaledFrame", { slot, scaleX, scaleY, x, y, flags }, nullptr);
    // Unlike the other wrappers this tests g directly rather than through tolv::nullCheck, so a
    // null Graphics skips the frame with no further effect here.
    if (g)
        CachedFrames::drawScaledFrame(g, slot, scaleX, scaleY, x, y, flags);
}
