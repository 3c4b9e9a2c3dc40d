/*
 * Draws a rider on a board from a text description and turns the drawings into a paletted sprite.
 * parseFigure reads the canvas, palette, named colours, poses, frames and animations into a
 * FigureSource. For each frame, drawPose builds a jointed skeleton in the rider's frame, and a
 * Camera poses it, turns it to the view and projects it orthographically into shape groups tagged
 * with depth. svgOf sorts the groups back to front into SVG, which is rendered at the supersample
 * factor and reduced to palette indexes by a majority vote per block. buildFigureArt crops each
 * frame into a module, shares identical modules, and adds the animations.
 */
#include "tools/art/FigureArt.h"
#include "tools/art/SpriteSourceBuild.h"

#include "tools/formats/FormatError.h"
#include "tools/art/PaletteBuild.h"
#include "tools/formats/SourceText.h"
#include "tools/formats/SpriteWriter.h"
#include "tools/art/SvgRender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>

namespace tools {

namespace {

// ---------------------------------------------------------------------------------------------
// Geometry

struct Vec {
    // Rider-frame axes, as the board points in parseHand fix them: x runs across the board with
    // the toe side positive, y points up from the board's base, and z runs along it with the nose
    // positive.
    double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
Vec operator-(Vec a, Vec b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
Vec operator*(Vec a, double k) { return { a.x * k, a.y * k, a.z * k }; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(Vec a) { return std::sqrt(dot(a, a)); }
Vec normalised(Vec a)
{
    const double l = length(a);
    // A near-zero vector gives the zero vector instead of dividing by almost nothing. bendJoint
    // then gets no bend direction when its pole is parallel to the limb.
    return l > 1e-9 ? a * (1 / l) : Vec {};
}
Vec lerp(Vec a, Vec b, double t) { return a + (b - a) * t; }
double radians(double degrees) { return degrees * std::numbers::pi / 180; }
// Turns about the x, y and z axes (right-handed, angles in degrees).
Vec rotX(Vec v, double a)
{
    // Right-handed turn about x, y toward z: with a = 90, (0,1,0) becomes (0,0,1).
    const double c = std::cos(radians(a)), s = std::sin(radians(a));
    return { v.x, v.y * c - v.z * s, v.y * s + v.z * c };
}
Vec rotY(Vec v, double a)
{
    const double c = std::cos(radians(a)), s = std::sin(radians(a));
    // About y, z turns toward x: with a = 90, (0,0,1) becomes (1,0,0).
    return { v.x * c + v.z * s, v.y, -v.x * s + v.z * c };
}
Vec rotZ(Vec v, double a)
{
    const double c = std::cos(radians(a)), s = std::sin(radians(a));
    // About z, x turns toward y: with a = 90, (1,0,0) becomes (0,1,0).
    return { v.x * c - v.y * s, v.x * s + v.y * c, v.z };
}

// The middle joint of a two-bone limb from a to b, bent toward pole.
Vec bendJoint(Vec a, Vec b, double l1, double l2, Vec pole)
{
    Vec d = b - a;
    // The distance is clamped just inside reach so that the triangle always exists. A target
    // beyond l1 + l2 gives an almost straight limb, and a target on top of a gives a tiny distance
    // instead of zero.
    double dist = std::clamp(length(d), 1e-3, l1 + l2 - 1e-3);
    const Vec dir = normalised(d);
    // Law of cosines: along is how far from a, on the line to b, the joint's foot lies, and across
    // is the joint's height off that line. With l1 = l2 = 15 and dist = 20, along = 400 / 40 = 10
    // and across = sqrt(225 - 100) ≈ 11.2.
    const double along = (l1 * l1 - l2 * l2 + dist * dist) / (2 * dist);
    const double across = std::sqrt(std::max(0.0, l1 * l1 - along * along));
    // Only the part of pole that lies across the limb picks the bend side, and its length does not
    // matter after normalising.
    Vec side = normalised(pole - dir * dot(pole, dir));
    return a + dir * along + side * across;
}

// Body measures, in sprite pixels.
constexpr double kShin = 15, kThigh = 15, kTorso = 21, kNeck = 3.5, kHead = 6.5;
constexpr double kUpperArm = 11.5, kForearm = 10.5;
constexpr double kStance = 13;      // half the distance between the feet
// kBoardHalf is half the board's length along z. kBoardWidth is its half width across and also the
// radius of its rounded ends. kBoardThick is the deck's height above the base.
constexpr double kBoardHalf = 29, kBoardWidth = 7.5, kBoardThick = 2.5;
constexpr double kHipHalf = 4, kShoulderHalf = 6.5, kChestHalf = 4.5;
// These four are drawing sizes, not lengths: the stroke widths of legs, arms and boots, and the
// radius of the glove circle.
constexpr double kLeg = 7.5, kArm = 5.2, kGlove = 3, kBoot = 6;

// ---------------------------------------------------------------------------------------------
// Source

struct Hand {
    // When onBoard is set, at is a point in the rider's frame (a board point); otherwise it is an
    // offset from the hips, as handAt in drawPose reads it.
    bool onBoard = false;
    Vec at;
};

struct Pose {
    // crouch sets hip height. bend, twist and look are degrees of spine lean, shoulder turn and
    // head turn. The defaults apply to any pose that sets no value.
    double crouch = 0.35, bend = 18, twist = 35, look = 45;
    // yaw, flip and tumble turn the rider about the hips. heading and roll turn the whole figure
    // about the world origin, lift raises it, size scales it, and turn adds to the view yaw (see
    // Camera).
    double yaw = 0, flip = 0, tumble = 0, heading = 0, roll = 0, lift = 0, size = 1, turn = 0;
    bool mirror = false;
    Hand front { false, { 9, 6, 15 } };
    Hand back { false, { 4, 4, -15 } };
};

// Each ink is a drawing role that a colour line can name. Count is the number of roles, not a
// role.
enum class Ink {
    Jacket, Stripe, BoardTop, BoardMid, BoardBase, Glove, GloveFar, GoggleLens, GoggleGlint, GoggleFrame, GoggleStrap,
    Trousers, TrousersFar, TrousersShade, Helmet, HelmetLight, HelmetShade, HelmetRim, Skin, Boot, Binding, Outline, Shadow,
    Count
};
constexpr const char* kInkNames[] = { "jacket", "stripe", "board-top", "board-mid", "board-base", "glove", "glove-far",
                                      "goggle-lens", "goggle-glint", "goggle-frame", "goggle-strap", "trousers", "trousers-far",
                                      "trousers-shade", "helmet", "helmet-light", "helmet-shade", "helmet-rim", "skin", "boot",
                                      "binding", "outline", "shadow" };
// Only the count is checked, so the names must still follow the enumerators' order, since
// kInkNames is indexed by enumerator value.
static_assert(std::size(kInkNames) == static_cast<size_t>(Ink::Count));

struct FigureSource {
    // width and height give the canvas in sprite pixels. originX and originY give the canvas pixel
    // where the world origin lands, which frame offsets are measured from.
    int32_t width = 0, height = 0, originX = 0, originY = 0;
    double viewYaw = 0, viewPitch = 30;
    // Each sprite pixel is rendered as a block of supersample × supersample pixels.
    int32_t supersample = 4;
    bool shadow = false;
    // Stays -1 until a transparent line is read, and parseFigure reports the figure if it stays
    // so.
    int32_t transparent = -1;
    int32_t palettes = 1;
    std::map<int32_t, uint32_t> colours;       // index -> RGB
    std::map<int32_t, int32_t> inkIndex;       // ink -> index
    std::map<std::string, Pose> poses;
    // Each frame keeps its source line so that a frame that draws nothing can be reported there.
    std::vector<std::pair<int, Pose>> frames;  // source line, pose
    struct Anim {
        int line = 0;
        int32_t ticks = 1;
        std::vector<int32_t> frames;
    };
    std::vector<Anim> anims;
};

// The whole text must be one finite number: "1.5x", an empty string, "inf" and "nan" are refused.
bool parseReal(const std::string& text, double& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

bool parseHand(const std::string& text, Hand& hand)
{
    // Named points are absolute rider-frame points. The nose and tail sit two pixels inside the
    // ends, toe and heel sit on the edges, all 3 above the base. The snow points lie off the
    // board, below its base.
    static const std::map<std::string, Vec> points = {
        { "nose", { 0, 3, kBoardHalf - 2 } },        { "tail", { 0, 3, -kBoardHalf + 2 } },
        { "toe", { kBoardWidth, 3, 0 } },            { "heel", { -kBoardWidth, 3, 0 } },
        { "toe-front", { kBoardWidth, 3, 9 } },      { "toe-back", { kBoardWidth, 3, -9 } },
        { "heel-front", { -kBoardWidth, 3, 9 } },    { "heel-back", { -kBoardWidth, 3, -9 } },
        { "snow-toe", { 16, -1, 4 } },               { "snow-heel", { -16, -1, -4 } },
    };
    if (auto found = points.find(text); found != points.end()) {
        hand = { true, found->second };
        return true;
    }
    double v[3];
    size_t start = 0;
    // Otherwise the text must be exactly three comma-separated reals. "2,-3,4" gives an offset
    // from the hips, while "1,2" and "1,2,3,4" fail because a comma is missing or left over.
    for (int i = 0; i < 3; ++i) {
        const size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!parseReal(part, v[i]) || (i < 2 && comma == std::string::npos) || (i == 2 && comma != std::string::npos))
            return false;
        start = comma + 1;
    }
    hand = { false, { v[0], v[1], v[2] } };
    return true;
}

// Sets one pose key; false when the key or value is unknown.
bool setKey(Pose& pose, const std::string& key, const std::string& value)
{
    if (key == "front")
        return parseHand(value, pose.front);
    if (key == "back")
        return parseHand(value, pose.back);
    double v = 0;
    if (!parseReal(value, v))
        return false;
    // fields and names are parallel arrays, and a key picks its field by its position in names.
    double* fields[] = { &pose.crouch, &pose.bend, &pose.twist, &pose.look, &pose.yaw, &pose.flip, &pose.tumble, &pose.heading, &pose.roll, &pose.lift,
                         &pose.size, &pose.turn };
    const char* names[] = { "crouch", "bend", "twist", "look", "yaw", "flip", "tumble", "heading", "roll", "lift", "size", "turn" };
    for (size_t i = 0; i < std::size(names); ++i) {
        if (key == names[i]) {
            *fields[i] = v;
            return true;
        }
    }
    // mirror is parsed as a real but accepts only 0 or 1, so "mirror=1.0" works and "mirror=0.5"
    // fails.
    if (key == "mirror" && (v == 0 || v == 1)) {
        pose.mirror = v == 1;
        return true;
    }
    return false;
}

// Appends the frames listed from word from on. "A..B" is an inclusive range, "F*K" repeats F K
// times, and a bare number stands for itself, so "0..2 5*3" gives 0 1 2 5 5 5. Numbers are only
// bounded by sprite::kMaxIndex here; buildFigureArt checks them against the frames.
bool parseFrameList(const std::vector<std::string>& w, size_t from, std::vector<int32_t>& out, std::string& error)
{
    for (size_t i = from; i < w.size(); ++i) {
        const std::string& item = w[i];
        int32_t a = 0, b = 0;
        if (size_t dots = item.find(".."); dots != std::string::npos) {
            // A range must not run backward, so "3..1" is refused.
            if (!source::parseNumber(item.substr(0, dots), sprite::kMaxIndex, a)
                || !source::parseNumber(item.substr(dots + 2), sprite::kMaxIndex, b) || b < a) {
                error = "\"" + item + "\": expected a range A..B";
                return false;
            }
            for (int32_t f = a; f <= b; ++f)
                out.push_back(f);
        } else if (size_t star = item.find('*'); star != std::string::npos) {
            if (!source::parseNumber(item.substr(0, star), sprite::kMaxIndex, a) || !source::parseNumber(item.substr(star + 1), 255, b)) {
                error = "\"" + item + "\": expected a repeat F*K";
                return false;
            }
            out.insert(out.end(), static_cast<size_t>(b), a);
        } else if (source::parseNumber(item, sprite::kMaxIndex, a)) {
            out.push_back(a);
        } else {
            error = "\"" + item + "\" is not a frame number";
            return false;
        }
    }
    return true;
}

// Reads the source line by line, reporting each bad line and going on, so one run lists every
// problem. The checks after the loop need the whole file. buildFigureArt builds nothing if any
// issue was added.
FigureSource parseFigure(std::string_view text, const std::string& name, Issues& issues)
{
    FigureSource fig;
    source::forEachLine(text, [&](int line, std::string_view raw) {
        auto report = [&](const std::string& message) { issues.push_back({ name, line, message }); };
        auto w = source::words(raw);
        if (w.empty())
            return;
        const std::string& key = w[0];
        int32_t a = 0, b = 0;
        double x = 0, y = 0;
        // Keys are matched together with their word count, so "canvas 40" falls through to the
        // final report of an unknown line.
        if (key == "canvas" && w.size() == 3) {
            if (!source::parseNumber(w[1], 200, fig.width) || !source::parseNumber(w[2], 200, fig.height) || fig.width < 1 || fig.height < 1)
                report("expected \"canvas W H\", each 1..200");
        } else if (key == "origin" && w.size() == 3) {
            if (!source::parseNumber(w[1], 200, fig.originX) || !source::parseNumber(w[2], 200, fig.originY))
                report("expected \"origin X Y\" inside the canvas");
        } else if (key == "view" && w.size() == 3) {
            if (!parseReal(w[1], x) || !parseReal(w[2], y) || y < 0 || y > 90)
                report("expected \"view YAW PITCH\" in degrees, the pitch 0..90");
            // The values are stored even when refused; the reported issue stops the build anyway.
            fig.viewYaw = x, fig.viewPitch = y;
        } else if (key == "supersample" && w.size() == 2) {
            if (!source::parseNumber(w[1], 8, fig.supersample) || fig.supersample < 1)
                report("supersample is 1..8");
        } else if (key == "style" && w.size() == 2 && (w[1] == "figure" || w[1] == "shadow")) {
            fig.shadow = w[1] == "shadow";
        } else if (key == "palettes" && w.size() == 2) {
            if (!source::parseNumber(w[1], sprite::kMaxPalettes, fig.palettes) || fig.palettes < 1)
                report("palettes is 1..16");
        } else if (key == "transparent" && w.size() == 2) {
            // transparent and colour refuse each other's index whichever line comes first, so no
            // index is both transparent and coloured.
            if (!source::parseNumber(w[1], 127, fig.transparent) || fig.colours.count(fig.transparent))
                report("expected \"transparent I\" with an index 0..127 that has no colour");
        } else if (key == "colour" && (w.size() == 3 || w.size() == 4)) {
            uint32_t rgb = 0;
            if (!source::parseNumber(w[1], 127, a) || !palette::parseRgb(w[2], rgb) || fig.colours.count(a) || a == fig.transparent) {
                report("expected \"colour I RRGGBB [NAME]\" with a new index 0..127");
                return;
            }
            fig.colours[a] = rgb;
            if (w.size() == 4) {
                auto ink = std::find(std::begin(kInkNames), std::end(kInkNames), w[3]);
                if (ink == std::end(kInkNames)) {
                    report("no colour name \"" + w[3] + "\"");
                    return;
                }
                const int32_t i = static_cast<int32_t>(ink - std::begin(kInkNames));
                // A repeated colour name is reported, and the later line's index is the one kept.
                if (fig.inkIndex.count(i))
                    report("colour name \"" + w[3] + "\" is given twice");
                fig.inkIndex[i] = a;
            }
        } else if (key == "pose" && w.size() >= 2) {
            Pose pose;
            for (size_t i = 2; i < w.size(); ++i) {
                const size_t eq = w[i].find('=');
                const std::string k = w[i].substr(0, eq), v = eq == std::string::npos ? "" : w[i].substr(eq + 1);
                // like=NAME copies an earlier pose and counts only as the first key, so later keys
                // override it. In any other place it reaches setKey and is refused.
                if (k == "like" && i == 2) {
                    auto found = fig.poses.find(v);
                    if (found == fig.poses.end())
                        report("no pose \"" + v + "\" before this line");
                    else
                        pose = found->second;
                } else if (!setKey(pose, k, v)) {
                    report("\"" + w[i] + "\" is no pose key with a value");
                }
            }
            if (fig.poses.count(w[1]))
                report("pose \"" + w[1] + "\" is named twice");
            // A redefinition replaces the pose for later lines. Frames read before it keep the
            // copy they already took.
            fig.poses[w[1]] = pose;
        } else if ((key == "frame" || key == "frames") && w.size() >= 3) {
            // A bad number sets a to -1, which never matches the expected frame number, so the
            // numbering report follows.
            if (key == "frame") {
                a = b = -1;
                if (!source::parseNumber(w[1], sprite::kMaxIndex, a))
                    a = -1;
                b = a;
            } else {
                const size_t dots = w[1].find("..");
                if (dots == std::string::npos || !source::parseNumber(w[1].substr(0, dots), sprite::kMaxIndex, a)
                    || !source::parseNumber(w[1].substr(dots + 2), sprite::kMaxIndex, b) || b < a)
                    a = b = -1;
            }
            // Frames continue the numbering without gaps: after frames 0..3, the next line must
            // start at 4.
            if (a != static_cast<int32_t>(fig.frames.size())) {
                report("frames are numbered from 0 in order (expected " + std::to_string(fig.frames.size()) + ")");
                return;
            }
            auto base = fig.poses.find(w[2]);
            if (base == fig.poses.end()) {
                report("no pose \"" + w[2] + "\"");
                return;
            }
            // frames A..B adds B - A + 1 frames, each a copy of the base pose with the line's keys
            // applied.
            const int32_t n = b - a + 1;
            for (int32_t k = 0; k < n; ++k) {
                Pose pose = base->second;
                for (size_t i = 3; i < w.size(); ++i) {
                    const size_t eq = w[i].find('=');
                    const std::string name2 = w[i].substr(0, eq), v = eq == std::string::npos ? "" : w[i].substr(eq + 1);
                    const size_t colon = v.find(':');
                    double from = 0, to = 0;
                    // KEY=FROM:TO interpolates linearly over the frames: frames 4..6 with yaw=0:90
                    // gives n = 3, t = 0, 0.5, 1 and yaw 0, 45, 90. A single frame takes FROM. The
                    // value is written back as text so that setKey parses it like any other value.
                    if (colon != std::string::npos && parseReal(v.substr(0, colon), from) && parseReal(v.substr(colon + 1), to)) {
                        const double t = n > 1 ? static_cast<double>(k) / (n - 1) : 0;
                        char buffer[64];
                        std::snprintf(buffer, sizeof buffer, "%.6f", from + (to - from) * t);
                        // Errors are reported for the first frame only, so a bad key gives one
                        // issue instead of one per frame.
                        if (!setKey(pose, name2, buffer) && k == 0)
                            report("\"" + w[i] + "\" is no pose key with a range");
                    } else if (!setKey(pose, name2, v) && k == 0) {
                        report("\"" + w[i] + "\" is no pose key with a value");
                    }
                }
                fig.frames.push_back({ line, pose });
            }
        } else if (key == "anim" && w.size() >= 4) {
            FigureSource::Anim anim;
            anim.line = line;
            if (!source::parseNumber(w[1], 32767, a) || a != static_cast<int32_t>(fig.anims.size())) {
                report("animations are numbered from 0 in order (expected " + std::to_string(fig.anims.size()) + ")");
                return;
            }
            if (!source::parseNumber(w[2], 255, anim.ticks) || anim.ticks < 1) {
                report("ticks is a number 1..255");
                return;
            }
            std::string error;
            // A bad frame list is reported, but the animation is still added so that the numbering
            // of later anim lines stays in step.
            if (!parseFrameList(w, 3, anim.frames, error))
                report(error);
            fig.anims.push_back(anim);
        } else {
            report("expected canvas, origin, view, supersample, style, palettes, transparent, colour, pose, frame, frames or anim "
                   "with their values, got \"" + std::string(raw) + "\"");
        }
    });
    if (fig.width == 0)
        issues.push_back({ name, 0, "no \"canvas\" line" });
    if (fig.transparent < 0)
        issues.push_back({ name, 0, "no \"transparent\" line" });
    if (fig.colours.empty())
        issues.push_back({ name, 0, "no \"colour\" line" });
    else
        for (int32_t i = 0; i < fig.colours.rbegin()->first; ++i)
            if (i != fig.transparent && !fig.colours.count(i))
                issues.push_back({ name, 0, "palette index " + std::to_string(i) + " has no colour" });
    return fig;
}

// ---------------------------------------------------------------------------------------------
// Drawing

struct Point {
    // Screen coordinates in canvas pixels, with y growing downward.
    double x = 0, y = 0;
};

struct Shape {
    enum Kind { Line, Polygon, Circle } kind = Line;
    std::vector<Point> points;
    double width = 0; // line width, or circle radius
    Ink ink = Ink::Jacket;
    // svgOf draws an outlined shape twice: first grown in the outline ink, then in its own ink.
    bool outlined = true;
};

struct Group {
    // Groups of order 0 are sorted by depth, and the larger depth is drawn first.
    double depth = 0;
    int order = 0; // -1 first, 1 last, 0 by depth
    std::vector<Shape> shapes;
};

// Puts the posed figure into the picture.
class Camera {
public:
    // The camera keeps references to the figure and the pose, so it must not outlive them.
    Camera(const FigureSource& fig, const Pose& pose, Vec hips)
        : m_fig(fig)
        , m_pose(pose)
        , m_hips(hips)
    {
    }
    // The rider's frame of reference to the world.
    Vec world(Vec p) const
    {
        // The turns about the hips come first, in the order yaw, flip, tumble, so the rider spins
        // in place. Lift, heading and roll then act on the whole figure, with heading and roll
        // turning about the world origin.
        p = m_hips + rotY(p - m_hips, m_pose.yaw);
        p = m_hips + rotX(p - m_hips, m_pose.flip);
        p = m_hips + rotZ(p - m_hips, -m_pose.tumble);
        p.y += m_pose.lift;
        p = rotY(p, m_pose.heading);
        p = rotZ(p, -m_pose.roll);
        // A shadow is flattened after all turns, so it takes the footprint of the posed figure.
        if (m_fig.shadow)
            p.y = 0;
        // size scales about the world origin, which projects onto the canvas origin.
        return p * m_pose.size;
    }
    // A direction is the difference of two mapped points. It therefore takes the turns, the size
    // and any shadow flattening, but lift cancels out.
    Vec direction(Vec at, Vec d) const { return world(at + d) - world(at); }
    Vec view(Vec w) const { return rotY(w, m_fig.viewYaw + m_pose.turn); }
    Point screen(Vec p) const
    {
        const Vec v = view(world(p));
        const double pitch = radians(m_fig.viewPitch);
        double x = v.x;
        if (m_pose.mirror)
            x = -x;
        // Orthographic projection tilted by the pitch. At pitch 0 the view is from the side and y
        // is screen up; at 90 it looks straight down and z is screen up. At pitch 30, a point 10
        // up sits 10 × cos 30 ≈ 8.7 pixels above the origin. Mirroring flips only x.
        return { m_fig.originX + x, m_fig.originY - (v.y * std::cos(pitch) + v.z * std::sin(pitch)) };
    }
    double depth(Vec p) const
    {
        const Vec v = view(world(p));
        const double pitch = radians(m_fig.viewPitch);
        // Larger depth means farther from the camera, as farther in drawPose and the sort in svgOf
        // both read it.
        return v.z * std::cos(pitch) - v.y * std::sin(pitch);
    }
    // How much a direction of the rider's frame points at the camera (-1 .. 1).
    double facing(Vec at, Vec d) const
    {
        const Vec v = normalised(view(direction(at, d)));
        const double pitch = radians(m_fig.viewPitch);
        // The camera lies toward (0, sin p, −cos p) in view space, so this is the cosine between d
        // and that direction, which is the negative of depth's change along d.
        return v.y * std::sin(pitch) - v.z * std::cos(pitch);
    }

private:
    const FigureSource& m_fig;
    const Pose& m_pose;
    Vec m_hips;
};

// The convex hull of points, counter-clockwise.
std::vector<Point> hull(std::vector<Point> p)
{
    // Monotone chain: points are sorted by x, then y, then a lower and an upper chain are built.
    // Any turn that is not strictly to the left is dropped, so collinear points are left out.
    std::sort(p.begin(), p.end(), [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Fewer than three points have no area and come back sorted, not as a hull.
    if (p.size() < 3)
        return p;
    auto cross = [](Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<Point> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0)
            --k;
        h[k++] = p[i - 1];
    }
    // The upper chain ends back at the first point, and the resize drops that repeat.
    h.resize(k - 1);
    return h;
}

// Returns the shape groups of one pose in screen coordinates. For the shadow style only the
// board's footprint and a patch under the hips are drawn.
std::vector<Group> drawPose(const FigureSource& fig, const Pose& pose)
{
    const double c = pose.crouch;
    // Skeleton in the rider's frame.
    const Vec hips { -1.5 - 5 * c, kBoardThick + (kShin + kThigh) * (0.95 - 0.5 * c), 0 };
    const Camera cam(fig, pose, hips);
    // The feet stand kStance to either side of the board centre along z, 2.5 above the deck.
    const Vec frontFoot { 0.5, kBoardThick + 2.5, kStance }, backFoot { 0.5, kBoardThick + 2.5, -kStance };
    // The hips turn a third as much as the shoulders, which gives the upper body its twist.
    const Vec hipAxis = normalised({ -std::sin(radians(pose.twist / 3)), 0, std::cos(radians(pose.twist / 3)) });
    const Vec hipFront = hips + hipAxis * kHipHalf, hipBack = hips - hipAxis * kHipHalf;
    // Knees bend toward the toe edge (+x): the front knee leans toward the nose and the back knee
    // slightly toward the tail.
    const Vec kneeFront = bendJoint(hipFront, frontFoot, kThigh, kShin, { 1, 0, 0.25 });
    const Vec kneeBack = bendJoint(hipBack, backFoot, kThigh, kShin, { 1, 0, -0.1 });
    // bend leans the spine from vertical toward the toe side.
    const Vec spine = normalised({ std::sin(radians(pose.bend)), std::cos(radians(pose.bend)), 0 });
    const Vec neck = hips + spine * kTorso;
    const Vec shoulderAxis = normalised({ -std::sin(radians(pose.twist)), 0, std::cos(radians(pose.twist)) });
    Vec chest = normalised({ std::cos(radians(pose.twist)), 0, std::sin(radians(pose.twist)) });
    // The chest direction is made perpendicular to the spine, so it stays the torso's front when
    // the rider bends.
    chest = normalised(chest - spine * dot(chest, spine));
    const Vec shoulderLine = neck - spine * 2.5;
    const Vec shoulderFront = shoulderLine + shoulderAxis * kShoulderHalf, shoulderBack = shoulderLine - shoulderAxis * kShoulderHalf;
    const Vec head = neck + spine * (kNeck + kHead);
    // look turns the head away from the chest direction about the vertical.
    const Vec headForward = normalised(rotY(chest, -pose.look));

    auto handAt = [&](const Hand& h) { return h.onBoard ? h.at : hips + h.at; };
    const Vec handFront = handAt(pose.front), handBack = handAt(pose.back);
    // Elbows bend downward, outward along the shoulder line and a little behind the chest, and the
    // two arms mirror the outward part.
    const Vec elbowFront = bendJoint(shoulderFront, handFront, kUpperArm, kForearm, Vec { 0, -1, 0 } + shoulderAxis * 0.8 - chest * 0.3);
    const Vec elbowBack = bendJoint(shoulderBack, handBack, kUpperArm, kForearm, Vec { 0, -1, 0 } - shoulderAxis * 0.8 - chest * 0.3);

    std::vector<Group> groups;
    // Each limb segment is its own group, sorted by the depth of its midpoint.
    auto line = [&](Vec a, Vec b, double width, Ink ink) {
        Group g;
        g.depth = (cam.depth(a) + cam.depth(b)) / 2;
        g.shapes.push_back({ Shape::Line, { cam.screen(a), cam.screen(b) }, width, ink, true });
        groups.push_back(g);
    };
    auto farther = [&](Vec a, Vec b) { return cam.depth(a) > cam.depth(b); };

    // The board: the top when it faces the camera, else the base, drawn first or last.
    {
        std::vector<Vec> outline;
        for (int i = 0; i <= 12; ++i) {
            const double t = radians(180.0 * i / 12);
            // The outline is two half circles of radius kBoardWidth, centred kBoardWidth inside
            // each end with 13 points each, so the board reaches ±kBoardHalf (±29) along z.
            outline.push_back({ kBoardWidth * std::cos(t), 0, kBoardHalf - kBoardWidth + kBoardWidth * std::sin(t) });
        }
        for (int i = 0; i <= 12; ++i) {
            const double t = radians(180 + 180.0 * i / 12);
            outline.push_back({ kBoardWidth * std::cos(t), 0, -(kBoardHalf - kBoardWidth) + kBoardWidth * std::sin(t) });
        }
        // scaleX and scaleZ shrink the outline about the board centre; the mid patch uses 0.45 and
        // 0.78 so that it sits inside the deck.
        auto layer = [&](double y, double scaleX, double scaleZ, Ink ink, bool outlined) {
            Shape s { Shape::Polygon, {}, 0, ink, outlined };
            for (Vec p : outline)
                s.points.push_back(cam.screen({ p.x * scaleX, y, p.z * scaleZ }));
            return s;
        };
        Group g;
        // The board's up direction decides which side shows. If it faces the camera, the board is
        // drawn before everything (order -1) as base, deck, then mid patch. Otherwise it is drawn
        // after everything (order 1), deck first, with the patch just below the base.
        const bool topShows = cam.facing({ 0, 0, 0 }, { 0, 1, 0 }) > 0 || fig.shadow;
        g.order = topShows ? -1 : 1;
        if (fig.shadow) {
            g.shapes.push_back(layer(0, 1, 1, Ink::Shadow, false));
        } else if (topShows) {
            g.shapes.push_back(layer(0, 1, 1, Ink::BoardBase, true));
            g.shapes.push_back(layer(kBoardThick, 1, 1, Ink::BoardTop, true));
            g.shapes.push_back(layer(kBoardThick + 0.05, 0.45, 0.78, Ink::BoardMid, false));
        } else {
            g.shapes.push_back(layer(kBoardThick, 1, 1, Ink::BoardTop, true));
            g.shapes.push_back(layer(0, 1, 1, Ink::BoardBase, true));
            g.shapes.push_back(layer(-0.05, 0.45, 0.78, Ink::BoardMid, false));
        }
        groups.push_back(g);
    }
    // The shadow style stops here without the body, so only the board silhouette and a 14-pixel
    // stroke under the hips are drawn, neither outlined.
    if (fig.shadow) {
        // A soft patch under the body, joined to the board.
        Group g;
        g.order = -1;
        const Vec under { hips.x, 0, 0 };
        g.shapes.push_back({ Shape::Line, { cam.screen(under + Vec { 0, 0, -kStance }), cam.screen(under + Vec { 0, 0, kStance }) }, 14,
                             Ink::Shadow, false });
        groups.push_back(g);
        return groups;
    }

    // Boots on the board.
    for (const Vec foot : { frontFoot, backFoot })
        line(foot + Vec { -3.5, -0.5, 0 }, foot + Vec { 4.5, -0.5, 0 }, kBoot, Ink::Boot);
    // Legs: the nearer in the lighter shade.
    const bool frontLegFar = farther(kneeFront, kneeBack);
    line(frontFoot + Vec { 0, 1.5, 0 }, kneeFront, kLeg, frontLegFar ? Ink::TrousersFar : Ink::Trousers);
    line(kneeFront, hipFront, kLeg + 0.6, frontLegFar ? Ink::TrousersFar : Ink::Trousers);
    line(backFoot + Vec { 0, 1.5, 0 }, kneeBack, kLeg, frontLegFar ? Ink::Trousers : Ink::TrousersFar);
    line(kneeBack, hipBack, kLeg + 0.6, frontLegFar ? Ink::Trousers : Ink::TrousersFar);
    {
        // Seat of the trousers: joins the legs under the jacket.
        Group g;
        g.depth = cam.depth(hips) + 0.5;
        g.shapes.push_back({ Shape::Line, { cam.screen(hipFront), cam.screen(hipBack) }, kLeg + 2, Ink::TrousersShade, true });
        groups.push_back(g);
    }

    // Upper body: a box from the hips to the shoulders, and the jacket's stripe around it.
    {
        // slab returns the projected outline of a box along the spine, between fractions from and
        // to of the hips-to-shoulders line. Its half width runs from kHipHalf + 1.5 (5.5) at the
        // hips to kShoulderHalf (6.5) at the shoulders, its half depth is kChestHalf, and grow
        // enlarges both. The hull of the eight projected corners is the box's silhouette from any
        // view.
        auto slab = [&](double from, double to, double grow) {
            std::vector<Point> corners;
            for (double t : { from, to }) {
                const Vec centre = lerp(hips, shoulderLine, t);
                const Vec axis = normalised(lerp(hipAxis, shoulderAxis, t));
                const double half = (kHipHalf + 1.5) + (kShoulderHalf - kHipHalf - 1.5) * t + grow;
                const Vec normal = normalised(chest - axis * dot(chest, axis));
                for (double sa : { -1.0, 1.0 })
                    for (double sn : { -1.0, 1.0 })
                        corners.push_back(cam.screen(centre + axis * (half * sa) + normal * ((kChestHalf + grow) * sn)));
            }
            return hull(corners);
        };
        Group g;
        g.depth = cam.depth(lerp(hips, neck, 0.5));
        // The jacket runs to 1.12, a little past the shoulder line. The stripe is a slightly
        // larger band from 0.5 to 0.64, so it covers the jacket there.
        g.shapes.push_back({ Shape::Polygon, slab(0, 1.12, 0), 0, Ink::Jacket, true });
        g.shapes.push_back({ Shape::Polygon, slab(0.5, 0.64, 0.05), 0, Ink::Stripe, false });
        groups.push_back(g);
    }

    // Arms with gloves.
    auto arm = [&](Vec shoulder, Vec elbow, Vec hand, bool far) {
        Group g;
        g.depth = (cam.depth(shoulder) + cam.depth(elbow) + cam.depth(hand)) / 3;
        g.shapes.push_back({ Shape::Line, { cam.screen(shoulder), cam.screen(elbow) }, kArm + 0.5, Ink::Jacket, true });
        // The forearm stops 80% of the way to the hand, which leaves the end to the glove circle.
        g.shapes.push_back({ Shape::Line, { cam.screen(elbow), cam.screen(lerp(elbow, hand, 0.8)) }, kArm, Ink::Jacket, true });
        const Point h = cam.screen(hand);
        g.shapes.push_back({ Shape::Circle, { h }, kGlove, far ? Ink::GloveFar : Ink::Glove, true });
        groups.push_back(g);
    };
    // The arm with the farther elbow takes the GloveFar ink.
    const bool frontArmFar = farther(elbowFront, elbowBack);
    arm(shoulderFront, elbowFront, handFront, frontArmFar);
    arm(shoulderBack, elbowBack, handBack, !frontArmFar);

    // Head: helmet, goggles in front or their strap behind.
    {
        Group g;
        // The head group sorts one unit nearer than the head centre.
        g.depth = cam.depth(head) - 1;
        const Point centre = cam.screen(head);
        g.shapes.push_back({ Shape::Line, { cam.screen(neck), cam.screen(neck + spine * (kNeck + 1)) }, 4.5, Ink::Skin, true });
        const double towardCamera = cam.facing(head, headForward);
        const Vec up = spine;
        if (towardCamera > 0.35) // the chin below the goggles
            g.shapes.push_back({ Shape::Circle, { cam.screen(head + headForward * 3.2 - up * 3.2) }, 3.4, Ink::Skin, true });
        g.shapes.push_back({ Shape::Circle, { centre }, kHead, Ink::Helmet, true });
        g.shapes.push_back({ Shape::Circle, { cam.screen(head + up * 3 - headForward * 1.5) }, 2.4, Ink::HelmetLight, false });
        // side = up × headForward, the head's sideways axis.
        const Vec side = normalised(Vec { up.y * headForward.z - up.z * headForward.y, up.z * headForward.x - up.x * headForward.z,
                                          up.x * headForward.y - up.y * headForward.x });
        const Vec eyes = head - up * 0.6;
        // The strap goes round the head at eye height; the part that faces the camera shows.
        std::vector<Point> strap;
        for (int i = 0; i <= 16; ++i) {
            const double t = radians(360.0 * i / 16);
            const Vec around = headForward * std::cos(t) + side * std::sin(t);
            // Points facing away from the camera are left out. So is the front arc where the
            // goggles sit: cos t ≥ 0.55, within about 57° of the forward direction.
            if (cam.facing(eyes, around) > -0.05 && std::cos(t) < 0.55)
                strap.push_back(cam.screen(eyes + around * (kHead + 0.3)));
        }
        if (strap.size() >= 2)
            for (size_t i = 1; i < strap.size(); ++i)
                g.shapes.push_back({ Shape::Line, { strap[i - 1], strap[i] }, 2.6, Ink::GoggleStrap, false });
        // The goggles are drawn unless the head turns well away from the camera.
        if (towardCamera > -0.25) {
            const Vec lens = eyes + headForward * (kHead - 0.5);
            g.shapes.push_back({ Shape::Line, { cam.screen(lens + side * 2.6), cam.screen(lens - side * 2.6) }, 4.2, Ink::GoggleFrame, true });
            g.shapes.push_back({ Shape::Line, { cam.screen(lens + side * 2.1 + headForward * 0.3), cam.screen(lens - side * 2.1 + headForward * 0.3) },
                                 2.4, Ink::GoggleLens, false });
            g.shapes.push_back({ Shape::Circle, { cam.screen(lens + side * 1.4 + up * 0.4 + headForward * 0.5) }, 0.7, Ink::GoggleGlint, false });
        }
        groups.push_back(g);
    }
    return groups;
}

// Only the low 24 bits are used, so 0x12AB34 gives "#12AB34".
std::string hex(uint32_t rgb)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%06X", rgb & 0xFFFFFF);
    return buffer;
}

std::string svgOf(const FigureSource& fig, std::vector<Group> groups)
{
    // Stable sort: order -1 groups come first in the order they were made, then order-0 groups
    // with the farthest first, then order 1 groups.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        if (a.order != b.order)
            return a.order < b.order;
        return a.order == 0 && a.depth > b.depth;
    });
    // at would throw for an ink with no named colour; buildFigureArt checks, before any drawing,
    // that every ink this style draws is named.
    auto colour = [&](Ink ink) { return hex(fig.colours.at(fig.inkIndex.at(static_cast<int32_t>(ink)))); };
    constexpr double kOutline = 0.9;
    std::string svg;
    char buffer[160];
    // The picture is width × supersample by height × supersample pixels over a viewBox of the
    // canvas, so one canvas unit renders as supersample pixels. crispEdges asks the renderer not
    // to smooth edges.
    std::snprintf(buffer, sizeof buffer,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" shape-rendering=\"crispEdges\">\n",
                  fig.width * fig.supersample, fig.height * fig.supersample, fig.width, fig.height);
    svg += buffer;
    auto points = [](const std::vector<Point>& p) {
        std::string out;
        char b[48];
        for (const Point& q : p) {
            std::snprintf(b, sizeof b, "%.2f,%.2f ", q.x, q.y);
            out += b;
        }
        return out;
    };
    // The outline copy is the shape grown by kOutline on every side. A line gets a stroke 1.8
    // wider, a circle a radius 0.9 larger, and a polygon a 1.8-wide stroke in the outline ink,
    // half of which falls outside.
    auto emit = [&](const Shape& s, bool outline) {
        const std::string ink = outline ? colour(Ink::Outline) : colour(s.ink);
        const double grow = outline ? kOutline : 0;
        if (s.kind == Shape::Line) {
            std::snprintf(buffer, sizeof buffer, "<path d=\"M%.2f %.2f L%.2f %.2f\" stroke=\"%s\" stroke-width=\"%.2f\" stroke-linecap=\"round\"/>\n",
                          s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y, ink.c_str(), s.width + 2 * grow);
            svg += buffer;
        } else if (s.kind == Shape::Circle) {
            std::snprintf(buffer, sizeof buffer, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\" fill=\"%s\"/>\n", s.points[0].x, s.points[0].y,
                          s.width + grow, ink.c_str());
            svg += buffer;
        } else {
            svg += "<polygon points=\"" + points(s.points) + "\" fill=\"" + ink + "\"";
            if (outline) {
                std::snprintf(buffer, sizeof buffer, " stroke=\"%s\" stroke-width=\"%.2f\" stroke-linejoin=\"round\"", ink.c_str(), 2 * grow);
                svg += buffer;
            }
            svg += "/>\n";
        }
    };
    // All of a group's outlines are drawn first, so they never cover that group's own fills but do
    // cover groups drawn before it.
    for (const Group& g : groups) {
        for (const Shape& s : g.shapes)
            if (s.outlined)
                emit(s, true);
        for (const Shape& s : g.shapes)
            emit(s, false);
    }
    svg += "</svg>\n";
    return svg;
}

}

// Builds the sprite, or returns nullopt once this call has added any issue; issues already in the
// list do not stop it.
std::optional<sprite::Sprite> buildFigureArt(std::string_view text, const std::filesystem::path& sourcePath, Issues& issues)
{
    const std::string name = sourcePath.string();
    const size_t before = issues.size();
    FigureSource fig = parseFigure(text, name, issues);
    if (issues.size() != before)
        return std::nullopt;
    // These are the inks drawPose uses for this style, and each one must be named by a colour
    // line.
    const std::vector<Ink> needed = fig.shadow ? std::vector<Ink> { Ink::Shadow }
                                               : std::vector<Ink> { Ink::Jacket, Ink::Stripe, Ink::BoardTop, Ink::BoardMid, Ink::BoardBase,
                                                                    Ink::Glove, Ink::GloveFar, Ink::GoggleLens, Ink::GoggleGlint, Ink::GoggleFrame,
                                                                    Ink::GoggleStrap, Ink::Trousers, Ink::TrousersFar, Ink::TrousersShade,
                                                                    Ink::Helmet, Ink::HelmetLight, Ink::Skin, Ink::Boot, Ink::Outline };
    std::map<uint32_t, uint8_t> drawn; // RGB of a drawing colour -> its index
    for (Ink ink : needed) {
        auto found = fig.inkIndex.find(static_cast<int32_t>(ink));
        if (found == fig.inkIndex.end()) {
            issues.push_back({ name, 0, std::string("no colour is named \"") + kInkNames[static_cast<size_t>(ink)] + "\"" });
            continue;
        }
        const uint32_t rgb = fig.colours.at(found->second);
        // Rendering yields colours, not indexes, so two drawing inks with one RGB but different
        // indexes could not be told apart. Two names on the same index are allowed.
        if (drawn.count(rgb) && drawn[rgb] != found->second)
            issues.push_back({ name, 0, std::string("colour \"") + kInkNames[static_cast<size_t>(ink)] + "\" shares its RGB with another drawing colour" });
        drawn[rgb] = static_cast<uint8_t>(found->second);
    }
    if (issues.size() != before)
        return std::nullopt;

    sprite::Sprite out;
    // The palette reaches the highest coloured or transparent index. A transparent index above the
    // highest colour leaves the uncoloured entries between them at zero.
    std::vector<uint32_t> palette(static_cast<size_t>(std::max(fig.colours.rbegin()->first, fig.transparent) + 1));
    for (const auto& [index, rgb] : fig.colours)
        palette[static_cast<size_t>(index)] = 0xFF000000u | rgb;
    palette[static_cast<size_t>(fig.transparent)] = sprite::kTransparent;
    // Every palette starts as the same copy; fig.palettes only sets how many there are.
    out.palettes.assign(static_cast<size_t>(fig.palettes), palette);
    out.encoding = static_cast<uint16_t>(palette::encodingFor(palette.size()));

    // Rendered pixels map to the drawing colours only (the others are kept for recolouring).
    const uint8_t clear = static_cast<uint8_t>(fig.transparent);
    std::vector<uint32_t> drawnColours;
    std::vector<uint8_t> drawnIndexes;
    for (const auto& [rgb, index] : drawn) {
        drawnColours.push_back(rgb);
        drawnIndexes.push_back(index);
    }
    // The indexer is built from the drawing colours, their indexes and the clear index only.
    palette::PaletteIndexer indexer(std::move(drawnColours), std::move(drawnIndexes), clear);

    std::map<std::vector<uint8_t>, int32_t> seen;
    try {
        for (const auto& [line, pose] : fig.frames) {
            const std::string svgText = svgOf(fig, drawPose(fig, pose));
            SvgDocument svg(std::span(reinterpret_cast<const uint8_t*>(svgText.data()), svgText.size()), name);
            const RasterImage big = svg.render();
            const int32_t n = fig.supersample;
            // Each sprite pixel takes the colour most of its block has.
            std::vector<uint8_t> pixels(static_cast<size_t>(fig.width * fig.height), clear);
            for (int32_t y = 0; y < fig.height; ++y) {
                for (int32_t x = 0; x < fig.width; ++x) {
                    // The counts cover 0..127, the range that colour and transparent lines accept.
                    std::array<int32_t, 128> count {};
                    uint8_t best = clear;
                    for (int32_t sy = 0; sy < n; ++sy) {
                        for (int32_t sx = 0; sx < n; ++sx) {
                            const uint8_t i = indexer.indexOf(big.argb[static_cast<size_t>((y * n + sy) * big.width + x * n + sx)]);
                            // The first index to take the lead wins, and a tie passes from clear
                            // to a colour. With 16 samples where clear reaches 6 before the jacket
                            // does, the jacket's sixth sample takes the tie, so thin strokes
                            // survive the reduction.
                            if (++count[i] > count[best] || (count[i] == count[best] && i != clear && best == clear))
                                best = i;
                        }
                    }
                    pixels[static_cast<size_t>(y * fig.width + x)] = best;
                }
            }
            // The bounding box of the non-clear pixels; right stays -1 when there are none.
            int32_t left = fig.width, top = fig.height, right = -1, bottom = -1;
            for (int32_t y = 0; y < fig.height; ++y)
                for (int32_t x = 0; x < fig.width; ++x)
                    if (pixels[static_cast<size_t>(y * fig.width + x)] != clear)
                        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            if (right < 0) {
                issues.push_back({ name, line, "the frame draws nothing" });
                // An empty frame is reported and skipped, and that issue makes the call return
                // nullopt at the end.
                continue;
            }
            sprite::Module module;
            module.width = right - left + 1;
            module.height = bottom - top + 1;
            for (int32_t y = top; y <= bottom; ++y)
                for (int32_t x = left; x <= right; ++x)
                    module.pixels.push_back(pixels[static_cast<size_t>(y * fig.width + x)]);
            // The key is the pixels plus the width and height (each at most 200, so one byte
            // each), so crops with equal pixels but different shapes stay apart. Identical crops
            // share one module.
            std::vector<uint8_t> key = module.pixels;
            key.push_back(static_cast<uint8_t>(module.width));
            key.push_back(static_cast<uint8_t>(module.height));
            auto [it, fresh] = seen.emplace(key, static_cast<int32_t>(out.modules.size()));
            if (fresh)
                out.modules.push_back(std::move(module));
            sprite::Frame frame;
            // The part sits at the crop's offset from the origin, so the origin pixel lines up
            // across frames whatever their crops.
            frame.parts.push_back({ it->second, left - fig.originX, top - fig.originY, 0 });
            out.frames.push_back(std::move(frame));
        }
    } catch (const FormatError& error) {
        issues.push_back({ name, 0, error.what() });
        return std::nullopt;
    }
    for (const FigureSource::Anim& anim : fig.anims) {
        sprite::Anim a;
        for (int32_t f : anim.frames) {
            // Animation frame numbers are checked only here, once the number of frames is known.
            if (f >= static_cast<int32_t>(fig.frames.size()))
                issues.push_back({ name, anim.line, "frame " + std::to_string(f) + " does not exist" });
            a.frames.push_back({ f, anim.ticks, 0, 0, 0 });
        }
        out.anims.push_back(std::move(a));
    }
    if (issues.size() != before)
        return std::nullopt;
    return out;
}

std::optional<std::vector<uint8_t>> buildFigureArtBytes(const std::filesystem::path& sourcePath, Issues& issues)
{
    return sprite::buildSpriteFromSource(sourcePath, "the figure source", issues, [](std::string_view text, const std::filesystem::path& path, Issues& found) {
        return buildFigureArt(text, path, found);
    });
}

}
