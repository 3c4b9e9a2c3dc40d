/*
 * Checks how Presentation puts a portrait device screen into a window as the upright landscape
 * picture. It covers the whole scale the picture gets, where the picture sits among the bars, the
 * mapping from device pixels to window pixels and back (with clamping), and the rendered pixels.
 * The helpers build a numbered landscape picture and turn it onto the device as the game does. The
 * rendered output can then be compared with that landscape scaled up.
 */
#include "wince/Presentation.h"

#include <gtest/gtest.h>

#include <vector>

namespace wince::test {

// The game turns its landscape picture onto the portrait screen: landscape (sx, sy) lands at
// device (deviceWidth - 1 - sy, sx).
std::vector<uint16_t> turnedOntoDevice(const std::vector<uint16_t>& landscape, int deviceWidth, int deviceHeight)
{
    std::vector<uint16_t> device(static_cast<size_t>(deviceWidth) * deviceHeight);
    // The landscape is deviceHeight wide and deviceWidth high, so sy runs to deviceWidth and
    // landscape rows are deviceHeight long. On a 480x640 device, landscape (0, 0) lands at device
    // (479, 0).
    for (int sy = 0; sy < deviceWidth; ++sy)
        for (int sx = 0; sx < deviceHeight; ++sx)
            device[static_cast<size_t>(sx) * deviceWidth + (deviceWidth - 1 - sy)] = landscape[static_cast<size_t>(sy) * deviceHeight + sx];
    return device;
}

// Neighbouring values differ by 7, so a pixel taken from the wrong neighbour shows as a mismatch.
// The values wrap in 16 bits on large pictures.
std::vector<uint16_t> numbered(size_t count)
{
    std::vector<uint16_t> pixels(count);
    for (size_t i = 0; i < count; ++i)
        pixels[i] = static_cast<uint16_t>(i * 7 + 1);
    return pixels;
}

TEST(PresentationTest, LargestWholeScaleThatFits)
{
    // The picture is 640x480, so the scale is the smaller of width / 640 and height / 480, but
    // never below 1. For example, 1279x960 gives min(1, 2) = 1, 2000x1500 gives 3, and 100x100
    // still gives 1.
    Presentation p(480, 640);
    struct Case {
        int width, height, scale;
    } const cases[] = {
        { 640, 480, 1 }, { 1279, 960, 1 }, { 1280, 959, 1 }, { 1280, 960, 2 }, { 1920, 1080, 2 }, { 2000, 1500, 3 }, { 100, 100, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // fitScale only computes the scale; setWindowSize must then store the same value.
        EXPECT_EQ(p.fitScale(c.width, c.height), c.scale);
        p.setWindowSize(c.width, c.height);
        EXPECT_EQ(p.scale(), c.scale);
    }
}

TEST(PresentationTest, PictureIsCentredWithBarsWhereTheWindowShapeDiffers)
{
    Presentation p(480, 640);
    // The picture is the device turned: it is as wide as the device is high.
    EXPECT_EQ(p.pictureWidth(), 640);
    EXPECT_EQ(p.pictureHeight(), 480);
    // Scale 1 with bars of (1000 - 640) / 2 = 180 and (800 - 480) / 2 = 160. At 1400x960 the scale
    // is 2, so the 1280x960 picture sits at x (1400 - 1280) / 2 = 60 with no bars above or below.
    p.setWindowSize(1000, 800);
    PictureRect r = p.pictureRect();
    EXPECT_EQ((std::vector<int> { r.x, r.y, r.width, r.height }), (std::vector<int> { 180, 160, 640, 480 }));
    p.setWindowSize(1400, 960);
    r = p.pictureRect();
    EXPECT_EQ((std::vector<int> { r.x, r.y, r.width, r.height }), (std::vector<int> { 60, 0, 1280, 960 }));
}

TEST(PresentationTest, DeviceCornersLandWhereTheUprightPictureHasThem)
{
    Presentation p(480, 640);
    p.setWindowSize(1400, 960); // scale 2, picture at x 60
    struct Case {
        int dx, dy, wx, wy;
    } const cases[] = {
        { 479, 0, 60, 0 },      // landscape top left
        { 479, 639, 1338, 0 },  // landscape top right
        { 0, 0, 60, 958 },      // landscape bottom left
        { 0, 639, 1338, 958 },  // landscape bottom right
        { 400, 100, 260, 158 }, // landscape (100, 79)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        int wx, wy;
        // Device (dx, dy) is landscape (dy, 479 - dx), and its block starts at r.x + 2 * sx, r.y +
        // 2 * sy. For example, (400, 100) becomes landscape (100, 79) and window (260, 158).
        p.deviceToWindow(c.dx, c.dy, wx, wy);
        EXPECT_EQ(wx, c.wx);
        EXPECT_EQ(wy, c.wy);
        // Every pixel of the 2x2 block maps back to the device pixel.
        for (int oy = 0; oy < 2; ++oy)
            for (int ox = 0; ox < 2; ++ox) {
                // The -1 starting values make a call that leaves its outputs unwritten fail the
                // comparison.
                int dx = -1, dy = -1;
                ASSERT_TRUE(p.windowToDevice(c.wx + ox, c.wy + oy, dx, dy));
                EXPECT_EQ(dx, c.dx);
                EXPECT_EQ(dy, c.dy);
            }
    }
}

TEST(PresentationTest, PointsOnTheBarsAreOutsideAndClampToTheNearestEdge)
{
    Presentation p(480, 640);
    p.setWindowSize(1000, 800); // scale 1, picture at (180, 160)..(819, 639)
    int dx = -1, dy = -1;
    // One pixel past each edge of the picture rect on each side is refused.
    EXPECT_FALSE(p.windowToDevice(179, 300, dx, dy));
    EXPECT_FALSE(p.windowToDevice(820, 300, dx, dy));
    EXPECT_FALSE(p.windowToDevice(500, 159, dx, dy));
    EXPECT_FALSE(p.windowToDevice(500, 640, dx, dy));
    EXPECT_TRUE(p.windowToDevice(180, 160, dx, dy));
    EXPECT_EQ(dx, 479);
    EXPECT_EQ(dy, 0);
    // Clamping moves a bar point to the nearest picture pixel: window (0, 0) becomes picture (0,
    // 0), which is device (479, 0), and (999, 799) becomes picture (639, 479), which is device (0,
    // 639).
    p.windowToDeviceClamped(0, 0, dx, dy);
    EXPECT_EQ(dx, 479);
    EXPECT_EQ(dy, 0);
    p.windowToDeviceClamped(999, 799, dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 639);
}

TEST(PresentationTest, RenderTurnsATinyScreenBack)
{
    // Device 3 wide, 2 high; pixel (x, y) holds 10 y + x.
    Presentation p(3, 2);
    // With no window size set, the output is sized for scale 1: a landscape picture 2 wide and 3
    // high. Picture (px, py) takes device (2 - py, px), so row 0 reads device (2, 0) = 2 and (2,
    // 1) = 12.
    const uint16_t device[] = { 0, 1, 2, 10, 11, 12 };
    // The 0xFFFF fill shows any pixel render leaves unwritten.
    std::vector<uint16_t> picture(6, 0xFFFF);
    p.render(device, 3, picture.data(), 2);
    EXPECT_EQ(picture, (std::vector<uint16_t> { 2, 12, 1, 11, 0, 10 }));
}

TEST(PresentationTest, RenderedPictureIsTheGamesLandscapeUpright)
{
    struct Case {
        int deviceWidth, deviceHeight, windowWidth, windowHeight;
    } const cases[] = { { 480, 640, 640, 480 }, { 240, 320, 640, 480 }, { 240, 320, 1000, 1000 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.deviceWidth << "x" << c.deviceHeight << " in " << c.windowWidth << "x" << c.windowHeight);
        Presentation p(c.deviceWidth, c.deviceHeight);
        p.setWindowSize(c.windowWidth, c.windowHeight);
        const int lw = c.deviceHeight, lh = c.deviceWidth, s = p.scale();
        std::vector<uint16_t> landscape = numbered(static_cast<size_t>(lw) * lh);
        std::vector<uint16_t> device = turnedOntoDevice(landscape, c.deviceWidth, c.deviceHeight);
        PictureRect r = p.pictureRect();
        ASSERT_EQ(r.width, lw * s);
        ASSERT_EQ(r.height, lh * s);
        std::vector<uint16_t> out(static_cast<size_t>(r.width) * r.height);
        // The output holds only the picture rect, so its row length is r.width and the bars are
        // not part of it.
        p.render(device.data(), c.deviceWidth, out.data(), r.width);
        size_t mismatches = 0;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                mismatches += out[static_cast<size_t>(y) * r.width + x] != landscape[static_cast<size_t>(y / s) * lw + x / s];
        EXPECT_EQ(mismatches, 0u);
    }
}

TEST(PresentationTest, SmallDeviceClicksMapToDevicePixels)
{
    Presentation p(240, 320);
    p.setWindowSize(640, 480); // scale 2, no bars
    int dx, dy;
    ASSERT_TRUE(p.windowToDevice(0, 0, dx, dy));
    EXPECT_EQ(std::make_pair(dx, dy), std::make_pair(239, 0));
    ASSERT_TRUE(p.windowToDevice(639, 479, dx, dy));
    EXPECT_EQ(std::make_pair(dx, dy), std::make_pair(0, 319));
    // At scale 2, window (241, 121) is picture (120, 60), which is device (239 - 60, 120).
    ASSERT_TRUE(p.windowToDevice(241, 121, dx, dy)); // picture (120, 60)
    EXPECT_EQ(std::make_pair(dx, dy), std::make_pair(179, 120));
}

TEST(PresentationTest, APicturePixelIsTheSameDevicePointInEveryWindowSize)
{
    struct Size {
        int width, height;
    } const sizes[] = { { 640, 480 }, { 1000, 600 }, { 1279, 959 }, { 1280, 960 }, { 720, 1280 } };
    // Picture pixels: the corners, the middle and a spot on a lower menu entry; the device point
    // each one is, whatever the window.
    struct Spot {
        int px, py, dx, dy;
    } const spots[] = { { 0, 0, 479, 0 }, { 639, 0, 479, 639 }, { 0, 479, 0, 0 }, { 639, 479, 0, 639 },
                        { 320, 240, 239, 320 }, { 250, 370, 109, 250 } };
    for (const Size& size : sizes) {
        Presentation p(480, 640);
        p.setWindowSize(size.width, size.height);
        const PictureRect r = p.pictureRect();
        const int s = p.scale();
        for (const Spot& spot : spots) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " picture " << spot.px << "," << spot.py);
            // Every window pixel of the block that shows the picture pixel.
            for (int corner = 0; corner < 4; ++corner) {
                // Bit 0 of corner picks the block's right column and bit 1 its bottom row. At
                // scale 1 all four corners are the same pixel.
                int wx = r.x + spot.px * s + (corner & 1) * (s - 1);
                int wy = r.y + spot.py * s + (corner >> 1) * (s - 1);
                int dx = -1, dy = -1;
                ASSERT_TRUE(p.windowToDevice(wx, wy, dx, dy));
                EXPECT_EQ(std::make_pair(dx, dy), std::make_pair(spot.dx, spot.dy));
            }
        }
    }
}

}
