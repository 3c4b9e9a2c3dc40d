/*
 * Turns key codes into game-key indices and keeps the two per-key byte arrays. Presses and
 * releases write the live keyState; the end-of-frame pass (startHoldUpdate, then advanceHold key
 * by key) copies each entry into keySnapshot while counting holds on and ending releases. A press
 * sets an entry to 1 and a release negates it. The next advanceHold clears a negative entry to 0,
 * so a release shows in the snapshot for one frame. The hashtables and the recorder are written
 * only when their tables and arrays exist.
 */
#include "game/base/KeyInput.h"

#include "game/base/LifecycleStatics.h"

#include "classlib/lang/Integer.h"
#include "runtime/Exceptions.h"
#include "runtime/System.h"

int32_t KeyInput::mapKeyCode(int32_t keyCode)
{
    // Unlisted codes map to game key 0, which is still an index of both arrays and inside
    // releaseOtherKeys' range. Codes 1, 6, 2 and 5 share game keys 1 to 4 with '2', '8', '4' and
    // '6'.
    switch (keyCode) {
    case 1:
    case '2':
        return 1;
    case 6:
    case '8':
        return 2;
    case 2:
    case '4':
        return 3;
    case 5:
    case '6':
        return 4;
    case '5':
        return 5;
    case '0':
        return 6;
    case '1':
        return 7;
    case '3':
        return 8;
    case '7':
        return 9;
    case '9':
        return 10;
    case '*':
        return 11;
    case '#':
        return 12;
    case -6:
        return kLeftSoftKey;
    case -7:
    case -11:
        return kRightSoftKey;
    default:
        return 0;
    }
}

void KeyInput::onKeyPressed(int32_t keyCode)
{
    lastKeyCode = keyCode;
    int32_t k = mapKeyCode(keyCode);
    ByteArray* live = keyState;
    if (!tolv::nullCheck(live))
        return;
    // An entry below 1 (up, or released but not yet cleared) becomes 1, a new press. A press of a
    // key already held changes nothing, not even the other keys.
    if (live->get(k) < 1) {
        releaseOtherKeys(k);
        live->set(k, 1);
    }
}

bool KeyInput::startHoldUpdate()
{
    // Both reset before the pass, so they stay -1 when no key is non-zero or newly pressed this
    // frame.
    heldKey = -1;
    newKey = -1;
    return keySnapshot && keyState;
}

bool KeyInput::advanceHold(int32_t key)
{
    ByteArray* snapshot = keySnapshot;
    ByteArray* live = keyState;
    int8_t value = live->get(key);
    // The snapshot takes the value before this frame's change: a release reaches it as the
    // negative count, a first press as 1.
    snapshot->set(key, value);
    if (value == 0)
        return false;
    heldKey = key;
    // A release seen: the live entry clears to 0, so the key is up from the next pass. The
    // negative value stays in the snapshot for this frame, and held() reads it as not down.
    if (value < 0) {
        live->set(key, 0);
        return false;
    }
    // At 126 the count stops and the call returns false, so a long hold leaves the trick
    // combination while the snapshot still reads it as held.
    if (value >= kMaxHold)
        return false;
    if (value == 1) {
        newKey = key;
        lastPressedKey = key;
        lastKeyPressTime = LifecycleStatics::frameTime;
    }
    live->set(key, static_cast<int8_t>(value + 1));
    // Game keys 13 and up store the new count negated. For example, a soft key pressed reads 1 and
    // becomes -2 in the live array; the next pass treats it as a release and clears it, without
    // waiting for onKeyReleased.
    if (key >= kLeftSoftKey)
        live->set(key, static_cast<int8_t>(-live->get(key)));
    return true;
}

void KeyInput::onKeyReleased(int32_t keyCode)
{
    // Code -7 is left out of the recording; every other release is stamped with the wall-clock
    // time.
    if (keyCode != -7)
        recordKeyEvent(keyCode, 0, java_lang_System::currentTimeMillis());
    lastReleasedKeyCode = keyCode;
    int32_t k = mapKeyCode(keyCode);
    ByteArray* live = keyState;
    if (tolv::nullCheck(live)) {
        int8_t held = live->get(k);
        // Only a positive hold is negated. An entry already negative or 0 stays, so a repeated
        // release cannot turn a release back into a hold.
        if (held > 0)
            live->set(k, static_cast<int8_t>(-held));
    }
}

void KeyInput::releaseOtherKeys(int32_t keepKey)
{
    ByteArray* live = keyState;
    if (!tolv::nullCheck(live))
        return;
    for (int32_t k = 0; k < kGameKeys; ++k) {
        // The '5' game key and the key being pressed keep their holds. Every other held key from 0
        // to 14 turns negative, to be cleared at the next end-of-frame pass.
        if (k == kKeyFive || k == keepKey)
            continue;
        int8_t held = live->get(k);
        if (held >= 1)
            live->set(k, static_cast<int8_t>(-held));
    }
}

void KeyInput::forgetLastKeys()
{
    lastKeyCode = kNoKeyCode;
    lastReleasedKeyCode = kNoKeyCode;
    lastPressedKey = -1;
}

void KeyInput::releaseAllKeys()
{
    ByteArray* snapshot = keySnapshot;
    ByteArray* live = keyState;
    if (!snapshot || !live)
        return;
    // Only the 15 game keys are cleared, whereas clearKeyStates clears all 24 entries.
    for (int32_t k = 0; k < kGameKeys; ++k) {
        snapshot->set(k, 0);
        live->set(k, 0);
    }
}

void KeyInput::clearKeyStates()
{
    ByteArray* snapshot = keySnapshot;
    ByteArray* live = keyState;
    if (!snapshot || !live)
        return;
    for (int32_t k = 0; k < kKeyArrayLength; ++k) {
        snapshot->set(k, 0);
        live->set(k, 0);
    }
}

int32_t KeyInput::snapshotOf(int32_t key)
{
    ByteArray* snapshot = keySnapshot;
    if (!snapshot || key < 0 || key >= snapshot->count())
        return 0;
    return snapshot->get(key);
}

void KeyInput::createKeyArrays()
{
    keySnapshot = ByteArray::create(kKeyArrayLength);
    keyState = ByteArray::create(kKeyArrayLength);
}

void KeyInput::dropKeyArrays()
{
    keySnapshot = nullptr;
    keyState = nullptr;
}

void KeyInput::createKeyTables()
{
    keyTable = java_util_Hashtable::create();
    actionKeyTable = java_util_Hashtable::create();
}

void KeyInput::mapKey(int32_t which, int32_t keyCode, int32_t gameKey)
{
    // A non-zero which selects the action table. The old entry for the code is removed before the
    // new pair is put, each with its own Integer objects.
    java_util_Hashtable* table = which != 0 ? actionKeyTable : keyTable;
    if (!tolv::nullCheck(table))
        return;
    java_lang_Integer* key = java_lang_Integer::create(keyCode);
    table->remove(key);
    java_lang_Integer* keyAgain = java_lang_Integer::create(keyCode);
    java_lang_Integer* value = java_lang_Integer::create(gameKey);
    table->put(keyAgain, value);
}

void KeyInput::initKeyTables()
{
    createKeyTables();
    static constexpr int32_t keys[][2] = {
        { '0', 6 }, { '1', 7 }, { '2', 1 }, { '3', 9 }, { '4', 3 }, { '5', 5 }, { '6', 4 },
        { '7', 13 }, { '8', 2 }, { '9', 15 }, { '#', 17 }, { '*', 16 }, { -6, 18 }, { -7, 19 },
    };
    for (const auto& entry : keys)
        mapKey(0, entry[0], entry[1]);
    static constexpr int32_t actions[][2] = { { -5, 5 }, { -1, 1 }, { -2, 2 }, { -3, 3 }, { -4, 4 } };
    for (const auto& entry : actions)
        mapKey(1, entry[0], entry[1]);
}

void KeyInput::recordKeyEvent(int32_t keyCode, int8_t kind, int64_t time)
{
    if (!recording)
        return;
    IntArray* codes = recordedCodes;
    Long64Array* times = recordedTimes;
    ByteArray* kinds = recordedKinds;
    if (!codes || !times || !kinds)
        return;
    // The entry goes at recordedCount, with its time relative to recordStartTime. If writing it
    // leaves an exception pending, the count is not advanced, so the failed entry is not counted.
    int32_t at = recordedCount;
    codes->set(at, keyCode);
    times->set(at, time - recordStartTime);
    kinds->set(at, kind);
    if (tolv::exceptionPending())
        return;
    recordedCount = at + 1;
}
