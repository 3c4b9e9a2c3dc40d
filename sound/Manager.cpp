#include "sound/Manager.h"

#include "classlib/io/InputStream.h"
#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/String.h"
#include "sound/SoundPlayerDSHOW.h"
#include "sound/SoundPlayerDUMMY.h"
#include "sound/SoundPlayerOGG.h"
#include "sound/SoundPlayerWAVE.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace {

bool startsWith(const uint8_t* bytes, int32_t size, const char* signature)
{
    return size >= 4 && std::memcmp(bytes, signature, 4) == 0;
}

ObjectArray* stringArray(std::initializer_list<const char*> texts)
{
    ObjectArray* array = ObjectArray::create(String::kClassId, static_cast<int32_t>(texts.size()));
    if (!array)
        return nullptr;
    int32_t i = 0;
    for (const char* text : texts)
        array->set(i++, tolv::newString(text));
    return array;
}

// A graph player, its graph built at once; a graph that cannot be built leaves it silent.
Object* graphPlayer(const uint8_t* bytes, int32_t size, const char* type)
{
    SoundPlayerDSHOW* player = SoundPlayerDSHOW::create(bytes, size, type);
    if (player)
        player->buildGraph();
    return player;
}

}

Object* javax_microedition_media_Manager::playerFor(const uint8_t* bytes, int32_t size, String* type)
{
    // A type names a player when it begins that player's type, case aside ("audio/mid" is MIDI),
    // and the first match in this order wins; an empty type thus gets the WAVE player.
    if (type) {
        if (type->equalsIgnoreCaseNarrow("audio/x-wav"))
            return SoundPlayerWAVE::create(bytes, size);
        if (type->equalsIgnoreCaseNarrow("audio/ogg"))
            return SoundPlayerOGG::create(bytes, size);
        if (type->equalsIgnoreCaseNarrow("audio/midi"))
            return graphPlayer(bytes, size, "audio/midi");
        if (type->equalsIgnoreCaseNarrow("audio/amr"))
            return graphPlayer(bytes, size, "audio/amr");
        return SoundPlayerDUMMY::create();
    }
    // Fewer than four bytes carry no signature: silent.
    if (startsWith(bytes, size, "RIFF"))
        return SoundPlayerWAVE::create(bytes, size);
    if (startsWith(bytes, size, "OggS"))
        return SoundPlayerOGG::create(bytes, size);
    if (startsWith(bytes, size, "MThd"))
        return graphPlayer(bytes, size, "audio/midi");
    return SoundPlayerDUMMY::create();
}


Object* javax_microedition_media_Manager::createPlayer(java_io_InputStream* stream, String* type)
{
    if (!stream)
        return nullptr;
    const int32_t available = stream->available();
    if (tolv::exceptionPending())
        return nullptr;
    if (available <= 0)
        return SoundPlayerDUMMY::create();
    ByteArray* temporary = ByteArray::create(available);
    if (!temporary || !temporary->data)
        return nullptr;
    stream->read(temporary, 0, available);
    if (tolv::exceptionPending())
        return nullptr;
    // Copied out before anything allocates: the array's body may move in a collection. A copy
    // that does not fit in memory gives no player, as a player that cannot be allocated does.
    std::unique_ptr<uint8_t, decltype(&std::free)> bytes(static_cast<uint8_t*>(std::malloc(static_cast<size_t>(available))), &std::free);
    if (!bytes)
        return nullptr;
    std::memcpy(bytes.get(), temporary->data, static_cast<size_t>(available));
    return playerFor(bytes.get(), available, type);
}

Object* javax_microedition_media_Manager::createPlayer(String*)
{
    return nullptr;
}

ObjectArray* javax_microedition_media_Manager::getSupportedContentTypes(String*)
{
    return stringArray({ "audio/x-wav", "audio/ogg", "audio/midi" });
}

ObjectArray* javax_microedition_media_Manager::getSupportedProtocols(String*)
{
    return stringArray({ "file" });
}
