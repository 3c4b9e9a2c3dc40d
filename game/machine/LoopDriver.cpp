/*
 * Runs the game's frame loop on the caller's thread. The constructor marks the loop as external
 * and clears any earlier ending; the destructor unmarks it. Each step lets the platform make one
 * idle pass, runs cGame::runBegin once, and then runs one frame pass. The exit sequence is called
 * when a pass returns false. StateLog installs itself as GameState's transition observer and
 * records each change until it is destroyed.
 */
#include "game/machine/cGame.h"
#include "game/machine/LoopDriver.h"
#include "game/machine/FrameDriver.h"

#include "game/machine/Quorvex.h"
#include "game/base/GameState.h"

#include "platform/app/ApplicationImpl.h"

#include <cstdio>

GameLoopDriver::GameLoopDriver()
{
    cGame::setExternalLoop(true);
    // A game run by this driver starts with no ending of an earlier one in the process.
    FrameDriver::clearEnding();
}

GameLoopDriver::~GameLoopDriver()
{
    cGame::setExternalLoop(false);
}

bool GameLoopDriver::step()
{
    ApplicationImpl& impl = ApplicationImpl::instance();
    if (!impl.isRunning())
        return false;
    impl.idle(0);
    ++m_steps;
    if (!impl.isRunning())
        return false;
    // After the loop has ended, or while no canvas exists, a step still gives the platform its
    // idle pass. It returns true so that a caller keeps stepping until the platform stops.
    if (m_ended || !Quorvex::game)
        return true;
    if (!m_begun) {
        cGame::runBegin();
        m_begun = true;
    }
    if (!cGame::runPass()) {
        cGame::exitSequence();
        m_ended = true;
    }
    return impl.isRunning();
}

int64_t GameLoopDriver::run(int64_t limit)
{
    int64_t made = 0;
    // The limit is tested before each step, so a limit of 0 or less makes no step and returns 0.
    while (made < limit && step())
        ++made;
    return made;
}

StateLog::StateLog()
{
    GameState::setTransitionObserver([this](int64_t frame, int32_t from, int32_t to, int32_t returnState) {
        m_transitions.push_back({ frame, from, to, returnState });
    });
}

StateLog::~StateLog()
{
    GameState::setTransitionObserver(nullptr);
}

std::vector<int32_t> StateLog::path() const
{
    std::vector<int32_t> states;
    for (const StateTransition& t : m_transitions)
        states.push_back(t.to);
    return states;
}

std::string StateLog::text() const
{
    std::string out;
    char line[96];
    for (const StateTransition& t : m_transitions) {
        // The longest possible line is 76 characters (20 digits for the frame and 11 for each
        // int), so it fits in the 96-byte buffer.
        std::snprintf(line, sizeof line, "frame %lld: %d -> %d (return %d)\n", static_cast<long long>(t.frame), t.from, t.to, t.returnState);
        out += line;
    }
    return out;
}
