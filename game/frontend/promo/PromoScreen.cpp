#include "game/frontend/promo/PromoScreen.h"

#include "game/base/Rms.h"
#include "game/frontend/promo/Bazaro.h"

void PromoScreen::enterPromotion(String* text, int32_t context)
{
    Bazaro::resetInput();
    Bazaro::directMode = false;
    Bazaro::open(text, context);
    Bazaro::stepCount = Bazaro::entryCount + 4;
    Rms::probe();
    Bazaro::currentEntry = Bazaro::firstAvailable();
}
