#pragma once
// javax.microedition.rms.RecordStore over plain files in the save folder: one index file per
// store and one file per record (see RecordIndex and StoreLocation for the formats and names).
//
// One object per store and process: opening a store again returns the object of the first open
// and counts the open, so two users of one store never write over each other's index. While the
// store is open the process holds the store's lock file, so another process cannot open it and
// write over it; the last closeRecordStore writes the index and gives the lock back. The object
// stays usable after close: a call on a closed store takes the lock and reads the store from disk
// for the length of the call. Every change is on disk, atomically, before the call returns; a
// failed write raises RecordStoreException (or RecordStoreFullException when the disk is full)
// and leaves the store as the disk has it. RecordStoreNotOpenException is never raised.
//
// Stores opened with a vendor and a suite name belong to another suite: an open never makes one,
// and one that exists is used like the suite's own.
//
// A store's name (getName, and the message of RecordStoreNotFoundException) is the path of its
// index file as the device spelled it: the folder, the separator, the prefix, the store name
// with each of / : * ? < > | as '_', the extension; letters keep their case. The files on the
// host are named differently: the store name folded to lower case and escaped (StoreLocation),
// so that two names never share a file and no name leaves the folder.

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

class javax_microedition_rms_RecordStore : public Object {
public:
    static constexpr int32_t kClassId = 110;
    static constexpr int32_t kSizeAvailable = 0x7FFFFFFF;

    // The store named `recordStoreName` in the save folder. A missing store raises
    // RecordStoreNotFoundException unless createIfNecessary. authmode and writable are ignored.
    static javax_microedition_rms_RecordStore* openRecordStore(String* recordStoreName, bool createIfNecessary);
    static javax_microedition_rms_RecordStore* openRecordStore(String* recordStoreName, bool createIfNecessary,
                                                               int32_t authmode, bool writable);
    // Another suite's store; never created. With an empty vendor or suite name this opens the
    // store of the save folder instead.
    static javax_microedition_rms_RecordStore* openRecordStore(String* recordStoreName, String* vendorName,
                                                               String* suiteName);
    // Empties the store for good: its index file is left at length 0 and its record files are
    // removed. It can be opened again afterwards, empty, and its ids start again at 1. Users
    // that have it open see it empty.
    static void deleteRecordStore(String* recordStoreName);
    // Always an empty array: stores are not listed.
    static ObjectArray* listRecordStores();
    static int32_t getSizeAvailable() { return kSizeAvailable; }
    // The folder of the stores opened by name alone (the save folder), as a new String.
    static String* productFolder();
    // The folder below which the stores of other suites lie, in <vendor>/<suite> folders, as a
    // new String.
    static String* programFilesFolder();

    // The new record's id: past the last id given out and past every record file the store's
    // folder holds, so no file on disk is ever written over. Null data stores an empty record.
    // A range outside data raises ArrayIndexOutOfBoundsException and stores nothing.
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
    // Writes the index when it is not on disk yet; the last close of the opens gives the lock back.
    // Closing a closed store is allowed and does the same. An index that cannot be written raises
    // RecordStoreException.
    void closeRecordStore();
    // The same as closeRecordStore (offered for callers that close by this name).
    void close();
    // Every record in id order, read from the store's live id list: filter, comparator and
    // keepUpdated are ignored.
    javax_microedition_rms_RecordEnumeration* enumerateRecords(javax_microedition_rms_RecordFilter* filter,
                                                               javax_microedition_rms_RecordComparator* comparator,
                                                               bool keepUpdated);
    // Slot 6: the sum of the record sizes.
    virtual int32_t getSize();
    int32_t getNumRecords();
    // The id the next addRecord takes.
    int32_t getNextRecordID();
    int32_t getVersion();
    // The path of the store's index file, as the device spelled it (above).
    String* getName();

    // Whether an open has not been closed yet.
    bool isOpen();
    // For enumerations: the ids in the order they were added. Nothing, with the exception
    // pending, when a closed store cannot be read.
    std::vector<int32_t> recordIds();

    void release() override;

    static void listRefs(tolv::RefList& refs)
    {
        refs.add<javax_microedition_rms_RecordStore>(&javax_microedition_rms_RecordStore::path);
    }

    String* path;
    int32_t openCount;
    int32_t version;

private:
    static javax_microedition_rms_RecordStore* openStore(String* name, String* vendor, String* suite, bool create);
    // The path as the device spelled it (above); for another suite's store, below the folder
    // of the suites' stores.
    static String* devicePath(String* name, String* vendor, String* suite);
    // Holds the store's state for the length of one call (taken with the store's monitor held):
    // a closed store takes its lock and reads its index for the call and lets them go after it.
    class StateUse {
    public:
        explicit StateUse(javax_microedition_rms_RecordStore* store);
        ~StateUse();
        StateUse(const StateUse&) = delete;
        StateUse& operator=(const StateUse&) = delete;
        explicit operator bool() const { return m_attached; }

    private:
        javax_microedition_rms_RecordStore* m_store;
        bool m_attached;
    };

    static javax_microedition_rms_RecordStore* findKnown(const std::string& indexPath);
    static bool addKnown(javax_microedition_rms_RecordStore* store);
    // Raises the exception that reports status, for the store whose path is `path`.
    static void raiseFor(rms::RecordStoreState::Status status, String* path);
    // Reads the store from disk and takes its lock unless that is done; `create` makes a store
    // whose index is missing (in memory, as an open does). Raises and gives false on failure.
    bool attach(bool create);
    // Lets the state and the lock go when no open is left.
    void detachIfClosed();
    bool recordExists(int32_t recordId);
    // The record's bytes; `missing` when its file is missing. With a buffer, a record that does
    // not fit from offset raises ArrayIndexOutOfBoundsException before anything is read.
    bool readRecordFile(int32_t recordId, std::vector<uint8_t>& bytes, bool& missing, ByteArray* buffer, int32_t offset);

    // Owned; null while the store is closed and not in a call.
    rms::RecordStoreState* m_state;
    // Owned; where the store's files are, from the first open on.
    rms::StoreLocation* m_location;
    // Another suite's store: never made by an open or a use.
    bool m_ofSuite;
};
