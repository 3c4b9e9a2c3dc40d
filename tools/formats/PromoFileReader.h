#pragma once
// Reads the promotion screen's resource file (its layout is described in
// game/frontend/promo/PromoFile.h) as the screen reads it: what the screen finds missing or cut
// off is missing or cut off here too, and nothing throws.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tools {

// The section table. A section that is empty, runs backwards or lies past the end of the file
// is missing; so is every section of a file too short for its table.
class PromoFileIndex {
public:
    explicit PromoFileIndex(std::span<const uint8_t> file);

    // Whether the file holds its whole table: without it the screen is off.
    bool readable() const { return m_readable; }
    std::optional<std::span<const uint8_t>> section(int32_t i) const;

private:
    std::span<const uint8_t> m_file;
    std::vector<int32_t> m_offsets;
    bool m_readable = false;
};

// The screen's readers over one section: little-endian u16, byte blocks and ISO-8859-1 strings.
// Once a value runs past the end, it and everything after it read as nothing.
class PromoCursor {
public:
    explicit PromoCursor(std::span<const uint8_t> data)
        : m_data(data)
    {
    }

    std::optional<uint16_t> u16();
    std::optional<std::span<const uint8_t>> block();
    std::optional<std::u16string> string();
    // A string list, keeping the strings that lie whole before a cut.
    std::vector<std::u16string> strings();

    bool failed() const { return m_failed; }
    size_t position() const { return m_position; }
    size_t size() const { return m_data.size(); }

private:
    std::span<const uint8_t> m_data;
    size_t m_position = 0;
    bool m_failed = false;
};

// Section 0 as the screen's set-up reads it: a header cut off keeps what lies whole before the
// cut; the lists after it are empty, the flag clear and the data version missing.
struct PromoHeader {
    std::vector<std::u16string> contextNames;
    std::vector<std::u16string> entryNames;
    std::vector<std::u16string> listNamesA;
    std::vector<std::u16string> listNamesB;
    std::vector<std::u16string> listNamesC;
    bool optionFlag0 = false;
    std::optional<std::u16string> dataVersion;
};

PromoHeader readPromoHeader(std::span<const uint8_t> section);

}
