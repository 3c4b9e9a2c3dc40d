/*
 * Exercises MessageBoxW and window commands against the headless back-end: answers come from a
 * script queued on the back-end, every question asked is recorded with its text, caption and type,
 * and calls made on another thread take effect only when the main thread pumps. Cancelling the
 * back-end's pending calls releases a waiting caller without recording anything.
 */
#include "HeadlessFixture.h"

#include <thread>

namespace wince::test {

using DialogTest = HeadlessFixture;

TEST_F(DialogTest, QuestionsAreAnsweredFromTheScriptAndRecorded)
{
    m_backend->scriptAnswer(IDYES);
    EXPECT_EQ(MessageBoxW(m_window, u"Do you want to connect to the Internet?", u"Quellmark", MB_YESNO | MB_ICONQUESTION), IDYES);
    // Without a scripted answer, the answer declines.
    EXPECT_EQ(MessageBoxW(m_window, u"second", u"Quellmark", MB_YESNO), IDNO);
    // With nothing scripted, MB_OK answers IDOK and MB_OKCANCEL answers IDCANCEL: each type's
    // declining or only choice.
    EXPECT_EQ(MessageBoxW(nullptr, u"notice", u"Quellmark", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxW(nullptr, u"sure?", u"Quellmark", MB_OKCANCEL), IDCANCEL);
    auto asked = m_backend->questions();
    // Every call is recorded, scripted or not, in the order asked.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].text, u"Do you want to connect to the Internet?");
    EXPECT_EQ(asked[0].caption, u"Quellmark");
    EXPECT_EQ(asked[0].type, MB_YESNO | MB_ICONQUESTION);
}

TEST_F(DialogTest, AQuestionFromAnotherThreadIsAskedOnTheMainThread)
{
    m_backend->scriptAnswer(IDYES);
    std::atomic<int> answer { 0 };
    std::thread game([&] { answer = MessageBoxW(nullptr, u"Möchtest du?", u"Quellmark", MB_YESNO); });
    // The question waits until the main thread pumps.
    while (m_backend->questions().empty()) {
        pump();
        std::this_thread::yield();
    }
    game.join();
    EXPECT_EQ(answer, IDYES);
    EXPECT_EQ(m_backend->questions()[0].text, u"Möchtest du?");
}

TEST_F(DialogTest, AQuestionNobodyWillAskIsDeclined)
{
    std::atomic<int> answer { 0 };
    std::thread game([&] { answer = MessageBoxW(nullptr, u"text", u"Quellmark", MB_YESNO); });
    // Cancelling releases the waiting thread with the declining answer; the question is never
    // recorded, even after a later pump.
    m_backend->cancelPendingCalls();
    game.join();
    EXPECT_EQ(answer, IDNO);
    pump();
    EXPECT_TRUE(m_backend->questions().empty());
}

TEST_F(DialogTest, WindowCommandsFromAnotherThreadWaitForTheMainThread)
{
    // The join returns before any pump, so the minimize is only queued and the window stays in the
    // foreground until pump() runs it.
    std::thread([window = m_window] { ShowWindow(window, SW_MINIMIZE); }).join();
    EXPECT_EQ(GetForegroundWindow(), m_window);
    EXPECT_EQ(pumped(), (std::vector<Recorded> {
                            { WM_ACTIVATE, WA_INACTIVE, 0 },
                            { WM_KILLFOCUS, 0, 0 },
                            { WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(480, 640) },
                        }));
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

}
