#pragma once
// The midpoint walks behind arcs and rounded corners. Each visits the points of one quadrant,
// relative to the centre, in walk order; the caller mirrors them into the quadrants it draws.

#include <cstdint>
#include <cstdlib>

namespace lcdui {

// Half-axes and radii beyond this draw nothing: the walk is linear in the size, and anything
// this large lies far outside every surface (4096 pixels at most) except for a sliver.
constexpr int64_t kMaxWalkRadius = 1 << 15;

// The midpoint ellipse of half-axes a and b from (0, b) to (X, 0): visit(X, Y) for every point,
// the first included. Decision values start from the exact fractions rounded half up, as in
// 16.16 fixed point.
template<typename Visit>
void walkEllipse(int64_t a, int64_t b, Visit visit)
{
    const int64_t aa = a * a;
    const int64_t bb = b * b;
    int64_t x = 0;
    int64_t y = b;
    visit(x, y);
    if (a != 0 && b != 0) {
        int64_t d1 = aa / 4 - aa * b + bb;
        int64_t dx = 0;
        int64_t dy = 2 * aa * y;
        while (dx < dy) {
            ++x;
            dx += 2 * bb;
            if (d1 >= 0) {
                --y;
                dy -= 2 * aa;
                d1 += dx - dy + bb;
            } else {
                d1 += dx + bb;
            }
            visit(x, y);
        }
    }
    int64_t d2 = bb * x * x + bb * x + bb / 4 + aa * (y - 1) * (y - 1) - aa * bb;
    int64_t dx = 2 * bb * x;
    int64_t dy = 2 * aa * y;
    while (y > 0) {
        --y;
        dy -= 2 * aa;
        if (d2 <= 0) {
            ++x;
            dx += 2 * bb;
            d2 += dx - dy + aa;
        } else {
            d2 += aa - dy;
        }
        visit(x, y);
    }
}

// The midpoint circle of radius r over one octant, from (0, r) while X <= Y: visit(X, Y).
template<typename Visit>
void walkCircleOctant(int64_t r, Visit visit)
{
    int64_t x = 0;
    int64_t y = r;
    int64_t d = 1 - r;
    int64_t deltaE = 3;
    int64_t deltaSE = 5 - 2 * r;
    while (x <= y) {
        visit(x, y);
        if (d < 0) {
            d += deltaE;
            deltaE += 2;
            deltaSE += 2;
        } else {
            d += deltaSE;
            deltaE += 2;
            deltaSE += 4;
            --y;
        }
        ++x;
    }
}

// Bits of the quadrants an arc covers: 1 upper right, 2 upper left, 4 lower left, 8 lower
// right. Only whole quadrants count.
int32_t ArcPoints(int32_t startAngle, int32_t arcAngle);

}
