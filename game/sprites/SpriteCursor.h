#pragma once
// A little-endian reader over a managed byte array that never reads outside it: the first read
// that does not fit marks the cursor failed (with the reason kept for the log line) and every
// later read gives 0. The array is re-read on every access, so allocations between reads are
// safe.

#include "game/sprites/ASprite.h"
#include "runtime/Arrays.h"
#include "runtime/Log.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

class SpriteCursor {
public:
    SpriteCursor(ByteArray* data, int32_t offset)
        : m_data(data)
        , m_pos(offset)
        , m_ok(data && offset >= 0 && offset <= data->count())
    {
    }

    bool ok() const { return m_ok; }
    int32_t position() const { return m_pos; }
    int32_t remaining() const { return m_ok ? m_data->count() - m_pos : 0; }
    // A position returned by another reader; -1 (its failure) fails this cursor too.
    void seek(int32_t position)
    {
        if (position < 0 || !m_data || position > m_data->count())
            m_ok = false;
        else
            m_pos = position;
    }

    int32_t u8()
    {
        if (!need(1))
            return 0;
        return static_cast<uint8_t>(m_data->elements()[m_pos++]);
    }
    int32_t s8() { return static_cast<int8_t>(u8()); }
    int32_t u16()
    {
        if (!need(2))
            return 0;
        const int8_t* b = m_data->elements() + m_pos;
        m_pos += 2;
        return static_cast<uint8_t>(b[0]) | static_cast<uint8_t>(b[1]) << 8;
    }
    int32_t s16() { return static_cast<int16_t>(u16()); }
    int32_t s32()
    {
        if (!need(4))
            return 0;
        const int8_t* b = m_data->elements() + m_pos;
        m_pos += 4;
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(b[0])) | static_cast<uint32_t>(static_cast<uint8_t>(b[1])) << 8
                                    | static_cast<uint32_t>(static_cast<uint8_t>(b[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[3])) << 24);
    }
    // A section count: 16 bits with the high byte sign-extended; 0x8000 and above mean none.
    int32_t count()
    {
        int32_t n = s16();
        return n > 0 ? n : 0;
    }
    // Skips n bytes.
    void skip(int32_t n)
    {
        if (n < 0 || !need(n))
            m_ok = false;
        else
            m_pos += n;
    }

    // Whether count records of at least bytesEach bytes each can still come from the data; marks
    // the data damaged otherwise, so that no table is made for a count the data cannot hold.
    bool holds(int32_t count, int32_t bytesEach, const char* records)
    {
        if (!m_ok)
            return false;
        if (static_cast<int64_t>(count) * bytesEach <= remaining())
            return true;
        fail("%d %s of at least %d bytes each cannot come from the %d bytes left", count, records, bytesEach, remaining());
        return false;
    }

    // Marks the data damaged for a reason other than its end.
    void fail(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        ASprite::noteRefusalV(format, args);
        va_end(args);
        m_ok = false;
    }

private:
    bool need(int32_t n)
    {
        if (m_ok && n <= m_data->count() - m_pos)
            return true;
        m_ok = false;
        return false;
    }

    ByteArray* m_data;
    int32_t m_pos;
    bool m_ok;
};
