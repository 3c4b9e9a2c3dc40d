// The game's side of the promotion screen: the entry that opens it and probes the store.

#include "game/base/Rms.h"
#include "game/frontend/promo/Bazaro.h"

void Bazaro::enter(String* text, int32_t context)
{
    start(text, context);
    Rms::probe();
}
