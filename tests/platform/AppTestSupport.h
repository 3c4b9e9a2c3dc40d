#pragma once
// A whole platform session for tests: the headless host on virtual time, the demo archive as
// the data folder, a fresh save folder, and a small MIDlet registered under the class name the
// demo app.jad gives ("Quorvex"). The MIDlet shows a canvas that paints the screen in one colour
// and records every event and lifecycle call it receives; optionally it runs a game thread that
// repaints every 50 ms until it is destroyed.

#include "platform/app/Application.h"
#include "platform/app/ApplicationImpl.h"
#include "platform/app/MIDletRegistry.h"
#include "platform/app/PlatformGlobals.h"
#include "platform/app/ProcessStart.h"

#include "platform/lcdui/Canvas.h"
#include "platform/lcdui/Display.h"
#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/MIDlet.h"

#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/Thread.h"
#include "runtime/Throwable.h"
#include "wince/Clock.h"
#include "wince/HeadlessBackend.h"

#include "tools/formats/BarReader.h"
#include "tools/formats/BarWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace app_test {

// The newest picture the headless screen holds.
inline std::vector<uint16_t> screenNow(wince::HeadlessBackend& backend)
{
    std::vector<uint16_t> pixels;
    uint64_t newest = ~uint64_t { 0 };
    backend.screen().copyIfNewer(newest, pixels);
    return pixels;
}

// What the test MIDlet and its canvases saw, in order, across threads.
class EventLog {
public:
    static void add(std::string event)
    {
        std::lock_guard lock(mutex());
        entries().push_back(std::move(event));
    }
    static std::vector<std::string> take()
    {
        std::lock_guard lock(mutex());
        std::vector<std::string> out;
        out.swap(entries());
        return out;
    }
    static std::vector<std::string> peek()
    {
        std::lock_guard lock(mutex());
        return entries();
    }
    static int count(const std::string& event)
    {
        std::lock_guard lock(mutex());
        int n = 0;
        for (const auto& e : entries())
            n += e == event;
        return n;
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& entries()
    {
        static std::vector<std::string> e;
        return e;
    }
};

// Objects of the test classes made and released, so a test can see the final sweep release all.
inline std::atomic<int> g_created { 0 };
inline std::atomic<int> g_released { 0 };

// The screen colour and tag of each canvas: `tag` tells which canvas painted.
class TestCanvas final : public javax_microedition_lcdui_Canvas, public java_lang_Runnable {
public:
    static constexpr int32_t kClassId = 121;

    static TestCanvas* create(int32_t tag, int32_t colour)
    {
        TestCanvas* canvas = tolv::allocObject<TestCanvas>();
        if (!canvas)
            return nullptr;
        canvas->tag = tag;
        canvas->colour = colour;
        ++g_created;
        return canvas;
    }

    void release() override
    {
        EventLog::add("release canvas " + std::to_string(tag));
        ++g_released;
    }
    void* castInterface(int32_t id) override
    {
        return id == java_lang_Runnable::kInterfaceId ? static_cast<java_lang_Runnable*>(this) : nullptr;
    }

    void keyPressed(int32_t code) override
    {
        EventLog::add("keyPressed " + std::to_string(code));
        if (code == raiseOnKey)
            tolv::raiseNew(tolv::exc::IllegalStateException);
    }
    void keyReleased(int32_t code) override { EventLog::add("keyReleased " + std::to_string(code)); }
    void pointerPressed(int32_t x, int32_t y) override { EventLog::add("pointerPressed " + point(x, y)); }
    void pointerReleased(int32_t x, int32_t y) override { EventLog::add("pointerReleased " + point(x, y)); }
    void pointerDragged(int32_t x, int32_t y) override { EventLog::add("pointerDragged " + point(x, y)); }
    void showNotify() override { EventLog::add("showNotify"); }
    void hideNotify() override { EventLog::add("hideNotify"); }
    void paint(javax_microedition_lcdui_Graphics* g) override
    {
        ++paints;
        EventLog::add("paint " + std::to_string(tag));
        g->setColor(colour);
        g->fillRect(0, 0, getWidth(), getHeight());
        // A mark at the device screen's top left corner shows which way the picture stands.
        g->setColor(0xFFFFFF);
        g->fillRect(0, 0, 10, 20);
    }

    // The game thread: a frame every 50 ms until the MIDlet is destroyed.
    void run() override
    {
        while (!stopGameThread.load()) {
            repaint();
            java_lang_Thread::sleep(50);
        }
        EventLog::add("game thread ends");
    }

    static inline std::atomic<bool> stopGameThread { false };
    // keyPressed of this code raises and leaves its exception to the caller.
    static inline int32_t raiseOnKey = 0;

    int32_t tag;
    int32_t colour;
    int32_t paints;

private:
    static std::string point(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }
};

class TestMidlet final : public javax_microedition_midlet_MIDlet {
public:
    static constexpr int32_t kClassId = 125;
    static constexpr int32_t kFirstColour = 0x3366CC;

    static inline bool s_startGameThread = false;

    static javax_microedition_midlet_MIDlet* create()
    {
        TestMidlet* midlet = tolv::allocObject<TestMidlet>();
        if (!midlet)
            return nullptr;
        ++g_created;
        midlet->construct();
        return midlet;
    }

    void release() override
    {
        EventLog::add("release midlet");
        ++g_released;
    }

    void startApp() override
    {
        EventLog::add("startApp");
        if (started)
            return;
        started = 1;
        TestCanvas* canvas = TestCanvas::create(1, kFirstColour);
        javax_microedition_lcdui_Display::getDisplay(this)->setCurrent(canvas);
        if (s_startGameThread) {
            TestCanvas::stopGameThread = false;
            java_lang_Thread* thread = java_lang_Thread::create(canvas);
            thread->start();
        }
    }
    void pauseApp() override { EventLog::add("pauseApp"); }
    void destroyApp(bool unconditional) override
    {
        EventLog::add(unconditional ? "destroyApp true" : "destroyApp false");
        TestCanvas::stopGameThread = true;
    }

    int32_t started;
};

// Bound once for every test file that includes this header.
inline const tolv::ClassRegistrar kTestCanvasBinding = tolv::ClassRegistrar::forClass<TestCanvas>({ TestCanvas::kClassId });
inline const tolv::ClassRegistrar kTestMidletBinding = tolv::ClassRegistrar::forClass<TestMidlet>({ TestMidlet::kClassId });

inline uint16_t rgb565(int32_t rgb)
{
    return static_cast<uint16_t>(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F));
}

// The device screen as a TestCanvas of this colour paints it.
inline std::vector<uint16_t> canvasPicture(int32_t colour)
{
    std::vector<uint16_t> screen(480 * 640, rgb565(colour));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            screen[y * 480 + x] = 0xFFFF;
    return screen;
}

inline std::string demoDataFolder()
{
    return std::filesystem::path(QM_DEMO_ARCHIVE).parent_path().string();
}

class TempFolder {
public:
    TempFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/QmAppTest-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (char* made = mkdtemp(buffer.data()))
            m_path = made;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

inline std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The demo archive's string-constant pool, for archives a test writes itself.
inline std::vector<uint8_t> demoConstants()
{
    return tools::readArchiveEntry(readBytes(QM_DEMO_ARCHIVE), "constants.bin");
}

// Options for a session on `backend` with the demo data and a fresh save folder.
inline LaunchOptions sessionOptions(wince::Backend& backend, const std::string& saveFolder)
{
    LaunchOptions options;
    options.backend = &backend;
    options.dataFolder = demoDataFolder();
    options.saveFolder = saveFolder;
    options.objectsHeapSize = 2 << 20;
    options.movableHeapSize = 4 << 20;
    return options;
}

// A started platform on the headless host. Each test drives the run loop pass by pass.
class PlatformSession : public ::testing::Test {
protected:
    virtual wince::BackendConfig hostConfig() const
    {
        wince::BackendConfig config;
        config.keyProfile = wince::KeyProfile::Device;
        return config;
    }
    virtual bool startGameThread() const { return false; }
    // Where the session's data.bar lies; the demo archive unless a test writes its own.
    virtual std::string dataFolder() { return demoDataFolder(); }

    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(QM_DEMO_ARCHIVE)) << "the demo archive is built by the demo_archive target";
        EventLog::take();
        g_created = 0;
        g_released = 0;
        TestMidlet::s_startGameThread = startGameThread();
        MIDletRegistry::add(u"Quorvex", &TestMidlet::create);
        m_scopedClock = std::make_unique<wince::ScopedClock>(m_clock);
        m_backend = std::make_unique<wince::HeadlessBackend>(hostConfig());
        ASSERT_FALSE(m_save.path().empty());
        m_log = std::make_unique<tolv::LogCapture>();
        LaunchOptions options = sessionOptions(*m_backend, m_save.path());
        options.dataFolder = dataFolder();
        ASSERT_EQ(startPlatform(options), StartResult::Started) << m_log->text();
        m_started = true;
    }

    void TearDown() override
    {
        if (m_started)
            shutdownPlatform();
        m_log.reset();
        m_backend.reset();
        m_scopedClock.reset();
        MIDletRegistry::remove(u"Quorvex");
    }

    ApplicationImpl& impl() { return ApplicationImpl::instance(); }
    Application* application() { return impl().application(); }
    TestCanvas* canvas() { return static_cast<TestCanvas*>(application()->currentDisplayable()); }

    // Passes of the run loop; host events scheduled meanwhile are handled in them.
    void passes(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            impl().idle(5);
    }
    void inject(const wince::HostEvent& event)
    {
        m_backend->inject(event);
        passes();
    }
    // A window point over device pixel (dx, dy).
    void tapDevice(wince::HostEvent::Type type, int dx, int dy)
    {
        int wx = 0, wy = 0;
        m_backend->presentation().deviceToWindow(dx, dy, wx, wy);
        inject({ type, wince::PcKey::None, false, wx, wy });
    }

    wince::VirtualClock m_clock { 5000, 1'700'000'000'000, true };
    std::unique_ptr<wince::ScopedClock> m_scopedClock;
    std::unique_ptr<wince::HeadlessBackend> m_backend;
    std::unique_ptr<tolv::LogCapture> m_log;
    TempFolder m_save;
    bool m_started = false;
};

}
