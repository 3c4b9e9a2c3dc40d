/*
 * Implements RecordStore on top of rms::RecordStoreState, which holds a store's ids and does its
 * disk work. This class keeps the sharing rules: one object per index path per process, found
 * under the class lock in a growing list of known stores, and an open count that opens raise and
 * closes lower. Each operation locks the store, then uses StateUse to load the state (from disk,
 * if the last close dropped it) and to drop it again afterwards while the store is closed. Disk
 * work runs inside tolv::blockingIo, and raiseFor turns a failing Status into a Java exception
 * when none is already pending.
 */
#include "classlib/rms/RecordStore.h"

#include "classlib/io/BlockingIo.h"
#include "classlib/io/ProductPaths.h"
#include "classlib/rms/RecordEnumerationImpl.h"
#include "classlib/rms/StoreLocation.h"
#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/Monitor.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/Statics.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

TOLV_REGISTER_CLASS(javax_microedition_rms_RecordStore, 110);

using RecordStore = javax_microedition_rms_RecordStore;
using Status = rms::RecordStoreState::Status;

namespace {

// Every store opened in this process, so a later open shares the first one's object and state.
// A store stays listed after its last close: its object is still usable and still the store's
// only object in this process.
tolv::Static<ObjectArray*> s_knownStores;
// The number of filled slots in s_knownStores; later slots are unused.
tolv::Static<int32_t> s_knownStoreCount;

// The static methods synchronise on the class, as Java's static synchronized methods do. Lock
// order: the class first, then a store.
Object* classLock()
{
    // The class object serves as the monitor for the static methods.
    return StaticClass::classById(RecordStore::kClassId);
}

std::u16string textOf(String* text)
{
    // A missing constant reads as empty text.
    return text ? text->toU16String() : std::u16string();
}

rms::StoreFileNames fileNames()
{
    return rms::StoreFileNames::fromTexts(textOf(StaticClass::stringConstant(tolv::sc::kStoreFilePrefix)),
                                          textOf(StaticClass::stringConstant(tolv::sc::kStoreFileExtension)),
                                          textOf(StaticClass::stringConstant(tolv::sc::kStoreRecordSeparator)));
}

// Java's arraycopy bounds: a range outside the array raises ArrayIndexOutOfBoundsException.
bool checkRange(ByteArray* array, int32_t offset, int32_t count)
{
    if (array->checkRange(offset, count))
        return true;
    // The negative argument is reported when there is one, otherwise the array length: offset 2
    // and count 10 on a 5-byte array report 5.
    tolv::raiseArrayIndexOutOfBounds(offset < 0 || count < 0 ? std::min(offset, count) : array->count());
    return false;
}

std::vector<uint8_t> bytesOf(ByteArray* data, int32_t offset, int32_t count)
{
    std::vector<uint8_t> bytes;
    // A null array or a count of zero or less gives no bytes, so a null data adds an empty record.
    if (!data || count <= 0)
        return bytes;
    bytes.resize(static_cast<size_t>(count));
    std::memcpy(bytes.data(), data->elements() + offset, bytes.size());
    return bytes;
}

}

RecordStore* RecordStore::openRecordStore(String* recordStoreName, bool createIfNecessary)
{
    return openStore(recordStoreName, nullptr, nullptr, createIfNecessary);
}

RecordStore* RecordStore::openRecordStore(String* recordStoreName, bool createIfNecessary, int32_t, bool)
{
    // The two trailing arguments are ignored.
    return openStore(recordStoreName, nullptr, nullptr, createIfNecessary);
}

RecordStore* RecordStore::openRecordStore(String* recordStoreName, String* vendorName, String* suiteName)
{
    // Opening another suite's store never creates it.
    return openStore(recordStoreName, vendorName, suiteName, false);
}

RecordStore* RecordStore::openStore(String* name, String* vendor, String* suite, bool create)
{
    if (!tolv::nullCheck(name))
        return nullptr;
    // The store goes under a suite folder only when both vendor and suite are non-empty; otherwise
    // it is this program's own store.
    bool ofSuite = vendor && suite && vendor->length() > 0 && suite->length() > 0;
    std::string saveFolder = ProductPaths::saveFolder();
    std::optional<rms::StoreLocation> location = ofSuite
        ? rms::StoreLocation::makeInSuite(saveFolder, vendor->toU16String(), suite->toU16String(), name->toU16String(), fileNames())
        : rms::StoreLocation::make(saveFolder, name->toU16String(), fileNames());
    // Only a name too long to become a file name yields no location.
    if (!location) {
        tolv::log("record store %s: the name is too long to name a file", name->toUtf8().c_str());
        tolv::raiseNew(tolv::exc::RecordStoreException, name);
        return nullptr;
    }

    // Held until return, so two threads opening the same name cannot each make an object.
    tolv::Synchronized guard(classLock());
    if (RecordStore* known = findKnown(location->indexPath())) {
        tolv::Synchronized storeGuard(known);
        // A suite store is never created here, even with create set; if its state is still loaded,
        // attach returns at once.
        if (!known->attach(create && !known->m_ofSuite))
            return nullptr;
        ++known->openCount;
        return known;
    }
    // Everything managed is made before the store is locked, so a full heap never leaves a
    // lock held.
    String* path = devicePath(name, ofSuite ? vendor : nullptr, ofSuite ? suite : nullptr);
    if (!path)
        return nullptr;
    auto* store = tolv::allocObject<RecordStore>();
    if (!store)
        return nullptr;
    store->path = path;
    store->version = 1;
    // m_location is owned by the store and freed in release.
    store->m_location = new rms::StoreLocation(*location);
    store->m_ofSuite = ofSuite;
    if (!store->attach(create && !ofSuite))
        return nullptr;
    // If the list cannot grow, the new state is dropped through detachIfClosed before openCount is
    // raised to 1.
    if (!addKnown(store)) {
        store->detachIfClosed();
        return nullptr;
    }
    store->openCount = 1;
    return store;
}

String* RecordStore::productFolder()
{
    return String::create(ProductPaths::toText(ProductPaths::saveFolder()));
}

String* RecordStore::programFilesFolder()
{
    return String::create(ProductPaths::toText(rms::StoreLocation::suitesRoot(ProductPaths::saveFolder())));
}

String* RecordStore::devicePath(String* name, String* vendor, String* suite)
{
    std::u16string separator = textOf(StaticClass::stringConstant(tolv::sc::kStorePathSeparator));
    String* folder = vendor && suite ? programFilesFolder() : productFolder();
    if (!folder)
        return nullptr;
    std::u16string path = folder->toU16String();
    if (vendor && suite) {
        // Vendor and suite add one level each: folder F, vendor V, suite S and name N give F, V,
        // S, then prefix plus N plus extension, each part after a separator.
        path += separator + rms::StoreLocation::replacePathCharacters(vendor->toU16String());
        path += separator + rms::StoreLocation::replacePathCharacters(suite->toU16String());
    }
    path += separator + textOf(StaticClass::stringConstant(tolv::sc::kStoreFilePrefix));
    path += rms::StoreLocation::replacePathCharacters(name->toU16String());
    path += textOf(StaticClass::stringConstant(tolv::sc::kStoreFileExtension));
    return String::create(path);
}

RecordStore* RecordStore::findKnown(const std::string& indexPath)
{
    ObjectArray* known = s_knownStores;
    // A linear search. Closed stores stay listed, so reopening one reuses its object.
    for (int32_t i = 0; i < s_knownStoreCount; ++i) {
        auto* store = static_cast<RecordStore*>(known->get(i));
        if (store && store->m_location && store->m_location->indexPath() == indexPath)
            return store;
    }
    return nullptr;
}

bool RecordStore::addKnown(RecordStore* store)
{
    ObjectArray* known = s_knownStores;
    int32_t count = s_knownStoreCount;
    // The list grows by doubling from a minimum of 4: a full array of 4 is replaced by one of 8.
    if (!known || count == known->count()) {
        ObjectArray* grown = ObjectArray::create(kClassId, std::max(4, count * 2));
        // On failure the old list is untouched and the store is not added.
        if (!grown)
            return false;
        for (int32_t i = 0; i < count; ++i)
            grown->set(i, known->get(i));
        s_knownStores = grown;
        known = grown;
    }
    known->set(count, store);
    s_knownStoreCount = count + 1;
    return true;
}

bool RecordStore::attach(bool create)
{
    // Already loaded: nothing to do, and create has no effect.
    if (m_state)
        return true;
    if (!m_location)
        return false;
    // The save folder is made only when the store may be created.
    if (create && !tolv::blockingIo([] { return ProductPaths::ensureSaveFolder(); })) {
        raiseFor(Status::WriteFailed, path);
        return false;
    }
    Status status = Status::Ok;
    std::unique_ptr<rms::RecordStoreState> state = tolv::blockingIo(
        [&] { return rms::RecordStoreState::open(*m_location, create, status); });
    if (!state) {
        raiseFor(status, path);
        return false;
    }
    // The state is owned through this raw pointer and deleted by detachIfClosed or release.
    m_state = state.release();
    return true;
}

void RecordStore::detachIfClosed()
{
    // An open store keeps its state; only a store whose count is 0 gives it up.
    if (openCount > 0)
        return;
    rms::RecordStoreState* state = m_state;
    m_state = nullptr;
    delete state;
}

RecordStore::StateUse::StateUse(RecordStore* store)
    : m_store(store)
    , m_attached(store->attach(!store->m_ofSuite))
{
}

RecordStore::StateUse::~StateUse()
{
    // Only a use that attached detaches, and only when the store is closed by then.
    if (m_attached)
        m_store->detachIfClosed();
}

void RecordStore::deleteRecordStore(String* recordStoreName)
{
    // Opened like any other caller, so the shared object, its count and its lock are used; this
    // open never creates.
    RecordStore* store = openStore(recordStoreName, nullptr, nullptr, false);
    if (!store)
        return;
    Status status = Status::Ok;
    {
        tolv::Synchronized guard(store);
        // m_state is set: openStore returned the store attached and open.
        status = tolv::blockingIo([&] { return store->m_state->deleteAllRecords(); });
    }
    // The open above is balanced whatever happened.
    store->closeRecordStore();
    // An exception already raised by the close wins over the delete status.
    if (status != Status::Ok && !tolv::exceptionPending())
        raiseFor(status, store->path);
}

ObjectArray* RecordStore::listRecordStores()
{
    // Always an empty array: existing stores are not listed.
    return ObjectArray::create(String::kClassId, 0);
}

int32_t RecordStore::addRecord(ByteArray* data, int32_t offset, int32_t numBytes)
{
    int32_t id = 0;
    Status status = Status::Ok;
    {
        tolv::Synchronized guard(this);
        StateUse use(this);
        // attach has already raised its exception.
        if (!use)
            return 0;
        // Only a non-null array is range-checked; a null one adds an empty record whatever offset
        // and count say.
        if (data && !checkRange(data, offset, numBytes))
            return 0;
        std::vector<uint8_t> bytes = bytesOf(data, offset, numBytes);
        status = tolv::blockingIo([&] { return m_state->add(bytes, id); });
    }
    // The exception is raised after the store's monitor is released.
    if (status != Status::Ok && !tolv::exceptionPending())
        raiseFor(status, path);
    return id;
}

void RecordStore::setRecord(int32_t recordId, ByteArray* newData, int32_t offset, int32_t numBytes)
{
    Status status = Status::Ok;
    {
        tolv::Synchronized guard(this);
        StateUse use(this);
        // recordExists raises InvalidRecordIDException for an unknown id.
        if (!use || !recordExists(recordId))
            return;
        if (newData && !checkRange(newData, offset, numBytes))
            return;
        std::vector<uint8_t> bytes = bytesOf(newData, offset, numBytes);
        status = tolv::blockingIo([&] { return m_state->set(recordId, bytes); });
    }
    if (status != Status::Ok && !tolv::exceptionPending())
        raiseFor(status, path);
}

void RecordStore::deleteRecord(int32_t recordId)
{
    Status status = Status::Ok;
    {
        tolv::Synchronized guard(this);
        StateUse use(this);
        // An unknown id returns without an exception, unlike setRecord and getRecord.
        if (!use || !m_state->contains(recordId))
            return;
        status = tolv::blockingIo([&] { return m_state->remove(recordId); });
    }
    if (status != Status::Ok && !tolv::exceptionPending())
        raiseFor(status, path);
}

bool RecordStore::readRecordFile(int32_t recordId, std::vector<uint8_t>& bytes, bool& missing, ByteArray* buffer,
                                 int32_t offset)
{
    tolv::Synchronized guard(this);
    StateUse use(this);
    if (!use || !recordExists(recordId))
        return false;
    Status status = Status::Ok;
    if (buffer) {
        // The record's size is held against the room in the buffer before a byte is read: a
        // record that cannot fit is refused without reading it into memory.
        int64_t size = 0;
        status = tolv::blockingIo([&] { return m_state->recordSize(recordId, size); });
        if (status == Status::Ok && size > 0 && !checkRange(buffer, offset, static_cast<int32_t>(size)))
            return false;
    }
    if (status == Status::Ok)
        status = tolv::blockingIo([&] { return m_state->readRecord(recordId, bytes, missing); });
    if (status == Status::Ok)
        return true;
    raiseFor(status, path);
    return false;
}

ByteArray* RecordStore::getRecord(int32_t recordId)
{
    std::vector<uint8_t> bytes;
    bool missing = false;
    // A listed record whose file is missing gives null, not an exception.
    if (!readRecordFile(recordId, bytes, missing, nullptr, 0) || missing)
        return nullptr;
    ByteArray* record = ByteArray::create(static_cast<int32_t>(bytes.size()));
    if (record && !bytes.empty())
        std::memcpy(record->elements(), bytes.data(), bytes.size());
    return record;
}

int32_t RecordStore::getRecord(int32_t recordId, ByteArray* buffer, int32_t offset)
{
    std::vector<uint8_t> bytes;
    bool missing = false;
    if (!readRecordFile(recordId, bytes, missing, buffer, offset) || missing)
        return 0;
    // A null buffer passes readRecordFile, which then skips measuring, and is refused here by
    // nullCheck.
    if (!tolv::nullCheck(buffer))
        return 0;
    // Checked again: the file may have changed size since it was measured.
    auto size = static_cast<int32_t>(bytes.size());
    if (!checkRange(buffer, offset, size))
        return 0;
    if (size > 0)
        std::memcpy(buffer->elements() + offset, bytes.data(), bytes.size());
    return size;
}

int32_t RecordStore::getRecordSize(int32_t recordId)
{
    tolv::Synchronized guard(this);
    StateUse use(this);
    if (!use || !recordExists(recordId))
        return 0;
    int64_t size = 0;
    Status status = tolv::blockingIo([&] { return m_state->recordSize(recordId, size); });
    if (status != Status::Ok) {
        raiseFor(status, path);
        return 0;
    }
    return static_cast<int32_t>(size);
}

void RecordStore::closeRecordStore()
{
    // Class lock, then store lock: the order openStore uses.
    tolv::Synchronized classGuard(classLock());
    tolv::Synchronized guard(this);
    StateUse use(this);
    // When the state cannot be loaded, the exception is pending and openCount is not lowered.
    if (!use)
        return;
    // Extra closes do not push the count below 0 and do not raise.
    if (openCount > 0)
        --openCount;
    // The lock goes with the last close even when the index could not be written (the only
    // unwritten index is that of a store without records): a store left locked would be lost
    // to every other process for good. Whatever kept the index from being written (a full disk
    // included) is reported as the one failure of a close: RecordStoreException.
    Status status = tolv::blockingIo([&] { return m_state->flush(); });
    if (status != Status::Ok)
        tolv::raiseNew(tolv::exc::RecordStoreException, StaticClass::stringConstant(tolv::sc::kStoreWriteFailedMessage));
}

void RecordStore::close()
{
    closeRecordStore();
}

javax_microedition_rms_RecordEnumeration* RecordStore::enumerateRecords(javax_microedition_rms_RecordFilter*,
                                                                        javax_microedition_rms_RecordComparator*, bool)
{
    auto* enumeration = javax_microedition_rms_RecordEnumerationImpl::create(this);
    // Filter, comparator and keep-updated are not passed on.
    return tolv::asInterface<javax_microedition_rms_RecordEnumeration>(enumeration);
}

int32_t RecordStore::getSize()
{
    tolv::Synchronized guard(this);
    StateUse use(this);
    if (!use)
        return 0;
    // The ids are copied, so the sizes are measured from that copy.
    std::vector<int32_t> ids = m_state->ids();
    // A record that cannot be measured counts nothing.
    int64_t total = tolv::blockingIo([&] {
        int64_t sum = 0;
        for (int32_t id : ids) {
            int64_t size = 0;
            if (m_state->recordSize(id, size) == Status::Ok)
                sum += size;
        }
        return sum;
    });
    // Clamped: records totalling more than INT32_MAX bytes report INT32_MAX.
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

int32_t RecordStore::getNumRecords()
{
    tolv::Synchronized guard(this);
    StateUse use(this);
    return use ? static_cast<int32_t>(m_state->ids().size()) : 0;
}

int32_t RecordStore::getNextRecordID()
{
    tolv::Synchronized guard(this);
    StateUse use(this);
    if (!use)
        return 0;
    // The id the next add takes: past the last one given out and past every record file on
    // disk. Java int arithmetic: past the last id this wraps, as the store then refuses new
    // records.
    return static_cast<int32_t>(static_cast<uint32_t>(m_state->highestId()) + 1u);
}

int32_t RecordStore::getVersion()
{
    return version;
}

String* RecordStore::getName()
{
    // The path built by devicePath, not the name passed to open.
    return path;
}

bool RecordStore::isOpen()
{
    tolv::Synchronized guard(this);
    // Opens are counted, so a store opened twice stays open after one close.
    return openCount > 0;
}

std::vector<int32_t> RecordStore::recordIds()
{
    tolv::Synchronized guard(this);
    StateUse use(this);
    // Empty when the state cannot be loaded, with the exception pending.
    return use ? m_state->ids() : std::vector<int32_t>();
}

bool RecordStore::recordExists(int32_t recordId)
{
    // Callers have already loaded m_state through StateUse.
    if (m_state->contains(recordId))
        return true;
    tolv::raiseNew(tolv::exc::InvalidRecordIDException, String::valueOf(recordId));
    return false;
}

void RecordStore::raiseFor(Status status, String* path)
{
    // Not-found, locked, damaged and failed stores name the path in the message; full and write
    // failures use fixed message constants.
    switch (status) {
    case Status::Ok:
        return;
    case Status::NotFound:
        tolv::raiseNew(tolv::exc::RecordStoreNotFoundException, path);
        return;
    case Status::Full:
    case Status::IdsExhausted:
        tolv::raiseNew(tolv::exc::RecordStoreFullException, StaticClass::stringConstant(tolv::sc::kStoreFullMessage));
        return;
    case Status::WriteFailed:
        tolv::raiseNew(tolv::exc::RecordStoreException, StaticClass::stringConstant(tolv::sc::kStoreWriteFailedMessage));
        return;
    case Status::Locked:
    case Status::Damaged:
    case Status::Failed:
        tolv::raiseNew(tolv::exc::RecordStoreException, path);
        return;
    }
}

void RecordStore::release()
{
    // A store still open when the runtime closes: give its lock back.
    delete m_state;
    m_state = nullptr;
    delete m_location;
    m_location = nullptr;
    Object::release();
}
