// The promotion screen's featured page with the demo archive's promotion file: the bar the page
// draws down from the banner ("MORE GAMES") stands on none of the banner's pixels, so no line runs
// through the banner's lettering. And the loading screen's progress bar: its fill for each value.

#include "PromoFixture.h"

#include "game/frontend/promo/Bazaro.h"
#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "platform/lcdui/PixelFormat.h"

#include <fstream>
#include <iterator>

namespace {

std::vector<uint32_t> argbOf(javax_microedition_lcdui_Image* image)
{
    const int32_t w = image->getWidth(), h = image->getHeight();
    IntArray* px = IntArray::create(w * h);
    image->getRGB(px, 0, w, 0, 0, w, h);
    std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint32_t>(px->get(static_cast<int32_t>(i)));
    return out;
}

}

TEST_F(PromoTest, FeaturedPageBarCrossesNoneOfTheBanner)
{
    installDemoArchive();
    if (HasFatalFailure())
        return;
    openAndLoad();
    ASSERT_EQ(Bazaro::screenState, Bazaro::kPage);
    javax_microedition_lcdui_Image* screen = javax_microedition_lcdui_Image::createImage(640, 480);
    auto* g = javax_microedition_lcdui_Graphics::create(screen);
    Bazaro::currentEntry = Bazaro::featuredEntry;
    Bazaro::setupPage();
    Bazaro::paint(g);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);

    // The banner: image 10, its top centred on (halfWidth, topMargin).
    javax_microedition_lcdui_Image* banner = Bazaro::uiImage(10);
    ASSERT_NE(banner, nullptr);
    const int32_t bw = banner->getWidth(), bh = banner->getHeight();
    const int32_t left = Bazaro::halfWidth - bw / 2, top = Bazaro::topMargin;
    const std::vector<uint32_t> bannerPixels = argbOf(banner);
    // The bar: the page's columns with a run of ten or more pixels of the bar's grey, which
    // nothing else of the page shows (the banner's rounded corners blend to it in single pixels).
    const std::vector<uint32_t> page = argbOf(screen);
    const uint32_t grey = lcdui::argbFromRgb565(lcdui::toRgb565(0xFFCCCCCCu)) & 0xFFFFFFu;
    auto isGrey = [&](int32_t x, int32_t y) { return (page[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)] & 0xFFFFFFu) == grey; };
    int32_t barPixels = 0, covered = 0;
    std::string where;
    for (int32_t x = 0; x < 640; ++x) {
        for (int32_t y = 0; y < 480;) {
            int32_t run = 0;
            while (y + run < 480 && isGrey(x, y + run))
                ++run;
            for (int32_t k = 0; run >= 10 && k < run; ++k) {
                ++barPixels;
                const int32_t bx = x - left, by = y + k - top;
                if (bx >= 0 && bx < bw && by >= 0 && by < bh && (bannerPixels[static_cast<size_t>(by) * static_cast<size_t>(bw) + static_cast<size_t>(bx)] >> 24) != 0) {
                    if (++covered <= 3)
                        where += " (" + std::to_string(x) + ", " + std::to_string(y + k) + ")";
                }
            }
            y += std::max(run, 1);
        }
    }
    ASSERT_GT(barPixels, 0) << "the featured page draws its bar";
    EXPECT_EQ(covered, 0) << "the bar covers " << covered << " of the banner's " << bw << " x " << bh << " pixels (drawn at " << left << ", " << top << "), first at" << where;
}

TEST_F(PromoTest, ProgressBarFillsItsShareAndNothingBelowTheStart)
{
    Bazaro::screenWidth = 640;
    javax_microedition_lcdui_Image* screen = javax_microedition_lcdui_Image::createImage(640, 480);
    auto* g = javax_microedition_lcdui_Graphics::create(screen);
    // Width 100 at y 200: the outline spans x 270..369, the fill starts at x 272 and is
    // (w - 4) x value / max + 1 wide, the value clamped only to the maximum. A value below 0
    // makes that width 0 or less, which fills nothing (and nothing to the left of the bar).
    struct Case {
        int32_t value, max, fill;
    };
    const Case cases[] = { { 0, 4, 1 }, { 1, 4, 25 }, { 4, 4, 97 }, { 9, 4, 97 }, { -1, 4, 0 }, { -4, 4, 0 }, { -1, 200, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.max));
        g->setColor(0);
        g->fillRect(0, 0, 640, 480);
        Bazaro::progressBar(g, 200, 100, c.value, c.max);
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        const std::vector<uint32_t> page = argbOf(screen);
        int32_t red = 0, first = -1, outside = 0;
        for (int32_t y = 0; y < 480; ++y) {
            for (int32_t x = 0; x < 640; ++x) {
                if ((page[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)] & 0xFFFFFFu) != 0xFF0000u)
                    continue;
                if (y < 202 || y > 204) {
                    ++outside;
                } else if (y == 202) {
                    ++red;
                    if (first < 0)
                        first = x;
                }
            }
        }
        EXPECT_EQ(red, c.fill);
        EXPECT_EQ(outside, 0);
        if (c.fill > 0) {
            EXPECT_EQ(first, 272);
        }
    }
}

// Each game's picture brings its own clear margin and frame: the page's gap above it (a third of
// the free height) reads as space around a card, not as a band cut off by the picture's edge.
TEST_F(PromoTest, GamePicturesHaveAMarginAndAFrameOfTheirOwn)
{
    installDemoArchive();
    if (HasFatalFailure())
        return;
    openAndLoad();
    ASSERT_GT(Bazaro::gameCount, 0);
    constexpr int32_t kMargin = 6;
    for (int32_t e = 0; e < Bazaro::gameCount; ++e) {
        SCOPED_TRACE("game " + std::to_string(e));
        javax_microedition_lcdui_Image* image = Bazaro::entryImage(e);
        ASSERT_NE(image, nullptr);
        const int32_t w = image->getWidth(), h = image->getHeight();
        const std::vector<uint32_t> px = argbOf(image);
        auto at = [&](int32_t x, int32_t y) { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; };
        int32_t coloured = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if ((y < kMargin || x < kMargin || x >= w - kMargin || y >= h - kMargin) && (at(x, y) >> 24) != 0)
                    ++coloured;
        EXPECT_EQ(coloured, 0) << "drawn pixels of the picture within " << kMargin << " of its edge";
        int32_t frame = 0;
        for (int32_t y = kMargin; y < 2 * kMargin + 2; ++y)
            frame += (at(w / 2, y) >> 24) != 0;
        EXPECT_GT(frame, 0) << "the frame below the top margin";
    }
}
