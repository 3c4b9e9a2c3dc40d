// The platform's own messages in the user's language.

#include "platform/app/LocalizedMessages.h"

#include "wince/System.h"

#include <gtest/gtest.h>

#include <string>

using namespace wince;

namespace {

// One language's expected texts for slots 6, 8, 2 and 3, in that order.
struct LanguageCase {
    LANGID language;
    std::u16string wait;
    std::u16string connect;
    std::u16string notice;
    std::u16string quit;
};

class Messages : public ::testing::TestWithParam<LanguageCase> {
protected:
    // The chosen language is process-wide, so every test puts English back afterwards.
    void TearDown() override { LocalizedMessages::init(LANG_ENGLISH); }
};

}

TEST_P(Messages, TheWaitScreenAndTheConnectionQuestionFollowTheLanguage)
{
    LocalizedMessages::init(GetParam().language);
    EXPECT_EQ(std::u16string(LocalizedMessages::get(6)), GetParam().wait);
    EXPECT_EQ(std::u16string(LocalizedMessages::get(8)), GetParam().connect);
    EXPECT_EQ(std::u16string(LocalizedMessages::get(2)), GetParam().notice);
    EXPECT_EQ(std::u16string(LocalizedMessages::get(3)), GetParam().quit);
}

// Every slot is filled in every language, and the storage message keeps its number's place.
TEST_P(Messages, EverySlotHasItsTextAndTheStorageMessageItsNumber)
{
    LocalizedMessages::init(GetParam().language);
    // "NULL" is what get returns outside the table, so no slot from 0 to kCount - 1 may read as
    // it.
    for (int slot = 0; slot < LocalizedMessages::kCount; ++slot)
        EXPECT_NE(std::u16string(LocalizedMessages::get(slot)), u"NULL") << slot;
    // Slot 7 must keep its "%.2f" in every language.
    EXPECT_NE(std::u16string(LocalizedMessages::get(7)).find(u"%.2f"), std::u16string::npos);
}

// The messages a translation covers read in the language itself, not in English.
TEST(MessagesTranslated, TheFiveLanguagesTranslateTheInstallLaunchMemoryAndSaveMessages)
{
    // The English texts of slots 0 to 5 are taken first; each of the five languages must then
    // differ in every one of them.
    LocalizedMessages::init(LANG_ENGLISH);
    std::u16string english[6];
    for (int slot = 0; slot < 6; ++slot)
        english[slot] = LocalizedMessages::get(slot);
    for (LANGID language : { LANG_CZECH, LANG_GERMAN, LANG_SPANISH, LANG_FRENCH, LANG_PORTUGUESE }) {
        LocalizedMessages::init(language);
        for (int slot = 0; slot < 6; ++slot)
            EXPECT_NE(std::u16string(LocalizedMessages::get(slot)), english[slot]) << language << " slot " << slot;
    }
    LocalizedMessages::init(LANG_SPANISH);
    // One exact text pins the Spanish slot 0, including its line break and opening question mark.
    EXPECT_EQ(std::u16string(LocalizedMessages::get(0)), u"Juego instalado.\n¿Quieres iniciarlo?");
    LocalizedMessages::init(LANG_ENGLISH);
}

// The storage message is translated for Czech and Spanish; the other translations keep an
// English one.
TEST(MessagesTranslated, CzechAndSpanishTranslateTheStorageMessage)
{
    LocalizedMessages::init(LANG_ENGLISH);
    const std::u16string english = LocalizedMessages::get(7);
    // Czech and Spanish must differ both from the English slot 7 and from the shorter English
    // sentence the other translations use.
    const std::u16string shortEnglish = u"Cannot install the game. You need at least %.2f of free storage space.";
    for (LANGID language : { LANG_CZECH, LANG_SPANISH }) {
        LocalizedMessages::init(language);
        const std::u16string text = LocalizedMessages::get(7);
        EXPECT_NE(text, english) << language;
        EXPECT_NE(text, shortEnglish) << language;
    }
    LocalizedMessages::init(LANG_ENGLISH);
}

// Each language gets both parameterised tests; the last case expects the English texts for a
// language id other than the six named.
INSTANTIATE_TEST_SUITE_P(
    Languages, Messages,
    ::testing::Values(
        LanguageCase { LANG_CZECH, u"Please wait", u"Do you want to connect to the Internet?", u"Upozornění",
                       u"Opravdu chcete skončit?" },
        LanguageCase { LANG_GERMAN, u"Bitte warten", u"Möchtest du eine Internetverbindung herstellen?", u"Hinweis",
                       u"Möchtest du das Spiel wirklich beenden?" },
        LanguageCase { LANG_SPANISH, u"Aguarde", u"¿Quieres conectarte a internet", u"Aviso", u"¿Seguro que quieres salir?" },
        LanguageCase { LANG_FRENCH, u"Merci de patienter", u"Voulez-vous vous connecter à Internet?", u"Remarque",
                       u"Voulez-vous vraiment quitter?" },
        LanguageCase { LANG_PORTUGUESE, u"Aguarde", u"Queres ligar-te à Internet?", u"Aviso",
                       u"Tens a certeza de que queres sair?" },
        LanguageCase { LANG_ENGLISH, u"Please wait", u"Do you want to connect to the Internet?", u"Notice",
                       u"Are you sure you want to quit?" },
        LanguageCase { 0x11, u"Please wait", u"Do you want to connect to the Internet?", u"Notice",
                       u"Are you sure you want to quit?" }));

TEST(MessagesOutOfRange, SlotsOutsideTheTableReadNull)
{
    // Below zero and from 9 upward, get reads "NULL"; 8 is the highest slot the tests read.
    for (int index : { -1, 9, 100 })
        EXPECT_EQ(std::u16string(LocalizedMessages::get(index)), u"NULL") << index;
}

TEST(MessagesOutOfRange, TheShortStorageMessageServesGermanFrenchAndPortuguese)
{
    const std::u16string shortText = u"Cannot install the game. You need at least %.2f of free storage space.";
    for (LANGID language : { LANG_GERMAN, LANG_FRENCH, LANG_PORTUGUESE }) {
        // German, French and Portuguese share one shorter English sentence for slot 7, while
        // English itself uses a different text.
        LocalizedMessages::init(language);
        EXPECT_EQ(std::u16string(LocalizedMessages::get(7)), shortText);
    }
    LocalizedMessages::init(LANG_ENGLISH);
    EXPECT_NE(std::u16string(LocalizedMessages::get(7)), shortText);
}
