#pragma once
// The index file of a record store, big-endian:
//   0      4      lastRecordId (signed)
//   4      4      n, the number of records (signed)
//   8      4 × n  the record ids, in the order the records were added
// A deleted store has an index file of length 0.

#include <cstdint>
#include <string>
#include <vector>

namespace rms {

class RecordIndex {
public:
    enum class Parse { Ok, Empty, Damaged };

    int32_t lastRecordId = 0;
    std::vector<int32_t> ids;

    std::vector<uint8_t> encode() const;
    // The length must be exactly 8 + 4n (8 for a negative n, which announces no ids), so a cut
    // file is never taken for a shorter store. The fields are taken as they stand: a negative
    // last id, ids outside 1..lastRecordId and an id listed twice are read as written (the store
    // keeps new ids past every listed one). `why` says what was wrong (for the log).
    static Parse decode(const std::vector<uint8_t>& bytes, RecordIndex& index, std::string& why);

    bool contains(int32_t id) const;
};

}
