/*
 * Wraps record-store access in static calls that share one handle, rmsStore: read opens the named
 * store, creating it when missing, takes record 1 when there is any and closes it again, turning a
 * RecordStoreException into a null result; the stream and probe calls build on this.
 */
#include "game/base/Rms.h"

#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/rms/RecordStore.h"
#include "runtime/Exceptions.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"

using RecordStore = javax_microedition_rms_RecordStore;

void Rms::open(String* name)
{
    RecordStore* store = RecordStore::openRecordStore(name, true);
    if (tolv::exceptionPending())
        return;
    rmsStore = store;
}

void Rms::close()
{
    RecordStore* store = rmsStore;
    if (store) {
        store->closeRecordStore();
        // A failing close is swallowed, so the handle is still cleared.
        tolv::catchPending({ tolv::exc::RecordStoreException });
    }
    rmsStore = nullptr;
}

ByteArray* Rms::read(String* name)
{
    open(name);
    if (tolv::catchPending({ tolv::exc::RecordStoreException })) {
        close();
        return nullptr;
    }
    // Other exceptions stay pending, and no close is tried.
    if (tolv::exceptionPending())
        return nullptr;
    RecordStore* store = rmsStore;
    int32_t count = store->getNumRecords();
    ByteArray* record = nullptr;
    // An empty store leaves record null.
    if (!tolv::exceptionPending() && count > 0)
        record = store->getRecord(1);
    if (tolv::catchPending({ tolv::exc::RecordStoreException })) {
        close();
        return nullptr;
    }
    close();
    return record;
}

ByteArray* Rms::loadRecord(String* name)
{
    return read(name);
}

java_io_InputStream* Rms::openRecordStream(String* name)
{
    // Cleared first, so after a failed read rmsData holds no older array.
    rmsData = nullptr;
    ByteArray* data = read(name);
    rmsData = data;
    if (!data)
        return nullptr;
    return java_io_ByteArrayInputStream::create(data);
}

void Rms::probe()
{
    String* name = StaticClass::stringConstant(tolv::sc::kPromoStoreName);
    RecordStore* store = RecordStore::openRecordStore(name, false);
    // Any exception, not only a store one, leads to the open that creates the store.
    if (tolv::catchPending({ tolv::exc::Exception })) {
        store = RecordStore::openRecordStore(name, true);
        tolv::catchPending({ tolv::exc::Exception });
    }
    if (store) {
        store->closeRecordStore();
        tolv::catchPending({ tolv::exc::Exception });
    }
}
