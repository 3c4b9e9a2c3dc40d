// Focus, activation and settings changes in the window procedure: power notifications, the
// stylus scale, and the orientation the program keeps and the one it gives back.

#include "AppTestSupport.h"

#include "wince/DisplayOrientation.h"

using namespace app_test;
using namespace wince;

namespace {

using Type = HostEvent::Type;

// Each session runs on a 240x320 host screen. TearDown puts the display back to DMDO_0 after the
// session ends, so orientation changed by one test does not carry into the next.
class WndProcFocus : public PlatformSession {
protected:
    BackendConfig hostConfig() const override
    {
        BackendConfig config = PlatformSession::hostConfig();
        config.screenWidth = 240;
        config.screenHeight = 320;
        return config;
    }
    void TearDown() override
    {
        PlatformSession::TearDown();
        DisplayOrientation::instance().set(DMDO_0);
    }
    DWORD orientation() { return DisplayOrientation::instance().get(); }
};

}

// Once started, the session has a power queue and notifications, a stylus scale of 2 on each axis
// and an active window. FocusLost removes all of these and sets g_ignoreNextStylus; FocusGained
// brings back the queue and activity.
TEST_F(WndProcFocus, FocusSwitchesPowerNotificationsTheStylusScaleAndActivation)
{
    EXPECT_NE(g_powerQueue, nullptr);
    EXPECT_NE(g_powerNotifications, nullptr);
    EXPECT_EQ(g_stylusScaleX, 2.0f);
    EXPECT_EQ(g_stylusScaleY, 2.0f);
    EXPECT_TRUE(impl().isActive());

    inject(HostEvent::of(Type::FocusLost));
    EXPECT_EQ(g_powerQueue, nullptr);
    EXPECT_EQ(g_powerNotifications, nullptr);
    EXPECT_FALSE(impl().isActive());
    EXPECT_FALSE(g_windowActive);
    EXPECT_TRUE(g_ignoreNextStylus);

    inject(HostEvent::of(Type::FocusGained));
    EXPECT_NE(g_powerQueue, nullptr);
    EXPECT_TRUE(impl().isActive());
}

TEST_F(WndProcFocus, TurnsByTheUserAreUndoneAndTheLastOneIsGivenBackWhenTheFocusGoes)
{
    ASSERT_EQ(g_restoreOrientation, DMDO_0);
    // The program undoes a user's turn, but remembers the turn in g_restoreOrientation. Losing
    // focus hands that remembered orientation back; while inactive, turns are left alone;
    // regaining focus forces DMDO_0 again.
    DisplayOrientation::instance().turnByUser(DMDO_90);
    passes();
    EXPECT_EQ(orientation(), DMDO_0) << "the program keeps its orientation";
    EXPECT_TRUE(g_orientationForced);
    EXPECT_EQ(g_restoreOrientation, DMDO_0);

    DisplayOrientation::instance().turnByUser(DMDO_180);
    passes();
    EXPECT_EQ(orientation(), DMDO_0);
    EXPECT_EQ(g_restoreOrientation, DMDO_180) << "the user's choice made while forced is remembered";

    inject(HostEvent::of(Type::FocusLost));
    EXPECT_EQ(orientation(), DMDO_180) << "given back when the program goes to the background";
    DisplayOrientation::instance().turnByUser(DMDO_270);
    passes();
    EXPECT_EQ(orientation(), DMDO_270) << "an inactive window leaves the orientation alone";

    inject(HostEvent::of(Type::FocusGained));
    EXPECT_EQ(orientation(), DMDO_0);
}

TEST_F(WndProcFocus, TheOrientationAtTheStartIsRestoredAtTheEnd)
{
    shutdownPlatform();
    // m_started is kept in step with each manual shutdown and start.
    m_started = false;
    // The display is set to DMDO_90 before starting. That value must be remembered, replaced by
    // DMDO_0 while running, and restored by shutdown.
    DisplayOrientation::instance().set(DMDO_90);
    ASSERT_EQ(startPlatform(sessionOptions(*m_backend, m_save.path())), StartResult::Started);
    m_started = true;
    EXPECT_EQ(g_restoreOrientation, DMDO_90);
    EXPECT_EQ(orientation(), DMDO_0) << "the focus at the start forces the program's orientation";
    shutdownPlatform();
    m_started = false;
    EXPECT_EQ(orientation(), DMDO_90);
}
