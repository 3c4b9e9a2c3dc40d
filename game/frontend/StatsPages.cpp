/*
 * Paints the four statistics pages from Career::statsTable on every frame. paintStatsPage draws
 * the backdrop, title, heading and page arrows, lets turnPage act on a released tap, then paints
 * either the bar chart (page 0) or the counted-up rows. Every animation is timed by
 * Career::pageAnimCounter, which restartPageAnim resets on opening and on each real page change,
 * so rows, bars and numbers start over on a new page. The heading and arrows are painted before
 * turnPage runs, so on the frame of a turn they still show the previous page while the body below
 * rereads statsPage and shows the new one.
 */
#include "game/frontend/StatsPages.h"

#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/TableBuilders.h"
#include "game/base/TouchInput.h"
#include "game/frontend/ScreenFurniture.h"
#include "game/sprites/GameDrawing.h"
#include "game/sprites/NumberFormat.h"
#include "platform/lcdui/Graphics.h"
#include "game/sprites/GameText.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/SpriteSlots.h"

#include "runtime/JavaMath.h"

#include <algorithm>

namespace {

constexpr int32_t kStatsTitleText = 138;
constexpr int32_t kLeftArrowAnim = 11;
constexpr int32_t kRightArrowAnim = 13;
constexpr int32_t kBarWidth = 60;
constexpr int32_t kBarStep = 86;
constexpr int32_t kWhite = 0xFFFFFF;

// The row table of one page, or null when the tables are missing, the page is out of range, or its
// entry is not an object array; the painters below treat the null as a page with no rows.
ObjectArray* pageRows(int32_t page)
{
    ObjectArray* pages = Career::statsTable;
    if (!pages || page < 0 || page >= pages->count())
        return nullptr;
    Object* rows = pages->get(page);
    if (!rows || rows->classId != ObjectArray::kClassId)
        return nullptr;
    return static_cast<ObjectArray*>(rows);
}

// A null table counts as zero rows, so the row and bar loops draw nothing.
int32_t rowCount(ObjectArray* rows) { return rows ? rows->count() : 0; }

// One text line of the font is glyph height plus line spacing; 0 while the font sprite is not
// loaded.
int32_t lineHeight(int32_t font)
{
    ASprite* sprite = ScreenFurniture::screenFont(font);
    return sprite ? sprite->getFontHeight() + sprite->getLineSpacing() : 0;
}

}

void StatsPages::openStatsPage()
{
    statsPage = 0;
    Career::restartPageAnim();
}

void StatsPages::paintStatsPage()
{
    int32_t t = Career::pageAnimCounter;
    ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 10, 0, 0);
    ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 1, 0, 0);
    GameText::drawSlantedTitle(kStatsTitleText, ScreenFurniture::kMenuFont, 21, 16, 20, -1, ScreenFurniture::slideOffset(200, 0, 4, t));
    paintStatsHeading();

    int32_t page = statsPage;
    // The left arrow shows only when a page lies before this one and the right only when one lies
    // after, matching the clamps in turnPage.
    if (page > 0)
        GameDrawing::paintAnim(kIconSprite, kLeftArrowAnim, t, 30, 123);
    if (page < kPageCount - 1)
        GameDrawing::paintAnim(kIconSprite, kRightArrowAnim, t, 610, 123);
    turnPage();

    if (statsPage == 0)
        paintStatsChart();
    else
        paintStatsRows();
    Career::pageFramePainted(Career::pageAnimCounter);
}

void StatsPages::turnPage()
{
    if (!TouchInput::pointerReleasedFlag)
        return;
    int32_t x = TouchInput::pointerReleasedX;
    int32_t y = TouchInput::pointerReleasedY;
    // Only releases in the band y 94..152 around the arrows count; x 1..59 steps back, 581..639
    // steps forward, and any other x leaves the page as it is.
    if (y < 94 || y >= 153)
        return;
    int32_t page = statsPage;
    if (1 <= x && x < 60)
        page = std::max(page - 1, 0);
    else if (580 < x && x < 640)
        page = std::min(page + 1, kPageCount - 1);
    // A clamped turn at either end leaves page equal to statsPage, so the clock restarts only on a
    // real change.
    if (page != statsPage) {
        statsPage = page;
        Career::restartPageAnim();
    }
}

void StatsPages::paintStatsRows()
{
    int32_t t = Career::pageAnimCounter;
    ObjectArray* rows = pageRows(statsPage);
    int32_t y = 180;
    // Row 0 is the heading, so rows start at 1. Row r slides in from frame 2r to frame 6 + 2r: row
    // 1 over frames 2..8, row 2 over 4..10. The loop stops at the first row whose start is still
    // ahead, so that row and the ones after it take no space yet.
    for (int32_t r = 1; r < rowCount(rows); ++r) {
        int32_t k = 6 + 2 * r;
        if (t < k - 6)
            break;
        int32_t dx = ScreenFurniture::slideOffset(200, k - 6, k, t);
        ScreenFurniture::selectFontPalette(ScreenFurniture::kTextFont, 0);
        // The label wraps at 140 pixels and its x is 53 less the slide offset that slideOffset
        // derives from the row's window and the clock.
        int32_t lines = GameText::drawTextWrapped(ScreenFurniture::textChars(game_tables::cellAt(rows, r, 0)), ScreenFurniture::kTextFont, 53 - dx, y, 140, 20);
        // The value appears only once the row has arrived and then counts up over ten frames:
        // shown = min(d, 10) × value / 10, so a value of 250 reads 100 at d 4 and the full 250
        // from d 10 on.
        if (t > k) {
            int32_t d = t - k;
            int32_t value = game_tables::cellAt(rows, r, 1);
            int32_t unit = game_tables::cellAt(rows, r, 2);
            int32_t divisor = game_tables::cellAt(rows, r, 3);
            int32_t shown = tolv::jdiv(std::min(d, 10) * value, 10);
            // A nonzero divisor formats the number as a decimal through formatDecimal; 0 formats a
            // plain integer.
            String* text = divisor != 0 ? NumberFormat::formatDecimal(shown, divisor) : NumberFormat::formatNumber(shown);
            int32_t ox = 0;
            int32_t oy = 0;
            // Since d is at least 1 here, only d 1 and 2 use the pair (2d, 2d + 1) of pageOffsets
            // to nudge the value; from d 3 it stands at x 550.
            if (d < 3) {
                ox = game_tables::valueAt(GameTables::pageOffsets, 2 * d);
                oy = game_tables::valueAt(GameTables::pageOffsets, 2 * d + 1);
            }
            ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 4);
            GameText::drawTextFont(text, ScreenFurniture::kMenuFont, 550 + ox, y + oy, 24);
            // Unit -1 means no unit; any other unit indexes pageTextIds for the text drawn at x
            // 570.
            if (unit != -1) {
                ScreenFurniture::selectFontPalette(ScreenFurniture::kTextFont, 3);
                GameText::drawCharsFont(ScreenFurniture::textChars(game_tables::valueAt(GameTables::pageTextIds, unit)), ScreenFurniture::kTextFont, 570, y + 1, 20);
            }
        }
        // The step is the menu font's line height times the label's line count plus 4, although
        // the label itself is drawn in the text font.
        y += lineHeight(ScreenFurniture::kMenuFont) * lines + 4;
    }
}

void StatsPages::paintStatsHeading()
{
    ObjectArray* rows = pageRows(statsPage);
    // Row 0 column 0 holds the title text id, wrapped at 100 pixels. Its width comes only from
    // measureText's side effect on ASprite::textWidth and stays 0 without a font or a text.
    CharArray* title = GameText::wrapForFont(ScreenFurniture::textChars(game_tables::cellAt(rows, 0, 0)), ScreenFurniture::kMenuFont, 100);
    String* text = title ? String::create(title) : nullptr;
    int32_t w = 0;
    if (ASprite* font = ScreenFurniture::screenFont(ScreenFurniture::kMenuFont); font && text) {
        font->measureText(text, nullptr);
        w = ASprite::textWidth;
    }
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 4);
    // Pages 1 to 3 draw the title alone, centred at x 320.
    if (statsPage != 0) {
        GameText::drawWrappedText(text, ScreenFurniture::kMenuFont, 320, 120, 3);
        return;
    }
    // Page 0 centres the title together with its icon: a width of 200 gives x = 220 + 15 = 235,
    // and the icon frame from row 0 column 1 sits 54 pixels to the left, at 181.
    int32_t x = tolv::jdiv(640 - w, 2) + 15;
    ScreenFurniture::paintSpriteFrame(kBackgroundSprite, game_tables::cellAt(rows, 0, 1), x - 54, 105);
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 4);
    GameText::drawWrappedText(text, ScreenFurniture::kMenuFont, x, 120, 6);
}

int32_t StatsPages::statsBarHeight(int32_t value, int32_t max)
{
    // A chart whose values are all at or below 0 has nothing to scale by: flat bars. A value
    // below 0 against a positive maximum is a flat bar too, never one hanging below the line.
    if (max <= 0 || value <= 0)
        return 0;
    // The 64-bit product cannot overflow for any int32 value: value 30 against max 90 gives 3600 /
    // 90 = 40. The clamp keeps the result at most 120 even when value exceeds max.
    int64_t h = int64_t(value) * kBarMaxHeight / max;
    return static_cast<int32_t>(std::min<int64_t>(h, kBarMaxHeight));
}

void StatsPages::paintStatsChart()
{
    int32_t t = Career::pageAnimCounter;
    ObjectArray* rows = pageRows(0);
    int32_t n = rowCount(rows);
    // n counts the heading row too, so there are n - 1 bars 86 apart, and total spans from the
    // first bar's left edge to the last bar's lit face. With n 4, total is 232 and the baseline is
    // 248 wide, starting at x 196.
    int32_t total = kBarStep * n - 112;
    if (n >= 2) {
        // Max and min over column 1 are seeded from row 1, which is why they are taken only when
        // at least one bar row exists.
        int32_t max = game_tables::cellAt(rows, 1, 1);
        int32_t min = max;
        for (int32_t i = 2; i < n; ++i) {
            max = std::max(max, game_tables::cellAt(rows, i, 1));
            min = std::min(min, game_tables::cellAt(rows, i, 1));
        }
        // All bars grow 6 pixels per frame (t × 120 / 20), so the tallest reaches 120 at frame 20;
        // each bar stops at its own height.
        int32_t grown = tolv::jdiv(t * kBarMaxHeight, 20);
        for (int32_t i = 1; i < n; ++i) {
            int32_t value = game_tables::cellAt(rows, i, 1);
            // With n 4 the icons sit at x 207, 293 and 379, and the bars are drawn 3 pixels
            // further left, at 204, 290 and 376. The last bar's lit face ends at 443, inside the
            // baseline's 196..444.
            int32_t x = tolv::jdiv(752 - kBarStep * n, 2) + 3 + kBarStep * (i - 1);
            int32_t h = statsBarHeight(value, max);
            // Min is tested first, so when every value is equal every bar takes the min colour.
            int32_t colour = value == min ? kMinColour : (value == max ? kMaxColour : kBarColour);
            // kBarMinHeight is added after the clamp, so even a zero value stands 15 pixels tall.
            paintStatsBar(colour, x - 3, kChartBottom, kBarWidth, std::min(grown, h) + kBarMinHeight, value);
            // Frame i + 4 of the background sprite labels bar i below the chart at y 306.
            ScreenFurniture::paintSpriteFrame(kBackgroundSprite, i + 4, x, 306);
        }
    }
    if (javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics()) {
        g->setColor(kBaseLineColour);
        // The baseline is 4 pixels tall at the chart bottom, 16 pixels wider than total and
        // centred on the 640-pixel screen.
        g->fillRect(tolv::jdiv(640 - (total + 16), 2), kChartBottom, total + 16, 4);
    }
}

void StatsPages::paintStatsBar(int32_t colour, int32_t x, int32_t bottom, int32_t width, int32_t height, int32_t value)
{
    javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics();
    if (!g)
        return;
    int32_t top = bottom - height;
    g->setColor(colour);
    g->fillRect(x, top, width, height);
    g->setColor(kWhite);
    // The lit side face is a white triangle 6 pixels wide on the top right corner and a 7-pixel
    // strip under it down to the bottom, which makes the bar look solid.
    g->fillTriangle(x + width, top, x + width, top + 6, x + width + 6, top + 6);
    g->fillRect(x + width, top + 6, 7, height - 6);
    ScreenFurniture::selectFontPalette(ScreenFurniture::kTextFont, 0);
    // The value is printed just inside the bar's top right corner.
    GameText::drawTextFont(NumberFormat::formatNumber(value), ScreenFurniture::kTextFont, x + width - 1, top + 1, 24);
}
