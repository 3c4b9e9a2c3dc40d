/*
 * Moves settings and career progress between the statics of SaveRecord and Career, the byte buffer
 * saveBuffer, and the first record of one record store. A save packs the statics into the buffer
 * with buildRecord, then writes the buffer over the store's first listed record or adds one. A
 * load reads that record, vets it with checkRecord, takes it as the buffer and unpacks it with
 * parseRecord. storedSave and refusedSave remember what the store last held and last refused;
 * race-frame saves are skipped on a match, and repeated refusals stay out of the log. Each store
 * session is an OpenStore, and finish runs on every path after the open is tried.
 */
#include "game/base/SaveRecord.h"

#include "classlib/io/ProductPaths.h"
#include "classlib/rms/AtomicFile.h"
#include "classlib/rms/RecordEnumeration.h"
#include "classlib/rms/RecordStore.h"
#include "classlib/rms/StoreFileSystem.h"
#include "classlib/rms/StoreLocation.h"
#include "game/base/Career.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/TableBuilders.h"
#include "game/base/Util.h"
#include "game/base/GameState.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/Log.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"

#include <cstring>
#include <optional>

using RecordStore = javax_microedition_rms_RecordStore;
using RecordEnumeration = javax_microedition_rms_RecordEnumeration;

namespace {

// The cap on how many bytes of Career::eventStates are copied either way, so a longer states array
// cannot reach past the states area.
constexpr int32_t kEventStatesBytes = 48;

std::u16string textOf(String* text)
{
    return text ? text->toU16String() : std::u16string();
}

// Null for null, and null again when the allocation fails.
ByteArray* copyOf(ByteArray* bytes)
{
    if (!bytes)
        return nullptr;
    ByteArray* copy = ByteArray::create(bytes->count());
    if (copy && bytes->count() > 0)
        std::memcpy(copy->elements(), bytes->elements(), static_cast<size_t>(bytes->count()));
    return copy;
}

// False whenever either side is null, so a null storedSave or refusedSave never matches a buffer;
// two empty arrays are equal.
bool sameBytes(ByteArray* a, ByteArray* b)
{
    if (!a || !b || a->count() != b->count())
        return false;
    return a->count() == 0 || std::memcmp(a->elements(), b->elements(), static_cast<size_t>(a->count())) == 0;
}

int8_t flagByte(bool set)
{
    return set ? 1 : 0;
}

// Copies a record that cannot be used next to the store's record file, so it can be looked at
// later; earlier copies keep their names.
void keepAside(ByteArray* record, int32_t recordId)
{
    // The file names come from three string constants; when no location can be made from the save
    // folder and the store name, nothing is kept.
    rms::StoreFileNames names = rms::StoreFileNames::fromTexts(textOf(StaticClass::stringConstant(tolv::sc::kStoreFilePrefix)),
                                                               textOf(StaticClass::stringConstant(tolv::sc::kStoreFileExtension)),
                                                               textOf(StaticClass::stringConstant(tolv::sc::kStoreRecordSeparator)));
    std::optional<rms::StoreLocation> location =
        rms::StoreLocation::make(ProductPaths::saveFolder(), textOf(StaticClass::stringConstant(tolv::sc::kSaveStoreName)), names);
    if (!location)
        return;
    std::vector<uint8_t> bytes(static_cast<size_t>(record->count()));
    if (!bytes.empty())
        std::memcpy(bytes.data(), record->elements(), bytes.size());
    rms::StoreFileSystem& fs = rms::StoreFileSystem::current();
    std::string base = location->recordFile(recordId) + rms::StoreLocation::kSetAsideSuffix;
    // Names are tried in order: base, then base followed by 2 up to 99; the first that does not
    // exist is written, and when all exist nothing is written or logged.
    for (int n = 1; n < 100; ++n) {
        std::string target = n == 1 ? base : base + std::to_string(n);
        rms::StoreFileSystem::FileInfo info;
        if (fs.statFile(target, info) == 0)
            continue;
        // The loop ends after this one write, whether it worked or not.
        rms::AtomicFile::Result result = rms::AtomicFile::replace(fs, location->folder(), target, bytes);
        if (result.ok())
            tolv::log("save record: the unusable record is kept as %s", target.c_str());
        else
            tolv::log("save record: cannot keep the unusable record as %s (%s)", target.c_str(), std::strerror(result.error));
        return;
    }
}

// Takes a pending RecordStoreException (of any kind): unless `quiet`, its trace is printed and
// it is logged.
bool catchStoreFailure(const char* during, bool quiet = false)
{
    // Only a RecordStoreException is taken; any other exception stays pending and the result is
    // false, so callers check exceptionPending as well.
    java_lang_Throwable* failure = tolv::catchPending({ tolv::exc::RecordStoreException });
    if (!failure)
        return false;
    // A quiet failure is still taken off the pending state, only not reported.
    if (quiet)
        return true;
    String* message = failure->getMessage();
    tolv::log("save record: the store failed while %s (%s)", during, message ? message->toUtf8().c_str() : "no message");
    failure->printStackTrace();
    return true;
}

// The store and enumeration of one saveLoad call.
struct OpenStore {
    RecordStore* store = nullptr;
    RecordEnumeration* records = nullptr;
    // The failures of a save the store refused before are not logged again.
    bool quiet = false;

    // destroy(), then close; a RecordStoreException of the close is logged and ignored.
    void finish()
    {
        java_lang_Throwable* pending = tolv::exceptionPending();
        // The pending exception is set aside and cleared, so destroy and close run with none
        // pending and the close's own failure can be told apart. It is raised again only if the
        // close left no other exception pending; otherwise that one wins.
        tolv::clearPendingException();
        if (records)
            records->destroy();
        if (store) {
            store->closeRecordStore();
            catchStoreFailure("closing", quiet);
        }
        // An exception that was on its way to the caller stays pending.
        if (pending && !tolv::exceptionPending())
            tolv::raiseException(pending);
    }
};

}

// resetProgress copies this image into saveBuffer, so its bytes agree with what resetProgress then
// sets in the statics: music track 4, and events 0 and 18 open.
void SaveRecord::initSaveTables()
{
    // The default image in the record's own layout, so that a reset record equals it (bytes 2
    // and 3 aside). Its length stays that of the original image.
    ByteArray* image = ByteArray::create(kDefaultSaveLength);
    if (!image)
        return;
    // Byte 2, effects on, is 1 and byte 6, the music track, is 4; byte 3, music on, stays 0.
    image->set(0, kMarker);
    image->set(2, 1);
    image->set(6, 4);
    for (int32_t e = 0; e < Career::kEventCount; ++e)
        image->set(Util::saveEventStatesOffset + e, e == 0 || e == 18 ? Career::kEventOpen : Career::kEventLocked);
    // In each choice category, only the first item's state byte is 1.
    for (int32_t c = 0; c < Career::kChoiceCategories; ++c)
        image->set(Util::saveItemsOffset + Career::kChoicesPerCategory * c, 1);
    static constexpr int32_t kScores[] = { 5000, 4000, 3000, 2000, 1000 };
    for (int32_t e = 0; e < Career::kEventCount; ++e) {
        for (int32_t s = 0; s < Career::kHighScoreSlots; ++s) {
            int32_t slot = Career::kHighScoreSlots * e + s;
            // Slot s of each event gets kScores[s] and letters 'A' + s; with 5 slots, event 2 slot
            // 1 is slot 11, so 4000 goes at saveScoresOffset + 44 and its B's at saveNamesOffset +
            // 33.
            Util::putIntBE(image, Util::saveScoresOffset + 4 * slot, kScores[s]);
            for (int32_t k = 0; k < Career::kNameLength; ++k)
                image->set(Util::saveNamesOffset + 3 * slot + k, static_cast<int8_t>('A' + s));
        }
    }
    for (int32_t k = 0; k < Career::kNameLength; ++k)
        image->set(Util::saveLastNameOffset + k, '?');
    defaultSave = image;
    // An empty buffer, which buildRecord or resetProgress replaces with one of the record's
    // length.
    saveBuffer = ByteArray::create(0);
}

std::string SaveRecord::checkRecord(ByteArray* record)
{
    if (!record)
        return "no record";
    // Every read and write of the buffer assumes the record's full layout.
    if (record->count() != Util::saveLength)
        return "it is " + std::to_string(record->count()) + " bytes long, not " + std::to_string(Util::saveLength);
    if (record->get(0) != kMarker)
        return "its marker is wrong";
    // Every other byte is taken as it stands: a start-up choice below -1, a negative count and
    // states, choices and name bytes the game never writes are read as values, and whatever
    // uses one as an index keeps it within its table there.
    return {};
}

void SaveRecord::buildRecord()
{
    ByteArray* buffer = saveBuffer;
    // The buffer always has the record's length: every record taken into it was checked.
    if (!buffer || buffer->count() != Util::saveLength) {
        // A missing or wrongly sized buffer becomes a full-length one that keeps as many leading
        // old bytes as fit. The 0-length buffer from initSaveTables gives none, so bytes not
        // written below stay 0.
        ByteArray* fresh = ByteArray::create(Util::saveLength);
        if (!fresh)
            return;
        const int32_t kept = buffer ? std::min(buffer->count(), fresh->count()) : 0;
        if (kept > 0)
            std::memcpy(fresh->elements(), buffer->elements(), static_cast<size_t>(kept));
        buffer = fresh;
        saveBuffer = fresh;
    }
    buffer->set(0, kMarker);
    // i2b keeps the low 8 bits: a start choice of -1 is stored as 0xFF and read back by
    // parseRecord as -1.
    buffer->set(1, tolv::i2b(startChoice));
    buffer->set(4, tolv::i2b(savedSettingA));
    buffer->set(5, tolv::i2b(savedSettingB));
    // At the start (the boot state) and in the state after the logo the sound bytes keep what
    // the buffer holds.
    if (GameState::gameState != GameState::kStateBoot && GameState::previousState != GameState::kStateLogo) {
        buffer->set(2, flagByte(effectsOn));
        buffer->set(3, flagByte(musicOn));
    }
    buffer->set(6, tolv::i2b(musicTrack));
    buffer->set(7, flagByte(promoMenuVisited));
    buffer->set(8, flagByte(promoLinkVisited));
    buffer->set(9, flagByte(screen17Shown));
    buffer->set(10, flagByte(vibrationOn));
    // Capped before it is written, so the 4 big-endian bytes at saveCountOffset hold the capped
    // count.
    Career::capCompletedObjectives();
    Util::putIntBE(buffer, Util::saveCountOffset, Career::completedObjectives);
    if (ByteArray* states = Career::eventStates) {
        int32_t n = std::min(states->count(), kEventStatesBytes);
        for (int32_t e = 0; e < n; ++e)
            buffer->set(Util::saveEventStatesOffset + e, states->get(e));
    }
    ObjectArray* records = Career::objectiveRecordsOrNew();
    for (int32_t e = 0; records && e < Career::kEventCount; ++e) {
        auto* flags = static_cast<BoolArray*>(records->get(e));
        // The flags of event e start at 11 + kObjectivesPerEvent * e; with 12 per event, objective
        // 3 of event 2 is byte 38. A missing flag array leaves its bytes as they were.
        for (int32_t j = 0; flags && j < Career::kObjectivesPerEvent; ++j)
            buffer->set(11 + Career::kObjectivesPerEvent * e + j, flagByte(flags->get(j) != 0));
    }
    if (ObjectArray* items = Career::choiceItems) {
        for (int32_t c = 0; c < items->count(); ++c) {
            IntArray* row = game_tables::rowOf(items, c);
            if (!tolv::nullCheck(row))
                continue;
            // A row holds pairs whose first entries are states, and only those are stored. With 6
            // pairs a row, item 3 of category 2 takes row entry 6 to saveItemsOffset + 15.
            int32_t stride = row->count() / 2;
            for (int32_t k = 0; k < stride; ++k)
                buffer->set(Util::saveItemsOffset + stride * c + k, tolv::i2b(row->get(2 * k)));
        }
    }
    writeHighScores(buffer);
    if (IntArray* choices = Career::riderChoices) {
        for (int32_t k = 0; k < choices->count(); ++k)
            buffer->set(Util::saveChoicesOffset + k, tolv::i2b(choices->get(k)));
    }
}

void SaveRecord::parseRecord(bool withStore)
{
    ByteArray* buffer = saveBuffer;
    // A missing, short or unmarked buffer changes no static.
    if (!buffer || buffer->count() < Util::saveLength || buffer->get(0) != kMarker)
        return;
    // Bytes are signed, so 0xFF gives -1, which settleStartChoice turns into 0.
    startChoice = buffer->get(1);
    // Only a load from the store takes the sound flags; a load without it, as in resetProgress,
    // keeps effectsOn and musicOn.
    if (withStore) {
        effectsOn = buffer->get(2) != 0;
        musicOn = buffer->get(3) != 0;
    }
    savedSettingA = buffer->get(4);
    savedSettingB = buffer->get(5);
    musicTrack = buffer->get(6);
    promoMenuVisited = buffer->get(7) != 0;
    promoLinkVisited = buffer->get(8) != 0;
    screen17Shown = buffer->get(9) != 0;
    vibrationOn = buffer->get(10) != 0;
    int32_t count = Util::getIntBE(buffer, Util::saveCountOffset);
    Career::restoreCompletedObjectives(count);
    if (ByteArray* states = Career::eventStates) {
        int32_t n = std::min(states->count(), kEventStatesBytes);
        for (int32_t e = 0; e < n; ++e)
            states->set(e, buffer->get(Util::saveEventStatesOffset + e));
    }
    ObjectArray* records = Career::objectiveRecordsOrNew();
    for (int32_t e = 0; records && e < Career::kEventCount; ++e) {
        auto* flags = static_cast<BoolArray*>(records->get(e));
        for (int32_t j = 0; flags && j < Career::kObjectivesPerEvent; ++j)
            flags->set(j, buffer->get(11 + Career::kObjectivesPerEvent * e + j) == 1);
    }
    if (ObjectArray* items = Career::choiceItems) {
        for (int32_t c = 0; c < items->count(); ++c) {
            IntArray* row = game_tables::rowOf(items, c);
            if (!tolv::nullCheck(row))
                continue;
            int32_t stride = row->count() / 2;
            for (int32_t k = 0; k < stride; ++k)
                row->set(2 * k, buffer->get(Util::saveItemsOffset + stride * c + k));
        }
    }
    readHighScores(buffer);
    if (IntArray* choices = Career::riderChoices) {
        for (int32_t k = 0; k < choices->count(); ++k)
            choices->set(k, buffer->get(Util::saveChoicesOffset + k));
    }
}

bool SaveRecord::saveLoad(bool save, bool withStore)
{
    // Set for the whole call and cleared on each return below.
    saveBusy = 1;
    if (save) {
        buildRecord();
        // Every save writes the store, except in the race state: there the finish line's saves
        // and the save of every frame after it come in race frames, which allocate nothing, so
        // the store is left alone while it already holds these bytes, or has just refused them
        // (the next save out of the race tries them again).
        ByteArray* buffer = saveBuffer;
        const bool raceFrame = GameState::gameState == GameState::kStateRace;
        // Without the store, or with no buffer, the save ends once the buffer is built and counts
        // as done.
        if (!withStore || !buffer || (raceFrame && (sameBytes(buffer, storedSave) || sameBytes(buffer, refusedSave)))) {
            saveBusy = 0;
            return true;
        }
    }

    OpenStore open;
    // Loads are never quiet: their failures are logged each time.
    open.quiet = save && refusedSave != nullptr;
    // A save the store refuses is logged once, until a save is written.
    auto refuse = [&open] {
        // A copy of the refused bytes, so an equal buffer in a later race frame skips the store.
        refusedSave = copyOf(saveBuffer);
        open.finish();
        saveBusy = 0;
        return false;
    };
    if (withStore) {
        open.store = RecordStore::openRecordStore(StaticClass::stringConstant(tolv::sc::kSaveStoreName), true);
        if (!tolv::exceptionPending())
            open.records = open.store->enumerateRecords(nullptr, nullptr, false);
        bool failed = catchStoreFailure("opening", open.quiet);
        if (failed || tolv::exceptionPending() || !open.records) {
            // Only a save whose open raised a RecordStoreException counts as refused. Another
            // pending exception, or no enumeration, returns false; refusedSave is unchanged, and
            // any other exception stays pending.
            if (save && failed)
                return refuse();
            open.finish();
            saveBusy = 0;
            return false;
        }
    }

    if (save) {
        ByteArray* buffer = saveBuffer;
        // The first record the enumeration lists is overwritten; an empty store gets the buffer as
        // a new record.
        if (open.records->hasNextElement()) {
            int32_t id = open.records->nextRecordId();
            if (!tolv::exceptionPending())
                open.store->setRecord(id, buffer, 0, buffer->count());
        } else {
            open.store->addRecord(buffer, 0, buffer->count());
        }
        if (catchStoreFailure("writing the record", open.quiet)) {
            // After a failed write, what the store holds is unknown, so no race-frame save is
            // skipped for matching storedSave.
            storedSave = nullptr;
            return refuse();
        }
        if (!tolv::exceptionPending()) {
            // Only a clean write updates storedSave and ends the quiet period, so the next refusal
            // is logged again.
            storedSave = copyOf(buffer);
            refusedSave = nullptr;
        }
    } else {
        bool refused = false;
        // Only the first listed record is read.
        if (withStore && open.records->hasNextElement()) {
            int32_t id = open.records->nextRecordId();
            ByteArray* record = tolv::exceptionPending() ? nullptr : open.store->getRecord(id);
            if (catchStoreFailure("reading the record")) {
                open.finish();
                saveBusy = 0;
                return false;
            }
            if (!tolv::exceptionPending()) {
                if (!record) {
                    // Listed, but its file is gone: as an empty store.
                    tolv::log("save record: record %d is listed but cannot be read; the current values stay", id);
                    storedSave = nullptr;
                } else if (std::string why = checkRecord(record); !why.empty()) {
                    // The values in memory stay, and the next save writes them over the record.
                    tolv::log("save record: record %d is not used: %s; the current values stay", id, why.c_str());
                    keepAside(record, id);
                    // A record of the full length becomes the buffer all the same, unparsed: the
                    // next save writes the values in memory into it.
                    if (record->count() == Util::saveLength) {
                        // parseRecord still runs below, but it stops at the missing marker, so the
                        // statics keep their values.
                        saveBuffer = record;
                        storedSave = copyOf(record);
                    } else {
                        storedSave = nullptr;
                        // Keeps parseRecord off the buffer, which still holds the earlier bytes.
                        refused = true;
                    }
                } else {
                    saveBuffer = record;
                    storedSave = copyOf(record);
                }
            }
        }
        // With an empty store the current buffer is parsed; the 0-length one from initSaveTables
        // fails the length check, so the statics stay.
        if (!refused && !tolv::exceptionPending())
            parseRecord(withStore);
    }
    open.finish();
    saveBusy = 0;
    // False when an exception other than the store's is still pending after finish.
    return !tolv::exceptionPending();
}

void SaveRecord::nextMusicTrack(int32_t choices)
{
    // With 4 choices, track 3 goes to 0 and track 1 to 2.
    musicTrack = tolv::jrem(musicTrack + 1, choices);
}

void SaveRecord::markCreditsSeen()
{
    screen17Shown = 1;
    screen17Pending = 0;
}

bool SaveRecord::saveProgress(bool load)
{
    return load ? saveLoad(false, true) : saveLoad(true, true);
}

void SaveRecord::resetProgress()
{
    ByteArray* buffer = saveBuffer;
    if (!buffer || buffer->count() != Util::saveLength) {
        buffer = ByteArray::create(Util::saveLength);
        if (!buffer)
            return;
        saveBuffer = buffer;
    }
    // When the image is longer than the buffer, only as many bytes as the buffer holds are copied.
    if (ByteArray* image = defaultSave)
        std::memcpy(buffer->elements(), image->elements(), static_cast<size_t>(std::min(image->count(), buffer->count())));
    if (ByteArray* record = LifecycleStatics::eventRecord) {
        // Only the first five bytes of LifecycleStatics::eventRecord are zeroed, fewer when it is
        // shorter.
        for (int32_t i = 0; i < std::min(record->count(), 5); ++i)
            record->set(i, 0);
    }
    // startChoice, the two kept settings, promoMenuVisited and the sound flags are not reset here.
    // The build below writes their current values over the image's bytes.
    musicTrack = 4;
    Career::restoreCompletedObjectives(0);
    vibrationOn = 0;
    promoLinkVisited = 0;
    screen17Pending = 0;
    screen17Shown = 0;
    if (ByteArray* states = Career::eventStates) {
        for (int32_t e = 0; e < states->count(); ++e)
            states->set(e, Career::kEventLocked);
        states->set(0, Career::kEventOpen);
        states->set(18, Career::kEventOpen);
    }
    if (ObjectArray* items = Career::choiceItems) {
        for (int32_t c = 0; c < items->count(); ++c) {
            IntArray* row = game_tables::rowOf(items, c);
            if (!tolv::nullCheck(row))
                continue;
            // A pair whose second entry is -1 becomes available and any other becomes locked; a
            // trailing odd entry is left alone.
            for (int32_t k = 0; 2 * k + 1 < row->count(); ++k)
                row->set(2 * k, row->get(2 * k + 1) == -1 ? Career::kChoiceAvailable : Career::kChoiceLocked);
        }
    }
    if (ObjectArray* records = Career::objectiveRecords) {
        for (int32_t e = 0; e < records->count(); ++e) {
            auto* flags = static_cast<BoolArray*>(records->get(e));
            for (int32_t j = 0; flags && j < flags->count(); ++j)
                flags->set(j, 0);
        }
    }
    Career::resetHighScores();
    if (IntArray* stats = Career::raceStats) {
        for (int32_t i = 0; i < stats->count(); ++i)
            stats->set(i, 0);
    }
    if (IntArray* choices = Career::riderChoices) {
        for (int32_t k = 0; k < choices->count(); ++k)
            choices->set(k, 0);
    }
    // Both calls run without the store: the statics are built into the buffer and parsed back, and
    // the store keeps its record until the next save with it.
    saveLoad(true, false);
    saveLoad(false, false);
}

void SaveRecord::writeHighScores(ByteArray* buffer)
{
    if (!tolv::nullCheck(buffer))
        return;
    ObjectArray* scores = Career::highScores;
    ObjectArray* names = Career::highScoreNames;
    for (int32_t e = 0; scores && names && e < scores->count(); ++e) {
        IntArray* row = game_tables::rowOf(scores, e);
        auto* nameRow = static_cast<ObjectArray*>(names->get(e));
        // A null score or name row skips its event, whose bytes keep what the buffer held.
        if (!tolv::nullCheck(row) || !tolv::nullCheck(nameRow))
            continue;
        for (int32_t s = 0; s < Career::kHighScoreSlots; ++s) {
            int32_t slot = Career::kHighScoreSlots * e + s;
            // Scores take 4 big-endian bytes a slot and names 3 bytes a slot; a null name leaves
            // its bytes as they were.
            Util::putIntBE(buffer, Util::saveScoresOffset + 4 * slot, row->get(s));
            auto* name = static_cast<ByteArray*>(nameRow->get(s));
            for (int32_t k = 0; name && k < Career::kNameLength; ++k)
                buffer->set(Util::saveNamesOffset + 3 * slot + k, name->get(k));
        }
    }
    ByteArray* last = Career::lastName;
    for (int32_t k = 0; last && k < Career::kNameLength; ++k)
        buffer->set(Util::saveLastNameOffset + k, last->get(k));
}

void SaveRecord::readHighScores(ByteArray* buffer)
{
    if (!tolv::nullCheck(buffer))
        return;
    // The last name goes into a fresh array for restoreLastName, with 0 bytes read as '?'; the
    // table's name bytes below are copied as they are.
    ByteArray* last = ByteArray::create(Career::kNameLength);
    if (!last)
        return;
    for (int32_t k = 0; k < Career::kNameLength; ++k) {
        int8_t b = buffer->get(Util::saveLastNameOffset + k);
        last->set(k, b == 0 ? static_cast<int8_t>('?') : b);
    }
    Career::restoreLastName(last);
    ObjectArray* scores = Career::highScores;
    ObjectArray* names = Career::highScoreNames;
    for (int32_t e = 0; scores && names && e < scores->count(); ++e) {
        IntArray* row = game_tables::rowOf(scores, e);
        auto* nameRow = static_cast<ObjectArray*>(names->get(e));
        if (!tolv::nullCheck(row) || !tolv::nullCheck(nameRow))
            continue;
        for (int32_t s = 0; s < Career::kHighScoreSlots; ++s) {
            int32_t slot = Career::kHighScoreSlots * e + s;
            row->set(s, Util::getIntBE(buffer, Util::saveScoresOffset + 4 * slot));
            auto* name = static_cast<ByteArray*>(nameRow->get(s));
            for (int32_t k = 0; name && k < Career::kNameLength; ++k)
                name->set(k, buffer->get(Util::saveNamesOffset + 3 * slot + k));
        }
    }
}
