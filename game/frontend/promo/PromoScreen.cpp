#include "game/frontend/promo/PromoScreen.h"

#include "game/core/FrameDriver.h"
#include "game/core/Rms.h"
#include "game/core/seams/PromoSeam.h"
#include "game/frontend/promo/Bazaro.h"

#include "platform/lcdui/MIDlet.h"

void PromoScreen::enterPromotion(String* text, int32_t context)
{
    Bazaro::resetInput();
    Bazaro::directMode = false;
    Bazaro::open(text, context);
    Bazaro::stepCount = Bazaro::entryCount + 4;
    Rms::probe();
    Bazaro::currentEntry = Bazaro::firstAvailable();
}

void wirePromoSeam()
{
    PromoSeam::Hooks& h = PromoSeam::hooks();
    h.initialize = [](Object* m, Object* display, int32_t width, int32_t height, Object* listener) {
        Bazaro::initialize(static_cast<javax_microedition_midlet_MIDlet*>(m), display, width, height, listener);
    };
    h.isAvailable = [] { return Bazaro::isAvailable(); };
    h.enter = [](String* text, int32_t context) { PromoScreen::enterPromotion(text, context); };
    h.update = [](int32_t action) { return Bazaro::update(action); };
    h.paint = [] { Bazaro::paint(FrameDriver::currentGraphics); };
    h.hasEntry = [] { return Bazaro::hasEntry(); };
    // The game's promotion-link state runs these every frame: the screen's direct mode with the
    // direct link pending. The link is offered once per visit of that state: after the question
    // was answered (the screen is then in its leave state) it is not asked again each frame.
    h.markLeaving = [] {
        if (FrameDriver::stateEntered || !Bazaro::directMode)
            Bazaro::screenState = Bazaro::kPage;
        Bazaro::directMode = true;
    };
    h.openPendingLink = [] {
        if (Bazaro::directLinkReady && Bazaro::screenState != Bazaro::kLeave) {
            Bazaro::screenState = Bazaro::kDirect;
            Bazaro::pendingLink = Bazaro::directLink;
        }
    };
    h.actionAtPoint = [](int32_t x, int32_t y) { return Bazaro::actionAtPoint(x, y); };
    h.touchPressed = [](int32_t action) { Bazaro::touchPressed(action); };
    h.touchDragged = [] { Bazaro::touchDragged(); };
    h.touchReleased = [](int32_t action) { Bazaro::touchReleased(action); };
}
