/*
 * Parses the line-based source of one rider-parameter entry into a RiderParamsSource and encodes
 * it as a little-endian payload. kFields fixes the order, the number of values on each line and
 * the range of each value. The parser keeps a cursor, next, into kFields that each matching line
 * advances, and it skips optional fields whose name the line does not carry. Every problem is
 * appended to issues with its line number, and any new finding makes the parse return nothing.
 * buildRiderEntry chains the two steps.
 */
#include "tools/builder/RiderParamsSource.h"

#include "tools/formats/SourceText.h"

namespace tools {

namespace {

// minCount..maxCount bounds the values on the field's line, low..high bounds each value, and
// optional lets the line be left out.
struct Field {
    const char* name;
    size_t minCount;
    size_t maxCount;
    int32_t low;
    int32_t high;
    bool optional;
};

// In the order the entry holds them.
constexpr Field kFields[] = {
    { "flag", 1, 1, 0, 1, false },
    { "scale", 1, 1, 0, 65535, false },
    { "rate", 1, 1, 0, 65535, false },
    { "modeSpeeds", 5, 5, 0, 65535, false },
    { "speedSteps", 0, 255, 0, 65535, false },
    { "extents", 15, 15, 0, 255, false },
    { "blocks", 10, 10, 0, 255, true },
    { "side", 1, 1, -128, 127, false },
};

bool parseSigned(const std::string& word, int32_t low, int32_t high, int32_t& out)
{
    bool negative = !word.empty() && word[0] == '-';
    int32_t magnitude = 0;
    // The magnitude is parsed with a ceiling of 65535 after any leading '-' is stripped, and then
    // the sign is applied. "-5" gives -5.
    if (!source::parseNumber(negative ? std::string_view(word).substr(1) : std::string_view(word), 65535, magnitude))
        return false;
    out = negative ? -magnitude : magnitude;
    // "-0" is refused even though it would be in range.
    return out >= low && out <= high && !(negative && magnitude == 0);
}

void putU16(std::vector<uint8_t>& out, int32_t value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

}

std::optional<RiderParamsSource> parseRiderParams(std::string_view text, const std::string& source, Issues& issues)
{
    const size_t before = issues.size();
    RiderParamsSource rider;
    size_t next = 0;
    source::forEachLine(text, [&](int lineNumber, std::string_view line) {
        auto words = source::words(line);
        if (words.empty())
            return;
        auto report = [&](const std::string& message) { issues.push_back({ source, lineNumber, message }); };
        // Optional fields that this line does not name are passed over. After extents, a "side"
        // line skips blocks.
        while (next < std::size(kFields) && kFields[next].optional && words[0] != kFields[next].name)
            ++next;
        // Reaching the end of kFields means every field has been read, so any further line is
        // reported.
        if (next == std::size(kFields) || words[0] != kFields[next].name) {
            report("unexpected \"" + words[0] + "\"" + (next < std::size(kFields) ? " (expected \"" + std::string(kFields[next].name) + "\")" : ""));
            return;
        }
        // The cursor advances before the values are checked. A bad line therefore gives only its
        // own finding, and the next line is matched against the following field.
        const Field& field = kFields[next++];
        size_t count = words.size() - 1;
        if (count < field.minCount || count > field.maxCount) {
            report(std::string(field.name) + " takes " + std::to_string(field.minCount)
                   + (field.minCount == field.maxCount ? "" : ".." + std::to_string(field.maxCount)) + " values, not " + std::to_string(count));
            return;
        }
        std::vector<int32_t> values;
        for (size_t i = 1; i < words.size(); ++i) {
            int32_t value = 0;
            if (!parseSigned(words[i], field.low, field.high, value)) {
                report(std::string(field.name) + ": \"" + words[i] + "\" is not a number " + std::to_string(field.low) + ".."
                       + std::to_string(field.high));
                return;
            }
            values.push_back(value);
        }
        std::string name = field.name;
        if (name == "flag")
            rider.flag = values[0];
        else if (name == "scale")
            rider.scale = values[0];
        else if (name == "rate")
            rider.rate = values[0];
        else if (name == "modeSpeeds")
            rider.modeSpeeds = values;
        else if (name == "speedSteps")
            rider.speedSteps = values;
        else if (name == "extents")
            rider.extents = values;
        else if (name == "blocks")
            rider.blocks = values;
        else
            rider.side = values[0];
    });
    // Optional fields at the end may be absent.
    while (next < std::size(kFields) && kFields[next].optional)
        ++next;
    // The early end is reported only when no line produced a finding, so one error does not cause
    // a second.
    if (issues.size() == before && next != std::size(kFields))
        issues.push_back({ source, 0, "the entry ends before \"" + std::string(kFields[next].name) + "\"" });
    // Only findings added by this call count; the caller's earlier issues are ignored.
    if (issues.size() != before)
        return std::nullopt;
    return rider;
}

std::vector<uint8_t> encodeRiderParams(const RiderParamsSource& rider)
{
    std::vector<uint8_t> out;
    out.push_back(static_cast<uint8_t>(rider.flag));
    putU16(out, rider.scale);
    putU16(out, rider.rate);
    for (int32_t speed : rider.modeSpeeds)
        putU16(out, speed);
    // A one-byte count. The parser allows at most 255 speeds, so the count fits.
    out.push_back(static_cast<uint8_t>(rider.speedSteps.size()));
    for (int32_t speed : rider.speedSteps)
        putU16(out, speed);
    for (int32_t extent : rider.extents)
        out.push_back(static_cast<uint8_t>(extent));
    for (int32_t count : rider.blocks) {
        out.push_back(static_cast<uint8_t>(count));
        // Each count c is followed by 3c zero bytes. A count of 2 writes 02 and then six zeros.
        out.insert(out.end(), static_cast<size_t>(3 * count), 0);
    }
    // The byte holds the two's complement, so -1 is written as 0xFF.
    out.push_back(static_cast<uint8_t>(rider.side & 0xFF));
    return out;
}

std::optional<std::vector<uint8_t>> buildRiderEntry(std::string_view text, const std::string& source, Issues& issues)
{
    auto rider = parseRiderParams(text, source, issues);
    if (!rider)
        return std::nullopt;
    return encodeRiderParams(*rider);
}

}
