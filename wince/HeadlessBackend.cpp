#include "wince/HeadlessBackend.h"

#include "wince/Kernel.h"
#include "wince/User.h"
#include "wince/Window.h"

#include <algorithm>

namespace wince {

HeadlessBackend::HeadlessBackend(const BackendConfig& config)
    : Backend(config)
    , m_startTick(GetTickCount())
{
    m_due.reserve(16);
}

HeadlessBackend::~HeadlessBackend()
{
    cancelPendingCalls();
}

uint32_t HeadlessBackend::elapsedMs() const
{
    return GetTickCount() - m_startTick;
}

void HeadlessBackend::schedule(uint32_t afterMs, const HostEvent& event)
{
    std::lock_guard lock(m_mutex);
    Scheduled entry { afterMs, m_scheduled++, event };
    auto later = std::upper_bound(m_script.begin(), m_script.end(), entry, [](const Scheduled& a, const Scheduled& b) {
        return a.dueMs < b.dueMs || (a.dueMs == b.dueMs && a.order < b.order);
    });
    m_script.insert(later, entry);
}

size_t HeadlessBackend::pendingEvents() const
{
    std::lock_guard lock(m_mutex);
    return m_script.size();
}

void HeadlessBackend::scriptAnswer(int answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

std::vector<HeadlessBackend::Question> HeadlessBackend::questions() const
{
    std::lock_guard lock(m_mutex);
    return m_questions;
}

std::vector<HeadlessBackend::KeyHandBack> HeadlessBackend::keyHandBacks() const
{
    std::lock_guard lock(m_mutex);
    return m_keyHandBacks;
}

void HeadlessBackend::keyboardEvent(BYTE vk, DWORD flags)
{
    std::lock_guard lock(m_mutex);
    m_keyHandBacks.push_back({ vk, flags });
}

std::vector<uint16_t> HeadlessBackend::windowPicture() const
{
    const Presentation& p = presentation();
    std::vector<uint16_t> window(static_cast<size_t>(p.windowWidth()) * p.windowHeight(), 0);
    const std::vector<uint16_t>& screen = shownFrame();
    PictureRect r = p.pictureRect();
    if (screen.empty() || r.x < 0 || r.y < 0)
        return window;
    p.render(screen.data(), p.deviceWidth(), window.data() + static_cast<size_t>(r.y) * p.windowWidth() + r.x, p.windowWidth());
    return window;
}

bool HeadlessBackend::openHostWindow(Window&)
{
    return true;
}

void HeadlessBackend::closeHostWindow()
{
}

void HeadlessBackend::pollHostEvents()
{
    uint32_t now = elapsedMs();
    // The kept vector is borrowed for this poll; a poll run from inside a handler finds it
    // taken and uses a new one.
    std::vector<HostEvent> due;
    {
        std::lock_guard lock(m_mutex);
        due.swap(m_due);
        auto end = std::find_if(m_script.begin(), m_script.end(), [&](const Scheduled& s) { return s.dueMs > now; });
        for (auto it = m_script.begin(); it != end; ++it)
            due.push_back(it->event);
        m_script.erase(m_script.begin(), end);
    }
    for (const HostEvent& event : due)
        input().handle(event);
    due.clear();
    std::lock_guard lock(m_mutex);
    if (due.capacity() > m_due.capacity())
        m_due.swap(due);
}

void HeadlessBackend::showFrame()
{
}

void HeadlessBackend::applyShow(int command)
{
    Window* window = hostWindow();
    using Type = HostEvent::Type;
    switch (command) {
    case SW_HIDE:
        window->setVisible(false);
        input().handle(HostEvent::of(Type::FocusLost));
        break;
    case SW_MINIMIZE:
        input().handle(HostEvent::of(Type::FocusLost));
        input().handle(HostEvent::of(Type::Minimized));
        break;
    default:
        applyBringToFront();
        break;
    }
}

void HeadlessBackend::applyBringToFront()
{
    hostWindow()->setVisible(true);
    input().handle(HostEvent::of(HostEvent::Type::Restored));
    input().handle(HostEvent::of(HostEvent::Type::FocusGained));
}

int HeadlessBackend::askUser(const std::u16string& text, const std::u16string& caption, UINT type)
{
    std::lock_guard lock(m_mutex);
    m_questions.push_back({ text, caption, type });
    if (m_answers.empty())
        return decliningAnswer(type);
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

}
