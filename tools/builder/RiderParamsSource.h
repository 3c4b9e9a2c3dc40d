#pragma once
// The readable source of one rider-parameter entry (the rider pack, string constant 295), and
// the entry payload it gives. One field per line, in this order; '#' starts a comment:
//
//   flag N            0 or 1
//   scale N           0..65535
//   rate N            0..65535, in 256ths
//   modeSpeeds A B C D E   five speeds in km/h, 0..65535
//   speedSteps ...    0..255 speeds in km/h, 0..65535 each (the line may hold none)
//   extents ...       fifteen bytes 0..255
//   blocks ...        optional: ten counts 0..255 (read only for entities of a kind other than
//                     0); each count c is followed by 3c bytes of zeros
//   side N            -128..127
//
// The payload is little-endian and unpadded; the pack writer adds the format byte.

#include "tools/formats/Issue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct RiderParamsSource {
    int32_t flag = 0;
    int32_t scale = 0;
    int32_t rate = 0;
    std::vector<int32_t> modeSpeeds;
    std::vector<int32_t> speedSteps;
    std::vector<int32_t> extents;
    std::vector<int32_t> blocks;
    int32_t side = 0;
};

std::optional<RiderParamsSource> parseRiderParams(std::string_view text, const std::string& source, Issues& issues);
std::vector<uint8_t> encodeRiderParams(const RiderParamsSource& rider);
// Parse and encode; nothing when the source has findings (appended to issues).
std::optional<std::vector<uint8_t>> buildRiderEntry(std::string_view text, const std::string& source, Issues& issues);

}
