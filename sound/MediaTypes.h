#pragma once
// Comparison of media type and control names: the whole text, ASCII letter case ignored.
// "AUDIO/X-WAV" is "audio/x-wav"; "audio/x-wa", "audio/x-wave", "audio/x-wav; rate=8000" (a
// type with parameters), " audio/x-wav" and "" are not, so such a type gets the silent player.

class String;

namespace media {

// Null and "" match nothing.
bool sameMediaType(String* type, const char* name);
bool sameControlName(String* name, const char* control);

}
