// What the promotion screen draws each frame: the loading screen with its progress bar, the
// page of the current entry, the blinking selection box, the bouncing side arrows, the back
// soft key, and the small drawing primitives they use.

#include "game/frontend/promo/Bazaro.h"

#include "game/frontend/promo/BazaroText.h"

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/System.h"

#include <algorithm>
#include <cstdlib>

namespace sc = tolv::sc;
using Graphics = javax_microedition_lcdui_Graphics;
using Image = javax_microedition_lcdui_Image;

namespace {

// Skips the draw when the graphics context or the image is null, so an image that failed to load
// leaves a gap instead of a crash.
void drawImage(Graphics* g, Image* image, int32_t x, int32_t y, int32_t anchor)
{
    if (g && image)
        g->drawImage(image, x, y, anchor);
}

// True while the selection box is the pressed action and pressFlag is clear; paint then shows the
// box without blinking, and paintSelectionBox draws it in its pressed colours.
bool stylusOnBox()
{
    return Bazaro::pressedAction == Bazaro::kSelectBox && !Bazaro::pressFlag;
}

}

// Nothing is drawn until loading is done, unless directMode is set. A pending link is opened
// instead of drawing the frame. The loading state draws a black screen with the progress bar and
// the title, and the page state draws the page and the blinking box.
void Bazaro::paint(Graphics* g)
{
    if (!loaded && !directMode)
        return;
    if (pendingLink) {
        openLink();
        return;
    }
    if (directMode || !g)
        return;
    int32_t sw = screenWidth;
    int32_t sh = screenHeight;
    g->setClip(0, 0, sw, sh);
    g->setClip(0, 0, sw, sh);
    if (screenState == kLoading) {
        g->setColor(0x000000);
        g->fillRect(0, 0, sw, sh);
        // The bar is three quarters of the screen wide and centred: for example, sw 240 gives a
        // bar 180 wide starting at x 30.
        progressBar(g, halfHeight, sw * 3 / 4, loadingStep, stepCount);
        String* text = title;
        // The title is drawn only when its trimmed text differs from the empty-text constant.
        // Anchor 33 (HCENTER|BOTTOM) puts it 5 px above the bar.
        if (text && promo::trimmed(text->toU16String()) != promo::constant(sc::kEmptyText)) {
            g->setColor(0xFFFFFF);
            g->drawString(text, halfWidth, halfHeight - 5, 33);
        }
        return;
    }
    if (screenState != kPage)
        return;
    paintPage(g);
    // The box is drawn only in the second half of each second, so it blinks once a second; while
    // the stylus holds it, it stays lit.
    int64_t t = java_lang_System::currentTimeMillis() % 1000;
    if (t > 500 || stylusOnBox())
        paintSelectionBox(g);
}

void Bazaro::paintPage(Graphics* g)
{
    // The box geometry is computed first because the featured layout reads boxY.
    computeBoxGeometry();
    int32_t sw = screenWidth;
    int32_t sh = screenHeight;
    int32_t hw = halfWidth;
    bool flag0 = optionFlag0();
    g->setColor(flag0 ? 0x000000 : 0xFFFFFF);
    g->fillRect(0, 0, sw, sh);
    int32_t entry = currentEntry;
    Image* image = entryImage(entry);
    Image* banner = uiImage(10);
    if (entry == listEntryA || entry == listEntryB) {
        paintList(g);
    } else if (flag0 && entry == extraEntry) {
        drawImage(g, image, hw, sh * 8 / 100, 17);
        if (flag0)
            fontIndex = 0;
        // The width leaves each left-arrow image plus 8 px clear on both sides, so the text stays
        // out from under the arrows.
        drawText(getText(textBase + 2), g, sw - 2 * (imageWidth(uiImage(4)) + 8), hw, sh * 60 / 100, 3);
    } else if (entry == featuredEntry) {
        int32_t y = topMargin;
        // The banner is drawn only on screens at least 128 high; the content then starts 3/5 of
        // the way down the banner.
        if (sh >= 128) {
            drawImage(g, banner, hw, topMargin, 17);
            y = topMargin + imageHeight(banner) * 3 / 5;
        }
        int32_t iw = imageWidth(image);
        int32_t ih = imageHeight(image);
        int32_t barColour = 0;
        int32_t barX = 0;
        int32_t barW = 0;
        int32_t barH = 0;
        // The bar size is chosen by the image's width. For example, iw 160 gives a 2 px wide, 37
        // px high bar at hw+14. An image 100 or narrower gets no bar.
        if (iw > 220) {
            barColour = 0xCCCCCC, barX = hw + 20, barW = 3, barH = 54;
        } else if (iw > 140) {
            barColour = 0xD7D7D7, barX = hw + 14, barW = 2, barH = 37;
        } else if (iw > 100) {
            barColour = 0xDCB9B8, barX = hw + 11, barW = 1, barH = 26;
        }
        if (barH > 0) {
            g->setColor(barColour);
            g->fillRect(barX, y, barW, barH);
            y += barH;
        }
        int32_t bottom = y + ih;
        drawImage(g, image, hw, bottom, 33);
        // The image is bottom-anchored at bottom, so its top lands on y. The context image is
        // anchored RIGHT|BOTTOM one pixel past the image's right edge, so it covers the image's
        // lower right corner.
        drawImage(g, contextImage, hw + iw / 2 + 1, bottom, 40);
        if (String* text = featuredText) {
            int32_t gh = glyphHeight;
            int32_t space = boxY - bottom;
            fontIndex = 2;
            // When the gap above the box is under two glyph lines, the text is top-anchored a
            // third of a glyph below the image. For example, gh 12 and space 20 put it at
            // bottom+4. Otherwise the text is centred in the gap.
            if (space < 2 * gh)
                drawText(text, g, sw, hw, bottom + gh / 3, 17);
            else
                drawText(text, g, sw, hw, bottom + space / 2, 3);
        }
    } else if (entry == catalogueEntry) {
        int32_t iw = imageWidth(image);
        int32_t ih = imageHeight(image);
        // The band is 70% of the image's width and half its height. It is centred behind the image
        // and runs from 0xFAD12D at its top to 0xF14615 at its foot.
        int32_t gw = iw * 70 / 100;
        gradient(g, hw - gw / 2, sh / 2 - ih / 4, gw, ih / 2, 0xFAD12D, 0xF14615, false);
        drawImage(g, image, hw, sh / 2, 3);
        if (sh >= 128)
            drawImage(g, banner, hw, topMargin, 17);
        if (catalogueOverlay) {
            drawImage(g, catalogueOverlay, hw, sh / 2, 3);
        } else {
            fontIndex = 0;
            drawText(getText(pageTextId), g, iw, hw, sh / 2, 3);
        }
    } else {
        // A game entry: the free height is shared out in three equal gaps.
        measureText(getText(pageTextId));
        int32_t th = textHeight;
        int32_t tw = textWidth;
        int32_t ih = imageHeight(image);
        int32_t gh = glyphHeight;
        // Screens 176 or narrower get a 2 px allowance in the tests below.
        int32_t e = sw <= 176 ? 2 : 0;
        int32_t side = 0;
        if (tw > sw - 2 * imageWidth(uiImage(12)))
            side = imageHeight(uiImage(12));
        else if (tw > sw - 2 * imageWidth(uiImage(9)))
            side = imageHeight(uiImage(9));
        bool raised = false;
        int32_t free = std::max(0, sh - (th + side + ih));
        // A tall text whose gap would still be roomy is laid out as if only two glyph lines high,
        // and raised is set. For example, sh 220, th 40, ih 100, gh 12, e 0 and side 0 give free
        // 80, then 96, so the gap is 32.
        if (th > e + 2 * gh && free / 3 > (gh + e) / 2) {
            free = std::max(0, sh - (side + 2 * gh + ih));
            raised = true;
        }
        int32_t gap = free / 3;
        if (side > 0) {
            int32_t free2 = std::max(0, sh - (th + ih));
            if (th > e + 2 * gh && free2 / 3 > th - 2 * (gh + e)) {
                free2 = std::max(0, sh - (ih + 2 * gh));
                raised = true;
            }
            // The layout without the side reserve is used only if the text, two gaps and the image
            // still fit above the back-key image's height.
            if (th + 2 * (free2 / 3) + ih < sh - imageHeight(uiImage(12)))
                gap = free2 / 3;
        }
        drawImage(g, image, hw, gap, 17);
        fontIndex = flag0 ? 0 : 1;
        // The image top is one gap down, so the text starts one more gap below the image. A raised
        // layout lifts it by half a glyph.
        drawText(getText(pageTextId), g, sw, hw, ih + 2 * gap - (raised ? gh / 2 : 0), 17);
    }
    paintSoftKeys(g);
    if (countAvailable() > 1) {
        // d cycles 4,3,2,1,0,1,2,3 every 640 ms, so the arrows sway up to 4 px.
        int32_t d = std::abs(static_cast<int32_t>((java_lang_System::currentTimeMillis() / 80) % 8) - 4);
        bool left = leftPressed || pressedAction == kLeft;
        bool right = rightPressed || pressedAction == kRight;
        Image* leftImage = uiImage(left ? 4 : 5);
        Image* rightImage = uiImage(right ? 6 : 7);
        // A frame adds one to arrowFrames per pressed side. Past 4, the key flags clear, so a tap
        // shows the pressed image only for a few frames.
        if (left)
            arrowFrames += 1;
        if (right)
            arrowFrames += 1;
        // Anchor 10 (RIGHT|VCENTER) keeps the left arrow's outer edge d+1 px from the screen edge.
        // The right arrow mirrors it with anchor 6 (LEFT|VCENTER).
        int32_t x = imageWidth(leftImage) + d + 1;
        drawImage(g, leftImage, x, halfHeight, 10);
        drawImage(g, rightImage, sw - x, halfHeight, 6);
        if (arrowFrames > 4) {
            leftPressed = false;
            rightPressed = false;
            arrowFrames = 0;
        }
    }
}

void Bazaro::paintList(Graphics* g)
{
    int32_t sw = screenWidth;
    int32_t sh = screenHeight;
    int32_t hw = halfWidth;
    int32_t y = topMargin;
    Image* image = entryImage(currentEntry);
    if (sh > 128) {
        drawImage(g, image, hw, topMargin, 17);
        y += imageHeight(image);
    }
    fontIndex = 2;
    drawTextId(pageTextId, g, hw, y, 17);
    y += textHeight;

    int32_t list = currentList;
    ObjectArray* lists = listImages;
    ObjectArray* images = lists ? static_cast<ObjectArray*>(lists->get(list)) : nullptr;
    ObjectArray* sourcesByList = listSources;
    IntArray* sources = sourcesByList ? static_cast<IntArray*>(sourcesByList->get(list)) : nullptr;
    ObjectArray* idsByList = listTextIds;
    IntArray* textIds = idsByList ? static_cast<IntArray*>(idsByList->get(list)) : nullptr;
    auto itemImage = [&](int32_t source) { return images ? static_cast<Image*>(images->get(source)) : nullptr; };
    Image* first = itemImage(sources ? sources->get(0) : 0);

    // A row is at least two glyph lines or the first item's image high, and never 0, so the
    // divisions below cannot divide by zero.
    int32_t rows = std::max(2 * glyphHeight, imageHeight(first));
    if (rows <= 0)
        rows = 1;
    rowHeight = rows;
    int32_t a = sh * 7 / 100;
    int32_t count = itemCount;
    int32_t visible = count;
    // spaceA is the room to centre the list about the screen middle, and spaceB is the room down
    // to the back key. For example, sh 200, y 60, rows 24, count 8 and back-key height 18 give
    // spaceA 80 and spaceB 120. Three rows then fit, leaving margin a=14 for each arrow, and top
    // is 84.
    int32_t spaceA = (sh / 2 - y) * 2;
    int32_t spaceB = sh - imageHeight(uiImage(12)) - 2 - y;
    int32_t top;
    if (count > spaceA / rows) {
        if (count > spaceB / rows)
            visible = std::max(1, (spaceB - 2 * a) / rows);
        top = y + spaceB / 2 - visible * rows / 2;
    } else {
        top = y + spaceA / 2 - count * rows / 2;
    }
    visibleRows = std::min(visible, count);
    listTop = top;
    upArrowY = top - a;
    downArrowY = top + visibleRows * rows;
    // Scroll arrows appear only when rows are hidden: up when some lie above, down when some lie
    // below. Each turns highlighted while its action is pressed.
    if (visibleRows < count) {
        if (firstVisible > 0)
            drawArrow(g, hw, top - a, a, pressedAction == kUp ? 0x00B4EF : 0xFFFFFF, true, false);
        if (firstVisible + visibleRows < count)
            drawArrow(g, hw, top + visibleRows * rows + a, a, pressedAction == kDown ? 0x00B4EF : 0xFFFFFF, true, true);
    }
    int32_t w5 = imageWidth(uiImage(5));
    int32_t width = sw - 3 * w5 - (sw > sh ? w5 / 2 : 0);
    int32_t x = hw - width / 2;
    listWidth = width;
    listX = x;
    int32_t c = sw / 100;
    int32_t iconX = x + c;
    int32_t textX = iconX + imageWidth(first) + c;
    int32_t names = textIds ? textIds->count() : 0;
    for (int32_t k = 0; k < visibleRows; ++k) {
        int32_t r = firstVisible + k;
        if (r >= count)
            break;
        int32_t source = sources ? sources->get(r) : 0;
        int32_t yk = top + rows / 2 + 1 + k * rows;
        drawImage(g, itemImage(source), iconX, yk, 6);
        // The last name in the list's text ids uses font 2; all the others use font 1.
        fontIndex = source == names - 1 ? 2 : 1;
        drawText(getText(textIds ? textIds->get(source) : -1), g, x + width - textX, textX, yk, 6);
    }
    g->setColor(0xFC7704);
    g->drawRect(x, top + (selectedRow - firstVisible) * rows, width, rows);
}

void Bazaro::paintSelectionBox(Graphics* g)
{
    if (!boxShown)
        return;
    int32_t colour = optionFlag0() ? 0xFF7F00 : static_cast<int32_t>(selectionColour);
    int32_t x = boxX;
    int32_t y = boxY;
    int32_t w = boxWidth;
    int32_t h = boxHeight;
    // Pressed, the box gets two amber outlines, 2 and 1 px outside it, and a different fill.
    if (stylusOnBox()) {
        g->setColor(0xDE9C00);
        g->drawRect(x - 2, y - 2, w + 3, h + 4);
        g->drawRect(x - 1, y - 1, w + 1, h + 2);
        colour = 0x5800F2;
    }
    g->setColor(colour);
    g->fillRect(x, y, w, h + 1);
    fontIndex = 0;
    drawTextId(promptTextId, g, halfWidth, y + h / 2, 3);
}

void Bazaro::paintSoftKeys(Graphics* g)
{
    if (listenerMode)
        return;
    Image* back = uiImage(pressedAction == kBack ? 13 : 12);
    Image* label = uiImage(8);
    // Both images are anchored RIGHT|BOTTOM at the same corner. The label is shifted by half its
    // size difference from the back image so the two line up.
    int32_t x = screenWidth - softKeyMarginRight;
    int32_t y = screenHeight - 2;
    drawImage(g, back, x, y, 40);
    int32_t dx = (imageWidth(label) - imageWidth(uiImage(12))) / 2;
    int32_t dy = (imageHeight(uiImage(9)) - imageHeight(uiImage(12))) / 2;
    drawImage(g, label, x + dx, y + dy, 40);
}

void Bazaro::progressBar(Graphics* g, int32_t y, int32_t w, int32_t value, int32_t max)
{
    value = std::min(value, max);
    int32_t x = (screenWidth - w) / 2;
    g->setColor(0xFFFFFF);
    g->drawRect(x, y, w, 6);
    // Without steps to count there is no share to fill (and nothing to divide by).
    if (max <= 0)
        return;
    // A value below 0 gives a fill of width 0 or less, which fills nothing.
    const int64_t fill = static_cast<int64_t>(w - 4) * value / max + 1;
    g->setColor(0xFF0000);
    if (fill > 0)
        g->fillRect(x + 2, y + 2, static_cast<int32_t>(fill), 3);
}

void Bazaro::gradient(Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c1, int32_t c2, bool)
{
    // The band is cut at the screen's foot. Each row moves every 8-bit channel a k/h share of the
    // way from c1 to c2, truncating toward zero. For example, channel 250 to 241 with h 10 and k 5
    // gives 246.
    if (y + h > screenHeight)
        h = screenHeight - y;
    if (h <= 0)
        return;
    int32_t span = std::min(w, screenWidth - x);
    for (int32_t k = 0; k < h; ++k) {
        int32_t colour = 0;
        for (int32_t shift = 16; shift >= 0; shift -= 8) {
            int32_t a = (c1 >> shift) & 0xFF;
            int32_t b = (c2 >> shift) & 0xFF;
            colour |= ((a + k * (b - a) / h) & 0xFF) << shift;
        }
        g->setColor(colour);
        g->drawLine(x, y + k, x + span, y + k);
    }
}

void Bazaro::fillRectArgb(Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h, int32_t argb)
{
    if (w <= 0 || h <= 0)
        return;
    // A fresh w*h buffer is built on each call, and drawRGB with processAlpha true blends it by
    // its alpha.
    IntArray* pixels = IntArray::create(w * h);
    if (!pixels)
        return;
    for (int32_t i = 0; i < w * h; ++i)
        pixels->set(i, argb);
    g->drawRGB(pixels, 0, w, x, y, w, h, true);
}

void Bazaro::drawArrow(Graphics* g, int32_t x, int32_t y, int32_t size, int32_t colour, bool vertical, bool flip)
{
    // The outer triangle is drawn in 0x00B4EF, and the inner one, 1 px in at the tip and 2 px at
    // the sides, leaves it as a border. Unflipped, a vertical arrow points up and a horizontal one
    // points right; flip reverses both.
    int32_t d = flip ? -1 : 1;
    int32_t half = (size - 1) / 2;
    if (vertical) {
        g->setColor(0x00B4EF);
        g->fillTriangle(x, y, x - half, y + half * d, x + half, y + half * d);
        g->setColor(colour);
        g->fillTriangle(x, y + d, x - half + 2, y + (half - 1) * d, x + half - 2, y + (half - 1) * d);
    } else {
        g->setColor(0x00B4EF);
        g->fillTriangle(x, y, x - half * d, y - half, x - half * d, y + half);
        g->setColor(colour);
        g->fillTriangle(x - d, y, x + (1 - half) * d, y - half + 2, x + (1 - half) * d, y + half - 2);
    }
}

void Bazaro::setClipClamped(Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // x and y are raised to 0, and w and h are capped at the screen size without subtracting the
    // offset.
    g->setClip(std::max(x, 0), std::max(y, 0), std::min<int32_t>(w, screenWidth), std::min<int32_t>(h, screenHeight));
}
