#pragma once
// What one open record store is, shared by every user of the store in this process: its
// location, the index as it is on disk, and the lock that keeps other processes out while the
// store is open. Every change goes to disk before it shows here, record files before the index,
// each file replaced atomically; after any failure this object still describes what is on disk.
//
// Plain C++: no managed objects, so every call may run inside a safe region. Callers serialise
// the calls (the RecordStore's monitor).

#include "classlib/rms/RecordIndex.h"
#include "classlib/rms/StoreLocation.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rms {

class StoreFileSystem;

class RecordStoreState {
public:
    enum class Status {
        Ok,
        NotFound,      // no index file, and the store was not to be made
        Locked,        // another process has the store open
        Damaged,       // a short, malformed or unreadable file, now set aside (an index with the store's
                       // record files)
        Failed,        // a file could not be read (nor set aside), or the store could not be opened
        WriteFailed,   // a file could not be written
        Full,          // the disk or quota is full
        IdsExhausted,  // every record id has been handed out
    };

    // Opens the store; with `create`, a missing store is made (in memory: its index is first
    // written by a change or by flush). A store found only under the names it had before names
    // were folded is moved to its folded names first, unless its folder folds differently (a
    // store of another suite): that one is used where it is, since moving it would make a
    // folder. The store's lock is held from here until this object is destroyed. Null, with
    // the reason in `status`, when the store cannot be used. Listed ids whose record files are
    // missing ahead of the first record with a file are dropped, with a log line, and the index
    // is written without them by flush; their ids stay taken.
    static std::unique_ptr<RecordStoreState> open(const StoreLocation& location, bool create, Status& status);
    ~RecordStoreState();
    RecordStoreState(const RecordStoreState&) = delete;
    RecordStoreState& operator=(const RecordStoreState&) = delete;

    const StoreLocation& location() const { return m_location; }
    const std::vector<int32_t>& ids() const { return m_index.ids; }
    // The highest id taken: the last id the index gave out, the highest id it lists, or the
    // highest id whose record file in the store's folder holds data (listed or not), whichever is
    // highest. The next add takes the one after. An empty record file holds nothing: its id may
    // be handed out again. An unlisted file with the last id there is was set aside at the open,
    // and a last id of 2^31 - 1 counts only through the ids listed and the files.
    int32_t highestId() const;
    // Counts the changes, so enumerations know when to rebuild.
    uint64_t changeCount() const { return m_changeCount; }
    bool contains(int32_t id) const { return m_index.contains(id); }

    // A listed record whose file is missing sets `missing` and gives Ok. A file that cannot be
    // read for what it is (its permissions, its size, its type, damage found in it) is set aside
    // (Damaged); where that fails it stays (Failed), and set() does not write over it while it
    // cannot go aside. A file that cannot be read for any other reason (no file handles or memory
    // left, an interrupted call) stays (Failed), and set() does not write over it in this
    // process unless a later read works.
    Status readRecord(int32_t id, std::vector<uint8_t>& bytes, bool& missing);
    // 0 for a listed record whose file is missing.
    Status recordSize(int32_t id, int64_t& size);

    // The new id is highestId() + 1, so no record and no record file holding data is ever
    // written over. On failure
    // the store is unchanged (the record file written for it is removed again), except when the
    // index was replaced but its folder could not be flushed: the record is then in the store
    // (and `id` set), and the failure is reported all the same.
    Status add(const std::vector<uint8_t>& bytes, int32_t& id);
    // A record file that could not be read for what it is and stayed in place is set aside
    // first; Failed, with nothing written, while it cannot be. Failed as well, for the rest of
    // the process, for a record not read for another reason, and for a record of a store that
    // could not be opened earlier in this process, unless this process has read or written it
    // since. The refusal of each record is logged once.
    Status set(int32_t id, const std::vector<uint8_t>& bytes);
    // The index (the commit) first, then the record file is emptied; it stays behind at length 0.
    // An id listed twice loses its last entry only.
    Status remove(int32_t id);
    // Deletes the store: every record through remove(), from the last to the first, then every
    // record file still holding data emptied, then the index becomes empty (length 0). No file
    // is removed; the ids start again at 1 over the emptied record files.
    Status deleteAllRecords();
    // Writes the index when it is not on disk yet (a new or deleted store).
    Status flush();

private:
    explicit RecordStoreState(const StoreLocation& location);
    // Renames the files of a store kept under its earlier (unfolded) names to its folded names:
    // the records first, the index last. The caller holds the folded names' lock.
    static Status moveFromEarlierNames(const StoreLocation& location, const StoreLocation& earlier);
    Status load(bool create);
    // Drops the listed ids with no record file ahead of the first listed id whose file is there;
    // true when there were any.
    bool dropMissingLeadingIds();
    // The ids of the record files in the store's folder, listed by the index or not, in order.
    // With `removeTemps`, temporary files left by a process that ended in the middle of a write
    // are removed on the way. 0 or the listing's error.
    int listRecordFiles(std::vector<int32_t>& ids, bool removeTemps);
    // Those of `ids` whose record file holds something: all but the empty regular files (and
    // the files gone since the listing). A file that cannot be looked at counts as holding data.
    std::vector<int32_t> holdingData(const std::vector<int32_t>& ids) const;
    Status writeIndex(const RecordIndex& next, bool& committed);
    Status writeRecordFile(int32_t id, const std::vector<uint8_t>& bytes, bool& replaced);
    Status writeFailure(const std::string& path, int error);
    void adopt(const RecordIndex& next);
    // Removes the record file of an add whose index was not written; false when it stays.
    bool dropUnlistedRecord(int32_t id);
    // The first of ".bad", ".bad2", ... that names no file for any of the paths; empty when
    // every one is taken.
    static std::string freeSetAsideSuffix(const std::vector<std::string>& paths);
    bool moveAside(const std::string& path, const std::string& suffix, bool quiet = false);
    // False when the file stays where it is. `quiet` leaves a failure unlogged.
    bool setAside(const std::string& path, bool quiet = false);
    // One line naming record files that hold data and that no index lists.
    void logUnlisted(const std::vector<int32_t>& ids) const;
    // A damaged index, and every record file of the store with it, under one suffix.
    void setAsideIndexAndRecords();

    StoreLocation m_location;
    RecordIndex m_index;
    // The highest id whose record file may hold data, from the folder's listing at the open (or
    // after a delete of the store) and the adds since.
    int32_t m_highestRecordFile = 0;
    // The index file is not what m_index holds: it is missing or empty and holds no header yet,
    // or it lists ids dropped at the open.
    bool m_dirty = false;
    int m_lockFd = -1;
    uint64_t m_changeCount = 0;
};

}
