/*
 * Loads boot-time data from packs: the fixed-point cosine and square-root tables for CoreMaths,
 * single sound entries for HalvixPlayer, and the front-end texts with the loading-hint strings.
 * Each step opens a pack through PackReader and checks for a pending exception after every call.
 * On the first one it returns, leaving the later steps undone and the exception to the caller.
 * Only loadTextTable catches and clears its own.
 */
#include "game/data/StartupLoads.h"

#include "game/base/CoreMaths.h"
#include "game/base/GameTables.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/Util.h"
#include "game/base/PackReader.h"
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
    // The entry is read as a serialised array. A read failure keeps the pack reader's own
    // exception pending and logs no refusal here.
    Object* array = PackReader::packReadArrayEntry(entry);
    if (tolv::exceptionPending())
        return nullptr;
    // Anything but an int[] counts as missing. For example, a 200-value int[] asked for 513 is
    // refused with "only 200" in the line.
    IntArray* table = array && array->classId == IntArray::kClassId ? static_cast<IntArray*>(array) : nullptr;
    if (!table || table->count() < minLength) {
        String* pack = PackReader::packName;
        PackReader::logRefusal("pack %s, entry %d refused: no %s table of at least %d values (%s); the game cannot start without it",
                               pack ? pack->toUtf8().c_str() : "(none)", entry, what, minLength,
                               !array ? "no array could be read" : !table ? "not an int[]" : ("only " + std::to_string(table->count())).c_str());
        // Raised after the refusal line, so the exception that stops boot is paired with a line
        // naming the pack and the entry.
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
    // The cosine table is installed before the square-root read. If that read fails, the new
    // cosine table stays in use and the pack stays open.
    CoreMaths::useCosTable(cos);
    IntArray* sqrt = readTable(kSqrtEntry, kSqrtLength, "square-root");
    if (tolv::exceptionPending())
        return;
    CoreMaths::useSqrtTable(sqrt);
    PackReader::packClose();
    if (tolv::exceptionPending())
        return;
    // Seeded only after both tables loaded and the pack closed. atan2Fixed is called for its
    // effect alone; its result is discarded.
    Util::seedRandom(java_lang_System::currentTimeMillis());
    CoreMaths::atan2Fixed(10, 20);
}

void StartupLoads::loadMathTables(String* packName, int32_t cosEntry, int32_t sqrtEntry)
{
    PackReader::packOpen(packName);
    if (tolv::exceptionPending())
        return;
    IntArray* cos = nullptr;
    // A negative entry skips the read, and the table installed is null.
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

namespace {

// Entry soundId of the current pack to sound slot soundId, as it is stored: whether its bytes
// play is for the player the slot's media type picks. An entry that cannot be read leaves its
// exception pending and the slot as it was.
void readSoundEntry(int32_t soundId)
{
    // soundId is both the entry read and the sound slot written. packEntryFormat is taken right
    // after this read, so it is this entry's format.
    ByteArray* bytes = PackReader::packReadEntry(soundId);
    if (tolv::exceptionPending())
        return;
    HalvixPlayer::setSoundData(bytes, PackReader::packEntryFormat, soundId, 0);
}

}

void StartupLoads::loadSound(int32_t soundId)
{
    // With sound disabled or a negative id, no pack is opened and no exception can arise.
    if (!HalvixPlayer::enabled || soundId < 0)
        return;
    PackReader::packOpenNamed(tolv::sc::kSoundPack);
    if (tolv::exceptionPending())
        return;
    readSoundEntry(soundId);
}

void StartupLoads::loadSoundEntry(String* pack, int32_t soundId, bool)
{
    if (!HalvixPlayer::enabled || soundId < 0)
        return;
    PackReader::packOpen(pack);
    if (tolv::exceptionPending())
        return;
    readSoundEntry(soundId);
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
        // Rows run up to the shorter of the two tables, and within a row up to the shorter row.
        // Unmatched cells keep null.
        for (int32_t row = 0; row < ids->count() && row < hints->count(); ++row) {
            IntArray* idRow = static_cast<IntArray*>(ids->get(row));
            ObjectArray* textRow = static_cast<ObjectArray*>(hints->get(row));
            // A null row ends the whole lookup, so the later rows stay null.
            if (!tolv::nullCheck(idRow) || !tolv::nullCheck(textRow))
                return;
            for (int32_t k = 0; k < idRow->count() && k < textRow->count(); ++k) {
                String* text = TextPack::getString(idRow->get(k));
                textRow->set(k, text);
            }
        }
        PackReader::packClose();
    }();
    // The exception is cleared, so the boot goes on with whatever hints were filled in.
    if (tolv::exceptionPending()) {
        tolv::log("StartupLoads::loadTextTable(): the loading hints are incomplete");
        tolv::printStackTrace();
        tolv::clearPendingException();
    }
}
