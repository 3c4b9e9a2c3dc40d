#include "sound/Manager.h"

#include "classlib/io/InputStream.h"
#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/String.h"
#include "sound/MediaTypePlayers.h"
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
    // The type picks by the table the archive check judges sounds by (MediaTypePlayers.h).
    if (type) {
        switch (firstMediaTypePlayer([type](const char* name) { return type->equalsIgnoreCaseNarrow(name); })) {
        case MediaPlayerKind::Wave: return SoundPlayerWAVE::create(bytes, size);
        case MediaPlayerKind::Ogg: return SoundPlayerOGG::create(bytes, size);
        case MediaPlayerKind::Midi: return graphPlayer(bytes, size, "audio/midi");
        case MediaPlayerKind::Amr: return graphPlayer(bytes, size, "audio/amr");
        case MediaPlayerKind::Silent: break;
        }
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
