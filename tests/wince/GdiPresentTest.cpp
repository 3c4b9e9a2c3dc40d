/*
 * Tests the GDI layer as the display back-end uses it: an RGB565 DIB section selected into a
 * memory DC is the back buffer, a StretchBlt onto the window DC flushes it to the back-end's
 * screen, and the back-end shows a flushed frame only when the main thread pumps. The fixture
 * creates the DC and bitmap pair before each test and releases them after. Further cases cover
 * FillRect, clipping, refused blits and deletions, a half-size screen, frame hand-over between
 * threads, and which bitmap headers are accepted.
 */
#include "HeadlessFixture.h"

#include "wince/Gdi.h"

#include <cstdint>
#include <thread>

namespace wince::test {

namespace {

// Header for 16-bit BI_BITFIELDS with 5-6-5 masks; a negative height means top-down, and
// biSizeImage uses the absolute height, e.g. 480 x 640 x 2 = 614,400 bytes.
BITMAPINFO rgb565(LONG width, LONG height)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 16;
    info.bmiHeader.biCompression = BI_BITFIELDS;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(width * (height < 0 ? -height : height) * 2);
    info.bmiColors[0] = 0xF800;
    info.bmiColors[1] = 0x07E0;
    info.bmiColors[2] = 0x001F;
    return info;
}

// Wraps to 16 bits; steps of 31 per column and 977 per row make neighbours differ, so a shifted,
// transposed or scaled-wrong copy shows as mismatches.
uint16_t pattern(int x, int y)
{
    return static_cast<uint16_t>(x * 31 + y * 977);
}

}

// The display back-end's use of GDI: a 480x640 DIB section as the back buffer, stretched onto
// the window's screen at every flush.
class GdiPresentTest : public HeadlessFixture {
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        m_windowDC = GetDC(m_window);
        // Negative height gives a top-down bitmap, so m_bits[y * 480 + x] is row y of the picture.
        BITMAPINFO info = rgb565(480, -640);
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(m_windowDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(m_bitmap, nullptr);
        m_bits = static_cast<uint16_t*>(bits);
        m_memoryDC = CreateCompatibleDC(m_windowDC);
        ASSERT_NE(SelectObject(m_memoryDC, m_bitmap), m_bitmap);
    }
    void TearDown() override
    {
        // The memory DC is deleted before the bitmap, since a bitmap still selected cannot be
        // deleted (checked in a test below).
        DeleteDC(m_memoryDC);
        DeleteObject(m_bitmap);
        ReleaseDC(m_window, m_windowDC);
        HeadlessFixture::TearDown();
    }

    void drawPattern()
    {
        for (int y = 0; y < 640; ++y)
            for (int x = 0; x < 480; ++x)
                m_bits[y * 480 + x] = pattern(x, y);
    }
    BOOL flush()
    {
        SetStretchBltMode(m_windowDC, COLORONCOLOR);
        // Stretches the full 480x640 buffer over the screen's metrics, so a smaller screen scales
        // it down; COLORONCOLOR drops rows and columns rather than blending them.
        return StretchBlt(m_windowDC, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), m_memoryDC, 0, 0, 480,
                          640, SRCCOPY);
    }

    HDC m_windowDC = nullptr;
    HDC m_memoryDC = nullptr;
    HBITMAP m_bitmap = nullptr;
    uint16_t* m_bits = nullptr;
};

TEST_F(GdiPresentTest, TheBackBufferIsAZeroedTopDownBitmapOfPitch960)
{
    // The back buffer's pixels start on a 64-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m_bits) % 64, 0u);
    size_t nonZero = 0;
    for (int i = 0; i < 480 * 640; ++i)
        nonZero += m_bits[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    // Pitch 960 bytes is 480 pixels, so element 480 is row 1, column 0.
    m_bits[960 / 2] = 0xF800; // the first pixel of row 1
    ASSERT_TRUE(flush());
    pump();
    EXPECT_EQ(m_backend->shownScreen()[480], 0xF800);
}

TEST_F(GdiPresentTest, AFlushIsShownAtTheMainThreadsNextPass)
{
    drawPattern();
    uint64_t before = m_backend->shownFrames();
    ASSERT_TRUE(flush());
    // The blit only hands the frame over; shownFrames rises only once the main thread pumps.
    EXPECT_EQ(m_backend->shownFrames(), before);
    pump();
    EXPECT_EQ(m_backend->shownFrames(), before + 1);
    std::vector<uint16_t> screen = m_backend->shownScreen();
    ASSERT_EQ(screen.size(), 480u * 640u);
    EXPECT_TRUE(std::equal(screen.begin(), screen.end(), m_bits));
    pump();
    EXPECT_EQ(m_backend->shownFrames(), before + 1); // nothing new, nothing shown again
}

TEST_F(GdiPresentTest, AFrameHandedOverFromTheGameThreadIsShownUpright)
{
    // The game's picture turned onto the screen, handed over from another thread.
    std::thread game([&] {
        // Landscape source (sx, sy) of 640x480 is written at row sx, column 479 - sy of the
        // portrait buffer, e.g. (0, 0) lands at column 479, row 0.
        for (int sy = 0; sy < 480; ++sy)
            for (int sx = 0; sx < 640; ++sx)
                m_bits[sx * 480 + (479 - sy)] = pattern(sx, sy);
        flush();
    });
    game.join();
    pump();
    // A 1300x1000 window takes the 640x480 picture at scale 2, 1280x960, centred with margins
    // (1300 - 1280) / 2 = 10 and (1000 - 960) / 2 = 20; the margins must be black and the picture
    // upright.
    m_backend->inject(HostEvent::resized(1300, 1000)); // scale 2, picture at (10, 20)
    pump();
    std::vector<uint16_t> window = m_backend->windowPicture();
    ASSERT_EQ(window.size(), 1300u * 1000u);
    size_t mismatches = 0;
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1300; ++x) {
            bool inside = x >= 10 && x < 1290 && y >= 20 && y < 980;
            uint16_t expected = inside ? pattern((x - 10) / 2, (y - 20) / 2) : 0;
            mismatches += window[y * 1300 + x] != expected;
        }
    EXPECT_EQ(mismatches, 0u);
}

TEST_F(GdiPresentTest, FillRectPaintsTheClippedRectangleOfTheScreen)
{
    drawPattern();
    flush();
    // The rectangle runs past the 480x640 screen; only 470..479 x 630..639 turns black, and the
    // pixels just left and above keep the pattern.
    RECT rect { 470, 630, 500, 700 };
    EXPECT_EQ(FillRect(m_windowDC, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
    pump();
    std::vector<uint16_t> screen = m_backend->shownScreen();
    for (int y = 625; y < 640; ++y)
        for (int x = 465; x < 480; ++x)
            ASSERT_EQ(screen[y * 480 + x], (x >= 470 && y >= 630) ? 0 : pattern(x, y)) << x << "," << y;
}

// The main thread takes a flushed frame by exchanging the screen's two buffers; a later paint
// that covers only part of the screen must still start from the last frame, whether or not the
// main thread took it, and a reader of the screen sees that frame too.
TEST_F(GdiPresentTest, APartialPaintStartsFromTheLastFrameWhateverTheMainThreadTook)
{
    enum Step { FlushFirst, FlushSecond, Take, FillCorner, StretchThirdLow };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // What the screen shows at (5, 5), at (475, 635) in the filled corner (right of where the
        // low stretch lands), and at (5, 620) and (465, 635) inside the low stretch: the frame
        // (1 to 3) or 0 for black.
        int topLeft, corner, low;
    };
    // Case one: frame 2 everywhere but the black corner, which also covers the low probes' region
    // only at the corner. In the last case the second flush repaints the corner, so frame 2 shows
    // everywhere.
    const Case cases[] = {
        { "fill after both frames were taken", { FlushFirst, Take, FlushSecond, Take, FillCorner }, 2, 0, 2 },
        { "fill before the second was taken", { FlushFirst, Take, FlushSecond, FillCorner }, 2, 0, 2 },
        { "fill after the first was taken twice over", { FlushFirst, Take, Take, FlushSecond, Take, Take, FillCorner }, 2, 0, 2 },
        { "stretch off the screen after a take", { FlushFirst, Take, FlushSecond, Take, StretchThirdLow }, 2, 2, 3 },
        { "full frame after a partial one", { FlushFirst, Take, FillCorner, Take, FlushSecond }, 2, 2, 2 },
    };
    // Each frame shifts the pattern by 101 per frame number, so frames 1, 2 and 3 differ at every
    // pixel.
    auto frameAt = [](int frame, int x, int y) { return static_cast<uint16_t>(pattern(x, y) + 101 * frame); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Step step : c.steps) {
            switch (step) {
            case FlushFirst:
            case FlushSecond:
                for (int y = 0; y < 640; ++y)
                    for (int x = 0; x < 480; ++x)
                        m_bits[y * 480 + x] = frameAt(step == FlushFirst ? 1 : 2, x, y);
                ASSERT_TRUE(flush());
                break;
            case Take: pump(); break;
            case FillCorner: {
                RECT rect { 470, 630, 480, 640 };
                ASSERT_EQ(FillRect(m_windowDC, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
                break;
            }
            case StretchThirdLow:
                // Source row r lands on screen row 600 + r: column x shows source column x + 10.
                for (int y = 0; y < 640; ++y)
                    for (int x = 0; x < 480; ++x)
                        m_bits[y * 480 + x] = frameAt(3, x, y);
                // Destination x -10 clips ten source columns on the left and y 600 leaves 40 rows,
                // so screen (x, y) shows source (x + 10, y - 600) for columns 0..469; columns
                // 470..479 keep the previous frame.
                ASSERT_TRUE(StretchBlt(m_windowDC, -10, 600, 480, 640, m_memoryDC, 0, 0, 480, 640, SRCCOPY));
                break;
            }
        }
        // One last pump so whatever is still pending is shown before the screen is read.
        pump();
        auto expected = [&](int frame, int x, int y) -> uint16_t {
            if (frame == 0)
                return 0;
            return frame == 3 ? frameAt(3, x + 10, y - 600) : frameAt(frame, x, y);
        };
        std::vector<uint16_t> shown = m_backend->shownScreen();
        std::vector<uint16_t> read;
        uint64_t newest = ~uint64_t { 0 };
        ASSERT_TRUE(m_backend->screen().copyIfNewer(newest, read));
        ASSERT_EQ(shown.size(), 480u * 640u);
        EXPECT_EQ(read, shown) << "a reader of the screen sees the frame shown";
        EXPECT_EQ(shown[5 * 480 + 5], expected(c.topLeft, 5, 5));
        EXPECT_EQ(shown[635 * 480 + 475], expected(c.corner, 475, 635));
        EXPECT_EQ(shown[620 * 480 + 5], expected(c.low, 5, 620));
        EXPECT_EQ(shown[635 * 480 + 465], expected(c.low, 465, 635));
    }
}

TEST_F(GdiPresentTest, ObjectsInUseAndStockObjectsCannotBeDeleted)
{
    // The bitmap is still selected into m_memoryDC, and stock objects are never deletable.
    EXPECT_FALSE(DeleteObject(m_bitmap));
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    HDC other = CreateCompatibleDC(m_windowDC);
    // A bitmap can be selected into one DC at a time, and the window DC has no bitmap slot at all.
    EXPECT_EQ(SelectObject(other, m_bitmap), nullptr); // already selected elsewhere
    EXPECT_EQ(SelectObject(m_windowDC, m_bitmap), nullptr); // a screen has no bitmap to swap
    DeleteDC(other);
}

TEST_F(GdiPresentTest, StretchRefusesSourcesOutsideTheBitmapAndMirroring)
{
    drawPattern();
    // Refused in turn: a source one column past the edge, one row too many, a negative width that
    // would mirror, and the window DC as source; none of them reaches the screen.
    EXPECT_FALSE(StretchBlt(m_windowDC, 0, 0, 480, 640, m_memoryDC, 1, 0, 480, 640, SRCCOPY));
    EXPECT_FALSE(StretchBlt(m_windowDC, 0, 0, 480, 640, m_memoryDC, 0, 0, 480, 641, SRCCOPY));
    EXPECT_FALSE(StretchBlt(m_windowDC, 480, 0, -480, 640, m_memoryDC, 0, 0, 480, 640, SRCCOPY));
    EXPECT_FALSE(StretchBlt(m_windowDC, 0, 0, 480, 640, m_windowDC, 0, 0, 480, 640, SRCCOPY));
    pump();
    EXPECT_EQ(m_backend->shownFrames(), 0u);
}

TEST_F(GdiPresentTest, AStretchPartlyOffTheScreenIsClipped)
{
    drawPattern();
    ASSERT_TRUE(StretchBlt(m_windowDC, -10, 600, 480, 640, m_memoryDC, 0, 0, 480, 640, SRCCOPY));
    pump();
    std::vector<uint16_t> screen = m_backend->shownScreen();
    // Screen (0, 600) shows source (10, 0) and (469, 639) shows (479, 39); row 599 stays black.
    EXPECT_EQ(screen[600 * 480 + 0], pattern(10, 0));
    EXPECT_EQ(screen[639 * 480 + 469], pattern(479, 39));
    EXPECT_EQ(screen[599 * 480 + 5], 0);
}

class SmallScreenGdiTest : public GdiPresentTest {
    // The back-end's screen is 240x320, half the buffer on each axis.
    BackendConfig config() const override { return { 240, 320, KeyProfile::Desktop }; }
};

TEST_F(SmallScreenGdiTest, TheFlushHalvesBothAxes)
{
    drawPattern();
    ASSERT_TRUE(flush());
    pump();
    std::vector<uint16_t> screen = m_backend->shownScreen();
    ASSERT_EQ(screen.size(), 240u * 320u);
    size_t mismatches = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x)
            mismatches += screen[y * 240 + x] != pattern(2 * x, 2 * y);
    EXPECT_EQ(mismatches, 0u);
}

TEST(DibSectionTest, OnlyRgb565BitmapsOfSaneSizeAreMade)
{
    struct Case {
        const char* name;
        BITMAPINFO info;
        bool made;
    };
    BITMAPINFO bottomUp = rgb565(480, 640);
    BITMAPINFO noMasks = rgb565(480, -640);
    noMasks.bmiHeader.biCompression = BI_RGB;
    BITMAPINFO wrongMasks = rgb565(480, -640);
    wrongMasks.bmiColors[0] = 0x7C00;
    BITMAPINFO thirtyTwo = rgb565(480, -640);
    thirtyTwo.bmiHeader.biBitCount = 32;
    const Case cases[] = {
        { "top-down", rgb565(480, -640), true },
        { "bottom-up", bottomUp, true },
        { "odd width", rgb565(3, -2), true },
        { "BI_RGB", noMasks, false },
        { "555 masks", wrongMasks, false },
        { "32 bits", thirtyTwo, false },
        { "no width", rgb565(0, -640), false },
        { "no height", rgb565(480, 0), false },
        { "too wide", rgb565(5000, -10), false },
        { "too tall", rgb565(10, -5000), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A non-null sentinel, so a refused call must clear bits to nullptr for the check below to
        // pass.
        void* bits = reinterpret_cast<void*>(1);
        HBITMAP bitmap = CreateDIBSection(nullptr, &c.info, DIB_RGB_COLORS, &bits, nullptr, 0);
        EXPECT_EQ(bitmap != nullptr, c.made);
        EXPECT_EQ(bits != nullptr, c.made);
        if (bitmap) {
            EXPECT_TRUE(DeleteObject(bitmap));
        }
    }
}

TEST(DibSectionTest, ABottomUpBitmapIsStoredLastRowFirst)
{
    VirtualClock clock;
    ScopedClock scopedClock(clock);
    // A 3x2 screen, so the 3x2 blit maps pixel for pixel.
    HeadlessBackend host(BackendConfig { 3, 2, KeyProfile::Desktop });
    ScopedBackend scoped(host);
    BITMAPINFO info = rgb565(3, 2);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    // Rows are padded to 4 bytes: 3 pixels take 8 bytes. Memory holds the bottom row first.
    auto* stored = static_cast<uint16_t*>(bits);
    const uint16_t bottom[] = { 4, 5, 6 }, top[] = { 1, 2, 3 };
    std::copy(bottom, bottom + 3, stored);
    std::copy(top, top + 3, stored + 4);
    HDC memory = CreateCompatibleDC(nullptr);
    SelectObject(memory, bitmap);
    HDC screen = GetDC(nullptr);
    ASSERT_TRUE(StretchBlt(screen, 0, 0, 3, 2, memory, 0, 0, 3, 2, SRCCOPY));
    // service() stands in for the main thread's pump and shows the flushed frame.
    host.service();
    // The bottom-up storage is turned back: the top row 1, 2, 3 comes first on screen.
    EXPECT_EQ(host.shownScreen(), (std::vector<uint16_t> { 1, 2, 3, 4, 5, 6 }));
    ReleaseDC(nullptr, screen);
    DeleteDC(memory);
    EXPECT_TRUE(DeleteObject(bitmap));
}

}
