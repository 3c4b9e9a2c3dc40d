/*
 * Canvas passes size queries and repaint requests on to the display back-end that screenSink
 * returns. With no back-end, both sizes are 0 and the repaint calls do nothing.
 */
#include "platform/lcdui/Canvas.h"

#include "platform/lcdui/ScreenSink.h"

int32_t javax_microedition_lcdui_Canvas::getWidth()
{
    lcdui::ScreenSink* sink = lcdui::screenSink();
    return sink ? sink->screenWidth() : 0;
}

int32_t javax_microedition_lcdui_Canvas::getHeight()
{
    lcdui::ScreenSink* sink = lcdui::screenSink();
    return sink ? sink->screenHeight() : 0;
}

void javax_microedition_lcdui_Canvas::repaint()
{
    if (lcdui::ScreenSink* sink = lcdui::screenSink())
        sink->repaint(this);
}

void javax_microedition_lcdui_Canvas::serviceRepaints()
{
    if (lcdui::ScreenSink* sink = lcdui::screenSink())
        sink->serviceRepaints();
}
