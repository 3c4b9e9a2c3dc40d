/*
 * A new Display handle is made on every getDisplay call, and the MIDlet argument is not read.
 * setCurrent forwards to the display back-end only when one exists. setDisplay keeps a handle in a
 * static.
 */
#include "platform/lcdui/Display.h"

#include "platform/lcdui/ScreenSink.h"

#include "runtime/Class.h"
#include "runtime/ObjectManager.h"

TOLV_REGISTER_CLASS(javax_microedition_lcdui_Display, 86);

tolv::Static<javax_microedition_lcdui_Display*> javax_microedition_lcdui_Display::display;

javax_microedition_lcdui_Display* javax_microedition_lcdui_Display::getDisplay(javax_microedition_midlet_MIDlet*)
{
    // A failed allocation comes back as null.
    return tolv::allocObject<javax_microedition_lcdui_Display>();
}

void javax_microedition_lcdui_Display::setCurrent(javax_microedition_lcdui_Displayable* displayable)
{
    if (lcdui::ScreenSink* sink = lcdui::screenSink())
        sink->setCurrent(displayable);
}

void javax_microedition_lcdui_Display::setDisplay(javax_microedition_lcdui_Display* value)
{
    display = value;
}
