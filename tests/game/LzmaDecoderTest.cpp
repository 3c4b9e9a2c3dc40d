// The LZMA decoder against raw LZMA1 streams made here with xz, and against requests the data
// cannot satisfy: it must stop with lzmaError, never read or write outside its arrays.

#include "game/base/LzmaDecoder.h"
#include "tests/game/GameDataFixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using game_test::byteArray;
using game_test::bytesOf;

namespace {

struct Settings {
    int32_t lc;
    int32_t lp;
    int32_t pb;
};

// `xz --format=raw --lzma1=...` of data; empty with a failure when xz cannot run.
std::vector<uint8_t> compress(const std::vector<uint8_t>& data, Settings s)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "QmLzma-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    close(fd);
    {
        std::ofstream out(pattern, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    const std::string command = "xz --format=raw --lzma1=lc=" + std::to_string(s.lc) + ",lp=" + std::to_string(s.lp)
        + ",pb=" + std::to_string(s.pb) + ",dict=64KiB --stdout < '" + pattern + "'";
    std::vector<uint8_t> out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe) {
        uint8_t chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0)
            out.insert(out.end(), chunk, chunk + n);
        const int status = pclose(pipe);
        EXPECT_EQ(status, 0) << command;
    } else {
        ADD_FAILURE() << "cannot run " << command;
    }
    std::filesystem::remove(pattern);
    return out;
}

// Deterministic inputs: repetitive text, bytes that do not compress, and prose-like text.
std::vector<uint8_t> repetitive(size_t size)
{
    const std::string phrase = "the quick snowboard carves down the slope; ";
    std::vector<uint8_t> out;
    while (out.size() < size)
        out.insert(out.end(), phrase.begin(), phrase.end());
    out.resize(size);
    return out;
}

std::vector<uint8_t> noise(size_t size, uint32_t seed)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        out.push_back(static_cast<uint8_t>(seed >> 24));
    }
    return out;
}

std::vector<uint8_t> prose(size_t size)
{
    const char* words[] = { "ramp", "rail", "powder", "jump", "carve", "the", "a", "spin", "grab", "snow", "run", "fast" };
    std::vector<uint8_t> out;
    uint32_t seed = 7;
    while (out.size() < size) {
        seed = seed * 1103515245u + 12345u;
        const std::string word = words[(seed >> 16) % std::size(words)];
        out.insert(out.end(), word.begin(), word.end());
        out.push_back((seed >> 8) % 9 == 0 ? '\n' : ' ');
    }
    out.resize(size);
    return out;
}

class LzmaDecoderTest : public RuntimeTest {
protected:
    // Decodes into a fresh output of outputSize bytes filled with 0x5A; returns the output.
    ByteArray* decode(const std::vector<uint8_t>& stream, Settings s, int32_t outSize, int32_t outputSize,
                      int32_t probEntries = -1, int32_t probBufferSize = -1)
    {
        const int32_t needed = LzmaDecoder::probabilityCount(std::clamp(s.lc, 0, 8), std::clamp(s.lp, 0, 4));
        LzmaDecoder::lzmaProbs = ShortArray::create(probEntries < 0 ? needed : probEntries);
        ByteArray* output = ByteArray::create(outputSize);
        for (int32_t i = 0; i < outputSize; ++i)
            output->set(i, 0x5A);
        LzmaDecoder::lzmaOutput = output;
        LzmaDecoder::lzmaDecode(probBufferSize < 0 ? 2 * needed : probBufferSize, s.lc, s.lp, s.pb, byteArray(stream), outSize);
        return LzmaDecoder::lzmaOutput;
    }
};

const Settings kSettings[] = { { 3, 0, 2 }, { 0, 2, 0 }, { 4, 0, 2 }, { 1, 1, 1 } };

}

TEST_F(LzmaDecoderTest, DecodesXzRawStreamsByteExactly)
{
    struct Input {
        const char* what;
        std::vector<uint8_t> data;
    };
    const Input inputs[] = {
        { "empty", {} },
        { "one byte", { 0x41 } },
        { "1.5 KB repetitive", repetitive(1536) },
        { "3 KB noise", noise(3072, 99) },
        { "20 KB prose", prose(20480) },
    };
    for (const Settings& s : kSettings) {
        for (const Input& input : inputs) {
            SCOPED_TRACE(std::string(input.what) + " lc=" + std::to_string(s.lc) + " lp=" + std::to_string(s.lp)
                         + " pb=" + std::to_string(s.pb));
            std::vector<uint8_t> stream = compress(input.data, s);
            ASSERT_FALSE(stream.empty());
            const int32_t size = static_cast<int32_t>(input.data.size());
            ByteArray* output = decode(stream, s, size, size);
            EXPECT_FALSE(LzmaDecoder::lzmaError);
            EXPECT_EQ(bytesOf(output), input.data);
        }
    }
}

TEST_F(LzmaDecoderTest, MoreOutputThanEncodedStops)
{
    const std::vector<uint8_t> data = prose(4000);
    for (const Settings& s : kSettings) {
        std::vector<uint8_t> stream = compress(data, s);
        tolv::LogCapture log;
        ByteArray* output = decode(stream, s, 4500, 4500);
        EXPECT_TRUE(LzmaDecoder::lzmaError);
        EXPECT_TRUE(log.contains("before the start of the output")) << log.text();
        std::vector<uint8_t> decoded = bytesOf(output);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), decoded.begin())) << "the real data comes out whole";
        EXPECT_EQ(decoded[4499], 0x5A) << "nothing is made up behind it";
    }
}

TEST_F(LzmaDecoderTest, DamagedInputNeverLeavesTheArrays)
{
    const Settings s = { 3, 0, 2 };
    const std::vector<uint8_t> data = repetitive(3000);
    const std::vector<uint8_t> stream = compress(data, s);

    // Every array access is checked, so a step outside an array would not crash: it would leave
    // an ArrayIndexOutOfBoundsException pending. The output is larger than the decode asks for,
    // and the bytes behind the asked-for length must keep their fill.
    constexpr int32_t kGuard = 64;
    auto decodeInside = [&](const std::vector<uint8_t>& input, int32_t outSize, const std::string& what,
                            int32_t outputSize = -1) {
        SCOPED_TRACE(what);
        ByteArray* output = decode(input, s, outSize, outputSize < 0 ? outSize + kGuard : outputSize);
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
        tolv::clearPendingException();
        const std::vector<uint8_t> bytes = bytesOf(output);
        EXPECT_TRUE(std::all_of(bytes.begin() + outSize, bytes.end(), [](uint8_t b) { return b == 0x5A; }))
            << "nothing written behind the asked-for length";
        EXPECT_LE(LzmaDecoder::lzmaInputPos, static_cast<int32_t>(input.size())) << "nothing read behind the input";
        return bytes;
    };

    // Input cut short: the range coder reads 0xFF bytes and flags it.
    std::vector<uint8_t> cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 3));
    decodeInside(cut, 3000, "cut short");
    EXPECT_TRUE(LzmaDecoder::lzmaError);

    // Bytes that were never a stream, for many seeds: each decode ends, inside the arrays, and a
    // decode that stops early says so.
    int32_t stopped = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::vector<uint8_t> garbage = noise(200, seed);
        garbage[0] = 0;
        decodeInside(garbage, 2000, "noise seed " + std::to_string(seed));
        stopped += LzmaDecoder::lzmaError ? 1 : 0;
    }
    EXPECT_GT(stopped, 0) << "200 bytes of noise never fill 2000 bytes of output without an error";

    // A flipped bit in the middle of a good stream.
    std::vector<uint8_t> flipped = stream;
    flipped[flipped.size() / 2] ^= 0x10;
    decodeInside(flipped, 3000, "flipped bit");

    // A good stream asked for less than it holds, into an output with room for all of it: one
    // long match covers most of 3,000 'a', and it must stop at the asked-for length, not at the
    // end of the array.
    const std::vector<uint8_t> letters(3000, 'a');
    const std::vector<uint8_t> lettersStream = compress(letters, s);
    for (int32_t outSize : { 1, 2, 10, 300, 2999 }) {
        const std::vector<uint8_t> bytes
            = decodeInside(lettersStream, outSize, "3000 'a' asked for " + std::to_string(outSize), 3000 + kGuard);
        EXPECT_FALSE(LzmaDecoder::lzmaError);
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.begin() + outSize, [](uint8_t b) { return b == 'a'; }));
    }
    decodeInside(stream, 1000, "1000 bytes of the repetitive text", 3000 + kGuard);
    EXPECT_FALSE(LzmaDecoder::lzmaError);
}

TEST_F(LzmaDecoderTest, RefusesWhatTheArraysCannotHold)
{
    const Settings s = { 3, 0, 2 };
    const std::vector<uint8_t> data = repetitive(600);
    const std::vector<uint8_t> stream = compress(data, s);

    struct Case {
        const char* what;
        Settings settings;
        int32_t outSize;
        int32_t outputSize;
        int32_t probEntries;
        int32_t probBufferSize;
    };
    const Case table[] = {
        { "lc above 8", { 9, 0, 2 }, 600, 600, -1, 1 << 30 },
        { "lp above 4", { 3, 5, 2 }, 600, 600, -1, 1 << 30 },
        { "pb above 4", { 3, 0, 5 }, 600, 600, -1, 1 << 30 },
        { "negative lc", { -1, 0, 2 }, 600, 600, -1, 1 << 30 },
        { "a size larger than the real table", s, 600, 600, 100, -1 },
        { "more output than the array holds", s, 600, 599, -1, -1 },
        { "negative output size", s, -1, 600, -1, -1 },
        { "a probability buffer below what lc and lp need", s, 600, 600, -1, 2 * LzmaDecoder::probabilityCount(3, 0) - 1 },
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        // The flag must come from this decode, not from the case before.
        LzmaDecoder::lzmaError = false;
        tolv::LogCapture log;
        ByteArray* output = decode(stream, c.settings, c.outSize, c.outputSize, c.probEntries, c.probBufferSize);
        EXPECT_TRUE(LzmaDecoder::lzmaError);
        EXPECT_TRUE(log.contains("lzmaDecode")) << log.text();
        EXPECT_EQ(bytesOf(output), std::vector<uint8_t>(static_cast<size_t>(c.outputSize), 0x5A));
    }

    // A good decode afterwards clears the flag.
    EXPECT_EQ(bytesOf(decode(stream, s, 600, 600)), data);
    EXPECT_FALSE(LzmaDecoder::lzmaError);
}
