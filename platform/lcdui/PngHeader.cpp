/*
 * Walks PNG chunks as a stream reader would, filling a PngHeader from IHDR, PLTE and tRNS without
 * decoding any image data. ChunkCursor reads big-endian ints and signed bytes, and its skip stops
 * at the end of the data. A read after the end therefore fails, and endOfData raises an
 * EOFException and returns false. The walk returns true once IEND's length, type, data and CRC are
 * passed.
 */
#include "platform/lcdui/PngHeader.h"

#include "platform/lcdui/Image.h"

#include "runtime/Exceptions.h"
#include "runtime/Throwable.h"

#include <algorithm>

namespace lcdui {

namespace {

constexpr int32_t chunkType(char a, char b, char c, char d)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(c) << 8 | static_cast<uint32_t>(d));
}

// Big-endian reads over the data: readInt and readByte fail at the end, skip only stops there.
class ChunkCursor {
public:
    explicit ChunkCursor(std::span<const uint8_t> data)
        : m_data(data)
    {
    }

    bool readInt(int32_t& value)
    {
        // skip never moves past the end, so position never exceeds size and the subtraction cannot
        // wrap.
        if (m_data.size() - m_position < 4)
            return false;
        const uint8_t* p = m_data.data() + m_position;
        value = static_cast<int32_t>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
        m_position += 4;
        return true;
    }

    bool readByte(int32_t& value)
    {
        if (m_position >= m_data.size())
            return false;
        // Bytes come back signed: 0x80 reads as -128.
        value = static_cast<int8_t>(m_data[m_position++]);
        return true;
    }

    void skip(int64_t n)
    {
        // A zero or negative count moves nothing, and a negative chunk length therefore skips no
        // data.
        if (n > 0)
            m_position += static_cast<size_t>(std::min<int64_t>(n, static_cast<int64_t>(m_data.size() - m_position)));
    }

private:
    std::span<const uint8_t> m_data;
    size_t m_position = 0;
};

bool endOfData()
{
    tolv::raiseException(java_lang_Throwable::create(tolv::exc::EOFException));
    return false;
}

}

}

bool javax_microedition_lcdui_Image::readPngHeader(std::span<const uint8_t> data, lcdui::PngHeader& header)
{
    header = {};
    lcdui::ChunkCursor cursor(data);
    // The 8-byte signature is passed over unchecked.
    cursor.skip(8);
    for (;;) {
        int32_t length = 0;
        int32_t type = 0;
        if (!cursor.readInt(length) || !cursor.readInt(type))
            return lcdui::endOfData();
        if (type == lcdui::chunkType('I', 'H', 'D', 'R')) {
            int32_t crc = 0;
            if (!cursor.readInt(header.width) || !cursor.readInt(header.height) || !cursor.readByte(header.bitDepth) || !cursor.readByte(header.colourType))
                return lcdui::endOfData();
            // Ten bytes of IHDR have been read; the rest of its data (13 bytes in a well-formed
            // file, so 3 left) is skipped, and its CRC must then be fully present.
            cursor.skip(int64_t(length) - 10);
            if (!cursor.readInt(crc))
                return lcdui::endOfData();
            // A later IHDR overwrites these fields.
            continue;
        }
        if (type == lcdui::chunkType('P', 'L', 'T', 'E'))
            header.paletteEntries = length / 3;
        else if (type == lcdui::chunkType('t', 'R', 'N', 'S'))
            header.hasTransparency = 1;
        cursor.skip(length);
        // The CRC goes unread. Because skip stops at the end, a missing CRC shows up as a failed
        // read of the next chunk's length, or not at all after IEND.
        cursor.skip(4);
        if (type == lcdui::chunkType('I', 'E', 'N', 'D'))
            return true;
    }
}
