#pragma once
// The game's side of the promotion screen: the operations that open it (

#include <cstdint>

class String;

struct PromoScreen {
    // Opens the promotion screen on a context: its touch state cleared, out of direct mode,
    // opened, its loading steps counted (entry count + 4) and the first available entry
    // selected; then the promotion record store probed.
    static void enterPromotion(String* title, int32_t contextIndex);
};
