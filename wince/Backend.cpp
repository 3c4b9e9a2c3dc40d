/*
 * Implements the host-independent half of a back-end: a queue of calls for the main thread, a
 * time-sorted script of input events, and the service pass that drives the concrete back-end's
 * hooks. runOnMainThread() runs a call at once on the main thread and otherwise queues it until
 * the next service(); cancelPendingCalls() closes that queue for good. backend() returns the
 * installed back-end through an atomic pointer, falling back to a headless one built on first use.
 */
#include "wince/Backend.h"

#include "wince/HeadlessBackend.h"
#include "wince/Kernel.h"
#include "wince/ScreenOverlay.h"
#include "wince/SingleInstance.h"
#include "wince/User.h"
#include "wince/Window.h"

#include <algorithm>
#include <future>

namespace wince {

Backend::Backend(const BackendConfig& config)
    : m_config(config)
    , m_mainThread(std::this_thread::get_id())
    , m_screen(config.screenWidth, config.screenHeight)
    , m_presentation(config.screenWidth, config.screenHeight)
    , m_input(config.keyProfile, m_presentation)
    , m_startTick(GetTickCount())
{
    m_due.reserve(16);
}

Backend::~Backend()
{
    cancelPendingCalls();
}

void Backend::present(const uint16_t* pixels, int width, int height, int pitchBytes)
{
    m_screen.present(pixels, width, height, pitchBytes);
}

void Backend::service()
{
    // Every step below touches main-thread state, so a service from another thread does nothing.
    if (!onMainThread())
        return;
    runQueuedCalls();
    // A second start of the program asks this one to come forward.
    if (hostWindow() && SingleInstance::takeRaiseRequest())
        applyBringToFront();
    pollHostEvents();
    handleScheduledEvents();
    bool newer = m_screen.takeIfNewer(m_frameGeneration);
    uint64_t overlayGeneration = screenOverlay().generation();
    // Only a newer screen frame counts toward shownFrames(); an overlay-only change is recomposed
    // and shown without counting.
    if (newer || overlayGeneration != m_overlayGeneration) {
        m_overlayGeneration = overlayGeneration;
        m_overlaid = screenOverlay().compose(m_screen.shown(), m_screen.width(), m_screen.height(), m_composed);
        showFrame();
        if (newer)
            ++m_shownFrames;
    }
}

uint32_t Backend::elapsedMs() const
{
    return GetTickCount() - m_startTick;
}

void Backend::schedule(uint32_t afterMs, const HostEvent& event)
{
    std::lock_guard lock(m_scriptMutex);
    // m_scheduled numbers entries so ties on dueMs keep arrival order: upper_bound places a new
    // event after every earlier one due at the same millisecond.
    Scheduled entry { afterMs, m_scheduled++, event };
    auto later = std::upper_bound(m_script.begin(), m_script.end(), entry, [](const Scheduled& a, const Scheduled& b) {
        return a.dueMs < b.dueMs || (a.dueMs == b.dueMs && a.order < b.order);
    });
    m_script.insert(later, entry);
}

size_t Backend::pendingEvents() const
{
    std::lock_guard lock(m_scriptMutex);
    return m_script.size();
}

void Backend::handleScheduledEvents()
{
    uint32_t now = elapsedMs();
    // The kept vector is borrowed for this pass; a service run from inside a handler finds it
    // taken and uses a new one.
    std::vector<HostEvent> due;
    {
        std::lock_guard lock(m_scriptMutex);
        due.swap(m_due);
        // The script is sorted, so the due events are a prefix; they are copied out under the lock
        // and handled unlocked, so a handler may schedule more.
        auto end = std::find_if(m_script.begin(), m_script.end(), [&](const Scheduled& s) { return s.dueMs > now; });
        for (auto it = m_script.begin(); it != end; ++it)
            due.push_back(it->event);
        m_script.erase(m_script.begin(), end);
    }
    for (const HostEvent& event : due)
        m_input.handle(event);
    due.clear();
    std::lock_guard lock(m_scriptMutex);
    // The larger buffer is kept, so a nested service's fresh vector does not replace a grown one.
    if (due.capacity() > m_due.capacity())
        m_due.swap(due);
}

bool Backend::attachWindow(Window& window)
{
    if (!onMainThread() || hostWindow())
        return false;
    window.setVisible(window.style() & WS_VISIBLE);
    if (!openHostWindow(window))
        return false;
    m_hostWindow.store(&window);
    m_input.setWindow(&window);
    // A window shown at creation becomes the active one, as on the device.
    if (window.visible())
        m_input.handle(HostEvent::of(HostEvent::Type::FocusGained));
    return true;
}

void Backend::detachWindow(Window& window)
{
    if (hostWindow() != &window)
        return;
    m_input.setWindow(nullptr);
    m_hostWindow.store(nullptr);
    // The host window is closed only when this runs on the main thread.
    if (onMainThread())
        closeHostWindow();
}

bool Backend::showWindow(Window& window, int command)
{
    bool wasVisible = window.visible();
    if (&window != hostWindow()) {
        // A window that is not the host window only has its flags set: every command but SW_HIDE
        // shows it.
        window.setVisible(command != SW_HIDE);
        window.setMinimized(command == SW_MINIMIZE);
        return wasVisible;
    }
    runOnMainThread([this, command] {
        // Checked again when the call runs, as the window may have been detached while it was
        // queued.
        if (hostWindow())
            applyShow(command);
    });
    return wasVisible;
}

void Backend::bringToFront(Window& window)
{
    if (&window != hostWindow())
        return;
    runOnMainThread([this] {
        if (hostWindow())
            applyBringToFront();
    });
}

Window* Backend::foregroundWindow() const
{
    Window* host = hostWindow();
    if (host && host->visible() && !host->minimized() && host->focused())
        return host;
    return nullptr;
}

int Backend::messageBox(const std::u16string& text, const std::u16string& caption, UINT type)
{
    if (onMainThread())
        return askUser(text, caption, type);
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> result = answer->get_future();
    bool queued = runOnMainThread([this, answer, text, caption, type] { answer->set_value(askUser(text, caption, type)); });
    if (!queued)
        return decliningAnswer(type);
    // Dropping this reference leaves the queued call as the promise's only owner, so a call
    // discarded unrun destroys it unset and get() throws instead of waiting forever.
    answer.reset();
    try {
        return result.get();
    } catch (const std::future_error&) {
        // The call was dropped unanswered: the main thread stopped serving.
        return decliningAnswer(type);
    }
}

void Backend::keyboardEvent(BYTE, DWORD)
{
}

void Backend::cancelPendingCalls()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_callsMutex);
        m_callsCancelled = true;
        // The dropped calls are destroyed after the lock is released, with whatever they captured.
        dropped.swap(m_calls);
    }
}

int Backend::decliningAnswer(UINT type)
{
    switch (type & MB_TYPEMASK) {
    // E.g. MB_YESNO answers IDNO and MB_OKCANCEL, falling to the default, answers IDCANCEL.
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    default: return IDCANCEL;
    }
}

bool Backend::runOnMainThread(std::function<void()> call)
{
    if (onMainThread()) {
        call();
        return true;
    }
    std::lock_guard lock(m_callsMutex);
    if (m_callsCancelled)
        return false;
    m_calls.push_back(std::move(call));
    return true;
}

void Backend::runQueuedCalls()
{
    // Most passes find nothing queued; they return before making a queue of their own, which
    // would allocate every frame.
    std::unique_lock lock(m_callsMutex);
    if (m_calls.empty())
        return;
    // The calls run unlocked from a queue of their own: one may queue more, or serve again.
    std::deque<std::function<void()>> calls;
    calls.swap(m_calls);
    lock.unlock();
    for (auto& call : calls)
        call();
}

namespace {

std::atomic<Backend*> g_backend { nullptr };

Backend& defaultBackend()
{
    static HeadlessBackend instance;
    return instance;
}

}

Backend& backend()
{
    Backend* b = g_backend.load(std::memory_order_acquire);
    // setBackend(nullptr) returns callers to the headless default.
    return b ? *b : defaultBackend();
}

void setBackend(Backend* b)
{
    g_backend.store(b, std::memory_order_release);
}

}
