// The platform's own messages in the user's language.

#include "platform/app/LocalizedMessages.h"

#include "wince/System.h"

#include <gtest/gtest.h>

#include <string>

using namespace wince;

namespace {

struct LanguageCase {
    LANGID language;
    std::u16string wait;
    std::u16string connect;
};

class Messages : public ::testing::TestWithParam<LanguageCase> {
protected:
    void TearDown() override { LocalizedMessages::init(LANG_ENGLISH); }
};

}

TEST_P(Messages, TheWaitScreenAndTheConnectionQuestionFollowTheLanguage)
{
    LocalizedMessages::init(GetParam().language);
    EXPECT_EQ(std::u16string(LocalizedMessages::get(6)), GetParam().wait);
    EXPECT_EQ(std::u16string(LocalizedMessages::get(8)), GetParam().connect);
    EXPECT_EQ(std::u16string(LocalizedMessages::get(2)), u"Notice");
}

INSTANTIATE_TEST_SUITE_P(
    Languages, Messages,
    ::testing::Values(LanguageCase { LANG_CZECH, u"Please wait", u"Do you want to connect to the Internet?" },
                      LanguageCase { LANG_GERMAN, u"Bitte warten", u"Möchtest du eine Internetverbindung herstellen?" },
                      LanguageCase { LANG_SPANISH, u"Aguarde", u"¿Quieres conectarte a internet" },
                      LanguageCase { LANG_FRENCH, u"Merci de patienter", u"Voulez-vous vous connecter à Internet?" },
                      LanguageCase { LANG_PORTUGUESE, u"Aguarde", u"Queres ligar-te à Internet?" },
                      LanguageCase { LANG_ENGLISH, u"Please wait", u"Do you want to connect to the Internet?" },
                      LanguageCase { 0x11, u"Please wait", u"Do you want to connect to the Internet?" }));

TEST(MessagesOutOfRange, SlotsOutsideTheTableReadNull)
{
    for (int index : { -1, 9, 100 })
        EXPECT_EQ(std::u16string(LocalizedMessages::get(index)), u"NULL") << index;
}

TEST(MessagesOutOfRange, TheShortStorageMessageServesGermanFrenchAndPortuguese)
{
    const std::u16string shortText = u"Cannot install the game. You need at least %.2f of free storage space.";
    for (LANGID language : { LANG_GERMAN, LANG_FRENCH, LANG_PORTUGUESE }) {
        LocalizedMessages::init(language);
        EXPECT_EQ(std::u16string(LocalizedMessages::get(7)), shortText);
    }
    LocalizedMessages::init(LANG_ENGLISH);
    EXPECT_NE(std::u16string(LocalizedMessages::get(7)), shortText);
}
