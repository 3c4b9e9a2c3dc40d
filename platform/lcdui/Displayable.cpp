/*
 * Gives every Displayable callback a default body. Both sizes are 0, and each event or paint does
 * nothing. A subclass therefore overrides only the calls it handles.
 */
#include "platform/lcdui/Displayable.h"

// A plain Displayable has no size. Canvas overrides these two methods with the screen's size.
int32_t javax_microedition_lcdui_Displayable::getWidth() { return 0; }
int32_t javax_microedition_lcdui_Displayable::getHeight() { return 0; }
void javax_microedition_lcdui_Displayable::sizeChanged(int32_t, int32_t) { }
void javax_microedition_lcdui_Displayable::keyPressed(int32_t) { }
void javax_microedition_lcdui_Displayable::keyRepeated(int32_t) { }
void javax_microedition_lcdui_Displayable::keyReleased(int32_t) { }
void javax_microedition_lcdui_Displayable::pointerPressed(int32_t, int32_t) { }
void javax_microedition_lcdui_Displayable::pointerReleased(int32_t, int32_t) { }
void javax_microedition_lcdui_Displayable::pointerDragged(int32_t, int32_t) { }
void javax_microedition_lcdui_Displayable::showNotify() { }
void javax_microedition_lcdui_Displayable::hideNotify() { }
void javax_microedition_lcdui_Displayable::paint(javax_microedition_lcdui_Graphics*) { }
