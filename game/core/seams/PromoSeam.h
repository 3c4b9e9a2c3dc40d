#pragma once
// Seam to the promotion screen (Bazaro): its set-up, its screen step and painter, and the touch
// statics that the pointer handlers write while it shows (game state 4).

#include "game/core/seams/Seam.h"

class Object;
class String;

struct PromoSeam {
    struct Hooks {
        std::function<void(Object*, Object*, int32_t, int32_t, Object*)> initialize;
        std::function<bool()> isAvailable;
        std::function<void(String*, int32_t)> enter;
        std::function<bool(int32_t)> update;
        std::function<void()> paint;
        std::function<bool()> hasEntry;
        std::function<void()> markLeaving;
        std::function<void()> openPendingLink;
        std::function<int32_t(int32_t, int32_t)> actionAtPoint;
        std::function<void(int32_t)> touchPressed;
        std::function<void()> touchDragged;
        std::function<void(int32_t)> touchReleased;
    };
    static Hooks& hooks();

    // Bazaro::initialize (midlet, display, width, height, listener).
    static void initialize(Object* midlet, Object* display, int32_t width, int32_t height, Object* listener)
    {
        seam::call(hooks().initialize, "promotion", "Bazaro::initialize", midlet, display, width, height, listener);
    }
    // Bazaro's enabled flag and Bazaro::countAvailable > 0; false while unavailable.
    static bool isAvailable() { return seam::call(hooks().isAvailable, "promotion", "Bazaro::countAvailable", false); }
    // Bazaro::enter (text, entryIndex): the screen's touch statics cleared, opened on the entry,
    // the page offset from the list base, the store probe, the first available entry selected.
    static void enter(String* text, int32_t entry) { seam::call(hooks().enter, "promotion", "Bazaro::enter", text, entry); }
    // true (closed) while unavailable.
    static bool update(int32_t action) { return seam::call(hooks().update, "promotion", "Bazaro::update", true, action); }
    // Bazaro::paint on cGame::currentGraphics.
    static void paint() { seam::call(hooks().paint, "promotion", "Bazaro::paint"); }
    static bool hasEntry() { return seam::call(hooks().hasEntry, "promotion", "Bazaro::hasEntry", false); }
    // The leave flag := 1.
    static void markLeaving() { seam::call(hooks().markLeaving, "promotion", "Bazaro leave flag"); }
    // Screen state := 7 and pending link := the link entry.
    static void openPendingLink() { seam::call(hooks().openPendingLink, "promotion", "Bazaro pending link"); }
    // 0 (no action) while unavailable.
    static int32_t actionAtPoint(int32_t x, int32_t y)
    {
        return seam::call(hooks().actionAtPoint, "promotion", "Bazaro::actionAtPoint", int32_t { 0 }, x, y);
    }
    // A press on an action: the touch row remembered in touch-select mode, pressed action := a.
    static void touchPressed(int32_t action) { seam::call(hooks().touchPressed, "promotion", "Bazaro touch press", action); }
    // A drag: pending tap action, pressed action and drag flag := 0.
    static void touchDragged() { seam::call(hooks().touchDragged, "promotion", "Bazaro touch drag"); }
    // A release: a non-zero action becomes the pending tap with its tap flags; pressed action,
    // drag value and drag flag := 0.
    static void touchReleased(int32_t action) { seam::call(hooks().touchReleased, "promotion", "Bazaro touch release", action); }
};
