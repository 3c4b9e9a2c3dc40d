#include "game/frontend/promo/PromoScreen.h"

#include "game/base/Rms.h"
#include "game/frontend/promo/Bazaro.h"

void PromoScreen::enterPromotion(String* text, int32_t context)
{
    Bazaro::start(text, context);
    Rms::probe();
}
