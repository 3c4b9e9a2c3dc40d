/*
 * Holds one table of nine UTF-16 messages per supported language and picks one of them as the
 * active table. init copies the chosen constexpr table into the static s_messages array. That
 * array starts as a copy of the English table, so get returns English text even if init never
 * runs. get hands out a pointer taken from the active table. Every pointer refers to a string
 * literal with static storage, so a caller may keep it for the life of the process.
 */
#include "platform/app/LocalizedMessages.h"

#include "wince/System.h"

namespace {

using Table = std::array<const char16_t*, LocalizedMessages::kCount>;

// The nine slots in slot order: 0 installed, 1 could not launch, 2 notice, 3 quit?, 4 no memory,
// 5 keep saved data?, 6 please wait, 7 no storage, 8 connect?. Only 6 and 8 are shown by the
// program. Czech keeps the English wait screen and question; German, French and Portuguese keep
// a shorter English storage message.
constexpr const char16_t* kNoStorageShort = u"Cannot install the game. You need at least %.2f of free storage space.";

// The fallback table: init uses it for any language without a table of its own, and s_messages
// starts as a copy of it. Slot 7 carries a %.2f placeholder, so whoever formats it supplies one
// floating-point argument, printf style.
constexpr Table kEnglish = {
    u"Game installed.\nDo you want to launch it?",
    u"Could not launch the game.\nPlease launch it from Games folder.",
    u"Notice",
    u"Are you sure you want to quit?",
    u"Could not free the required memory to run the game.\nPlease try closing all running applications and "
    u"launch the game again.",
    u"Do you want to keep your saved data?",
    u"Please wait",
    u"Cannot install the game. You need at least %.2f MB of free storage space on the device to install the game.",
    u"Do you want to connect to the Internet?",
};

constexpr Table kCzech = {
    u"Hra byla nainstalována.\nChcete ji spustit?",
    u"Hru nelze spustit.\nSpusťte ji prosím ze složky Hry.",
    u"Upozornění",
    u"Opravdu chcete skončit?",
    u"Nelze uvolnit paměť potřebnou ke spuštění hry.\nZavřete prosím všechny spuštěné aplikace a spusťte hru "
    u"znovu.",
    u"Chcete zachovat uložená data?",
    u"Please wait",
    u"Hru nelze nainstalovat. Na zařízení potřebujete alespoň %.2f MB volného místa.",
    u"Do you want to connect to the Internet?",
};

// Slot 7 here is the shared kNoStorageShort pointer, so the German, French and Portuguese tables
// hold the very same pointer in that slot rather than three copies of the text.
constexpr Table kGerman = {
    u"Spiel installiert.\nMöchtest du es starten?",
    u"Das Spiel konnte nicht gestartet werden.\nBitte starte es aus dem Ordner Spiele.",
    u"Hinweis",
    u"Möchtest du das Spiel wirklich beenden?",
    u"Der zum Ausführen des Spiels benötigte Speicher konnte nicht freigegeben werden.\nBitte schließe alle "
    u"laufenden Anwendungen und starte das Spiel erneut.",
    u"Möchtest du deine gespeicherten Daten behalten?",
    u"Bitte warten",
    kNoStorageShort,
    u"Möchtest du eine Internetverbindung herstellen?",
};

constexpr Table kSpanish = {
    u"Juego instalado.\n¿Quieres iniciarlo?",
    u"No se pudo iniciar el juego.\nInícialo desde la carpeta Juegos.",
    u"Aviso",
    u"¿Seguro que quieres salir?",
    u"No se pudo liberar la memoria necesaria para ejecutar el juego.\nCierra todas las aplicaciones abiertas y "
    u"vuelve a iniciar el juego.",
    u"¿Quieres conservar los datos guardados?",
    u"Aguarde",
    u"No se puede instalar el juego. Necesitas al menos %.2f MB de espacio libre en el dispositivo para "
    u"instalar el juego.",
    u"¿Quieres conectarte a internet",
};

constexpr Table kFrench = {
    u"Jeu installé.\nVoulez-vous le lancer?",
    u"Impossible de lancer le jeu.\nVeuillez le lancer depuis le dossier Jeux.",
    u"Remarque",
    u"Voulez-vous vraiment quitter?",
    u"Impossible de libérer la mémoire nécessaire au jeu.\nVeuillez fermer toutes les applications ouvertes et "
    u"relancer le jeu.",
    u"Voulez-vous conserver vos données sauvegardées?",
    u"Merci de patienter",
    kNoStorageShort,
    u"Voulez-vous vous connecter à Internet?",
};

constexpr Table kPortuguese = {
    u"Jogo instalado.\nQueres iniciá-lo?",
    u"Não foi possível iniciar o jogo.\nInicia-o a partir da pasta Jogos.",
    u"Aviso",
    u"Tens a certeza de que queres sair?",
    u"Não foi possível libertar a memória necessária para executar o jogo.\nFecha todas as aplicações em "
    u"execução e volta a iniciar o jogo.",
    u"Queres manter os dados guardados?",
    u"Aguarde",
    kNoStorageShort,
    u"Queres ligar-te à Internet?",
};

}

// The array holds pointers, so assigning a table copies nine pointers and no text.
std::array<const char16_t*, LocalizedMessages::kCount> LocalizedMessages::s_messages = kEnglish;

// Only the primary language id is compared, so the caller strips the sublanguage first; the
// process start passes PRIMARYLANGID of the UI language. Calling init again simply replaces the
// active table.
void LocalizedMessages::init(wince::LANGID primaryLanguage)
{
    switch (primaryLanguage) {
    case wince::LANG_CZECH: s_messages = kCzech; break;
    case wince::LANG_GERMAN: s_messages = kGerman; break;
    case wince::LANG_SPANISH: s_messages = kSpanish; break;
    case wince::LANG_FRENCH: s_messages = kFrench; break;
    case wince::LANG_PORTUGUESE: s_messages = kPortuguese; break;
    // An id that is not listed, including a neutral or unknown one, resets the table to English
    // rather than leaving an earlier choice in place.
    default: s_messages = kEnglish; break;
    }
}

const char16_t* LocalizedMessages::get(int index)
{
    // The bounds test comes first and short-circuits, so s_messages is never indexed out of range.
    // The slot's first character is read only once the pointer is known to be non-null. For
    // example, get(9) or get(-1) stops at the bounds test.
    if (index < 0 || index >= kCount || !s_messages[index] || !*s_messages[index])
        return u"NULL";
    return s_messages[index];
}
