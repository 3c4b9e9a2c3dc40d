#pragma once
// javax.microedition.rms.RecordStore over plain files in the save folder: one index file per
// store and one file per record (see RecordIndex and StoreLocation for the formats and names).
//
// A store is open once per process: opening it again returns the same object and counts the
// open, and only the last closeRecordStore closes it. While it is open the process holds the
// store's lock file, so another process cannot open it and write over it. Every change is on
// disk, atomically, before the call returns; a failed write raises RecordStoreException (or
// RecordStoreFullException when the disk is full) and leaves the store as the disk has it.
// Operations on a closed store raise RecordStoreNotOpenException.
//
// Stores opened with a vendor and a suite name belong to another suite: they are read-only.

#include "classlib/rms/RecordStoreState.h"
#include "runtime/Object.h"

#include <cstdint>
#include <string>
#include <vector>

class ByteArray;
class ObjectArray;
class String;
class javax_microedition_rms_RecordComparator;
class javax_microedition_rms_RecordEnumeration;
class javax_microedition_rms_RecordFilter;
class javax_microedition_rms_RecordListener;

class javax_microedition_rms_RecordStore : public Object {
public:
    static constexpr int32_t kClassId = 110;
    static constexpr int32_t kSizeAvailable = 0x7FFFFFFF;

    // The store named `recordStoreName` in the save folder. A missing store raises
    // RecordStoreNotFoundException unless createIfNecessary. authmode and writable are ignored.
    static javax_microedition_rms_RecordStore* openRecordStore(String* recordStoreName, bool createIfNecessary);
    static javax_microedition_rms_RecordStore* openRecordStore(String* recordStoreName, bool createIfNecessary,
                                                               int32_t authmode, bool writable);
    // Another suite's store; never created, and read-only. With an empty vendor or suite name
    // this opens the store of the save folder instead.
    static javax_microedition_rms_RecordStore* openRecordStore(String* recordStoreName, String* vendorName,
                                                               String* suiteName);
    // Empties the store for good: its index file is left at length 0 and every record file at
    // length 0. It can be opened again afterwards, empty, and its ids start again at 1. Users
    // that have it open see it empty.
    static void deleteRecordStore(String* recordStoreName);
    // Always an empty array: stores are not listed.
    static ObjectArray* listRecordStores();
    static int32_t getSizeAvailable() { return kSizeAvailable; }

    // The new record's id. Null data stores an empty record. A range outside data raises
    // ArrayIndexOutOfBoundsException and stores nothing.
    int32_t addRecord(ByteArray* data, int32_t offset, int32_t numBytes);
    void setRecord(int32_t recordId, ByteArray* newData, int32_t offset, int32_t numBytes);
    // An id that is not in the store is ignored.
    void deleteRecord(int32_t recordId);
    // A new array with the record's bytes; null when the record's file is missing.
    ByteArray* getRecord(int32_t recordId);
    // Copies the record into buffer from offset and returns its size. A record that does not
    // fit raises ArrayIndexOutOfBoundsException and copies nothing.
    int32_t getRecord(int32_t recordId, ByteArray* buffer, int32_t offset);
    int32_t getRecordSize(int32_t recordId);
    void closeRecordStore();
    // Lists every record the filter accepts (all without one), ordered by the comparator (by
    // id without one). Without filter and comparator, or when kept updated, the enumeration
    // follows the store's changes; otherwise it lists what it found when built until rebuilt.
    javax_microedition_rms_RecordEnumeration* enumerateRecords(javax_microedition_rms_RecordFilter* filter,
                                                               javax_microedition_rms_RecordComparator* comparator,
                                                               bool keepUpdated);
    // Slot 6: the sum of the record sizes.
    virtual int32_t getSize();
    int32_t getNumRecords();
    int32_t getNextRecordID();
    int32_t getVersion();
    // The path of the store's index file.
    String* getName();
    // Milliseconds since 1970 of the last change (of the index file's last change at open).
    int64_t getLastModified();
    // A listener is added once, however often it is given; listeners go when the store closes.
    void addRecordListener(javax_microedition_rms_RecordListener* listener);
    void removeRecordListener(javax_microedition_rms_RecordListener* listener);

    // For enumerations: whether the store is open, its change counter and its ids in the order
    // they were added (nothing when closed). None of them raises.
    bool isOpen();
    uint64_t changeCount();
    std::vector<int32_t> recordIds();

    void release() override;

    static void listRefs(tolv::RefList& refs)
    {
        refs.add<javax_microedition_rms_RecordStore>(&javax_microedition_rms_RecordStore::path,
                                                     &javax_microedition_rms_RecordStore::listeners);
    }

    String* path;
    ObjectArray* listeners;
    int32_t listenerCount;
    int32_t openCount;
    int32_t version;

private:
    enum class Change { Added, Changed, Deleted };

    static javax_microedition_rms_RecordStore* openStore(String* name, String* vendor, String* suite, bool create);
    static javax_microedition_rms_RecordStore* findOpen(const std::string& indexPath);
    static bool addOpen(javax_microedition_rms_RecordStore* store);
    static void removeOpen(javax_microedition_rms_RecordStore* store);
    // Raises the exception that reports status, for the store whose path is `path`.
    static void raiseFor(rms::RecordStoreState::Status status, String* path);
    bool checkOpen();
    bool recordExists(int32_t recordId);
    bool readRecordFile(int32_t recordId, std::vector<uint8_t>& bytes, bool& missing);
    void notifyListeners(Change change, const std::vector<int32_t>& recordIds);
    void closeState();

    // Owned; null once the store is closed.
    rms::RecordStoreState* m_state;
};
