#pragma once
// Key input: MIDP key codes become 15 game keys, each with a hold counter that the game thread
// advances at the end of every frame and copies into a snapshot that the next frame reads.
//
// KeyState, one signed byte per game key: 0 up; n > 0 held, 1 in the frame the press is first
// seen, then +1 per frame up to 126; negative: released since the last end-of-frame update (the
// negated hold count), 0 after it. Only one key is held at a time, except that the '5' key
// stays held while another is pressed. The soft keys count as released one frame after their
// press.
//
// The canvas's keyPressed and keyReleased run on the main thread and only post to the input
// queue; the game thread applies them when the frame takes the events (InputEvents, in
// game/machine), and a release ends in onKeyReleased here.

#include "classlib/util/Hashtable.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct KeyInput {
    static constexpr int32_t kGameKeys = 15;
    static constexpr int32_t kKeyArrayLength = 24;
    static constexpr int32_t kMaxHold = 126;
    static constexpr int32_t kNoKeyCode = -9999;
    // Game keys with a meaning of their own.
    static constexpr int32_t kKeyFive = 5;
    static constexpr int32_t kLeftSoftKey = 13;
    static constexpr int32_t kRightSoftKey = 14;

    static inline tolv::Static<ByteArray*> keyState;
    static inline tolv::Static<ByteArray*> keySnapshot;
    // New key arrays of kKeyArrayLength, all keys up; and the arrays gone again at the end.
    static void createKeyArrays();
    static void dropKeyArrays();
    static inline tolv::Static<int32_t> lastKeyCode;
    static inline tolv::Static<int32_t> lastReleasedKeyCode;
    // Highest game key non-zero / newly pressed at the last update; -1 none.
    static inline tolv::Static<int32_t> heldKey;
    static inline tolv::Static<int32_t> newKey;
    static inline tolv::Static<int32_t> lastPressedKey;
    static inline tolv::Static<int64_t> lastKeyPressTime;
    // No key code pressed or released yet, no game key pressed.
    static void forgetLastKeys();
    // A press of MIDP key code keyCode: kept as the last code; its game key, when not held
    // already, is held from now on and every other key but '5' counts as released.
    static void onKeyPressed(int32_t keyCode);
    // The end of a frame's input, key by key: startHoldUpdate forgets the held and the new key
    // and tells whether both arrays exist; advanceHold(k) copies key k into the snapshot, ends a
    // release seen, or counts a hold on (a first frame makes k the new and the last pressed key
    // at the frame's time; a soft key counts as released from the next frame). It is true when
    // the hold was counted on: the key joins the trick combination.
    static bool startHoldUpdate();
    static bool advanceHold(int32_t key);
    // Built, never consulted: the game keys come from mapKeyCode alone.
    static inline tolv::Static<java_util_Hashtable*> keyTable;
    static inline tolv::Static<java_util_Hashtable*> actionKeyTable;
    // The input recorder; nothing turns it on, so its arrays are never made.
    static inline tolv::Static<int8_t> recording;
    static inline tolv::Static<IntArray*> recordedCodes;
    static inline tolv::Static<Long64Array*> recordedTimes;
    static inline tolv::Static<ByteArray*> recordedKinds;
    static inline tolv::Static<int32_t> recordedCount;
    static inline tolv::Static<int64_t> recordStartTime;

    static int32_t mapKeyCode(int32_t keyCode);
    static void onKeyReleased(int32_t keyCode);
    static void releaseOtherKeys(int32_t keepKey);
    // Every key up in both arrays, without a release being seen.
    static void releaseAllKeys();
    // When both arrays exist, all 24 entries of each := 0.
    static void clearKeyStates();

    static void createKeyTables();
    static void mapKey(int32_t which, int32_t keyCode, int32_t gameKey);
    static void initKeyTables();
    static void recordKeyEvent(int32_t keyCode, int8_t kind, int64_t time);

    // keySnapshot[key], 0 when the arrays are gone or the key is outside them.
    static int32_t snapshotOf(int32_t key);
    // Whether the key is down in the snapshot.
    static bool held(int32_t key) { return snapshotOf(key) > 0; }
};
