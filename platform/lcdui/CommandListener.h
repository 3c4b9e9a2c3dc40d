#pragma once
// javax.microedition.lcdui.CommandListener: the interface through which the platform hands a
// Displayable's chosen Command to the application. Its word is answered by castInterface for
// interface id 85.

#include <cstdint>

class javax_microedition_lcdui_Command;
class javax_microedition_lcdui_Displayable;

class javax_microedition_lcdui_CommandListener {
public:
    static constexpr int32_t kInterfaceId = 85;
    virtual void commandAction(javax_microedition_lcdui_Command* c, javax_microedition_lcdui_Displayable* d) = 0;
};
