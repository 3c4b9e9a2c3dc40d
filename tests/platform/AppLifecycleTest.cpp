// A whole run: the start-up order, the first frame, the frames of a game thread, and the
// orderly stop after a window close, a quit message or notifyDestroyed.

#include "AppTestSupport.h"

#include "platform/lcdui/MIDlet.h"

#include <png.h>

#include <chrono>
#include <thread>

using namespace app_test;
using namespace wince;

namespace {

using Type = HostEvent::Type;

// The lines in this order (others may come between them).
::testing::AssertionResult inOrder(const std::string& text, const std::vector<std::string>& lines)
{
    // at moves past each match, so every line must be found after the end of the one before;
    // looking for "A" then "B" in "B A" fails, since "B" is sought only after "A".
    size_t at = 0;
    for (const std::string& line : lines) {
        size_t found = text.find(line, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << line << "\" missing or out of order in:\n" << text;
        at = found + line.size();
    }
    return ::testing::AssertionSuccess();
}

// A missing event reads as events.size(), one past the end, which sorts after every present event.
size_t indexOf(const std::vector<std::string>& events, const std::string& event)
{
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i] == event)
            return i;
    }
    return events.size();
}

int countOf(const std::vector<std::string>& events, const std::string& event)
{
    // Counts exact matches only; a longer line that merely contains event is not counted.
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

class AppLifecycle : public PlatformSession { };

// WinMain itself, on the headless host, with the test MIDlet's game thread. These run on the
// real clock: the game thread must really get to run between the main thread's passes.
class AppRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The event log and the two object counters are shared across tests, so each run starts
        // from empty and zero.
        EventLog::take();
        g_created = 0;
        g_released = 0;
        // The game thread is switched on and the test MIDlet's factory registered under u"Quorvex"
        // before WinMain runs; TearDown undoes both.
        TestMidlet::s_startGameThread = true;
        MIDletRegistry::add(u"Quorvex", &TestMidlet::create);
    }
    void TearDown() override
    {
        // The closer thread captures this and uses m_backend, so it is joined before anything else
        // is torn down.
        if (m_closer.joinable())
            m_closer.join();
        TestMidlet::s_startGameThread = false;
        MIDletRegistry::remove(u"Quorvex");
    }

    int run(LaunchOptions options)
    {
        // The capture spans only WinMain, so log holds just what this run printed.
        tolv::LogCapture capture;
        int code = WinMain(options);
        log = capture.text();
        return code;
    }

    // From another thread, as a user would: once `frames` frames were shown, the host events.
    void afterFrames(uint64_t frames, std::vector<HostEvent> events)
    {
        // The lambda copies frames and events. It polls every 5 ms and gives up after 60000 ms of
        // waiting (12000 rounds), then injects the events all the same.
        m_closer = std::thread([this, frames, events] {
            for (int waited = 0; m_backend.shownFrames() < frames && waited < 60000; waited += 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            for (const HostEvent& e : events)
                m_backend.inject(e);
        });
    }

    HeadlessBackend m_backend { BackendConfig {} };
    TempFolder m_save;
    std::thread m_closer;
    std::string log;
};

}

TEST_F(AppLifecycle, StartsInOrderWithABlackScreenAndTheMidletsCanvasCurrent)
{
    EXPECT_TRUE(inOrder(m_log->text(), { "new MemoryManagers", "new ObjectManager", "new StaticClass", "Application::init",
                                         "m_screenGraphics", "Application::startApp" }));
    // The back buffer is 480 × 640 pixels of 16 bits each; all zero is black.
    const uint16_t* back = impl().backBuffer();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(std::all_of(back, back + 480 * 640, [](uint16_t p) { return p == 0; })) << "black before the first frame";
    ASSERT_NE(canvas(), nullptr);
    EXPECT_EQ(canvas()->tag, 1);
    EXPECT_EQ(EventLog::count("startApp"), 1);
    EXPECT_EQ(g_application, application());
}

TEST_F(AppLifecycle, NotifyDestroyedEndsTheLoopWithinOnePassAndTheShutdownDestroysOnce)
{
    // The loop stops at once: isRunning is already false with no pass run in between.
    application()->midlet()->notifyDestroyed();
    EXPECT_FALSE(impl().isRunning());
    // Earlier events are dropped, so the counts below see only what the shutdown logged.
    EventLog::take();
    shutdownPlatform();
    m_started = false;
    std::vector<std::string> events = EventLog::take();
    EXPECT_EQ(countOf(events, "destroyApp true"), 1);
    // The MIDlet is told destroyApp before it is released.
    EXPECT_LT(indexOf(events, "destroyApp true"), indexOf(events, "release midlet"));
    EXPECT_EQ(g_released.load(), g_created.load()) << "the final collection released every test object";
    EXPECT_TRUE(inOrder(m_log->text(), { "Application::close", "Application::destoryMIDlet" }));
}

TEST_F(AppLifecycle, AQuitMessageEndsTheLoopWithItsCode)
{
    // The code given to PostQuitMessage, 3, comes back as the exit code after one round of passes.
    PostQuitMessage(3);
    passes();
    EXPECT_FALSE(impl().isRunning());
    EXPECT_EQ(impl().exitCode(), 3);
    EXPECT_EQ(EventLog::count("destroyApp true"), 0) << "the shutdown comes after the loop, not from the pump";
}

TEST_F(AppLifecycle, ASecondShutdownReleasesNothingAgain)
{
    shutdownPlatform();
    m_started = false;
    int released = g_released.load();
    std::string logged = m_log->text();
    // The second shutdownPlatform and the direct impl().shutdown() must both do nothing: the
    // release count and the log text stay as they were.
    shutdownPlatform();
    impl().shutdown();
    EXPECT_EQ(g_released.load(), released);
    EXPECT_EQ(m_log->text(), logged) << "nothing more was done or said";
}

TEST_F(AppRun, AWindowCloseStopsInOrderAfterFramesWerePresented)
{
    // Once 3 frames were shown, the closer thread sends a window close; WinMain must then return
    // 0.
    afterFrames(3, { HostEvent::of(Type::Close) });
    EXPECT_EQ(run(sessionOptions(m_backend, m_save.path())), 0);

    EXPECT_GE(m_backend.shownFrames(), 3u) << "the game thread's frames reached the screen";
    std::vector<std::string> events = EventLog::take();
    EXPECT_EQ(countOf(events, "destroyApp true"), 1);
    size_t destroyed = indexOf(events, "destroyApp true");
    // The order this checks: destroyApp, then the game thread ends, then the canvas and the MIDlet
    // are released.
    EXPECT_LT(destroyed, indexOf(events, "game thread ends"));
    EXPECT_LT(indexOf(events, "game thread ends"), indexOf(events, "release canvas 1"));
    EXPECT_LT(indexOf(events, "game thread ends"), indexOf(events, "release midlet"));
    EXPECT_GT(g_created.load(), 0);
    EXPECT_EQ(g_released.load(), g_created.load()) << "the final collection released every object";
    EXPECT_TRUE(inOrder(log, { "Application::startApp", "Application::close", "Application::destoryMIDlet" }));
    EXPECT_EQ(log.find("m_midlet is already NULL."), std::string::npos);
    EXPECT_EQ(log.find("did not end"), std::string::npos);
    EXPECT_EQ(g_hWnd, nullptr);
}

TEST_F(AppRun, AClosePausedByAFocusLossStillStopsInOrder)
{
    // The focus loss pauses the MIDlet first; the close must still lead to exactly one destroyApp,
    // after the one pauseApp.
    afterFrames(2, { HostEvent::of(Type::FocusLost), HostEvent::of(Type::Close) });
    EXPECT_EQ(run(sessionOptions(m_backend, m_save.path())), 0);
    std::vector<std::string> events = EventLog::take();
    EXPECT_EQ(countOf(events, "pauseApp"), 1);
    EXPECT_EQ(countOf(events, "destroyApp true"), 1);
    EXPECT_LT(indexOf(events, "pauseApp"), indexOf(events, "destroyApp true"));
    EXPECT_EQ(g_released.load(), g_created.load());
}

TEST_F(AppRun, AFrameLimitEndsTheRunAndTheLastFrameIsWrittenUpright)
{
    LaunchOptions options = sessionOptions(m_backend, m_save.path());
    // Four frames end the run, and the last one is written to framePng.
    options.frameLimit = 4;
    options.framePng = m_save.path() + "/frame.png";
    EXPECT_EQ(run(options), 0);
    EXPECT_GE(m_backend.shownFrames(), 4u);

    // libpng's simplified API: begin_read reads the header, PNG_FORMAT_RGB asks for 3 bytes a
    // pixel, and finish_read fills the buffer, a row stride of 0 meaning packed rows.
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, options.framePng.c_str())) << image.message;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 480u);
    // Packs one pixel as 0xRRGGBB; for (320, 240) the offset is (240 × 640 + 320) × 3 = 461760.
    auto at = [&](int x, int y) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * 640 + x) * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    // The canvas paints the device screen in its colour (0x3366CC, 0x3165CE after RGB565) with
    // a white mark over the device's top left corner (device x 0..9, y 0..19), which stands
    // upright at the bottom left.
    constexpr int kColour = 0x3165CE;
    EXPECT_EQ(at(320, 240), kColour);
    // The white runs over image x 0..19 and y 470..479, so the device's 10-wide, 20-tall corner
    // shows as 20 wide and 10 tall; the four probes sit on and just past its edges.
    EXPECT_EQ(at(0, 479), 0xFFFFFF);
    EXPECT_EQ(at(19, 470), 0xFFFFFF);
    EXPECT_EQ(at(20, 470), kColour);
    EXPECT_EQ(at(0, 469), kColour);
}
