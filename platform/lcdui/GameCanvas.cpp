/*
 * GameCanvas draws into an off-screen Image made once, at construction, with the screen size of
 * that moment. getGraphics hands out a Graphics over that Image. paint copies the Image into the
 * Graphics it is given. flushGraphics asks the display back-end to show a rectangle of the Image.
 */
#include "platform/lcdui/GameCanvas.h"

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "platform/lcdui/ScreenSink.h"

#include "runtime/Class.h"
#include "runtime/Exceptions.h"

using GameCanvas = javax_microedition_lcdui_game_GameCanvas;

TOLV_REGISTER_CLASS(javax_microedition_lcdui_game_GameCanvas, 91);

void GameCanvas::construct()
{
    offscreen = nullptr;
    // The size is read only here. A later change of screen size leaves the Image as it is.
    int32_t w = getWidth();
    int32_t h = getHeight();
    offscreen = javax_microedition_lcdui_Image::createImage(w, h);
    initNative();
}

void GameCanvas::initNative()
{
}

javax_microedition_lcdui_Graphics* GameCanvas::getGraphics()
{
    // Without an off-screen Image, nullCheck fails and null is returned.
    if (!tolv::nullCheck(offscreen))
        return nullptr;
    return offscreen->getGraphics();
}

void GameCanvas::paint(javax_microedition_lcdui_Graphics* g)
{
    if (!tolv::nullCheck(g))
        return;
    // Anchor 0 adds no offset, so the Image's top left lands at (0, 0).
    g->drawImage(offscreen, 0, 0, 0);
}

void GameCanvas::flushGraphics(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (lcdui::ScreenSink* sink = lcdui::screenSink())
        sink->flushGraphics(this, x, y, w, h);
}

void GameCanvas::flushGraphics()
{
    // The whole canvas goes out as one rectangle from (0, 0).
    int32_t w = getWidth();
    int32_t h = getHeight();
    flushGraphics(0, 0, w, h);
}
