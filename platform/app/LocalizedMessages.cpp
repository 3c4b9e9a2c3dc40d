#include "platform/app/LocalizedMessages.h"

#include "wince/System.h"

namespace {

using Table = std::array<const char16_t*, LocalizedMessages::kCount>;

// Only the wait screen and the connection question have translations; every other slot reads
// in English in every language until translations are supplied.
constexpr const char16_t* kGameInstalled = u"Game installed.\nDo you want to launch it?";
constexpr const char16_t* kCouldNotLaunch = u"Could not launch the game.\nPlease launch it from Games folder.";
constexpr const char16_t* kNotice = u"Notice";
constexpr const char16_t* kSureToQuit = u"Are you sure you want to quit?";
constexpr const char16_t* kNoMemory = u"Could not free the required memory to run the game.\nPlease try closing all running "
                                      u"applications and launch the game again.";
constexpr const char16_t* kKeepSavedData = u"Do you want to keep your saved data?";
constexpr const char16_t* kNoStorage = u"Cannot install the game. You need at least %.2f MB of free storage space on the "
                                       u"device to install the game.";
constexpr const char16_t* kNoStorageShort = u"Cannot install the game. You need at least %.2f of free storage space.";

constexpr Table table(const char16_t* wait, const char16_t* connect, const char16_t* noStorage)
{
    return { kGameInstalled, kCouldNotLaunch, kNotice, kSureToQuit, kNoMemory, kKeepSavedData, wait, noStorage, connect };
}

constexpr Table kEnglish = table(u"Please wait", u"Do you want to connect to the Internet?", kNoStorage);
constexpr Table kCzech = kEnglish;
constexpr Table kGerman = table(u"Bitte warten", u"Möchtest du eine Internetverbindung herstellen?", kNoStorageShort);
constexpr Table kSpanish = table(u"Aguarde", u"¿Quieres conectarte a internet", kNoStorage);
constexpr Table kFrench = table(u"Merci de patienter", u"Voulez-vous vous connecter à Internet?", kNoStorageShort);
constexpr Table kPortuguese = table(u"Aguarde", u"Queres ligar-te à Internet?", kNoStorageShort);

}

std::array<const char16_t*, LocalizedMessages::kCount> LocalizedMessages::s_messages = kEnglish;

void LocalizedMessages::init(wince::LANGID primaryLanguage)
{
    switch (primaryLanguage) {
    case wince::LANG_CZECH: s_messages = kCzech; break;
    case wince::LANG_GERMAN: s_messages = kGerman; break;
    case wince::LANG_SPANISH: s_messages = kSpanish; break;
    case wince::LANG_FRENCH: s_messages = kFrench; break;
    case wince::LANG_PORTUGUESE: s_messages = kPortuguese; break;
    default: s_messages = kEnglish; break;
    }
}

const char16_t* LocalizedMessages::get(int index)
{
    if (index < 0 || index >= kCount || !s_messages[index] || !*s_messages[index])
        return u"NULL";
    return s_messages[index];
}
