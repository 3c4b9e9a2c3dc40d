#include "game/machine/cGame.h"
#include "game/machine/Quorvex.h"

#include "game/base/LifecycleStatics.h"
#include "platform/lcdui/MIDlet.h"

#include "platform/app/MIDletRegistry.h"
#include "platform/lcdui/Display.h"
#include "runtime/Class.h"
#include "runtime/ObjectManager.h"

tolv::Static<Object*> Quorvex::game;

javax_microedition_midlet_MIDlet* Quorvex::create()
{
    Quorvex* midlet = tolv::allocObject<Quorvex>();
    if (!midlet)
        return nullptr;
    midlet->construct();
    return midlet;
}

void Quorvex::startApp()
{
    if (!game) {
        javax_microedition_lcdui_Display* display = javax_microedition_lcdui_Display::getDisplay(this);
        cGame* canvas = cGame::create(this, display);
        if (!tolv::nullCheck(canvas))
            return;
        game = canvas;
        canvas->start();
    }
    cGame::resume();
}

void Quorvex::pauseApp()
{
    cGame::pauseFromPauseApp();
}

void Quorvex::destroyApp(bool)
{
    if (game)
        LifecycleStatics::markThreadStarted(false);
    // The frame loop of the game's own thread ends at its next pass (the platform waits for the
    // thread before it frees the runtime); a loop the platform drives goes on until it stops.
    LifecycleStatics::setDestroyed();
}
