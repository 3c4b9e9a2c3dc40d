#pragma once
// com.samsung.util.AudioClip: the handset's simple sound API, a clip of one format played a
// number of times, built over a media player. Clip types 1, 2 and 3 are WAVE, Ogg and MIDI. The
// volume argument of play is checked but not applied. Exceptions the player raises inside play,
// pause, resume and stop are caught.
//
// It sits with the media players rather than with the other library classes because it makes
// its player through the media Manager.

#include "runtime/Object.h"

#include <cstdint>

class ByteArray;
class String;

class com_samsung_util_AudioClip final : public Object {
public:
    static constexpr int32_t kClassId = 13;

    // AudioClip(type, data, offset, length): a copy of data[offset .. offset + length) played by
    // a player of the type's content type. Another type raises IllegalArgumentException
    // ("Invalid type: " and the type); a bad range raises ArrayIndexOutOfBoundsException.
    // Null when an exception is pending or the heap is exhausted.
    static com_samsung_util_AudioClip* create(int32_t type, ByteArray* data, int32_t offset, int32_t length);
    // AudioClip(locator): players are not made from locators, so the clip has none.
    static com_samsung_util_AudioClip* create(String* locator);

    // loop 0..255 and volume 0..5, else IllegalArgumentException naming the bad value. A loop
    // above 1 becomes the player's loop count; then the player starts.
    void play(int32_t loop, int32_t volume);
    // pause and stop stop the player, resume starts it again.
    void pause();
    void resume();
    void stop();
    // Clips are supported: 1.
    static int32_t isSupported() { return 1; }

    static void listRefs(tolv::RefList& refs) { refs.add<com_samsung_util_AudioClip>(&com_samsung_util_AudioClip::player); }

    Object* player;
};
