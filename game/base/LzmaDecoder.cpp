/*
 * Decodes a raw LZMA stream with an adaptive binary range coder whose whole state lives in
 * LzmaDecoder's statics. lzmaDecode checks its parameters and buffers, sets every probability to
 * one half, then calls lzmaInitRangeDecoder. Every later helper reads and writes lzmaRange,
 * lzmaCode and lzmaProbs through lzmaDecodeBit or lzmaDecodeDirectBits, so none may run before
 * that initialisation. The main loop picks, for each output position, a literal, a repeat of one
 * of four recent distances, or a new match. It tracks a state of 0..11 and copies matches out of
 * lzmaOutput itself, which serves as the dictionary.
 */
#include "game/base/LzmaDecoder.h"

#include "runtime/Arrays.h"
#include "runtime/Log.h"

namespace {

// The probability model, laid out as in the published decoder.
constexpr int32_t kIsMatch = 0;
// Blocks indexed by state alone take 12 entries. kIsMatch and kIsRep0Long take (state << 4) +
// posState, which gives 12 x 16 = 192 entries. That is why kIsRep starts at 192 and kPosSlot at
// 240 + 192 = 432.
constexpr int32_t kIsRep = 192;
constexpr int32_t kIsRepG0 = 204;
constexpr int32_t kIsRepG1 = 216;
constexpr int32_t kIsRepG2 = 228;
constexpr int32_t kIsRep0Long = 240;
// Four 64-node trees for the 6-bit position slot, one for each length state 0..3, which makes 256
// entries.
constexpr int32_t kPosSlot = 432;
// One 114-entry block is shared by the reverse trees of slots 4..13. Each slot's tree starts at
// its base distance minus the slot minus one, as the match path computes it.
constexpr int32_t kSpecPos = 688;
// One 16-entry reverse tree for the low 4 bits of distances from slot 14 up.
constexpr int32_t kAlign = 802;
// Each length coder takes 514 entries: two choice bits, 16 low trees of 8 nodes, 16 mid trees of 8
// nodes, and one 256-node high tree.
constexpr int32_t kLenCoder = 818;
constexpr int32_t kRepLenCoder = 1332;
// Literal coders start here at 0x300 entries each. The first 256 hold the plain tree, and the next
// two 256-entry blocks are the ones lzmaDecodeMatchedLiteral selects by the match bit.
constexpr int32_t kLiteral = 1846;
constexpr int32_t kLiteralCoderSize = 0x300;

// Inside a length coder.
constexpr int32_t kLenChoice = 0;
constexpr int32_t kLenChoice2 = 1;
constexpr int32_t kLenLow = 2;
constexpr int32_t kLenMid = 130;
// Offsets 2..129 hold the low trees (16 x 8), 130..257 the mid trees, and 258..513 the single high
// tree.
constexpr int32_t kLenHigh = 258;

constexpr int32_t kPosBitsMax = 4;
constexpr int32_t kProbBits = 11;
// Probabilities are 11-bit fixed point: 2048 would mean a certain 0, and every entry starts at
// 1024.
constexpr uint32_t kProbOne = 1u << kProbBits;
// Each decision moves its probability 1/32 of the way toward the bit just seen.
constexpr int32_t kMoveBits = 5;
// The range is renormalised whenever it drops below 2^24.
constexpr uint32_t kTopValue = 1u << 24;
// Slots below 14 code all their extra distance bits through the SpecPos trees. From 14 up, only
// the low 4 bits go through kAlign and the rest are direct bits.
constexpr int32_t kEndPosModelIndex = 14;
constexpr int32_t kAlignBits = 4;
// Added to lzmaDecodeLength's 0-based result to give the number of bytes copied.
constexpr int32_t kMatchMinLength = 2;

// The statics are 64-bit; these accessors truncate them to the coder's 32-bit values.
uint32_t range32() { return static_cast<uint32_t>(LzmaDecoder::lzmaRange.get()); }
uint32_t code32() { return static_cast<uint32_t>(LzmaDecoder::lzmaCode.get()); }

// Shifts one input byte into the code when the range is below 2^24. Every decision calls it so the
// next bound is computed on a wide range.
void normalize(uint32_t& range, uint32_t& code)
{
    if (range < kTopValue) {
        range <<= 8;
        code = code << 8 | static_cast<uint32_t>(LzmaDecoder::lzmaReadByte());
    }
}

// Logs the output position and sets lzmaError. Callers return its void result, which leaves the
// outPos bytes already written in place.
void stopDecode(const char* why, int32_t at)
{
    tolv::log("lzmaDecode: %s at output byte %d; decoding stops", why, at);
    LzmaDecoder::lzmaError = true;
}

}

// Example: lc 3, lp 0 gives 1846 + (768 << 3) = 7990 entries.
int32_t LzmaDecoder::probabilityCount(int32_t lc, int32_t lp)
{
    return kLiteral + (kLiteralCoderSize << (lc + lp));
}

// The range starts at all ones. The code takes five bytes, but the first is shifted out of the
// 32-bit value, so only bytes 1..4 remain in it.
void LzmaDecoder::lzmaInitRangeDecoder(ByteArray* input, int32_t length)
{
    lzmaInput = input;
    lzmaInputLength = length;
    lzmaInputPos = 0;
    lzmaCode = 0;
    lzmaRange = 0xFFFFFFFFll;
    uint32_t code = 0;
    for (int32_t i = 0; i < 5; ++i)
        code = code << 8 | static_cast<uint32_t>(lzmaReadByte());
    lzmaCode = code;
}

int32_t LzmaDecoder::lzmaReadByte()
{
    ByteArray* input = lzmaInput;
    const int32_t pos = lzmaInputPos;
    // Checks both the stated length and the array's own count. A null input reads as the end.
    if (!input || pos >= lzmaInputLength || pos >= input->count()) {
        lzmaError = true;
        return 0xFF;
    }
    lzmaInputPos = pos + 1;
    return input->get(pos) & 0xFF;
}

// The split point is bound = (range >> 11) * prob. Example: range 0xFFFFFFFF and prob 1024 give
// bound 0x7FFFFC00. A code below it decodes 0, the range becomes bound and prob rises to 1024 + 32
// = 1056.
int32_t LzmaDecoder::lzmaDecodeBit(int32_t probIndex)
{
    ShortArray* probs = lzmaProbs;
    uint32_t range = range32();
    uint32_t code = code32();
    // Read through uint16_t so that a stored value is never sign-extended.
    uint32_t prob = static_cast<uint16_t>(probs->get(probIndex));
    const uint32_t bound = (range >> kProbBits) * prob;
    int32_t bit;
    if (code < bound) {
        range = bound;
        prob += (kProbOne - prob) >> kMoveBits;
        bit = 0;
    } else {
        range -= bound;
        code -= bound;
        prob -= prob >> kMoveBits;
        bit = 1;
    }
    probs->set(probIndex, static_cast<int16_t>(prob));
    normalize(range, code);
    lzmaRange = range;
    lzmaCode = code;
    return bit;
}

// Fixed half-and-half decisions with no probabilities: each one halves the range and subtracts it
// when the code is at or above it. Bits are collected most significant first.
int32_t LzmaDecoder::lzmaDecodeDirectBits(int32_t count)
{
    uint32_t range = range32();
    uint32_t code = code32();
    uint32_t result = 0;
    for (int32_t i = 0; i < count; ++i) {
        range >>= 1;
        uint32_t bit = 0;
        if (code >= range) {
            code -= range;
            bit = 1;
        }
        result = result << 1 | bit;
        normalize(range, code);
    }
    lzmaRange = range;
    lzmaCode = code;
    return static_cast<int32_t>(result);
}

// Node m starts at 1 and appends each bit, so after `bits` decisions it lies in
// 2^bits..2^(bits+1)-1. Example with 3 bits and decisions 1,0,1: m goes 1, 3, 6, 13, and the
// result is 13 - 8 = 5.
int32_t LzmaDecoder::lzmaBitTreeDecode(int32_t base, int32_t bits)
{
    int32_t m = 1;
    for (int32_t i = 0; i < bits; ++i)
        m = (m << 1) + lzmaDecodeBit(base + m);
    return m - (1 << bits);
}

// Walks the same nodes as lzmaBitTreeDecode, but the first bit decoded is the least significant.
// Decisions 1,1,0 give 3 here, where the forward tree gives 6.
int32_t LzmaDecoder::lzmaReverseBitTreeDecode(int32_t base, int32_t bits)
{
    int32_t m = 1;
    int32_t symbol = 0;
    for (int32_t i = 0; i < bits; ++i) {
        const int32_t bit = lzmaDecodeBit(base + m);
        m = (m << 1) + bit;
        symbol |= bit << i;
    }
    return symbol;
}

// The first choice 0 yields 0..7 from the low tree of this posState, whose 8-node block sits at
// posState << 3. Choice2 0 yields 8..15 from the mid tree. Otherwise the shared high tree yields
// 16..271.
int32_t LzmaDecoder::lzmaDecodeLength(int32_t base, int32_t posState)
{
    if (lzmaDecodeBit(base + kLenChoice) == 0)
        return lzmaBitTreeDecode(base + kLenLow + (posState << 3), 3);
    if (lzmaDecodeBit(base + kLenChoice2) == 0)
        return 8 + lzmaBitTreeDecode(base + kLenMid + (posState << 3), 3);
    return 16 + lzmaBitTreeDecode(base + kLenHigh, 8);
}

// Eight decisions, most significant first: symbol runs from 1 to 256..511, and its low 8 bits are
// the byte.
int32_t LzmaDecoder::lzmaDecodeLiteral(int32_t base)
{
    int32_t symbol = 1;
    while (symbol < 0x100)
        symbol = symbol << 1 | lzmaDecodeBit(base + symbol);
    return symbol & 0xFF;
}

// While the decoded bits agree with matchByte, the probabilities come from the block that matchBit
// selects (offset 256 or 512). At the first disagreement the remaining bits use the plain tree at
// offsets 0..255.
int32_t LzmaDecoder::lzmaDecodeMatchedLiteral(int32_t base, int32_t matchByte)
{
    int32_t symbol = 1;
    while (symbol < 0x100) {
        const int32_t matchBit = (matchByte >> 7) & 1;
        matchByte <<= 1;
        const int32_t bit = lzmaDecodeBit(base + ((1 + matchBit) << 8) + symbol);
        symbol = symbol << 1 | bit;
        if (matchBit != bit) {
            while (symbol < 0x100)
                symbol = symbol << 1 | lzmaDecodeBit(base + symbol);
            break;
        }
    }
    return symbol & 0xFF;
}

void LzmaDecoder::lzmaDecode(int32_t probBufferSize, int32_t lc, int32_t lp, int32_t pb, ByteArray* input, int32_t outSize)
{
    // These limits keep lc + lp at most 12, so 768 << 12 and the table size stay well inside
    // int32.
    if (lc < 0 || lc > kMaxLc || lp < 0 || lp > kMaxLp || pb < 0 || pb > kMaxPb) {
        tolv::log("lzmaDecode: lc %d, lp %d, pb %d outside 0..%d, 0..%d, 0..%d", lc, lp, pb, kMaxLc, kMaxLp, kMaxPb);
        lzmaError = true;
        return;
    }
    const int32_t probCount = probabilityCount(lc, lp);
    // probBufferSize is counted in bytes, two for each 16-bit entry.
    if (probBufferSize < 2 * probCount) {
        tolv::log("lzmaDecode: a probability buffer of %d bytes is below the %d that lc %d, lp %d need", probBufferSize,
            2 * probCount, lc, lp);
        lzmaError = true;
        return;
    }
    ShortArray* probs = lzmaProbs;
    ByteArray* output = lzmaOutput;
    if (!probs || probs->count() < probCount) {
        tolv::log("lzmaDecode: the probability table holds %d of the %d entries lc %d, lp %d need", probs ? probs->count() : 0,
            probCount, lc, lp);
        lzmaError = true;
        return;
    }
    if (!output || outSize < 0 || output->count() < outSize) {
        tolv::log("lzmaDecode: the output holds %d bytes, %d asked for", output ? output->count() : 0, outSize);
        lzmaError = true;
        return;
    }
    if (!input) {
        tolv::log("lzmaDecode: no input");
        lzmaError = true;
        return;
    }

    // Only the probCount entries this lc and lp use are reset; entries beyond them are left alone.
    for (int32_t i = 0; i < probCount; ++i)
        probs->set(i, static_cast<int16_t>(kProbOne / 2));
    // The flag speaks of this decode only.
    lzmaError = false;
    lzmaInitRangeDecoder(input, input->count());

    // Example: pb 2 gives mask 3, so posState is outPos mod 4. With lp 0 the literal mask is 0.
    const int32_t posStateMask = (1 << pb) - 1;
    const int32_t literalPosMask = (1 << lp) - 1;
    int32_t state = 0;
    // The four most recent distances, each stored as distance minus one: a copy reads at outPos -
    // rep0 - 1.
    uint32_t rep0 = 0;
    uint32_t rep1 = 0;
    uint32_t rep2 = 0;
    uint32_t rep3 = 0;
    int32_t previousByte = 0;
    int32_t outPos = 0;

    while (outPos < outSize) {
        const int32_t posState = outPos & posStateMask;
        if (lzmaDecodeBit(kIsMatch + (state << kPosBitsMax) + posState) == 0) {
            // The context takes the low lp bits of the position and the top lc bits of the
            // previous byte. Example: lc 3, lp 0 and previous byte 0xA5 give context 5, so base =
            // 1846 + 768 x 5.
            const int32_t context = ((outPos & literalPosMask) << lc) + (previousByte >> (8 - lc));
            const int32_t base = kLiteral + kLiteralCoderSize * context;
            // After a match the literal is coded against the byte the last distance points at
            // (rep0 < outPos holds: every distance was checked when it was decoded).
            const int32_t value = state < 7
                ? lzmaDecodeLiteral(base)
                : lzmaDecodeMatchedLiteral(base, output->get(outPos - static_cast<int32_t>(rep0) - 1) & 0xFF);
            output->set(outPos, static_cast<int8_t>(value));
            ++outPos;
            previousByte = value;
            // Example: states 0..3 go to 0, states 4..9 to 1..6, and states 10 and 11 to 4 and 5.
            // States below 7 mean the last symbol was a literal.
            state = state < 4 ? 0 : state < 10 ? state - 3 : state - 6;
            continue;
        }

        int32_t length;
        if (lzmaDecodeBit(kIsRep + state) == 1) {
            if (lzmaDecodeBit(kIsRepG0 + state) == 0) {
                // The decision whose 0 means a single byte at rep0 with no length.
                if (lzmaDecodeBit(kIsRep0Long + (state << kPosBitsMax) + posState) == 0) {
                    // A single byte at the last distance.
                    if (rep0 >= static_cast<uint32_t>(outPos))
                        return stopDecode("a repeated byte before the start of the output", outPos);
                    // 9 or 11 marks the short repeat, so the next literal is coded as matched.
                    state = state < 7 ? 9 : 11;
                    const int32_t value = output->get(outPos - static_cast<int32_t>(rep0) - 1) & 0xFF;
                    output->set(outPos, static_cast<int8_t>(value));
                    ++outPos;
                    previousByte = value;
                    continue;
                }
            } else {
                uint32_t distance;
                // The distance chosen moves to rep0 and those in front of it shift back one, so
                // none of the four is lost. Choosing rep1, for example, swaps rep0 and rep1.
                if (lzmaDecodeBit(kIsRepG1 + state) == 0) {
                    distance = rep1;
                } else {
                    if (lzmaDecodeBit(kIsRepG2 + state) == 0) {
                        distance = rep2;
                    } else {
                        distance = rep3;
                        rep3 = rep2;
                    }
                    rep2 = rep1;
                }
                rep1 = rep0;
                rep0 = distance;
            }
            length = lzmaDecodeLength(kRepLenCoder, posState);
            state = state < 7 ? 8 : 11;
        } else {
            // A new match pushes the distances back; rep3 is dropped.
            rep3 = rep2;
            rep2 = rep1;
            rep1 = rep0;
            length = lzmaDecodeLength(kLenCoder, posState);
            state = state < 7 ? 7 : 10;
            // Lengths 0, 1 and 2 (2 to 4 bytes) each have their own slot tree, and all longer
            // lengths share tree 3.
            const int32_t lengthState = length < 3 ? length : 3;
            const int32_t posSlot = lzmaBitTreeDecode(kPosSlot + (lengthState << 6), 6);
            if (posSlot < 4) {
                rep0 = static_cast<uint32_t>(posSlot);
            } else {
                // From slot 4 up, the distance is 1 then the slot's low bit, followed by
                // directBits extra bits. Example: slot 9 gives directBits 3 and base 3 << 3 = 24,
                // plus 0..7, so 24..31.
                const int32_t directBits = (posSlot >> 1) - 1;
                rep0 = static_cast<uint32_t>(2 | (posSlot & 1)) << directBits;
                if (posSlot < kEndPosModelIndex) {
                    rep0 += static_cast<uint32_t>(
                        lzmaReverseBitTreeDecode(kSpecPos + static_cast<int32_t>(rep0) - posSlot - 1, directBits));
                } else {
                    // Example: slot 20 gives directBits 9 and base 2 << 9 = 1024. Five direct bits
                    // are shifted left by 4, then 4 bits come from the align tree.
                    rep0 += static_cast<uint32_t>(lzmaDecodeDirectBits(directBits - kAlignBits)) << kAlignBits;
                    rep0 += static_cast<uint32_t>(lzmaReverseBitTreeDecode(kAlign, kAlignBits));
                }
            }
        }

        // The end marker decodes as distance 0xFFFFFFFF, which this check stops as well.
        if (rep0 >= static_cast<uint32_t>(outPos))
            return stopDecode("a match distance before the start of the output", outPos);
        // Copies length + 2 bytes one at a time, so a distance shorter than the length repeats
        // bytes written in this same copy. A match running past outSize is cut off there.
        for (int32_t k = length + kMatchMinLength; k > 0 && outPos < outSize; --k) {
            const int32_t value = output->get(outPos - static_cast<int32_t>(rep0) - 1) & 0xFF;
            output->set(outPos, static_cast<int8_t>(value));
            ++outPos;
            previousByte = value;
        }
    }
}
