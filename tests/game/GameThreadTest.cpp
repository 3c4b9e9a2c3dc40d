// The game on its own thread, as the program runs it: the main thread only pumps host events
// while the game thread boots, answers, reaches the exit and ends the program.

#include "tests/game/GameSessionFixture.h"

#include "platform/app/Application.h"

#include <chrono>

class GameThreadSession : public GameSession {
protected:
    bool useLoopDriver() const override { return false; }

    void installFakes() override
    {
        GameSession::installFakes();
        // Every question is answered yes at once, and the menu asks to leave.
        FrontEndSeam::hooks().paintMessageScreen = [] { cGame::messageAnswer = 1; };
        FrontEndSeam::hooks().paintMessageBox = [](int32_t, int32_t) { cGame::messageAnswer = 1; };
        FrontEndSeam::hooks().runMainMenu = [](bool) { cGame::setState(cGame::kStateExitConfirm); };
    }
};

TEST_F(GameThreadSession, TheGameThreadRunsFromBootToTheEndOfTheProgram)
{
    ApplicationImpl& impl = ApplicationImpl::instance();
    // The passes take no virtual time of their own; the game thread's loads take real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int pass = 0; impl.isRunning() && std::chrono::steady_clock::now() < deadline; ++pass) {
        // The title waits for a tap; taps elsewhere are ignored.
        if (pass % 40 == 0)
            tap(320, 240);
        impl.idle(5);
    }
    EXPECT_FALSE(impl.isRunning());
    EXPECT_EQ(impl.exitCode(), 0);
    // The shutdown joins the game thread; only then is its state log complete.
    shutdownPlatform();
    m_started = false;
    EXPECT_EQ(m_states->path(), (std::vector<int32_t> { 1, 2, 8, 10, 12, 13, 11, 0, -1 })) << m_states->text();
    // The exit saved the answer to the sound question: the record file in the save folder has
    // the record's marker and both sound switches on.
    bool saved = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_save.path())) {
        if (!entry.is_regular_file())
            continue;
        std::vector<uint8_t> bytes = game_test::fileBytes(entry.path().string());
        if (bytes.size() > 3 && bytes[0] == 0x22)
            saved |= bytes[2] == 1 && bytes[3] == 1;
    }
    EXPECT_TRUE(saved);
}
