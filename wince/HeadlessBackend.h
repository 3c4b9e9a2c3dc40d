#pragma once
// The host for tests and CI: no window system. Input comes from a script of host events due at
// virtual times, frames are kept in memory for reading back, dialogs are answered from a script
// and keys handed back to the shell are recorded. Window commands act at once, the way a device
// would respond: a minimised window loses the focus, a window brought forward gains it.

#include "wince/Backend.h"

namespace wince {

class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(const BackendConfig& config = {});
    ~HeadlessBackend() override;

    // Answers for the next questions, in order; when none is left the declining one is given.
    void scriptAnswer(int answer);
    struct Question {
        std::u16string text;
        std::u16string caption;
        UINT type;
    };
    std::vector<Question> questions() const;

    struct KeyHandBack {
        BYTE vk;
        DWORD flags;
    };
    std::vector<KeyHandBack> keyHandBacks() const;
    void keyboardEvent(BYTE vk, DWORD flags) override;

    // The device screen as last shown, top row first (main thread).
    std::vector<uint16_t> shownScreen() const { return shownFrame(); }
    // The host window as a desktop would show it: the turned, scaled picture on black.
    std::vector<uint16_t> windowPicture() const;
    const Presentation& presentation() const { return Backend::presentation(); }

private:
    bool openHostWindow(Window& window) override;
    void closeHostWindow() override;
    void pollHostEvents() override;
    void showFrame() override;
    void applyShow(int command) override;
    void applyBringToFront() override;
    int askUser(const std::u16string& text, const std::u16string& caption, UINT type) override;

    mutable std::mutex m_mutex;
    std::deque<int> m_answers;
    std::vector<Question> m_questions;
    std::vector<KeyHandBack> m_keyHandBacks;
};

}
