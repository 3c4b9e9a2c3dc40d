#include "tools/builder/SpriteSlotLint.h"

#include <algorithm>
#include <iterator>

#include "tools/formats/FormatError.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/SpriteReader.h"

namespace tools {

std::span<const SpriteSlotMinimum> spriteSlotMinimums()
{
    auto slot = [](int32_t n, bool required) {
        SpriteSlotMinimum m;
        m.slot = n;
        m.required = required;
        return m;
    };
    static const std::vector<SpriteSlotMinimum> table = [&] {
        std::vector<SpriteSlotMinimum> t;
        SpriteSlotMinimum m = slot(0, true); // the start-up logo: the intro, then the whole logo
        m.frames = 2, m.anims = 2, m.firstAnimFrames = 13;
        t.push_back(m);
        for (int32_t n : { 1, 2, 3, 10, 16 }) // a picture in frame 0
            t.push_back(slot(n, true));
        t.back().modules = 1; // 16: the soft keys are measured by their modules
        m = slot(4, true), m.frames = 11; // menu backgrounds 0..3, 9, 10
        t.push_back(m);
        m = slot(5, true), m.frames = 31, m.anims = 17;
        t.push_back(m);
        // Frame 27: the main menu's nine item points; frame 32: the air controls (pairs 1 to 12);
        // frames 33 and 34: the two ground layouts (pairs 1 to 4). Pair 0 is never used.
        m = slot(7, true), m.frames = 35, m.anims = 2;
        m.markerFrames[0] = 27, m.markers[0] = 9;
        m.markerFrames[1] = 32, m.markers[1] = 13;
        m.markerFrames[2] = 33, m.markers[2] = 5;
        m.markerFrames[3] = 34, m.markers[3] = 5;
        t.push_back(m);
        // The six category icons, each plain (2c) and selected (2c + 1), in palettes 0 (plain),
        // 1 (empty, and the reward page's) and 2 (selected).
        m = slot(8, true), m.frames = 12, m.palettes = 3;
        t.push_back(m);
        m = slot(9, true), m.palettes = 3; // the choice picture in the palette of its state: locked, available, new
        t.push_back(m);
        m = slot(11, true), m.frames = 8; // track banners 0..3, the quick race's overlays 4..7
        t.push_back(m);
        // Track markers 0..3 and their animations t and t + 4 in four palettes (3 the shadow);
        // frame 4: the four tracks' points.
        m = slot(12, true), m.frames = 5, m.anims = 8, m.palettes = 4;
        m.markerFrames[0] = 4, m.markers[0] = 4;
        t.push_back(m);
        // Arrows, padlock (4), the unlock animation (4) and the map highlights up to animation 9;
        // frame 31: the four badge points of the track map.
        m = slot(13, true), m.frames = 32, m.anims = 10;
        m.markerFrames[0] = 31, m.markers[0] = 4;
        t.push_back(m);
        m = slot(14, true), m.palettes = 2, m.anims = 1; // the last palette is the alpha palette
        t.push_back(m);
        m = slot(15, true), m.frames = 26, m.palettes = 4; // icons in palettes 0, 2, 3; markers 24, 25
        t.push_back(m);
        m = slot(18, true), m.colours = 28, m.anims = 1; // the rider colour parts reach index 27
        t.push_back(m);
        m = slot(22, true), m.palettes = 2, m.anims = 1; // the loading animation, alpha palette last
        t.push_back(m);
        // The race rider: animations 0..85 by pose, frame ids up to 82 compared, frames 13, 1 and
        // 41 cached for the opponents, the frontside and backside spins near their end at 77, 82.
        m = slot(17, false), m.palettes = 2, m.colours = 28, m.frames = 83, m.anims = 86, m.timedAnims = true;
        m.cachedFrames[0] = 13, m.cachedFrames[1] = 1, m.cachedFrames[2] = 41;
        m.animShows[0][0] = 34, m.animShows[0][1] = 77, m.animShows[1][0] = 37, m.animShows[1][1] = 82;
        t.push_back(m);
        m = slot(19, false), m.frames = 4; // the countdown, cached
        for (int32_t f = 0; f < 4; ++f)
            m.cachedFrames[f] = f;
        t.push_back(m);
        m = slot(20, false); // the balance dial
        t.push_back(m);
        for (int32_t n : { 21, 26, 27 }) { // score burst, balance warning, result banner: animations 0 and 1
            m = slot(n, false), m.anims = 2, m.timedAnims = true;
            t.push_back(m);
        }
        m = slot(25, false), m.anims = 1, m.timedAnims = true; // the objective pop-up
        t.push_back(m);
        // The shadow under the rider: 0..33 carving both ways, 34 fallen, 35..40 braking, 41
        // standing, 42 in the air.
        m = slot(28, false), m.frames = 43;
        t.push_back(m);
        for (int32_t n : { 29, 30, 31, 32 }) { // skies: a palette per lighting variant, module 2's height
            m = slot(n, false), m.palettes = 4, m.modules = 3, m.panoramaWidth = 640, m.bandModule = true;
            t.push_back(m);
        }
        for (int32_t n : { 33, 34 }) { // texture layers: the top-left 87 x 22 of frame 0 is copied
            m = slot(n, false), m.palettes = 4, m.frame0Width = 87, m.frame0Height = 22;
            t.push_back(m);
        }
        return t;
    }();
    return table;
}

Issues lintSpriteSlot(int32_t slot, const sprite::Sprite& s, const std::string& source)
{
    Issues issues;
    const SpriteSlotMinimum* m = nullptr;
    for (const SpriteSlotMinimum& candidate : spriteSlotMinimums())
        if (candidate.slot == slot)
            m = &candidate;
    if (!m)
        return issues;
    auto report = [&](const std::string& what) { issues.push_back({ source, 0, "sprite " + std::to_string(slot) + ": " + what }); };
    auto atLeast = [&](size_t have, int32_t want, const char* what) {
        if (static_cast<int32_t>(have) < want)
            report("has " + std::to_string(have) + " " + what + ", the game reads " + std::to_string(want));
    };
    atLeast(s.frames.size(), m->frames, "frames");
    atLeast(s.anims.size(), m->anims, "animations");
    atLeast(s.palettes.size(), m->palettes, "palettes");
    atLeast(s.modules.size(), m->modules, "modules");
    if (m->colours > 0)
        atLeast(s.palettes.empty() ? 0 : s.palettes[0].size(), m->colours, "colours per palette");
    if (m->firstAnimFrames > 0)
        atLeast(s.anims.empty() ? 0 : s.anims[0].frames.size(), m->firstAnimFrames, "frames in animation 0");
    for (size_t k = 0; k < std::size(m->markerFrames); ++k) {
        const int32_t frame = m->markerFrames[k];
        if (frame < 0 || frame >= static_cast<int32_t>(s.frames.size()))
            continue;
        size_t markers = 0;
        for (const auto& part : s.frames[static_cast<size_t>(frame)].parts)
            if (part.module >= 0 && part.module < static_cast<int32_t>(s.modules.size())
                && s.modules[static_cast<size_t>(part.module)].kind == sprite::ModuleKind::Marker)
                ++markers;
        if (static_cast<int32_t>(markers) < m->markers[k])
            report("frame " + std::to_string(frame) + " has " + std::to_string(markers) + " markers, the game reads "
                   + std::to_string(m->markers[k]));
    }
    for (int32_t frame : m->cachedFrames) {
        if (frame < 0 || frame >= static_cast<int32_t>(s.frames.size()))
            continue;
        const auto r = sprite::measureFrame(s, s.frames[static_cast<size_t>(frame)]);
        const int64_t w = int64_t(r[2]) - r[0], h = int64_t(r[3]) - r[1];
        if (w < 1 || h < 1 || w > 255 || h > 255 || r[0] < -128 || r[0] > 127 || r[1] < -128 || r[1] > 127)
            report("frame " + std::to_string(frame) + " is cached by the level load and must be 1..255 pixels wide and high with its "
                   "top-left corner within -128..127 of the origin");
    }
    if (m->timedAnims) {
        for (size_t a = 0; a < s.anims.size(); ++a) {
            if (s.anims[a].frames.empty())
                report("animation " + std::to_string(a) + " has no frame");
            for (const auto& af : s.anims[a].frames)
                if (af.ticks < 1) {
                    report("animation " + std::to_string(a) + " has a frame of no time");
                    break;
                }
        }
    }
    for (const auto& pair : m->animShows) {
        if (pair[0] < 0 || pair[0] >= static_cast<int32_t>(s.anims.size()))
            continue;
        const auto& frames = s.anims[static_cast<size_t>(pair[0])].frames;
        if (std::none_of(frames.begin(), frames.end(), [&](const sprite::AnimFrame& af) { return af.frame == pair[1]; }))
            report("animation " + std::to_string(pair[0]) + " must show frame " + std::to_string(pair[1]) + ": the race compares it");
    }
    if (m->frame0Width > 0 && !s.frames.empty()) {
        const auto r = sprite::measureFrame(s, s.frames[0]);
        if (r[0] != 0 || r[1] != 0 || r[2] < m->frame0Width || r[3] < m->frame0Height)
            report("frame 0 must cover (0, 0) to at least (" + std::to_string(m->frame0Width) + ", " + std::to_string(m->frame0Height)
                   + ")");
    }
    if (m->panoramaWidth > 0 && !s.frames.empty()) {
        const auto r = sprite::measureFrame(s, s.frames[0]);
        if (r[2] - r[0] < m->panoramaWidth)
            report("frame 0 is " + std::to_string(std::max(0, r[2] - r[0])) + " pixels wide; the panorama needs "
                   + std::to_string(m->panoramaWidth) + " so that two copies cover the screen");
    }
    if (m->bandModule && s.modules.size() > 2 && s.modules[2].height < 1)
        report("module 2 has no height: the sky band it sets would never be drawn");
    return issues;
}

Issues lintSpritePack(const PackFiles& files, const std::string& source)
{
    Issues issues;
    std::vector<std::span<const uint8_t>> spans;
    for (size_t i = 0; i < files.fileCount(); ++i)
        spans.push_back(files.file(i));
    PackContents pack;
    try {
        pack = readPack(spans);
    } catch (const FormatError& error) {
        issues.push_back({ source, 0, error.what() });
        return issues;
    }
    for (const SpriteSlotMinimum& m : spriteSlotMinimums()) {
        const bool present = m.slot < pack.entryCount && pack.entries[static_cast<size_t>(m.slot)].format.has_value();
        if (!present) {
            if (m.required)
                issues.push_back({ source, 0, "sprite " + std::to_string(m.slot) + " is missing: the game loads it before the main menu" });
            continue;
        }
        try {
            const sprite::Sprite s = sprite::readSprite(pack.entries[static_cast<size_t>(m.slot)].payload);
            Issues found = lintSpriteSlot(m.slot, s, source);
            issues.insert(issues.end(), found.begin(), found.end());
        } catch (const FormatError& error) {
            issues.push_back({ source, 0, "sprite " + std::to_string(m.slot) + ": " + error.what() });
        }
    }
    return issues;
}

}
