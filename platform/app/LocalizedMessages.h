#pragma once
// The messages the platform shows itself, in the user's language: slot 6 is the wait screen
// shown while the display is turned back, slot 8 the question before a link is opened.

#include "wince/WinTypes.h"

#include <array>

class LocalizedMessages {
public:
    static constexpr int kCount = 9;
    static constexpr int kPleaseWait = 6;
    static constexpr int kConnectToInternet = 8;

    // Chooses the table by primary language id (LANG_CZECH, LANG_GERMAN, LANG_SPANISH,
    // LANG_FRENCH, LANG_PORTUGUESE; any other gives English).
    static void init(wince::LANGID primaryLanguage);
    // The message, or "NULL" for an index outside 0..8 or an empty slot.
    static const char16_t* get(int index);

private:
    static std::array<const char16_t*, kCount> s_messages;
};
