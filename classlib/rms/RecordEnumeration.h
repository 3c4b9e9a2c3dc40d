#pragma once
// javax.microedition.rms.RecordEnumeration: a cursor over the records of a store. The cursor
// stands between records: next reads the record after it and moves past it, previous moves back
// over the record before it and reads that one.

#include <cstdint>

class ByteArray;

class javax_microedition_rms_RecordEnumeration {
public:
    static constexpr int32_t kInterfaceId = 106;

    // The table order of the interface.
    virtual int32_t numRecords() = 0;
    virtual ByteArray* nextRecord() = 0;
    virtual int32_t nextRecordId() = 0;
    virtual ByteArray* previousRecord() = 0;
    virtual int32_t previousRecordId() = 0;
    virtual bool hasNextElement() = 0;
    virtual bool hasPreviousElement() = 0;
    virtual void reset() = 0;
    virtual void rebuild() = 0;
    virtual void keepUpdated(bool keepUpdated) = 0;
    virtual bool isKeptUpdated() = 0;
    virtual void destroy() = 0;
};
