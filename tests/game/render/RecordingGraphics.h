#pragma once
// A probe on the race renderer's Graphics calls: while one exists, every primitive the renderer
// issues is recorded with its arguments (and a copy of a drawRGB block), so tests read the output
// as a call log. The calls still reach the real Graphics.

#include "game/render/RenderDraw.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct RecordedCall {
    std::string op;
    std::vector<int32_t> args;
    std::vector<int32_t> pixels;
};

inline std::ostream& operator<<(std::ostream& out, const RecordedCall& c)
{
    out << c.op << "(";
    for (size_t i = 0; i < c.args.size(); ++i)
        out << (i ? ", " : "") << c.args[i];
    return out << ")";
}

class RecordingGraphics final : public RenderProbe {
public:
    RecordingGraphics() { RenderDraw::setProbe(this); }
    ~RecordingGraphics() override { RenderDraw::setProbe(nullptr); }

    void call(const char* op, std::initializer_list<int32_t> args, IntArray* pixels) override
    {
        RecordedCall c { op, std::vector<int32_t>(args), {} };
        if (pixels && c.args.size() >= 7) {
            // drawRGB(offset, scan, x, y, w, h, alpha): the block as drawn, row by row.
            const int32_t offset = c.args[0], scan = c.args[1], w = c.args[4], h = c.args[5];
            for (int32_t row = 0; row < h; ++row)
                for (int32_t col = 0; col < w; ++col)
                    c.pixels.push_back(pixels->get(offset + row * scan + col));
        }
        calls.push_back(std::move(c));
    }

    std::vector<RecordedCall> of(const std::string& op) const
    {
        std::vector<RecordedCall> out;
        for (const RecordedCall& c : calls)
            if (c.op == op)
                out.push_back(c);
        return out;
    }
    size_t count(const std::string& op) const { return of(op).size(); }
    void clear() { calls.clear(); }

    std::vector<RecordedCall> calls;
};
