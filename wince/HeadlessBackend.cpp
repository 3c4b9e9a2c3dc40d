/*
 * Runs the Backend with no window system. Its host-window hooks do nothing or succeed at once, and
 * window commands are turned directly into focus, minimise and restore events for the input
 * translator. Dialog answers are taken from a queue that tests fill, and each question asked is
 * recorded whether or not an answer is waiting. Keys handed back are recorded in the same way. A
 * single mutex guards these three lists, so the accessors return copies.
 */
#include "wince/HeadlessBackend.h"

#include "wince/Kernel.h"
#include "wince/User.h"
#include "wince/Window.h"

#include <algorithm>

namespace wince {

HeadlessBackend::HeadlessBackend(const BackendConfig& config)
    : Backend(config)
{
}

HeadlessBackend::~HeadlessBackend()
{
    cancelPendingCalls();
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
    // Starts from an all-zero (black) window the size of the host window.
    std::vector<uint16_t> window(static_cast<size_t>(p.windowWidth()) * p.windowHeight(), 0);
    const std::vector<uint16_t>& screen = shownFrame();
    PictureRect r = p.pictureRect();
    // Nothing is drawn before the first frame is shown, or while the picture's origin lies off the
    // window.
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
    // No host events of its own: its input is the script (Backend::schedule).
}

void HeadlessBackend::showFrame()
{
}

void HeadlessBackend::applyShow(int command)
{
    // Hide drops the focus; minimise drops the focus and then minimises; every other command
    // brings the window forward.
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
    // The question is recorded even when the script answers it, so tests can check what was asked.
    m_questions.push_back({ text, caption, type });
    if (m_answers.empty())
        return decliningAnswer(type);
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

}
