#pragma once
// javax.microedition.rms.RecordComparator: orders the records an enumeration lists.

#include <cstdint>

class ByteArray;

class javax_microedition_rms_RecordComparator {
public:
    static constexpr int32_t kInterfaceId = 105;
    static constexpr int32_t EQUIVALENT = 0;
    static constexpr int32_t FOLLOWS = 1;
    static constexpr int32_t PRECEDES = -1;

    // PRECEDES when rec1 comes before rec2, FOLLOWS when after, EQUIVALENT when either may.
    virtual int32_t compare(ByteArray* rec1, ByteArray* rec2) = 0;
};
