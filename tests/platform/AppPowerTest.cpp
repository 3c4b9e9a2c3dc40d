// Pausing and resuming the MIDlet: minimising and restoring the window, power transitions, and
// the orientation watchdog. Each cause of a pause is undone only by its own counterpart.

#include "AppTestSupport.h"

#include "platform/app/LocalizedMessages.h"
#include "platform/lcdui/TextRenderer.h"

#include "wince/DisplayOrientation.h"
#include "wince/PowerManager.h"
#include "wince/System.h"

using namespace app_test;
using namespace wince;

namespace {

using Type = HostEvent::Type;
// The exact events one pause and one resume log, in order.
const std::vector<std::string> kPaused { "pauseApp", "hideNotify" };
const std::vector<std::string> kResumed { "startApp", "showNotify" };

class AppPower : public PlatformSession {
protected:
    void TearDown() override
    {
        // The orientation is put back upright before the session ends, so the next test starts at
        // DMDO_0.
        DisplayOrientation::instance().set(DMDO_0);
        PlatformSession::TearDown();
    }

    // Clears the log, injects the events, runs two passes and returns only what they logged.
    std::vector<std::string> afterEvents(const std::vector<Type>& types)
    {
        EventLog::take();
        for (Type t : types)
            inject(HostEvent::of(t));
        passes(2);
        return EventLog::take();
    }

    // The same for power transitions; each state is announced before the passes read them.
    std::vector<std::string> afterPower(std::initializer_list<DWORD> states)
    {
        EventLog::take();
        for (DWORD s : states)
            PowerManager::instance().transition(s);
        passes(2);
        return EventLog::take();
    }
};

}

TEST_F(AppPower, AMinimisePausesOnceAndARestoreResumesOnce)
{
    struct Case {
        const char* name;
        std::vector<Type> minimise;
        std::vector<Type> restore;
    };
    // The cases run one after another in one session, so each starts from the resume of the one
    // before; each order must give one pause and one resume.
    const std::vector<Case> cases {
        { "focus first", { Type::FocusLost, Type::Minimized }, { Type::Restored, Type::FocusGained } },
        { "minimised first", { Type::Minimized, Type::FocusLost }, { Type::FocusGained, Type::Restored } },
        { "power only", { Type::Minimized }, { Type::Restored } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(afterEvents(c.minimise), kPaused);
        EXPECT_TRUE(application()->isPaused());
        EXPECT_EQ(afterEvents(c.restore), kResumed);
        EXPECT_FALSE(application()->isPaused());
    }
}

TEST_F(AppPower, PowerOnWhileRunningDoesNothingAndRepeatedLowPowerStatesPauseOnce)
{
    // ON while running logs nothing; two IDLE pause once; SUSPEND and UNATTENDED while paused add
    // nothing; ON resumes.
    EXPECT_TRUE(afterPower({ POWER_STATE_ON }).empty());
    EXPECT_EQ(afterPower({ POWER_STATE_IDLE, POWER_STATE_IDLE }), kPaused);
    EXPECT_TRUE(afterPower({ POWER_STATE_SUSPEND, POWER_STATE_UNATTENDED }).empty());
    EXPECT_EQ(afterPower({ POWER_STATE_ON }), kResumed);
}

TEST_F(AppPower, APowerPauseSurvivesTheOrientationWatchdog)
{
    ASSERT_EQ(afterPower({ POWER_STATE_SUSPEND }), kPaused);
    EventLog::take();
    // Passes with the right orientation do not end a power pause.
    passes(5); // the orientation is right on every pass
    EXPECT_TRUE(EventLog::take().empty());
    EXPECT_TRUE(application()->isPaused());
    EXPECT_EQ(afterPower({ POWER_STATE_ON }), kResumed);
}

TEST_F(AppPower, FocusComingBackEndsAPowerPauseWhosePowerOnWasNeverHeard)
{
    ASSERT_EQ(afterPower({ POWER_STATE_SUSPEND }), kPaused);
    // Without the focus no notifications are read: this power-on is lost.
    ASSERT_TRUE(afterEvents({ Type::FocusLost }).empty());
    // Sent while the focus is away, so the passes never read it; the focus coming back resumes
    // instead.
    PowerManager::instance().transition(POWER_STATE_ON);
    EXPECT_EQ(afterEvents({ Type::FocusGained }), kResumed);
}

TEST_F(AppPower, ATurnedDeviceShowsTheWaitMessageAndSuppressesRepaintUntilItTurnsBack)
{
    LocalizedMessages::init(LANG_GERMAN);
    EventLog::take();
    // The device is turned again on every pass; each pass asks for DMDO_0 back, yet the pause
    // holds and repaint paints nothing.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        // A device held turned: the program asks for its orientation back on every pass.
        DisplayOrientation::instance().set(DMDO_90);
        passes();
        EXPECT_EQ(DisplayOrientation::instance().get(), DMDO_0) << "the program's orientation is requested again";
        int32_t paints = canvas()->paints;
        canvas()->repaint();
        EXPECT_EQ(canvas()->paints, paints);
    }
    EXPECT_EQ(EventLog::take(), kPaused) << "paused once";

    // Message 6 in red on black, centred, from half the screen height down.
    std::vector<uint16_t> screen = screenNow(*m_backend);
    ASSERT_EQ(screen.size(), 480u * 640u);
    // The screen is 480 wide and 640 tall; the text is centred, so a width of 100 would start at
    // (480 - 100) / 2 = 190, and its top is at 320.
    int32_t textWidth = lcdui::TextWidth(u"Bitte warten");
    int32_t lineHeight = lcdui::TextRenderer::shared().height();
    ASSERT_GT(textWidth, 0);
    int32_t left = (480 - textWidth) / 2;
    int red = 0, stray = 0;
    for (int y = 0; y < 640; ++y) {
        for (int x = 0; x < 480; ++x) {
            uint16_t p = screen[y * 480 + x];
            bool inText = x >= left && x < left + textWidth && y >= 320 && y < 320 + lineHeight;
            // 0xF800 is pure red in RGB565; stray counts any non-black pixel outside the text box
            // and any non-red one inside it.
            red += p == 0xF800;
            stray += p != 0 && !(p == 0xF800 && inText);
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_EQ(stray, 0);

    // The orientation was left at DMDO_0 by the last pass, so one more pass resumes, and repaint
    // paints again.
    passes();
    EXPECT_EQ(EventLog::take(), kResumed) << "resumed once the orientation is back";
    int32_t paints = canvas()->paints;
    canvas()->repaint();
    EXPECT_EQ(canvas()->paints, paints + 1);
    LocalizedMessages::init(LANG_ENGLISH);
}

TEST_F(AppPower, AnOrientationPauseIsUndoneOnlyByTheWatchdog)
{
    EventLog::take();
    DisplayOrientation::instance().set(DMDO_270);
    // checkOrientation returns 0 on a wrong orientation and pauses the MIDlet.
    EXPECT_EQ(impl().checkOrientation(), 0);
    EXPECT_EQ(EventLog::take(), kPaused);
    // The watchdog is off while the focus goes and comes back, so only the focus events could
    // resume, and they must not.
    g_checkOrientation = false;
    inject(HostEvent::of(Type::FocusLost));
    inject(HostEvent::of(Type::FocusGained));
    EXPECT_TRUE(EventLog::take().empty()) << "the focus undoes only its own pause";
    EXPECT_TRUE(application()->isPaused());
    // With the watchdog on again, a single pass ends the orientation pause.
    g_checkOrientation = true;
    passes();
    EXPECT_EQ(EventLog::take(), kResumed);
}
