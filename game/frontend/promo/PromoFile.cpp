#include "game/frontend/promo/PromoFile.h"

#include <optional>
#include <vector>

namespace promo {

namespace {

// A bounds-checked cursor over one section; once a read runs past the end it stays failed.
class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> data)
        : m_data(data)
    {
    }
    bool failed() const { return m_failed; }
    size_t remaining() const { return m_failed ? 0 : m_data.size() - m_pos; }
    uint32_t u16()
    {
        if (!need(2))
            return 0;
        uint32_t v = m_data[m_pos] | (m_data[m_pos + 1] << 8);
        m_pos += 2;
        return v;
    }
    std::span<const uint8_t> bytes(size_t n)
    {
        if (!need(n))
            return {};
        auto out = m_data.subspan(m_pos, n);
        m_pos += n;
        return out;
    }
    std::span<const uint8_t> block() { return bytes(u16()); }
    std::string string()
    {
        auto b = block();
        return std::string(b.begin(), b.end());
    }
    size_t stringList()
    {
        size_t count = u16();
        for (size_t i = 0; i < count && !m_failed; ++i)
            block();
        return m_failed ? 0 : count;
    }

private:
    bool need(size_t n)
    {
        if (m_failed || n > m_data.size() - m_pos)
            m_failed = true;
        return !m_failed;
    }
    std::span<const uint8_t> m_data;
    size_t m_pos = 0;
    bool m_failed = false;
};

uint32_t be32(std::span<const uint8_t> b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

FileCheck fail(std::string why)
{
    return { false, std::move(why) };
}

}

bool findPaletteChunk(std::span<const uint8_t> png, size_t& typeAt, uint32_t& length)
{
    static constexpr uint8_t kSignature[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    if (png.size() < 8 || !std::equal(kSignature, kSignature + 8, png.begin()))
        return false;
    size_t at = 8;
    while (png.size() - at >= 12) {
        uint32_t len = be32(png, at);
        if (len > png.size() - at - 12)
            return false;
        auto type = png.subspan(at + 4, 4);
        if (type[0] == 'P' && type[1] == 'L' && type[2] == 'T' && type[3] == 'E') {
            typeAt = at + 4;
            length = len;
            return true;
        }
        if (type[0] == 'I' && type[1] == 'D' && type[2] == 'A' && type[3] == 'T')
            return false; // the palette comes before the image data or not at all
        at += 12 + len;
    }
    return false;
}

uint32_t pngCrc(std::span<const uint8_t> bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

FileCheck checkPromoFile(std::span<const uint8_t> file, std::u16string_view wideVersion)
{
    Cursor table(file);
    size_t count = table.u16();
    if (table.failed() || count < 1)
        return fail("no section table");
    size_t tableEnd = 2 + 4 * count;
    if (tableEnd > file.size())
        return fail("the section table runs past the end of the file");
    size_t dataSize = file.size() - tableEnd;
    std::vector<uint32_t> offsets(count);
    for (size_t i = 0; i < count; ++i) {
        offsets[i] = uint32_t(file[2 + 4 * i]) | (uint32_t(file[3 + 4 * i]) << 8) | (uint32_t(file[4 + 4 * i]) << 16)
            | (uint32_t(file[5 + 4 * i]) << 24);
        if (offsets[i] > dataSize)
            return fail("section offset " + std::to_string(i) + " lies past the end of the file");
        if (i > 0 && offsets[i] < offsets[i - 1])
            return fail("section offset " + std::to_string(i) + " goes down");
    }
    auto section = [&](size_t i) -> std::optional<std::span<const uint8_t>> {
        if (i + 1 >= count || offsets[i] == offsets[i + 1])
            return std::nullopt;
        return file.subspan(tableEnd + offsets[i], offsets[i + 1] - offsets[i]);
    };

    auto header = section(0);
    if (!header)
        return fail("no header section");
    Cursor h(*header);
    h.u16();
    h.string();
    size_t contexts = h.stringList();
    size_t games = h.stringList();
    size_t namesA = h.stringList();
    size_t namesB = h.stringList();
    h.stringList();
    bool flag0 = h.u16() == 1;
    std::string version = h.string();
    if (h.failed())
        return fail("the header is truncated");
    bool wide = version.size() == wideVersion.size() && std::equal(version.begin(), version.end(), wideVersion.begin(),
                                                                   [](char a, char16_t b) { return char16_t(uint8_t(a)) == b; });

    auto texts = section(1);
    if (!texts)
        return fail("no text section");
    Cursor t(*texts);
    for (size_t c = 0; c < contexts; ++c) {
        Cursor block(t.block());
        if (t.failed())
            return fail("the text block of context " + std::to_string(c) + " is truncated");
        size_t m = block.u16();
        block.bytes(m);
        block.u16();
        size_t textCount = block.u16();
        if (block.failed() || textCount < 1)
            return fail("the text block of context " + std::to_string(c) + " has no texts");
        size_t previous = 0;
        for (size_t i = 0; i + 1 < textCount; ++i) {
            size_t end = block.u16();
            if (block.failed())
                return fail("the text ends of context " + std::to_string(c) + " are truncated");
            if (end < previous || end > m)
                return fail("text " + std::to_string(i) + " of context " + std::to_string(c) + " ends out of order");
            previous = end;
        }
    }

    auto font = section(2);
    if (!font)
        return fail("no font section");
    Cursor f(*font);
    auto png = f.block();
    if (f.failed())
        return fail("the font picture is truncated");
    size_t plte = 0;
    uint32_t plteLength = 0;
    if (!findPaletteChunk(png, plte, plteLength) || plteLength < 6)
        return fail("the font picture has no palette chunk with a text colour");
    size_t tableBytes = f.u16();
    size_t highest = f.u16();
    size_t record = wide ? 6 : 4;
    if (f.failed() || tableBytes % (record + 2) != 0 || tableBytes > f.remaining())
        return fail("the glyph table does not fit its section");
    for (size_t e = 0; e < tableBytes / (record + 2); ++e) {
        size_t code = f.u16();
        f.bytes(record);
        if (code > highest)
            return fail("glyph code " + std::to_string(code) + " lies above the highest code " + std::to_string(highest));
    }

    // Pictures: a missing section leaves them out; a present one must hold every block.
    auto pictures = [&](size_t i, size_t blocks, size_t optional) -> bool {
        auto s = section(i);
        if (!s)
            return true;
        Cursor p(*s);
        for (size_t b = 0; b < blocks; ++b)
            p.block();
        for (size_t b = 0; b < optional && p.remaining() > 0; ++b)
            p.block();
        return !p.failed();
    };
    const size_t expected[][3] = {
        { 3, 14, 0 },
        { 4, games, 0 },
        { 5, 1 + contexts, 0 },
        { 6, namesA > 0 ? namesA - 1 : 0, 0 },
        { 7, namesB > 0 ? namesB - 1 : 0, 0 },
        { 8, 1, 1 },
        { 9, flag0 ? size_t(1) : size_t(0), 0 },
    };
    for (const auto& e : expected) {
        if (!pictures(e[0], e[1], e[2]))
            return fail("picture section " + std::to_string(e[0]) + " is truncated");
    }
    return { true, {} };
}

}
