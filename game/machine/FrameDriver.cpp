/*
 * Runs one game frame. It hands the queued input to the input handlers, tracks resume, frame time
 * and key idleness, runs the state machine, and copies the back buffer to the screen in rotated
 * tiles. An IOException left by the state machine is taken as damaged data: it records the
 * loader's refusal as the ending, and later frames only paint a stop screen until a press or
 * kStopShowMs ends the game. Any other exception records a fault and moves straight to the end
 * state. The ending's status and reason live outside the managed heap for exitStatus and
 * endReason.
 */
#include "game/machine/cGame.h"
#include "game/machine/FrameDriver.h"

#include "game/base/HalvixPlayer.h"
#include "game/machine/InputQueue.h"
#include "game/base/GameTables.h"
#include "game/base/KeyInput.h"
#include "game/base/LifecycleStatics.h"
#include "game/machine/StateMachine.h"
#include "game/base/GameState.h"
#include "game/machine/InputEvents.h"
#include "game/base/PackReader.h"
#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/TextRenderer.h"

#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/Log.h"
#include "runtime/System.h"
#include "runtime/Throwable.h"

#include <algorithm>
#include <string>
#include <vector>

using Graphics = javax_microedition_lcdui_Graphics;

namespace {

// The events of one frame; kept between frames so taking them does not allocate each time.
std::vector<InputEvent>& frameEvents()
{
    static std::vector<InputEvent> events;
    return events;
}

// The ending of the game, outside the managed heap.
struct Ending {
    // Zero until endByException or endByFault sets kExitDamagedData or kExitFault; clearEnding
    // resets it.
    int status = 0;
    std::string reason;
};

Ending& ending()
{
    static Ending e;
    return e;
}

// The stop screen clears and paints over this whole area of the back buffer.
constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
constexpr int32_t kStopMargin = 24;
constexpr int32_t kStopTextColour = 0xFFFFFF;
constexpr int32_t kStopHeadingColour = 0xFFC040;
const char16_t kStopHeading[] = u"The game cannot go on: its data is damaged.";
const char16_t kStopHint[] = u"Tap the screen or press a key to close it.";
const char16_t kStopUnnamed[] = u"A loader refused the game's data (the log tells which).";

// `text` broken at spaces into lines of at most `width` pixels (a word wider than that is cut).
std::vector<std::u16string> wrapLines(const std::u16string& text, int32_t width)
{
    lcdui::TextRenderer& renderer = lcdui::TextRenderer::shared();
    std::vector<std::u16string> lines;
    std::u16string line;
    size_t at = 0;
    while (at < text.size()) {
        // A run of spaces yields empty words, and each one adds a single space to a line that is
        // not empty.
        size_t space = text.find(u' ', at);
        std::u16string word = text.substr(at, space == std::u16string::npos ? std::u16string::npos : space - at);
        at = space == std::u16string::npos ? text.size() : space + 1;
        std::u16string joined = line.empty() ? word : line + u' ' + word;
        if (renderer.width(joined) <= width) {
            line = joined;
            continue;
        }
        // A word that does not fit after the current line starts a new one; if the word alone is
        // still too wide, the loop below cuts it into pieces that each fit.
        if (!line.empty())
            lines.push_back(line);
        line.clear();
        for (char16_t c : word) {
            // The empty-line test puts at least one character on each line, so a glyph wider than
            // the limit still advances.
            if (!line.empty() && renderer.width(line + c) > width) {
                lines.push_back(line);
                line.clear();
            }
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

void drawLine(javax_microedition_lcdui_Graphics* g, const std::u16string& text, int32_t y)
{
    // Nothing is drawn when no String could be made.
    if (String* s = tolv::newString(std::u16string_view(text)))
        g->drawString(s, kStopMargin, y, javax_microedition_lcdui_Graphics::TOP | javax_microedition_lcdui_Graphics::LEFT);
}

}

int FrameDriver::exitStatus() { return ending().status; }

std::string FrameDriver::endReason() { return ending().reason; }

void FrameDriver::clearEnding()
{
    ending() = Ending {};
    stopMessage = nullptr;
    stopShownMs = 0;
}

void FrameDriver::paintStopScreen(Graphics* g, String* message)
{
    if (!g)
        return;
    // The clip is reset so that one left by earlier drawing cannot hide part of the stop screen.
    g->setClip(0, 0, kScreenWidth, kScreenHeight);
    g->setColor(0);
    g->fillRect(0, 0, kScreenWidth, kScreenHeight);
    // The height is clamped to at least 1 so lines always advance, with 4 pixels of spacing added.
    const int32_t lineHeight = std::max(lcdui::TextRenderer::shared().height(), 1) + 4;
    const int32_t width = kScreenWidth - 2 * kStopMargin;
    int32_t y = kStopMargin;
    g->setColor(kStopHeadingColour);
    for (const std::u16string& line : wrapLines(kStopHeading, width)) {
        drawLine(g, line, y);
        y += lineHeight;
    }
    y += lineHeight;
    g->setColor(kStopTextColour);
    std::u16string text = message ? message->toU16String() : std::u16string(kStopUnnamed);
    for (const std::u16string& line : wrapLines(text, width)) {
        // Leaves room for the hint at the bottom, e.g. with a lineHeight of 20 no message line
        // starts below y 420, while the hint sits at 436.
        if (y > kScreenHeight - 3 * lineHeight)
            break;
        drawLine(g, line, y);
        y += lineHeight;
    }
    drawLine(g, kStopHint, kScreenHeight - kStopMargin - lineHeight);
}

void FrameDriver::takeQueuedInput()
{
    std::vector<InputEvent>& events = frameEvents();
    InputQueue::game().takeForFrame(events);
    for (const InputEvent& e : events) {
        switch (e.kind) {
        case InputEvent::Kind::KeyPressed:
            InputEvents::onKeyPressed(e.a);
            break;
        case InputEvent::Kind::KeyReleased:
            InputEvents::onKeyReleased(e.a);
            break;
        case InputEvent::Kind::PointerPressed:
            InputEvents::onPointerPressed(e.a, e.b);
            break;
        case InputEvent::Kind::PointerDragged:
            InputEvents::onPointerDragged(e.a, e.b);
            break;
        case InputEvent::Kind::PointerReleased:
            InputEvents::onPointerReleased(e.a, e.b);
            break;
        case InputEvent::Kind::Resume:
            cGame::applyResume(e.time);
            break;
        case InputEvent::Kind::Hide:
            cGame::applyHide();
            break;
        case InputEvent::Kind::Show:
            cGame::applyShow(e.time);
            break;
        }
        // Input handling raises nothing the frame could act on; a stray exception must not be
        // taken for one of the state machine's.
        if (tolv::exceptionPending()) {
            tolv::log("FrameDriver: an exception of the input handling was dropped");
            tolv::clearPendingException();
        }
    }
}

void FrameDriver::runFrame(Graphics* screen)
{
    GameState::countPaintCall();
    // The paint call is counted even when the frame does no work.
    if (!LifecycleStatics::running || LifecycleStatics::isPaused())
        return;
    // stopMessage is null when the loader left no refusal, so the status test keeps the stop
    // screen in that case too.
    if (stopMessage || ending().status == kExitDamagedData) {
        runStopFrame(screen);
        return;
    }
    takeQueuedInput();

    // Read and then acknowledged, so a resume acts on one frame only.
    const bool resumed = LifecycleStatics::resumed != 0;
    LifecycleStatics::resumeSeen();
    if (resumed) {
        if (GameState::gameState < GameState::kStatePauseMenu) {
            HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Resume);
            if (java_lang_Throwable* failure = tolv::exceptionPending()) {
                failure->printStackTrace();
                tolv::clearPendingException();
            }
        }
        // Restarting the frame clock here keeps the time spent suspended out of this frame's
        // delta.
        previousFrameTime = java_lang_System::currentTimeMillis();
    }

    int64_t now = java_lang_System::currentTimeMillis();
    LifecycleStatics::frameBeganAt(now);
    // e.g. a frame at 10050 ms after one at 10000 ms gives a delta of 50.
    const int32_t delta = static_cast<int32_t>(now - previousFrameTime);
    previousFrameTime = now;
    totalTime += delta;
    GameState::beginFrame(resumed, delta, GameTables::backBufferGraphics);

    bool released = false;
    // Idle time restarts when any key from 1 to kRightSoftKey has a negative snapshot; otherwise
    // it grows by delta and restarts past 2000 ms, e.g. 1990 + 50 = 2040 becomes 0.
    for (int32_t k = 1; k <= KeyInput::kRightSoftKey; ++k)
        released = released || KeyInput::snapshotOf(k) < 0;
    if (released)
        idleTime = 0;
    else
        idleTime += delta;
    if (idleTime > 2000)
        idleTime = 0;

    // A refusal of this frame is the one a stop would show.
    PackReader::forgetRefusal();
    StateMachine::runStateMachine();

    // A failed frame is not blitted here; endByException blits only the damaged-data stop screen.
    if (tolv::exceptionPending())
        endByException(screen);
    else
        blitBackBuffer(screen);

    // Measured from the time recorded by frameBeganAt, so it covers input, the state machine and
    // the blit.
    frameWorkTime = java_lang_System::currentTimeMillis() - LifecycleStatics::frameTime;
    InputEvents::updateKeyHold();
    GameState::endFrame();
}

void FrameDriver::endByException(Graphics* screen)
{
    java_lang_Throwable* failure = tolv::exceptionPending();
    const int32_t state = GameState::gameState;
    // Only an IOException is treated as damaged data; every other exception ends the game as a
    // fault.
    if (tolv::instanceOf(failure, tolv::exc::IOException)) {
        String* refusal = PackReader::lastRefusal;
        tolv::clearPendingException();
        std::string line = refusal ? refusal->toUtf8() : std::string("a loader refused the game's data (see the log)");
        tolv::log("FrameDriver: the game stops in game state %d: its data is damaged: %s", state, line.c_str());
        ending().status = kExitDamagedData;
        ending().reason = "the game stopped because its data is damaged: " + line;
        // The refusal is kept so the following stop frames keep showing the same message.
        stopMessage = refusal;
        stopShownMs = 0;
        HalvixPlayer::stopAll();
        // Nothing the sounds raise while stopping concerns the stop.
        tolv::clearPendingException();
        paintStopScreen(GameTables::backBufferGraphics, refusal);
        // Blitted at once, so the stop screen appears in the very frame that failed.
        blitBackBuffer(screen);
        return;
    }
    endByFault();
}

void FrameDriver::endByFault()
{
    java_lang_Throwable* failure = tolv::exceptionPending();
    // Does nothing when no exception is pending.
    if (!failure)
        return;
    const int32_t state = GameState::gameState;
    Class* type = StaticClass::classById(failure->classId);
    const char* name = type && type->name() ? type->name() : "an exception";
    tolv::log("FrameDriver: an exception left game state %d (step %d, load step %d); the game ends",
              state, static_cast<int32_t>(GameState::subState), static_cast<int32_t>(GameState::loadStep));
    failure->printStackTrace();
    tolv::clearPendingException();
    ending().status = kExitFault;
    ending().reason = std::string("the game ended by a fault: ") + name + " in game state " + std::to_string(state)
        + " (the log holds its stack trace)";
    // The recorded status and reason survive the move to the end state.
    GameState::setState(GameState::kStateEnd);
}

void FrameDriver::runStopFrame(Graphics* screen)
{
    std::vector<InputEvent>& events = frameEvents();
    InputQueue::game().takeForFrame(events);
    bool dismissed = false;
    for (const InputEvent& e : events)
        // A press, not a release: the end of a tap begun before the stop must not close it unseen.
        dismissed = dismissed || e.kind == InputEvent::Kind::KeyPressed || e.kind == InputEvent::Kind::PointerPressed;
    const int64_t now = java_lang_System::currentTimeMillis();
    // Clamped at zero, so a clock that steps backwards cannot shorten how long the stop screen has
    // been shown.
    stopShownMs += std::max<int64_t>(0, now - previousFrameTime);
    previousFrameTime = now;
    paintStopScreen(GameTables::backBufferGraphics, stopMessage);
    // Anything raised while painting is dropped, so the stop frames never turn into a fault.
    tolv::clearPendingException();
    blitBackBuffer(screen);
    // Ends the game on the first press or once kStopShowMs of display time has built up.
    if (dismissed || stopShownMs >= kStopShowMs)
        GameState::setState(GameState::kStateEnd);
}

void FrameDriver::blitBackBuffer(Graphics* screen)
{
    // A null screen gets nothing drawn.
    if (!tolv::nullCheck(screen))
        return;
    javax_microedition_lcdui_Image* back = GameTables::backBufferImage;
    // Each source tile is rotated by kTransRot90 and placed at (400 - y, x), so source rows become
    // destination columns, e.g. the tile at x 80, y 0 lands at (400, 80).
    for (int32_t y = 0; y <= 400; y += kTile) {
        for (int32_t x = 0; x <= 560; x += kTile)
            screen->drawRegion(back, x, y, kTile, kTile, kTransRot90, 400 - y, x, 0);
    }
}
