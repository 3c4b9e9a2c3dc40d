#pragma once
// Comparison of media type and control names. Types match as a whole, ASCII letter case ignored,
// with any parameters after ';' and surrounding blanks left out: "AUDIO/X-WAV; rate=8000" is
// "audio/x-wav", while "audio/x-wa", "audio/x-wave" and "" match nothing.

class String;

namespace media {

bool sameMediaType(String* type, const char* name);
// Control names: the whole name, ASCII case ignored; null and "" match nothing.
bool sameControlName(String* name, const char* control);

}
