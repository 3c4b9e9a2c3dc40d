/*
 * Checks the decoded sprites of a sprite pack against the game's per-slot needs table
 * (SpriteSlotNeeds). lintSpritePack decodes the pack. For each slot in the table, it reports the
 * slot as missing when the slot is required, or decodes it and passes it to lintSpriteSlot.
 * lintSpriteSlot compares one sprite with its slot's entry: counts, markers per frame, bounds of
 * cached frames, empty animations, frames an animation must show, frame 0's extent, panorama width
 * and the band module. A FormatError becomes a finding instead of stopping the build.
 */
#include "tools/builder/SpriteSlotLint.h"

#include <algorithm>
#include <iterator>

#include "tools/formats/FormatError.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/SpriteReader.h"

namespace tools {

std::span<const SpriteSlotMinimum> spriteSlotMinimums()
{
    return kSpriteSlotNeeds;
}

Issues lintSpriteSlot(int32_t slot, const sprite::Sprite& s, const std::string& source)
{
    Issues issues;
    const SpriteSlotMinimum* m = nullptr;
    // When a slot appears more than once in the table, the last matching entry wins.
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
    // A colour minimum of zero turns the check off, and only palette 0 is measured.
    if (m->colours > 0)
        atLeast(s.palettes.empty() ? 0 : s.palettes[0].size(), m->colours, "colours per palette");
    if (m->firstAnimFrames > 0)
        atLeast(s.anims.empty() ? 0 : s.anims[0].frames.size(), m->firstAnimFrames, "frames in animation 0");
    for (size_t k = 0; k < std::size(m->markerFrames); ++k) {
        const int32_t frame = m->markerFrames[k];
        // markerFrames and markers are parallel arrays. A frame index outside the sprite is
        // skipped here, because the frame-count check reports it.
        if (frame < 0 || frame >= static_cast<int32_t>(s.frames.size()))
            continue;
        size_t markers = 0;
        // Only parts whose module index is valid and whose module is a Marker are counted.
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
        // Width and height are computed in 64 bits, so subtracting extreme corners cannot
        // overflow. For example, {-10, -5, 20, 15} gives 30 x 20, which passes.
        const int64_t w = int64_t(r[2]) - r[0], h = int64_t(r[3]) - r[1];
        if (w < 1 || h < 1 || w > 255 || h > 255 || r[0] < -128 || r[0] > 127 || r[1] < -128 || r[1] > 127)
            report("frame " + std::to_string(frame) + " is cached by the level load and must be 1..255 pixels wide and high with its "
                   "top-left corner within -128..127 of the origin");
    }
    if (m->framedAnims) {
        for (size_t a = 0; a < s.anims.size(); ++a)
            if (s.anims[a].frames.empty())
                report("animation " + std::to_string(a) + " has no frame");
    }
    // Each pair holds an animation index and the frame it must contain. An animation index outside
    // the sprite is skipped.
    for (const auto& pair : m->animShows) {
        if (pair[0] < 0 || pair[0] >= static_cast<int32_t>(s.anims.size()))
            continue;
        const auto& frames = s.anims[static_cast<size_t>(pair[0])].frames;
        if (std::none_of(frames.begin(), frames.end(), [&](const sprite::AnimFrame& af) { return af.frame == pair[1]; }))
            report("animation " + std::to_string(pair[0]) + " must show frame " + std::to_string(pair[1]) + ": the race compares it");
    }
    if (m->frame0Width > 0 && !s.frames.empty()) {
        const auto r = sprite::measureFrame(s, s.frames[0]);
        // Frame 0 must start exactly at (0, 0) and reach at least the slot's width and height.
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
    // Module 2 is checked only when the sprite has at least three modules.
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
        // A slot counts as present only when it lies within the entry count and its entry has a
        // format.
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
