// The game on its own thread, as the program runs it: the main thread only pumps host events
// while the game thread boots, answers, reaches the exit and ends the program.

#include "tests/game/GameSessionFixture.h"

#include "game/frontend/MessageBox.h"
#include "platform/app/Application.h"

#include <chrono>

class GameThreadSession : public GameSession {
protected:
    bool useLoopDriver() const override { return false; }
    // Without the promotion the main menu's items are known before the game runs: items 3 and 4
    // (the promotion's) are hidden, so the exit item (8) has the seventh marker.
    std::vector<uint8_t> archive() const override { return game_test::archiveWithoutPromotion(); }
};

TEST_F(GameThreadSession, TheGameThreadRunsFromBootToTheEndOfTheProgram)
{
    ApplicationImpl& impl = ApplicationImpl::instance();
    constexpr size_t kExitPosition = 6;
    std::vector<std::pair<int32_t, int32_t>> items = game_test::menuItemPoints(archive());
    ASSERT_GT(items.size(), kExitPosition);
    const auto [exitX, exitY] = items[kExitPosition];
    // Taps at two places by turns, each harmless where it does not answer: the yes answer (the
    // sound question, the exit confirmation) and the main menu's exit item, right of the answers;
    // either leaves the title. The passes take no virtual time of their own; the game thread's
    // loads take real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The question ignores the stylus for its first frames, and a release after a press it
    // ignored answers for the preselected button: the taps begin once the question listens
    // (the game thread's frames keep their own pace, whatever virtual time the pumping here
    // moves on).
    while (impl.isRunning() && !(GameState::gameState == GameState::kStateSoundQuestion && MessageBox::messageFrames >= kMessageDeafFrames + 1)
           && std::chrono::steady_clock::now() < deadline)
        impl.idle(5);
    for (int pass = 0; impl.isRunning() && std::chrono::steady_clock::now() < deadline; ++pass) {
        if (pass % 80 == 0)
            tap(kYesX + kAnswerW / 2, kYesY + kAnswerH / 2);
        else if (pass % 80 == 40)
            tap(exitX, exitY);
        impl.idle(5);
    }
    EXPECT_FALSE(impl.isRunning());
    EXPECT_EQ(impl.exitCode(), 0);
    // The shutdown joins the game thread; only then is its state log complete.
    shutdownPlatform();
    m_started = false;
    // The main menu enters the exit confirmation (11) directly, without a transition.
    EXPECT_EQ(m_states->path(), (std::vector<int32_t> { 1, 2, 8, 10, 12, 13, 0, -1 })) << m_states->text();
    // The exit saved the answer to the sound question: the record file in the save folder has
    // the record's marker and both sound switches on.
    bool saved = false;
    std::string files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_save.path())) {
        if (!entry.is_regular_file())
            continue;
        std::vector<uint8_t> bytes = game_test::fileBytes(entry.path().string());
        files += entry.path().filename().string() + " (" + std::to_string(bytes.size()) + " bytes";
        for (size_t i = 0; i < bytes.size() && i < 4; ++i)
            files += " " + std::to_string(bytes[i]);
        files += ")\n";
        if (bytes.size() > 3 && bytes[0] == 0x22)
            saved |= bytes[2] == 1 && bytes[3] == 1;
    }
    EXPECT_TRUE(saved) << files << m_log->text();
}
