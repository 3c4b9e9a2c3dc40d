/*
 * Routes the lcdui screen calls to the running application. The size and the Displayable go
 * through Application::instance, which may be null, repaint goes to ApplicationImpl, and
 * flushGraphics draws through the application's screen Graphics.
 */
#include "platform/app/ScreenNatives.h"

#include "platform/app/Application.h"
#include "platform/app/ApplicationImpl.h"

#include "platform/lcdui/GameCanvas.h"
#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"

#include "runtime/Exceptions.h"

void ScreenNatives::setCurrent(javax_microedition_lcdui_Displayable* displayable)
{
    if (Application* application = Application::instance())
        application->setCurrentDisplayable(displayable);
}

int32_t ScreenNatives::screenWidth()
{
    Application* application = Application::instance();
    javax_microedition_lcdui_Image* screen = application ? application->screenImage() : nullptr;
    return screen ? screen->width : 0;
}

int32_t ScreenNatives::screenHeight()
{
    Application* application = Application::instance();
    javax_microedition_lcdui_Image* screen = application ? application->screenImage() : nullptr;
    return screen ? screen->height : 0;
}

void ScreenNatives::repaint(javax_microedition_lcdui_Canvas*)
{
    ApplicationImpl::instance().repaintScreen();
}

void ScreenNatives::serviceRepaints()
{
}

void ScreenNatives::flushGraphics(javax_microedition_lcdui_game_GameCanvas* canvas, int32_t x, int32_t y, int32_t w, int32_t h)
{
    Application* application = Application::instance();
    javax_microedition_lcdui_Graphics* graphics = application ? application->screenGraphics() : nullptr;
    // Nothing is drawn without screen Graphics, or when tolv::nullCheck rejects the canvas.
    if (!graphics || !tolv::nullCheck(canvas))
        return;
    // The clip is saved and put back afterwards, around the temporary clip to the flushed
    // rectangle; without that, later drawing on the screen Graphics would stay confined to that
    // rectangle.
    int32_t clipX = graphics->getClipX();
    int32_t clipY = graphics->getClipY();
    int32_t clipWidth = graphics->getClipWidth();
    int32_t clipHeight = graphics->getClipHeight();
    graphics->setClip(x, y, w, h);
    graphics->drawImage(canvas->offscreen, 0, 0, 0);
    graphics->setClip(clipX, clipY, clipWidth, clipHeight);
}
