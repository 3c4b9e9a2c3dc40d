/*
 * Implements DataOutputStream. Each multi-byte value is split into bytes, most significant first,
 * by writeBigEndian, and every byte goes through this object's own virtual write(int), which
 * passes it to out after a null check. writeChars copies the string's UTF-16 units out before
 * writing them. writeUTF measures the modified UTF-8 length first and refuses text over
 * kMaxUtfBytes before anything is written. It then builds the two-byte length and the encoding in
 * a native vector and hands them to out as one array. A pending exception stops a multi-byte write
 * partway, and bytes already sent stay sent.
 */
#include "classlib/io/DataOutputStream.h"

#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

#include <algorithm>
#include <string>
#include <vector>

TOLV_REGISTER_CLASS(java_io_DataOutputStream, 19);

namespace {

// Bytes a character takes in modified UTF-8: 1 for 0x01..0x7F, 3 above 0x7FF, else 2. Character 0
// takes the 2-byte form (C0 80), so the encoding never holds a zero byte. Examples: 0x41 gives 1,
// U+00E9 gives 2, U+20AC gives 3.
int32_t encodedLength(char16_t c)
{
    if (c >= 1 && c <= 0x7F)
        return 1;
    return c > 0x7FF ? 3 : 2;
}

}

// An allocation failure gives null. out is stored as given, even null, and each forwarding method
// checks it on every call.
java_io_DataOutputStream* java_io_DataOutputStream::create(java_io_OutputStream* out)
{
    auto* stream = tolv::allocObject<java_io_DataOutputStream>();
    if (!stream)
        return nullptr;
    stream->out = out;
    return stream;
}

void java_io_DataOutputStream::close()
{
    if (tolv::nullCheck(out))
        out->close();
}

void java_io_DataOutputStream::flush()
{
    if (tolv::nullCheck(out))
        out->flush();
}

void java_io_DataOutputStream::write(int32_t b)
{
    if (tolv::nullCheck(out))
        out->write(b);
}

void java_io_DataOutputStream::write(ByteArray* b, int32_t off, int32_t len)
{
    if (tolv::nullCheck(out))
        out->write(b, off, len);
}

void java_io_DataOutputStream::write(ByteArray* b)
{
    // Both out and b are checked before b->count() is read, because the length comes from the
    // array.
    if (!tolv::nullCheck(out) || !tolv::nullCheck(b))
        return;
    out->write(b, 0, b->count());
}

void java_io_DataOutputStream::writeBigEndian(uint64_t value, int byteCount)
{
    // The shift starts at (byteCount - 1) * 8, so 4 bytes use shifts 24, 16, 8 and 0. For example,
    // 0x01020304 goes out as 01 02 03 04.
    for (int shift = (byteCount - 1) * 8; shift >= 0; shift -= 8) {
        write(static_cast<int32_t>((value >> shift) & 0xFF));
        // Stops after the first failing byte so out is not written again. Bytes already written
        // stay written.
        if (tolv::exceptionPending())
            return;
    }
}

void java_io_DataOutputStream::writeBoolean(bool v)
{
    write(v ? 1 : 0);
}

void java_io_DataOutputStream::writeByte(int32_t v)
{
    write(v);
}

void java_io_DataOutputStream::writeShort(int32_t v)
{
    // Only the low 16 bits reach the stream: 0x12345 goes out as 23 45, and -1 as FF FF.
    writeBigEndian(static_cast<uint32_t>(v), 2);
}

void java_io_DataOutputStream::writeChar(int32_t v)
{
    writeBigEndian(static_cast<uint32_t>(v), 2);
}

void java_io_DataOutputStream::writeInt(int32_t v)
{
    writeBigEndian(static_cast<uint32_t>(v), 4);
}

void java_io_DataOutputStream::writeLong(int64_t v)
{
    // The cast keeps the two's-complement bits, so -2 goes out as FF FF FF FF FF FF FF FE.
    writeBigEndian(static_cast<uint64_t>(v), 8);
}

void java_io_DataOutputStream::writeChars(String* s)
{
    if (!tolv::nullCheck(s))
        return;
    // A copy: the writes below may allocate and move the String's body.
    std::u16string text = s->toU16String();
    for (char16_t c : text) {
        writeBigEndian(c, 2);
        if (tolv::exceptionPending())
            return;
    }
}

void java_io_DataOutputStream::writeUTF(String* s)
{
    if (!tolv::nullCheck(s))
        return;
    std::u16string text = s->toU16String();
    int64_t utflen = 0;
    for (char16_t c : text)
        utflen += encodedLength(c);
    // The check runs before any byte is written. For example, 21,846 characters of U+0800 encode
    // to 65,538 bytes and are refused.
    if (utflen > kMaxUtfBytes) {
        tolv::raiseNew(tolv::exc::UTFDataFormatException);
        return;
    }
    std::vector<int8_t> encoded;
    encoded.reserve(static_cast<size_t>(utflen) + 2);
    // The length prefix goes high byte first: a length of 300 gives 01 2C.
    encoded.push_back(static_cast<int8_t>((utflen >> 8) & 0xFF));
    encoded.push_back(static_cast<int8_t>(utflen & 0xFF));
    for (char16_t c : text) {
        switch (encodedLength(c)) {
        case 1:
            encoded.push_back(static_cast<int8_t>(c));
            break;
        case 2:
            // The 110xxxxx 10xxxxxx form: U+00E9 gives C3 A9.
            encoded.push_back(static_cast<int8_t>(0xC0 | ((c >> 6) & 0x1F)));
            encoded.push_back(static_cast<int8_t>(0x80 | (c & 0x3F)));
            break;
        default:
            // The 1110xxxx 10xxxxxx 10xxxxxx form: U+20AC gives E2 82 AC.
            encoded.push_back(static_cast<int8_t>(0xE0 | (c >> 12)));
            encoded.push_back(static_cast<int8_t>(0x80 | ((c >> 6) & 0x3F)));
            encoded.push_back(static_cast<int8_t>(0x80 | (c & 0x3F)));
            break;
        }
    }
    // The encoding is copied into a managed array so that out receives it in one write call. If
    // that array cannot be made, IOException is raised and nothing is written.
    ByteArray* bytes = ByteArray::create(static_cast<int32_t>(encoded.size()));
    if (!bytes || !bytes->data) {
        tolv::raiseNew(tolv::exc::IOException);
        return;
    }
    std::copy(encoded.begin(), encoded.end(), bytes->elements());
    write(bytes);
}
