#pragma once
// What a screen drew, for the layout checks: every line of text (its font, palette, the box the
// font measures and the box its glyphs' pixels cover) and every other sprite frame (its sprite
// slot, frame and the rectangle it covers), in the order drawn, through the sprites' layout probe
// (game/sprites/TextProbe.h). The checks below hold them against the rules every screen keeps:
// text inside the screen, inside the panel it stands on and clear of the icons beside it, and its
// letters readable against what lies behind them.

#include "game/base/LifecycleStatics.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/SoftKeys.h"
#include "game/sprites/TextProbe.h"
#include "platform/lcdui/Image.h"
#include "platform/lcdui/PixelFormat.h"
#include "wince/Utf16.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace layout_check {

// A rectangle as [left, right) x [top, bottom).
struct Box {
    int32_t left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;

    bool empty() const { return left >= right || top >= bottom; }
    void add(const Box& b)
    {
        left = std::min(left, b.left);
        top = std::min(top, b.top);
        right = std::max(right, b.right);
        bottom = std::max(bottom, b.bottom);
    }
    // The gap between two boxes (negative when they overlap): the larger of the horizontal and
    // the vertical distances.
    int32_t gapTo(const Box& b) const { return std::max(std::max(b.left - right, left - b.right), std::max(b.top - bottom, top - b.bottom)); }
    // How far this box keeps inside `outer` on its nearest side (negative when it sticks out).
    int32_t insetIn(const Box& outer) const
    {
        return std::min(std::min(left - outer.left, outer.right - right), std::min(top - outer.top, outer.bottom - bottom));
    }
    bool containsPoint(int32_t x, int32_t y) const { return left <= x && x < right && top <= y && y < bottom; }
    int32_t centreX() const { return (left + right) / 2; }
    int32_t centreY() const { return (top + bottom) / 2; }
    std::string text() const
    {
        std::ostringstream s;
        s << "[" << left << ".." << right << ") x [" << top << ".." << bottom << ")";
        return s.str();
    }
};

struct Line {
    std::string text; // UTF-8, markup as given
    const ASprite* font = nullptr;
    int32_t fontSlot = -1;
    int32_t palette = 0;
    Box box; // as the font measures it
    Box ink; // what its glyphs cover
    // What the screen showed where the line goes just before it was drawn: the pixels of its
    // box widened by kBehindPad on every side, row by row (empty without a screen to look at).
    Box behindBox;
    std::vector<uint32_t> behind;
};

constexpr int32_t kBehindPad = 4;

struct Frame {
    int32_t slot = -1; // sprite slot (16: the soft keys), -1 for a sprite of no slot
    int32_t frame = 0;
    Box rect;
};

// The rectangle a frame's drawn modules cover when painted at (x, y) with flags (its marker
// points left out: a glyph's advance marker stands on the line's top).
inline Box frameBox(ASprite* sprite, int32_t frame, int32_t x, int32_t y, int32_t flags)
{
    IntArray* r = IntArray::create(4);
    Box box;
    const int32_t count = sprite->getFrameFModuleCount(frame);
    for (int32_t i = 0; i < count; ++i) {
        if (sprite->getModuleKind(sprite->getFModuleModule(frame, i)) == ASprite::kMarker)
            continue;
        sprite->getFModuleBounds(r, frame, i, x, y, flags);
        box.add({ r->get(0), r->get(1), r->get(2), r->get(3) });
    }
    return box;
}

// Records from its making until stop() or its end; with a screen (the image the screens draw on)
// it also keeps what lay behind each line.
class Recorder {
public:
    explicit Recorder(javax_microedition_lcdui_Image* screen = nullptr)
        : m_screen(screen)
    {
        text_probe::setLayoutObserver([this](const text_probe::PlacedLine* line, const text_probe::PaintedFrame* frame) {
            if (line)
                onLine(*line);
            else if (frame)
                onFrame(*frame);
        });
    }
    ~Recorder() { stop(); }
    // What is painted afterwards (a check painting a frame alone) is not recorded, and the
    // recorded lists stay as they are while a check walks them.
    void stop() { text_probe::setLayoutObserver(nullptr); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    std::vector<Line> lines;
    std::vector<Frame> frames;

    const Line* line(std::string_view text) const
    {
        for (const Line& l : lines)
            if (l.text == text)
                return &l;
        return nullptr;
    }
    std::vector<const Frame*> framesOf(int32_t slot, int32_t frame = -1) const
    {
        std::vector<const Frame*> out;
        for (const Frame& f : frames)
            if (f.slot == slot && (frame < 0 || f.frame == frame))
                out.push_back(&f);
        return out;
    }

private:
    static int32_t fontSlot(const ASprite* s)
    {
        ObjectArray* fonts = LifecycleStatics::fonts;
        for (int32_t i = 0; fonts && i < fonts->count(); ++i)
            if (fonts->get(i) == s)
                return i;
        return -1;
    }
    static int32_t spriteSlot(const ASprite* s)
    {
        if (s == SoftKeys::hudSprite)
            return 16;
        ObjectArray* sprites = LifecycleStatics::sprites;
        for (int32_t i = 0; sprites && i < sprites->count(); ++i)
            if (sprites->get(i) == s)
                return i;
        return -1;
    }
    void onLine(const text_probe::PlacedLine& l)
    {
        Line line;
        line.text = wince::toUtf8(l.line);
        line.font = l.font;
        line.fontSlot = fontSlot(l.font);
        line.palette = l.palette;
        line.box = { l.x, l.y, l.x + l.width, l.y + l.height };
        if (m_screen) {
            const int32_t w = m_screen->getWidth(), h = m_screen->getHeight();
            Box b { std::max(line.box.left - kBehindPad, 0), std::max(line.box.top - kBehindPad, 0), std::min(line.box.right + kBehindPad, w),
                    std::min(line.box.bottom + kBehindPad, h) };
            if (!b.empty()) {
                IntArray* px = IntArray::create((b.right - b.left) * (b.bottom - b.top));
                m_screen->getRGB(px, 0, b.right - b.left, b.left, b.top, b.right - b.left, b.bottom - b.top);
                line.behindBox = b;
                for (int32_t i = 0; i < px->count(); ++i)
                    line.behind.push_back(static_cast<uint32_t>(px->get(i)) & 0xFFFFFFu);
            }
        }
        lines.push_back(line);
        m_open = lines.size();
    }
    void onFrame(const text_probe::PaintedFrame& f)
    {
        const Box rect = frameBox(f.sprite, f.frame, f.x, f.y, f.flags);
        if (m_open > 0 && f.sprite == lines[m_open - 1].font) {
            if (!rect.empty())
                lines[m_open - 1].ink.add(rect);
            return;
        }
        m_open = 0;
        if (fontSlot(f.sprite) >= 0)
            return;
        frames.push_back({ spriteSlot(f.sprite), f.frame, rect });
    }
    javax_microedition_lcdui_Image* m_screen;
    size_t m_open = 0;
};

// WCAG's relative luminance of an RGB colour and the contrast ratio of two of them.
inline double luminance(uint32_t rgb)
{
    auto channel = [](uint32_t v) {
        const double c = static_cast<double>(v & 0xFF) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}
inline double contrast(uint32_t a, uint32_t b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour a 16-bit target keeps of an RGB colour.
inline uint32_t onScreen(uint32_t rgb) { return lcdui::argbFromRgb565(lcdui::toRgb565(rgb | 0xFF000000u)) & 0xFFFFFFu; }

// How readable a line's letters are: the contrast of the letters' colour (the body colour of
// the palette the line starts in) with the median brightness of what lay behind the letters
// before they were drawn, over the box their pixels cover. 21 when nothing lay behind them.
inline double lineContrast(const Line& line)
{
    ASprite* font = const_cast<ASprite*>(line.font);
    IntArray* palette = font ? font->getPalette(line.palette) : nullptr;
    if (!palette || palette->count() < 2 || line.behind.empty() || line.ink.empty())
        return 0;
    const uint32_t body = onScreen(static_cast<uint32_t>(palette->get(1)));
    std::vector<std::pair<double, uint32_t>> behind;
    const Box& b = line.behindBox;
    for (int32_t y = std::max(line.ink.top, b.top); y < std::min(line.ink.bottom, b.bottom); ++y)
        for (int32_t x = std::max(line.ink.left, b.left); x < std::min(line.ink.right, b.right); ++x) {
            const uint32_t p = line.behind[static_cast<size_t>(y - b.top) * static_cast<size_t>(b.right - b.left) + static_cast<size_t>(x - b.left)];
            behind.emplace_back(luminance(p), p);
        }
    if (behind.empty())
        return 21;
    std::nth_element(behind.begin(), behind.begin() + static_cast<std::ptrdiff_t>(behind.size() / 2), behind.end());
    return contrast(body, behind[behind.size() / 2].second);
}

}
