#include "classlib/rms/RecordIndex.h"

#include <algorithm>

namespace rms {

namespace {

void putInt(std::vector<uint8_t>& out, int32_t value)
{
    auto bits = static_cast<uint32_t>(value);
    out.push_back(static_cast<uint8_t>(bits >> 24));
    out.push_back(static_cast<uint8_t>(bits >> 16));
    out.push_back(static_cast<uint8_t>(bits >> 8));
    out.push_back(static_cast<uint8_t>(bits));
}

int32_t getInt(const std::vector<uint8_t>& in, size_t at)
{
    uint32_t bits = static_cast<uint32_t>(in[at]) << 24 | static_cast<uint32_t>(in[at + 1]) << 16
        | static_cast<uint32_t>(in[at + 2]) << 8 | in[at + 3];
    return static_cast<int32_t>(bits);
}

}

std::vector<uint8_t> RecordIndex::encode() const
{
    std::vector<uint8_t> out;
    out.reserve(8 + 4 * ids.size());
    putInt(out, lastRecordId);
    putInt(out, static_cast<int32_t>(ids.size()));
    for (int32_t id : ids)
        putInt(out, id);
    return out;
}

RecordIndex::Parse RecordIndex::decode(const std::vector<uint8_t>& bytes, RecordIndex& index, std::string& why)
{
    index = {};
    if (bytes.empty())
        return Parse::Empty;
    if (bytes.size() < 8) {
        why = "shorter than its 8-byte header";
        return Parse::Damaged;
    }
    int32_t last = getInt(bytes, 0);
    int32_t count = getInt(bytes, 4);
    // A negative count announces no ids, as a loop of that many reads none. Bytes the count
    // does not cover are refused as well as missing ones: either way the count and the file
    // disagree, and reading by the count would drop ids without a word.
    uint64_t announced = count > 0 ? static_cast<uint64_t>(count) : 0;
    if (bytes.size() != 8 + 4 * announced) {
        why = "its length does not match its record count";
        return Parse::Damaged;
    }
    index.lastRecordId = last;
    index.ids.reserve(static_cast<size_t>(announced));
    for (uint64_t i = 0; i < announced; ++i)
        index.ids.push_back(getInt(bytes, 8 + 4 * static_cast<size_t>(i)));
    return Parse::Ok;
}

bool RecordIndex::contains(int32_t id) const
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}
