// The promotion screen in listener mode: the one Bazaro object, the OK and Back commands, hidden
// soft keys, and commands chosen on the platform's thread while the game thread steps the screen.
// The threads share nothing but what the screen hands over, so ThreadSanitizer runs these too.

#include "PromoFixture.h"

#include "game/frontend/promo/Bazaro.h"
#include "platform/lcdui/CommandListener.h"
#include "platform/lcdui/Command.h"

#include <atomic>
#include <chrono>
#include <thread>

using promo_test::fixtureSource;

namespace {

// A listener the game would pass: any object does.
Object* someListener() { return tolv::newString("listener"); }

javax_microedition_lcdui_CommandListener* listenerWord()
{
    return tolv::asInterface<javax_microedition_lcdui_CommandListener>(Bazaro::instance.get());
}

}

class PromoListenerTest : public PromoTest {
protected:
    // Steps the screen as the game's promotion state does, until update asks to leave or the
    // state is reached; the platform's thread runs beside it.
    bool stepUntil(int32_t state, bool* left)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Bazaro::update(0)) {
                *left = true;
                return state == Bazaro::kLeave;
            }
            if (Bazaro::screenState == state)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

TEST_F(PromoListenerTest, ListenerModeMakesOneObjectTwoCommandsAndHidesTheSoftKeys)
{
    Object* listener = someListener();
    installFixture(fixtureSource(), listener);
    ASSERT_TRUE(Bazaro::listenerMode);
    EXPECT_EQ(Bazaro::listenerTarget.get(), listener);
    Bazaro* object = Bazaro::instance;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->classId, Bazaro::kClassId);
    EXPECT_NE(object->castInterface(46), nullptr) << "Runnable";
    EXPECT_NE(object->castInterface(85), nullptr) << "CommandListener";
    EXPECT_EQ(object->castInterface(57), nullptr);
    tolv::asInterface<java_lang_Runnable>(object)->run();

    // A second initialisation keeps the one object.
    initializeBazaro(480, 640, someListener());
    EXPECT_EQ(Bazaro::instance.get(), object);

    initializeBazaro(640, 480, listener);
    openAndLoad();
    ASSERT_EQ(Bazaro::screenState, Bazaro::kPage);
    javax_microedition_lcdui_Command* ok = Bazaro::okCommand;
    javax_microedition_lcdui_Command* back = Bazaro::backCommand;
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(back, nullptr);
    // Labels: texts base + 7 and base + 8 of the file ("P<id>").
    EXPECT_EQ(ok->getLabel()->toU16String(), tolv::newString("P" + std::to_string(Bazaro::textBase + 7))->toU16String());
    EXPECT_EQ(back->getLabel()->toU16String(), tolv::newString("P" + std::to_string(Bazaro::textBase + 8))->toU16String());
    EXPECT_EQ(ok->getCommandType(), javax_microedition_lcdui_Command::OK);
    EXPECT_EQ(back->getCommandType(), javax_microedition_lcdui_Command::BACK);
    EXPECT_EQ(ok->getPriority(), 1);
    EXPECT_EQ(back->getPriority(), 1);

    // The soft keys belong to the platform's commands now: the back key's corner is no key.
    const int32_t kw = Bazaro::imageWidth(Bazaro::uiImage(13));
    const int32_t kh = Bazaro::imageHeight(Bazaro::uiImage(13));
    EXPECT_EQ(Bazaro::actionAtPoint(640 - Bazaro::softKeyMarginRight - kw, 480 - kh), Bazaro::kNone);

    // A command that is neither does nothing.
    listenerWord()->commandAction(javax_microedition_lcdui_Command::create(tolv::newString("other"), javax_microedition_lcdui_Command::OK, 1), nullptr);
    EXPECT_FALSE(Bazaro::update(0));
    EXPECT_EQ(Bazaro::screenState, Bazaro::kPage);
}

TEST_F(PromoListenerTest, CommandsFromThePlatformThreadRunOnTheGameThread)
{
    installFixture(fixtureSource(), someListener());
    openAndLoad();
    ASSERT_EQ(Bazaro::screenState, Bazaro::kPage);
    javax_microedition_lcdui_CommandListener* listener = listenerWord();
    ASSERT_NE(listener, nullptr);
    javax_microedition_lcdui_Command* ok = Bazaro::okCommand;
    javax_microedition_lcdui_Command* back = Bazaro::backCommand;
    javax_microedition_lcdui_Command* other = javax_microedition_lcdui_Command::create(tolv::newString("other"), javax_microedition_lcdui_Command::OK, 1);

    // OK chosen while the game thread steps the screen: the selection of the current entry.
    {
        std::thread platform([&] {
            for (int i = 0; i < 50; ++i)
                listener->commandAction(other, nullptr);
            listener->commandAction(ok, nullptr);
        });
        bool left = false;
        const bool reached = stepUntil(Bazaro::kSelect, &left);
        platform.join();
        ASSERT_TRUE(reached);
        EXPECT_FALSE(left);
        ASSERT_NE(Bazaro::pendingLink.get(), nullptr);
        EXPECT_EQ(Bazaro::pendingLink->toU16String(), link(Bazaro::currentEntry));
    }

    // Back chosen from a page: the screen leaves and forgets both commands.
    Bazaro::pendingLink = nullptr;
    Bazaro::screenState = Bazaro::kPage;
    {
        std::thread platform([&] {
            for (int i = 0; i < 50; ++i)
                listener->commandAction(other, nullptr);
            listener->commandAction(back, nullptr);
        });
        bool left = false;
        const bool reached = stepUntil(Bazaro::kLeave, &left);
        platform.join();
        ASSERT_TRUE(reached);
        EXPECT_TRUE(left);
    }
    EXPECT_FALSE(Bazaro::active);
    EXPECT_EQ(Bazaro::okCommand.get(), nullptr);
    EXPECT_EQ(Bazaro::backCommand.get(), nullptr);
    // A command chosen after the leave finds nothing to act on.
    listener->commandAction(back, nullptr);
    EXPECT_TRUE(Bazaro::update(0)) << "the closed screen still reports that it left";
}

// The platform's Back command leaves a listener's screen, so the file's soft-key pictures are not
// needed to leave it: a file without them still shows its pages there.
TEST_F(PromoListenerTest, PagesShowWithoutTheSoftKeyPictures)
{
    tools::PromoFileSource source = fixtureSource();
    source.uiImages[12].clear();
    source.uiImages[13].clear();
    installFixture(source, someListener());
    openAndLoad();
    ASSERT_EQ(Bazaro::screenState, Bazaro::kPage);
    listenerWord()->commandAction(Bazaro::backCommand, nullptr);
    EXPECT_TRUE(Bazaro::update(0));
    EXPECT_FALSE(Bazaro::active);
}

TEST_F(PromoTest, PropertyTableHoldsItsNinePairs)
{
    const int32_t pairs[][2] = { { 53, 78 }, { 56, 79 }, { 57, 80 }, { 55, 81 }, { 60, 82 }, { 61, 83 }, { 46, 84 }, { 85, 86 }, { 87, 88 } };
    for (const auto& p : pairs) {
        for (int32_t n : p) {
            if (!StaticClass::stringConstant(n) || StaticClass::stringConstant(n)->length() == 0) {
                std::string text = "c" + std::to_string(n);
                setConstant(n, std::u16string(text.begin(), text.end()).c_str());
            }
        }
    }
    ASSERT_NE(Bazaro::propertyTable.get(), nullptr);
    EXPECT_EQ(Bazaro::propertyTable->size(), 0);
    Bazaro::fillPropertyTable();
    EXPECT_EQ(Bazaro::propertyTable->size(), 9);
    for (const auto& p : pairs) {
        Object* value = Bazaro::propertyTable->get(StaticClass::stringConstant(p[0]));
        ASSERT_NE(value, nullptr) << p[0];
        EXPECT_EQ(static_cast<String*>(value)->toU16String(), StaticClass::stringConstant(p[1])->toU16String()) << p[0];
    }
}
