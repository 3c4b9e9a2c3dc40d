// The archive check's copy of the game's picture decoding (tools/formats/GamePicture.h) against
// the game's own, Image.createImage over libpng: on the same whole and damaged files both must
// come to the same picture, so `bargen --check` names exactly the pictures the game shows wrong.

#include "tests/platform/LcduiFixture.h"
#include "tests/platform/PngFixtures.h"

#include "tools/formats/GamePicture.h"

#include "runtime/Log.h"

#include <functional>

namespace {

using Image = javax_microedition_lcdui_Image;
using namespace png_fixtures;
using Outcome = tools::GamePicture::Outcome;

// The fixture adds a way to decode through the game's own path and a way to edit PNG files chunk
// by chunk.
class GamePictureTest : public LcduiTest {
protected:
    // The bytes go into a ByteArray, one by one, and on to Image::createImage, as the game would
    // pass them. Any pending exception is cleared so that a failed decode returns null without
    // carrying into the next case.
    Image* decode(const std::vector<uint8_t>& bytes)
    {
        ByteArray* data = ByteArray::create(static_cast<int32_t>(bytes.size()));
        for (size_t i = 0; i < bytes.size(); ++i)
            data->set(static_cast<int32_t>(i), static_cast<int8_t>(bytes[i]));
        Image* image = Image::createImage(data, 0, data->count());
        tolv::clearPendingException();
        return image;
    }

    // edit runs on the data of every chunk of the named type, not only the first one; the chunks
    // are then reassembled into a file.
    static std::vector<uint8_t> edited(const std::vector<uint8_t>& png, const std::string& type, const std::function<void(std::vector<uint8_t>&)>& edit)
    {
        std::vector<Chunk> chunks = chunksOf(png);
        for (Chunk& c : chunks) {
            if (c.type == type)
                edit(c.data);
        }
        return assemble(chunks);
    }

    // Rows of the image with a 0 pixel in them.
    static std::vector<bool> rowsWithZero(Image* image)
    {
        // Holds one flag per row, which is true when any pixel in the row is 0. The Whole and
        // Partial checks below compare against these flags.
        std::vector<bool> rows;
        for (int32_t y = 0; y < image->height; ++y) {
            bool zero = false;
            for (int32_t x = 0; x < image->width; ++x)
                zero = zero || pixelOf(image, x, y) == 0;
            rows.push_back(zero);
        }
        return rows;
    }
};

TEST_F(GamePictureTest, TheCheckComesToThePictureTheGameMakes)
{
    const std::vector<uint8_t> plain = encode(noiseRgb(24, 20, false));
    const std::vector<uint8_t> interlaced = encode(noiseRgb(24, 20, true));
    auto flipByte = [](size_t at) { return [at](std::vector<uint8_t>& data) { data[at] ^= 0xFF; }; };
    auto half = [](std::vector<uint8_t>& data) { data.resize(data.size() / 2); };
    std::vector<uint8_t> ihdrCrc = plain;
    // 8 signature bytes, then the 8-byte length and type, then 13 bytes of IHDR data: offset 29 is
    // the first byte of the IHDR CRC.
    ihdrCrc[8 + 8 + 13] ^= 0x01;
    std::vector<uint8_t> iendCrcLost = plain;
    // IEND is the last chunk, so dropping the final byte cuts IEND's CRC short.
    iendCrcLost.pop_back();
    std::vector<uint8_t> idatCrc = plain;
    // IEND takes 12 bytes (length, type and CRC, with no data), so the 12 + 1st byte from the end
    // is the last one before it.
    idatCrc[idatCrc.size() - 12 - 1] ^= 0x01; // the last byte of the IDAT chunk's CRC
    std::vector<Chunk> withText = chunksOf(plain);
    // The tEXt chunk goes in right after IHDR and carries 9 data bytes.
    withText.insert(withText.begin() + 1, { "tEXt", { 'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x' } });
    std::vector<uint8_t> textCrc = assemble(withText);
    // 8 signature bytes + 25 for the whole IHDR chunk + 8 for tEXt's length and type + 9 data
    // bytes = 50, the first byte of the tEXt CRC.
    textCrc[8 + 25 + 8 + 9] ^= 0x01;
    std::vector<uint8_t> badSignature = plain;
    badSignature[1] = 'X';

    // In the IHDR edits, flipByte(0) turns width 24 (0x00000018) into 0xFF000018, which is
    // negative. Setting d[2] and d[6] to 0x10 makes the picture 4120 x 4116.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        Outcome outcome; // what the copy must say, so each row keeps the case it was written for
    } cases[] = {
        { "whole", plain, Outcome::Whole },
        { "whole, interlaced", interlaced, Outcome::Whole },
        { "a lost IEND CRC", iendCrcLost, Outcome::Whole },
        { "a damaged text chunk's CRC", textCrc, Outcome::Whole },
        { "colour type 5", edited(plain, "IHDR", [](std::vector<uint8_t>& d) { d[9] = 5; }), Outcome::Blank },
        { "depth 7", edited(plain, "IHDR", [](std::vector<uint8_t>& d) { d[8] = 7; }), Outcome::Blank },
        { "a damaged IHDR CRC", ihdrCrc, Outcome::Blank },
        { "a broken signature", badSignature, Outcome::Blank },
        { "a negative width", edited(plain, "IHDR", flipByte(0)), Outcome::None },
        { "more pixels than the heap holds", edited(plain, "IHDR", [](std::vector<uint8_t>& d) { d[2] = d[6] = 0x10; }), Outcome::None },
        { "cut short", std::vector<uint8_t>(plain.begin(), plain.begin() + static_cast<ptrdiff_t>(plain.size() / 2)), Outcome::None },
        { "empty", {}, Outcome::None },
        { "half the image data", edited(plain, "IDAT", half), Outcome::Partial },
        { "half the interlaced image data", edited(interlaced, "IDAT", half), Outcome::Partial },
        { "a damaged IDAT CRC", idatCrc, Outcome::Partial },
        { "a damaged deflate stream", edited(plain, "IDAT", flipByte(40)), Outcome::Partial },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const tools::GamePicture copy = tools::pictureAsGame(c.bytes);
        // The copy's outcome is asserted before anything is compared with the game, so a case that
        // no longer stands for its row stops there.
        ASSERT_EQ(copy.outcome, c.outcome);
        // The capture is opened before decode so it collects the game's decoding messages.
        tolv::LogCapture log;
        Image* image = decode(c.bytes);
        // Only a stop in the header or the rows has to be logged, and the logged text must carry
        // the copy's reason word for word.
        if (copy.stop == tools::GamePicture::Stop::Header || copy.stop == tools::GamePicture::Stop::Rows) {
            EXPECT_TRUE(log.contains("PNG decoding stopped: " + copy.reason)) << copy.reason << "\n" << log.text();
        }
        if (copy.outcome == Outcome::None) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, copy.width);
        EXPECT_EQ(image->height, copy.height);
        const std::vector<bool> zeroRows = rowsWithZero(image);
        switch (copy.outcome) {
        case Outcome::Whole:
            // A whole picture has no row containing a 0 pixel.
            EXPECT_EQ(zeroRows, std::vector<bool>(zeroRows.size(), false));
            break;
        case Outcome::Blank:
            for (int32_t y = 0; y < image->height; ++y)
                for (int32_t x = 0; x < image->width; ++x)
                    ASSERT_EQ(pixelOf(image, x, y), 0);
            break;
        case Outcome::Partial:
            // An interlaced file spreads its early passes over the whole picture, so only "some
            // row has a 0" can be required.
            if (copy.interlaced) {
                EXPECT_NE(zeroRows, std::vector<bool>(zeroRows.size(), false));
            } else {
                // Rows before rowsDecoded must hold no 0 pixel, and every row from it on must hold
                // one. For example, with 10 of 20 rows decoded, rows 0 to 9 are clean and rows 10
                // to 19 are not.
                ASSERT_LT(copy.rowsDecoded, static_cast<uint32_t>(image->height));
                for (size_t y = 0; y < zeroRows.size(); ++y)
                    EXPECT_EQ(zeroRows[y], y >= copy.rowsDecoded) << "row " << y;
            }
            break;
        case Outcome::None:
            break;
        }
    }
}

}
