#pragma once
// javax.microedition.media.Manager: makes players. The game makes every player from a stream of
// a sound's bytes and its media type; the type picks the player, or, without a type, the first
// four bytes do. Data no player can play gets the silent player, so the caller always has a
// player to drive (null only for a null stream or an exhausted heap).
//
//   "audio/x-wav" or "RIFF..."  -> SoundPlayerWAVE
//   "audio/ogg" or "OggS..."    -> SoundPlayerOGG
//   "audio/midi" or "MThd..."   -> SoundPlayerDSHOW (MIDI), its graph built at once
//   "audio/amr"                 -> SoundPlayerDSHOW (AMR)
//   anything else               -> SoundPlayerDUMMY (silent)
//
// A type matches a name it begins, ASCII case ignored (String::equalsIgnoreCaseNarrow), tried in
// the order above (the table of MediaTypePlayers.h): "AUDIO/MID" is MIDI, "" and "audio/" are
// WAVE, "audio/x-wav; rate=8000" and "audio/mpeg" are silent. Players copy what they need, so the
// stream's bytes are not kept.

#include "runtime/Object.h"

#include <cstdint>

class ObjectArray;
class String;
class java_io_InputStream;

class javax_microedition_media_Manager {
public:
    static constexpr int32_t kClassId = 95;

    // The player object (cast it with castInterface to the Player interface, id 97).
    static Object* createPlayer(java_io_InputStream* stream, String* type);
    // Players are made from streams only: always null.
    static Object* createPlayer(String* locator);
    // {"audio/x-wav", "audio/ogg", "audio/midi"}, whatever the protocol.
    static ObjectArray* getSupportedContentTypes(String* protocol);
    // {"file"}, whatever the type.
    static ObjectArray* getSupportedProtocols(String* contentType);

    // The player for bytes of a known type (null type: by signature). Used by createPlayer.
    static Object* playerFor(const uint8_t* bytes, int32_t size, String* type);
};
