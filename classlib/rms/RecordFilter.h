#pragma once
// javax.microedition.rms.RecordFilter: chooses the records an enumeration lists.

#include <cstdint>

class ByteArray;

class javax_microedition_rms_RecordFilter {
public:
    static constexpr int32_t kInterfaceId = 108;
    // Whether the record (its bytes; null for a record whose file is missing) is listed.
    virtual bool matches(ByteArray* candidate) = 0;
};
