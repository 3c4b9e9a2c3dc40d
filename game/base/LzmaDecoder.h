#pragma once
// A decoder of raw LZMA streams (LZMA1 without a header: the literal and position parameters
// are arguments), from one byte array into another, over game statics. No resource of the game
// is compressed this way; the decoder is offered, not used.
//
// The caller provides `lzmaProbs` and `lzmaOutput` before decoding. The decoder checks what the
// data cannot be trusted with: lc <= 8, lp <= 4 and pb <= 4; the probability table and the
// output really as large as the call needs; and every match distance against the bytes decoded
// so far. A distance that reaches before the start of the output (corrupt input, or asking for
// more output than was encoded, which decodes the end marker as a match) sets `lzmaError` and
// stops the decode with a log line. Input that ends early reads as 0xFF bytes with `lzmaError`
// set, as the range coder expects.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct LzmaDecoder {
    static inline tolv::Static<ByteArray*> lzmaInput;
    static inline tolv::Static<int32_t> lzmaInputLength;
    static inline tolv::Static<int32_t> lzmaInputPos;
    // Set when a byte is read past the end of the input, or the decode stopped on bad data.
    static inline tolv::Static<bool> lzmaError;
    // The range coder's range and code: 32-bit unsigned values, kept in 64-bit statics.
    static inline tolv::Static<int64_t> lzmaRange;
    static inline tolv::Static<int64_t> lzmaCode;
    // 11-bit probabilities: 1846 + (768 << (lc + lp)) entries.
    static inline tolv::Static<ShortArray*> lzmaProbs;
    // The decoded bytes, and the dictionary that matches copy from.
    static inline tolv::Static<ByteArray*> lzmaOutput;

    static constexpr int32_t kMaxLc = 8;
    static constexpr int32_t kMaxLp = 4;
    static constexpr int32_t kMaxPb = 4;

    // Entries of the probability table for lc and lp.
    static int32_t probabilityCount(int32_t lc, int32_t lp);

    // Decodes `input` until outSize bytes are in `lzmaOutput`. Logs, sets `lzmaError` and
    // decodes nothing when probBufferSize (in bytes) is smaller than 2 x probabilityCount(lc, lp).
    static void lzmaDecode(int32_t probBufferSize, int32_t lc, int32_t lp, int32_t pb, ByteArray* input, int32_t outSize);

    static void lzmaInitRangeDecoder(ByteArray* input, int32_t length);
    // The next input byte 0..255; 0xFF with `lzmaError` set at the end of the input.
    static int32_t lzmaReadByte();
    // One adaptive binary decision on probability probIndex.
    static int32_t lzmaDecodeBit(int32_t probIndex);
    static int32_t lzmaDecodeDirectBits(int32_t count);
    static int32_t lzmaBitTreeDecode(int32_t base, int32_t bits);
    static int32_t lzmaReverseBitTreeDecode(int32_t base, int32_t bits);
    // A length above the minimum 2 (0..271) from the length coder at base.
    static int32_t lzmaDecodeLength(int32_t base, int32_t posState);
    static int32_t lzmaDecodeLiteral(int32_t base);
    static int32_t lzmaDecodeMatchedLiteral(int32_t base, int32_t matchByte);
};
