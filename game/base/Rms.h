#pragma once
// Rms: opens, reads and closes record stores for the front end, through one handle (rmsStore).
// Every store failure is answered with null; close never fails.

#include "classlib/io/InputStream.h"
#include "classlib/rms/RecordStore.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"
#include "runtime/String.h"

#include <cstdint>

class Rms {
public:
    static constexpr int32_t kClassId = 132;

    // rmsStore := the store, created when missing. An exception leaves the handle as it
    // was and stays pending.
    static void open(String* name);
    static void close();
    // Record 1 of the store, or null (no record, or any store failure).
    static ByteArray* read(String* name);
    static ByteArray* loadRecord(String* name);
    // A stream over read(name), or null; the array is kept in rmsData.
    static java_io_InputStream* openRecordStream(String* name);
    // Opens the store of string constant 76 without creating it, else with creation, and closes
    // it; failures are ignored.
    static void probe();

    // The record store wrapper's handle and its last array.
    static inline tolv::Static<javax_microedition_rms_RecordStore*> rmsStore;
    static inline tolv::Static<ByteArray*> rmsData;
};
