#pragma once
// Touch input. A stylus point (x, y) of the 480 x 640 portrait screen is stored as (y, 480 - x)
// in the game's 640 x 480 landscape frame, with a pressed or a released flag; the states
// hit-test the stored point in the next frames. In a race, touches on the on-screen control
// markers become key presses and releases at once; on the promotion screen (state 4) they go to
// that screen's action codes.
//
// The pointer of the hit tests is the pressed point while the pressed flag is set, else the
// released point while the released flag is set, else no point. A point is inside a box
// (x, y, w, h) when x < px < x + w and y < py < y + h, both strict.
//
// The canvas's pointer methods only post to the input queue; the game thread stores the points
// here when the frame takes the events (InputEvents, in game/machine).

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct TouchInput {
    static inline tolv::Static<int32_t> pointerX;
    static inline tolv::Static<int32_t> pointerY;
    static inline tolv::Static<int32_t> pointerDownX;
    static inline tolv::Static<int32_t> pointerDownY;
    static inline tolv::Static<int32_t> pointerReleasedX;
    static inline tolv::Static<int32_t> pointerReleasedY;
    static inline tolv::Static<int8_t> pointerPressedFlag;
    static inline tolv::Static<int8_t> pointerReleasedFlag;
    // The stylus at portrait screen point (x, y): put down (also the press-start point), dragged
    // there, or lifted there (the released point). A lift ends with endPress once the frame's
    // control or screen has taken it: no press-start point and no control lit.
    static void pressAt(int32_t x, int32_t y);
    static void dragTo(int32_t x, int32_t y);
    static void releaseAt(int32_t x, int32_t y);
    static void endPress();
    // Race only: key code of the control under the stylus, -1 none.
    static inline tolv::Static<int32_t> touchedControl;
    static void touchControl(int32_t keyCode) { touchedControl = keyCode; }
    // Race only: (highlight frame << 8) | marker element of the touched control, 0 none.
    static inline tolv::Static<int32_t> touchHighlight;
    static void lightControl(int32_t highlight) { touchHighlight = highlight; }
    // Race only: marker points of the current control frame as (x, y) pairs.
    static inline tolv::Static<IntArray*> touchMarkers;
    // Makes the marker list of the layout in use the current one (null: none) and returns it.
    static IntArray* keepMarkers(IntArray* markers)
    {
        touchMarkers = markers;
        return markers;
    }
    static inline tolv::Static<int8_t> touchLayout;

    // Landscape point of a portrait screen point.
    static int32_t landscapeX(int32_t, int32_t y) { return y; }
    static int32_t landscapeY(int32_t x, int32_t) { return 480 - x; }

    // Both flags := 0.
    static void clearPointers();
    // The released point is taken: a state that starts or ends on a release does not see it again.
    static void forgetRelease() { pointerReleasedFlag = 0; }

    // The pointer as defined above; false when there is none.
    static bool pointerPoint(int32_t& px, int32_t& py);
    static bool isPointInRect(int32_t px, int32_t py, int32_t x, int32_t y, int32_t w, int32_t h);
    static bool isPointerInRect(int32_t x, int32_t y, int32_t w, int32_t h);
    static int32_t hitTestRows(int32_t x, int32_t y, int32_t w, int32_t h, int32_t ignored, int32_t stepY, int32_t count);
    static int32_t hitTestGrid(int32_t x, int32_t y, int32_t w, int32_t h, int32_t stepX, int32_t stepY, int32_t count, int32_t skip, int32_t at);
    static int32_t hitTestCentres(IntArray* centres, int32_t half, int32_t dx, int32_t dy);
    static int32_t hitTestPoints(IntArray* points, int32_t halfW, int32_t halfH, int32_t skip, int32_t at);
    static bool isPointerInZone(int32_t zone);
};
