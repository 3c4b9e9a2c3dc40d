#include "game/data/StartupLoads.h"

#include "game/base/CoreMaths.h"
#include "game/base/GameTables.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/Util.h"
#include "game/base/PackReader.h"
#include "game/base/SoundRequests.h"
#include "game/base/TextPack.h"

#include "runtime/Exceptions.h"
#include "runtime/String.h"
#include "runtime/Log.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"
#include "runtime/System.h"
#include "runtime/Throwable.h"

#include <string>

namespace {

// Entry `entry` of the open pack as an int[] of at least minLength values; null with
// IOException pending otherwise.
IntArray* readTable(int32_t entry, int32_t minLength, const char* what)
{
    Object* array = PackReader::packReadArrayEntry(entry);
    if (tolv::exceptionPending())
        return nullptr;
    IntArray* table = array && array->classId == IntArray::kClassId ? static_cast<IntArray*>(array) : nullptr;
    if (!table || table->count() < minLength) {
        String* pack = PackReader::packName;
        PackReader::logRefusal("pack %s, entry %d refused: no %s table of at least %d values (%s); the game cannot start without it",
                               pack ? pack->toUtf8().c_str() : "(none)", entry, what, minLength,
                               !array ? "no array could be read" : !table ? "not an int[]" : ("only " + std::to_string(table->count())).c_str());
        tolv::raiseNew(tolv::exc::IOException);
        return nullptr;
    }
    return table;
}

}

void StartupLoads::loadStartup(int32_t, int32_t, int32_t)
{
    PackReader::packOpenNamed(tolv::sc::kStartupPack);
    if (tolv::exceptionPending())
        return;
    IntArray* cos = readTable(kCosEntry, kMinCosLength, "cosine");
    if (tolv::exceptionPending())
        return;
    CoreMaths::useCosTable(cos);
    IntArray* sqrt = readTable(kSqrtEntry, kSqrtLength, "square-root");
    if (tolv::exceptionPending())
        return;
    CoreMaths::useSqrtTable(sqrt);
    PackReader::packClose();
    if (tolv::exceptionPending())
        return;
    SoundRequests::seedRandom(java_lang_System::currentTimeMillis());
    CoreMaths::atan2Fixed(10, 20);
}

void StartupLoads::loadMathTables(String* packName, int32_t cosEntry, int32_t sqrtEntry)
{
    PackReader::packOpen(packName);
    if (tolv::exceptionPending())
        return;
    IntArray* cos = nullptr;
    if (cosEntry >= 0) {
        cos = readTable(cosEntry, kMinCosLength, "cosine");
        if (tolv::exceptionPending())
            return;
    }
    CoreMaths::useCosTable(cos);
    IntArray* sqrt = nullptr;
    if (sqrtEntry >= 0) {
        sqrt = readTable(sqrtEntry, kSqrtLength, "square-root");
        if (tolv::exceptionPending())
            return;
    }
    CoreMaths::useSqrtTable(sqrt);
    PackReader::packClose();
}

bool StartupLoads::openSoundPack()
{
    if (soundPackRefused)
        return false;
    PackReader::packOpenNamed(tolv::sc::kSoundPack);
    if (!tolv::catchPending({ tolv::exc::Exception }))
        return true;
    // The pack reader has said what is wrong with the pack; this says what follows.
    soundPackRefused = true;
    String* pack = StaticClass::stringConstant(tolv::sc::kSoundPack);
    tolv::log("sounds: pack %s refused; the game goes on without sound", pack ? pack->toUtf8().c_str() : "(unnamed)");
    return false;
}

namespace {

// Entry soundId of the current pack to sound slot soundId, a damaged one refused with a line.
void readSoundEntry(int32_t soundId)
{
    const std::string pack = PackReader::packName ? PackReader::packName->toUtf8() : std::string("(none)");
    ByteArray* bytes = PackReader::packReadEntry(soundId);
    if (tolv::catchPending({ tolv::exc::Exception })) {
        tolv::log("sounds: pack %s, entry %d refused; that sound stays silent", pack.c_str(), soundId);
        return;
    }
    const int32_t format = PackReader::packEntryFormat;
    if (format == StartupLoads::kMidiFormat) {
        std::string wrong = StartupLoads::midiDamage(bytes);
        if (!wrong.empty()) {
            tolv::log("sounds: pack %s, entry %d refused: a damaged MIDI file (%s); that sound stays silent", pack.c_str(), soundId,
                      wrong.c_str());
            return;
        }
    }
    HalvixPlayer::setSoundData(bytes, format, soundId, 0);
}

}

void StartupLoads::loadSound(int32_t soundId)
{
    if (!HalvixPlayer::enabled || soundId < 0)
        return;
    if (!openSoundPack())
        return;
    readSoundEntry(soundId);
}

void StartupLoads::loadSoundEntry(String* pack, int32_t soundId, bool)
{
    if (!HalvixPlayer::enabled || soundId < 0)
        return;
    PackReader::packOpen(pack);
    if (tolv::catchPending({ tolv::exc::Exception })) {
        tolv::log("sounds: pack %s refused; sound %d stays silent", pack ? pack->toUtf8().c_str() : "(unnamed)", soundId);
        return;
    }
    readSoundEntry(soundId);
}

std::string StartupLoads::midiDamage(ByteArray* data)
{
    const int64_t size = data ? data->count() : 0;
    auto byteAt = [data](int64_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(data->get(static_cast<int32_t>(at)))); };
    auto be32 = [&](int64_t at) { return byteAt(at) << 24 | byteAt(at + 1) << 16 | byteAt(at + 2) << 8 | byteAt(at + 3); };
    auto be16 = [&](int64_t at) { return byteAt(at) << 8 | byteAt(at + 1); };
    if (size < 14 || be32(0) != 0x4D546864u)
        return "no MThd header";
    const int64_t headerLength = be32(4);
    if (headerLength < 6 || 8 + headerLength > size)
        return "header length " + std::to_string(headerLength);
    const uint32_t formatType = be16(8);
    const uint32_t tracks = be16(10);
    if (formatType > 2 || tracks == 0 || (formatType == 0 && tracks != 1))
        return "format " + std::to_string(formatType) + " with " + std::to_string(tracks) + " tracks";
    if (be16(12) == 0)
        return "division 0";
    int64_t at = 8 + headerLength;
    for (uint32_t track = 0; track < tracks; ++track) {
        if (at + 8 > size || be32(at) != 0x4D54726Bu)
            return "track " + std::to_string(track) + " has no MTrk chunk";
        const int64_t length = be32(at + 4);
        const int64_t end = at + 8 + length;
        if (end > size)
            return "track " + std::to_string(track) + " runs past the end of the file";
        // Every event must end inside the chunk, and the chunk with the end-of-track event.
        int64_t p = at + 8;
        uint32_t running = 0;
        bool ended = false;
        auto quantity = [&](int64_t& q) {
            int64_t value = 0;
            for (int k = 0; k < 4; ++k) {
                if (p >= end)
                    return false;
                const uint32_t b = byteAt(p++);
                value = value << 7 | (b & 0x7F);
                if (!(b & 0x80)) {
                    q = value;
                    return true;
                }
            }
            return false;
        };
        while (p < end && !ended) {
            int64_t delta = 0;
            if (!quantity(delta) || p >= end)
                return "track " + std::to_string(track) + " has an event cut short";
            uint32_t status = byteAt(p);
            if (status & 0x80)
                ++p;
            else if (running)
                status = running;
            else
                return "track " + std::to_string(track) + " has data without a status";
            int64_t skip = 0;
            if (status == 0xFF) {
                if (p >= end)
                    return "track " + std::to_string(track) + " has an event cut short";
                const uint32_t type = byteAt(p++);
                if (!quantity(skip))
                    return "track " + std::to_string(track) + " has an event cut short";
                ended = type == 0x2F;
            } else if (status == 0xF0 || status == 0xF7) {
                if (!quantity(skip))
                    return "track " + std::to_string(track) + " has an event cut short";
                running = 0;
            } else if (status >= 0xF0) {
                return "track " + std::to_string(track) + " has status byte " + std::to_string(status);
            } else {
                skip = (status & 0xE0) == 0xC0 ? 1 : 2;
                running = status;
                for (int64_t k = 0; k < skip && p + k < end; ++k) {
                    if (byteAt(p + k) & 0x80)
                        return "track " + std::to_string(track) + " has a data byte above 127";
                }
            }
            if (p + skip > end)
                return "track " + std::to_string(track) + " has an event cut short";
            p += skip;
        }
        if (!ended)
            return "track " + std::to_string(track) + " has no end-of-track event";
        at = end;
    }
    return {};
}

void StartupLoads::loadTextTable()
{
    PackReader::packOpenNamed(tolv::sc::kTextPack);
    if (tolv::exceptionPending())
        return;
    // One handler around the rest: any exception is printed and dropped.
    [] {
        TextPack::freeTextPack();
        TextPack::loadTextPackEntry(1);
        if (tolv::exceptionPending())
            return;
        PackReader::packClose();
        if (tolv::exceptionPending())
            return;
        ObjectArray* ids = GameTables::loadingHintIds;
        ObjectArray* hints = GameTables::loadingHints;
        if (!tolv::nullCheck(ids) || !tolv::nullCheck(hints))
            return;
        for (int32_t row = 0; row < ids->count() && row < hints->count(); ++row) {
            IntArray* idRow = static_cast<IntArray*>(ids->get(row));
            ObjectArray* textRow = static_cast<ObjectArray*>(hints->get(row));
            if (!tolv::nullCheck(idRow) || !tolv::nullCheck(textRow))
                return;
            for (int32_t k = 0; k < idRow->count() && k < textRow->count(); ++k) {
                String* text = TextPack::getString(idRow->get(k));
                textRow->set(k, text);
            }
        }
        PackReader::packClose();
    }();
    if (tolv::exceptionPending()) {
        tolv::log("StartupLoads::loadTextTable(): the loading hints are incomplete");
        tolv::printStackTrace();
        tolv::clearPendingException();
    }
}
