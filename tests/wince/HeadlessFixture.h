#pragma once
// A main window on the headless back-end, on virtual time, whose window procedure records
// every message it is handed.

#include "wince/Clock.h"
#include "wince/HeadlessBackend.h"
#include "wince/User.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace wince::test {

struct Recorded {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;

    bool operator==(const Recorded&) const = default;
};

inline void PrintTo(const Recorded& r, std::ostream* os)
{
    *os << "{0x" << std::hex << r.message << ", " << std::dec << r.wParam << ", 0x" << std::hex << r.lParam << std::dec << "}";
}

class HeadlessFixture : public ::testing::Test {
protected:
    static std::vector<Recorded>& log();
    // The recording window procedure; tests may add a reaction to one message.
    static LRESULT proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static inline LRESULT (*s_reaction)(HWND, UINT, WPARAM, LPARAM) = nullptr;

    virtual BackendConfig config() const { return {}; }

    void SetUp() override;
    void TearDown() override;

    // Dispatches every waiting message; WM_QUIT is recorded, not dispatched.
    void pump();
    // Pumps and returns what the window procedure saw, clearing the record.
    std::vector<Recorded> pumped();

    VirtualClock m_clock { 1000 };
    std::unique_ptr<ScopedClock> m_scopedClock;
    std::unique_ptr<HeadlessBackend> m_backend;
    std::unique_ptr<ScopedBackend> m_scopedBackend;
    HWND m_window = nullptr;
};

}
