// Stylus input through the window procedure: the scaling from device pixels to the 480x640
// logical screen, the stroke held across a focus loss and the one begun after it, and mouse motion without a button.

#include "AppTestSupport.h"

using namespace app_test;
using namespace wince;

namespace {

using Type = HostEvent::Type;

// One device screen size and taps given in its pixels, each with the logical position it must
// arrive at.
struct ScreenCase {
    int width;
    int height;
    struct Tap {
        int dx, dy;
        const char* arrives;
    };
    std::vector<Tap> taps;
};

class StylusOnScreen : public PlatformSession, public ::testing::WithParamInterface<ScreenCase> {
protected:
    // Runs the session on the parameter's screen size instead of the default one.
    BackendConfig hostConfig() const override
    {
        BackendConfig config = PlatformSession::hostConfig();
        config.screenWidth = GetParam().width;
        config.screenHeight = GetParam().height;
        return config;
    }
};

class Stylus : public PlatformSession {
protected:
    void stroke(int dx, int dy)
    {
        // A one-pixel drag between press and release, so one event of each kind is expected.
        tapDevice(Type::ButtonDown, dx, dy);
        tapDevice(Type::PointerMove, dx + 1, dy + 1);
        tapDevice(Type::ButtonUp, dx + 1, dy + 1);
    }
};

}

// A 240 x 320 device is doubled to the logical screen, so (1, 0) arrives as 2,0; at 480 x 640
// positions pass through unchanged.
TEST_P(StylusOnScreen, TapsArriveInLogicalScreenPixels)
{
    for (const auto& tap : GetParam().taps) {
        SCOPED_TRACE(tap.arrives);
        // Clears what earlier taps logged, so each tap is checked alone.
        EventLog::take();
        tapDevice(Type::ButtonDown, tap.dx, tap.dy);
        tapDevice(Type::ButtonUp, tap.dx, tap.dy);
        EXPECT_EQ(EventLog::take(), (std::vector<std::string> { std::string("pointerPressed ") + tap.arrives,
                                                                std::string("pointerReleased ") + tap.arrives }));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, StylusOnScreen,
                         ::testing::Values(ScreenCase { 240, 320, { { 120, 160, "240,320" }, { 1, 0, "2,0" }, { 0, 1, "0,2" } } },
                                           ScreenCase { 480, 640, { { 120, 160, "120,160" }, { 479, 639, "479,639" } } }));

TEST_F(Stylus, AStrokeHeldAcrossAFocusLossEndsUnheardAndTheNextArrivesWhole)
{
    // The press starts a stroke that the focus loss then cuts off.
    tapDevice(Type::ButtonDown, 100, 200);
    inject(HostEvent::of(Type::FocusLost));
    inject(HostEvent::of(Type::FocusGained));
    // Drops what the press and the focus changes logged before the checks.
    EventLog::take();

    tapDevice(Type::PointerMove, 101, 201);
    tapDevice(Type::ButtonUp, 101, 201);
    EXPECT_TRUE(EventLog::take().empty()) << "the drag and the release of the stroke from before are dropped";

    stroke(100, 200);
    EXPECT_EQ(EventLog::take(),
              (std::vector<std::string> { "pointerPressed 100,200", "pointerDragged 101,201", "pointerReleased 101,201" }));
}

TEST_F(Stylus, AStrokeBegunAfterTheFocusCameBackArrivesWhole)
{
    inject(HostEvent::of(Type::FocusLost));
    inject(HostEvent::of(Type::FocusGained));
    EventLog::take();

    stroke(100, 200);
    EXPECT_EQ(EventLog::take(),
              (std::vector<std::string> { "pointerPressed 100,200", "pointerDragged 101,201", "pointerReleased 101,201" }));
}

// Motion and a release with no press before them must not reach the application as pointer events.
TEST_F(Stylus, MouseMotionWithoutAButtonDoesNothing)
{
    EventLog::take();
    inject(HostEvent::pointerMove(10, 10));
    inject(HostEvent::pointerMove(300, 200));
    inject(HostEvent::buttonUp(300, 200));
    EXPECT_TRUE(EventLog::take().empty());
}
