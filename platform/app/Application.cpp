/*
 * Drives the MIDlet from the platform's thread. Every call into managed code is followed by
 * dropEscapedException, so a pending exception never leaks into the next call. The MIDlet, current
 * Displayable, screen Image and screen Graphics live only in the runtime's root slots, read
 * through rootValue, which gives null without a runtime. init must run first; teardown runs close,
 * then the joining of runtime threads, then finishClose. Pause causes are kept as bits, so the
 * MIDlet's startApp runs again only once every cause has been undone.
 */
#include "platform/app/Application.h"

#include "platform/app/ApplicationImpl.h"
#include "platform/app/MIDletRegistry.h"
#include "platform/app/StartupReport.h"

#include "platform/lcdui/Displayable.h"
#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "platform/lcdui/MIDlet.h"

#include "classlib/io/ProductPaths.h"
#include "classlib/io/ShownText.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "wince/Utf16.h"

using Displayable = javax_microedition_lcdui_Displayable;
using Graphics = javax_microedition_lcdui_Graphics;
using Image = javax_microedition_lcdui_Image;
using MIDlet = javax_microedition_midlet_MIDlet;

namespace {

// An exception that escapes an event or lifecycle method has no caller that could handle it:
// it is reported and dropped, so it cannot surface in whatever runs next on this thread.
void dropEscapedException(const char* where)
{
    if (!tolv::exceptionPending())
        return;
    tolv::log("Application: an exception escaped %s", where);
    tolv::clearPendingException();
}

}

Application* Application::instance()
{
    return ApplicationImpl::instance().application();
}

Application::~Application() = default;

bool Application::init(const tolv::RuntimeConfig& config)
{
    // Pause state is reset so a new session starts unpaused.
    m_paused = false;
    m_pauseReasons = 0;
    // Null on failure; root reads then give null, and the methods that write roots check m_runtime
    // first.
    m_runtime = tolv::Runtime::create(config);
    if (!m_runtime)
        return false;
    tolv::log("Application::init");
    return true;
}

bool Application::startApp()
{
    if (!m_runtime)
        return false;
    // The program runs its game's MIDlet whatever app.jad says: a missing or damaged descriptor
    // only leaves the application properties empty (the MIDlet's constructor reads them).
    MIDletRegistry::Factory factory = MIDletRegistry::find(kGameMidletClass);
    if (!factory) {
        reportStartupFailure("there is no game to run: this build holds no MIDlet \"%s\"", tolv::shownText(std::u16string_view(kGameMidletClass)).c_str());
        return false;
    }
    // The constructor runs here and may read the descriptor through the reader ApplicationImpl
    // installed before this call.
    MIDlet* midlet = factory();
    // Dropped before the null check, so a constructor that threw but still returned an object goes
    // on to run.
    dropEscapedException("the MIDlet's constructor");
    if (!midlet) {
        reportStartupFailure("the MIDlet \"%s\" could not be created", tolv::shownText(std::u16string_view(kGameMidletClass)).c_str());
        return false;
    }
    // Rooted before startApp, so a collection during startApp keeps the MIDlet.
    root(kMidlet) = midlet;
    MIDlet::midletRoot = midlet;
    tolv::log("Application::startApp");
    midlet->startApp();
    dropEscapedException("startApp");
    // True even when startApp threw; that exception is only logged.
    return true;
}

void Application::setScreenImage(Image* image)
{
    if (!m_runtime)
        return;
    // The image is rooted before Graphics::create allocates, so a collection during that
    // allocation keeps it.
    root(kScreenImage) = image;
    tolv::log("m_screenGraphics");
    Graphics* graphics = Graphics::create(image);
    root(kScreenGraphics) = graphics;
}

bool Application::canNotify() const
{
    // Pause and resume notifications need both a MIDlet and a current Displayable.
    return midlet() && currentDisplayable();
}

void Application::pause(PauseReason reason)
{
    // With no MIDlet or nothing on screen there is nothing to pause, and nothing to undo later.
    if (!canNotify())
        return;
    // The cause is recorded even when the MIDlet is already paused, so each cause needs its own
    // resume.
    m_pauseReasons |= reason;
    if (m_paused)
        return;
    midlet()->pauseApp();
    dropEscapedException("pauseApp");
    // Re-read after pauseApp, which may have changed the current Displayable.
    if (Displayable* displayable = currentDisplayable())
        displayable->hideNotify();
    dropEscapedException("hideNotify");
    // Set even when pauseApp or hideNotify threw, so the last resume still calls startApp.
    m_paused = true;
}

void Application::resume(uint8_t reasons)
{
    // Example: causes 5 (power and focus); resume(1) leaves 4, so the MIDlet stays paused;
    // resume(4) then clears it and calls startApp.
    if (!(m_pauseReasons & reasons))
        return;
    m_pauseReasons &= static_cast<uint8_t>(~reasons);
    // Nothing more happens while another cause remains, if pause never reached the MIDlet, or if
    // the MIDlet or Displayable is gone.
    if (m_pauseReasons != 0 || !m_paused || !canNotify())
        return;
    midlet()->startApp();
    dropEscapedException("startApp");
    if (Displayable* displayable = currentDisplayable())
        displayable->showNotify();
    dropEscapedException("showNotify");
    m_paused = false;
}

void Application::paint()
{
    Image* image = screenImage();
    Graphics* graphics = screenGraphics();
    if (!image || !graphics)
        return;
    int32_t width = image->width;
    int32_t height = image->height;
    if (Displayable* displayable = currentDisplayable()) {
        // translate is relative, so adding the negated current offsets brings the origin back to
        // 0,0 whatever the previous paint left.
        graphics->translate(-graphics->getTranslateX(), -graphics->getTranslateY());
        graphics->setClip(0, 0, width, height);
        graphics->setColor(0xFFFFFF);
        displayable->paint(graphics);
        dropEscapedException("paint");
        // Asked after every paint; the collector's throttle lets it run at most once in
        // ObjectManager::kThrottleMs.
        getObjectManager()->gc(GcFlags::Throttled);
    }
    // Re-read: the collection may have run, and the Displayable may have changed the roots.
    if (Graphics* g = screenGraphics())
        g->setClip(0, 0, width, height);
}

void Application::keyPressed(int32_t keyCode)
{
    // With no current Displayable, the event is dropped; the same holds for every event below.
    if (Displayable* displayable = currentDisplayable()) {
        displayable->keyPressed(keyCode);
        dropEscapedException("keyPressed");
    }
}

void Application::keyReleased(int32_t keyCode)
{
    if (Displayable* displayable = currentDisplayable()) {
        displayable->keyReleased(keyCode);
        dropEscapedException("keyReleased");
    }
}

void Application::pointerPressed(int32_t x, int32_t y)
{
    if (Displayable* displayable = currentDisplayable()) {
        displayable->pointerPressed(x, y);
        dropEscapedException("pointerPressed");
    }
}

void Application::pointerReleased(int32_t x, int32_t y)
{
    if (Displayable* displayable = currentDisplayable()) {
        displayable->pointerReleased(x, y);
        dropEscapedException("pointerReleased");
    }
}

void Application::pointerDragged(int32_t x, int32_t y)
{
    if (Displayable* displayable = currentDisplayable()) {
        displayable->pointerDragged(x, y);
        dropEscapedException("pointerDragged");
    }
}

void Application::close()
{
    tolv::log("Application::close");
    // Without a runtime there is no MIDlet to destroy.
    if (m_runtime)
        destoryMIDlet();
}

void Application::destoryMIDlet()
{
    tolv::log("Application::destoryMIDlet");
    MIDlet* m = m_runtime ? midlet() : nullptr;
    if (!m) {
        tolv::log("m_midlet is already NULL.");
        return;
    }
    // true is the unconditional form: the MIDlet is destroyed whatever it answers.
    m->destroyApp(true);
    dropEscapedException("destroyApp");
}

void Application::finishClose()
{
    if (!m_runtime)
        return;
    // The roots are cleared first, so the final sweep in Runtime::close can free these objects.
    root(kScreenImage) = nullptr;
    root(kScreenGraphics) = nullptr;
    root(kMidlet) = nullptr;
    root(kDecodeBuffer) = nullptr;
    // The final sweep leaves the world stopped: it may only run with no other thread left.
    if (m_runtime->threads().othersCount() > 0) {
        tolv::log("Application::close: runtime threads are still running; the final collection is skipped");
        // m_runtime stays set, so the Application still reports a runtime.
        return;
    }
    // m_runtime is then null, so every later call sees no runtime.
    m_runtime->close();
    m_runtime = nullptr;
}

MIDlet* Application::midlet() const
{
    return static_cast<MIDlet*>(rootValue(kMidlet));
}

Displayable* Application::currentDisplayable() const
{
    return static_cast<Displayable*>(rootValue(kCurrentDisplayable));
}

void Application::setCurrentDisplayable(Displayable* displayable)
{
    // Ignored without a runtime, since root needs one.
    if (m_runtime)
        root(kCurrentDisplayable) = displayable;
}

Image* Application::screenImage() const
{
    return static_cast<Image*>(rootValue(kScreenImage));
}

Graphics* Application::screenGraphics() const
{
    return static_cast<Graphics*>(rootValue(kScreenGraphics));
}
