#pragma once
// The race statistics pages, opened from the results menu: page 0 a bar chart, pages 1 to 3
// lists of labelled values that slide in one after the other and count up. Arrows at both sides
// turn the page (a tap in the arrow's box on release); the right soft key, back to the menu, is
// the results screen's.
//
// The pages are Career::statsTable (statsTables): four tables of int[] rows whose row 0 is the
// heading {title text, icon frame of sprite 4}; the other rows are {label text, value, unit index
// (-1 none), divisor (0 for an integer)}, of which the chart shows only the values. The painter
// runs every frame and keeps its own clock, Career::pageAnimCounter (pageFrames), which starts
// again when the page changes.

#include "game/frontend/ScreenFurniture.h"

#include "runtime/Statics.h"

#include <cstdint>

struct StatsPages {
    static constexpr int32_t kPageCount = 4;
    static constexpr int32_t kMinColour = 0xFF009A;
    static constexpr int32_t kMaxColour = 0xFFA200;
    static constexpr int32_t kBarColour = 0x8553C7;
    static constexpr int32_t kBaseLineColour = 0x3F3F3F;
    static constexpr int32_t kChartBottom = 300;
    static constexpr int32_t kBarMaxHeight = 120;
    static constexpr int32_t kBarMinHeight = 15;

    // The page shown, 0 when the pages open.
    static inline tolv::Static<int32_t> statsPage;

    // The first page with its clock at 0, as the results menu opens the pages.
    static void openStatsPage();
    // The whole page, its arrows and their taps; advances the page clock.
    static void paintStatsPage();
    static void paintStatsHeading();
    static void paintStatsChart();
    // One bar of the chart, its top at bottom - height, with a lit side face and its value.
    static void paintStatsBar(int32_t colour, int32_t x, int32_t bottom, int32_t width, int32_t height, int32_t value);
    // The bar height of a value against the chart's maximum, before the 15-pixel minimum: 0..120.
    static int32_t statsBarHeight(int32_t value, int32_t max);

private:
    static void turnPage();
    static void paintStatsRows();
};
