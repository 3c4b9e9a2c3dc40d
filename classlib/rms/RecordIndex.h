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
    // Everything is checked: the length must be exactly 8 + 4n, and every id unique and within
    // 1..lastRecordId, so a cut or scribbled file is never taken for a shorter store. `why` says
    // what was wrong (for the log).
    static Parse decode(const std::vector<uint8_t>& bytes, RecordIndex& index, std::string& why);

    bool contains(int32_t id) const;
};

}
