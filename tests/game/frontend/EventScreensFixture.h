#pragma once
// The track map and the event selection screen on the front-end fixture: the career tables (the
// career saves and reloads through the fixture's record store), and
// small sprites in the slots the two screens paint. Frames of sprites 12 and 15 are image modules
// whose colour tells the frame and the palette they were painted with; sprite 13's frames and
// sprite 11's banners are squares of their own colour.

#include "tests/game/frontend/FrontEndFixture.h"

#include "classlib/io/ProductPaths.h"
#include "game/base/Career.h"
#include "game/base/GameTables.h"

#include <cstdlib>
#include <filesystem>
#include <string>

class EventScreensTest : public FrontEndTest {
protected:
    // Top-left points of the four track markers (frame 4 of sprite 12); a tap hits the 100 x 100
    // box from there. Badge points: frame 31 of sprite 13.
    static constexpr int32_t kTrackPoints[8] = { 100, 250, 190, 140, 380, 130, 450, 250 };
    static constexpr int32_t kBadgePoints[8] = { 170, 240, 260, 130, 450, 120, 520, 240 };
    static constexpr int32_t kMarkerSize = 8;
    static constexpr int32_t kUnlockTicks = 6;
    static constexpr int32_t kUnlockLength = 3 * kUnlockTicks;

    void SetUp() override
    {
        FrontEndTest::SetUp();
        setConstant(tolv::sc::kSelectedSlotMessage, u"slot ");
        Career::initCareerTables();
        Career::resetHighScores();
        GameTables::initObjectiveTables();
        Career::objectiveRecords = ObjectArray::create(Career::kEventCount);
        for (int32_t e = 0; e < Career::kEventCount; ++e)
            Career::objectiveRecords->set(e, BoolArray::create(Career::kObjectivesPerEvent));
        Career::completedObjectives = 0;
        Career::careerMode = 1;
        installEventSprites();
    }

    static void setConstant(int32_t n, std::u16string_view text) { StaticClass::pool()->set(n, tolv::newString(text)); }

    // The colour of an image-module frame painted with `palette`: its index f + 1 picks the green.
    static uint32_t indexedColour(int32_t palette, int32_t index)
    {
        return 0xFF000000u | uint32_t(palette * 0x40) << 16 | uint32_t(index * 8) << 8 | 0x20u;
    }
    static uint32_t squareColour(int32_t frame) { return 0xFF000000u | uint32_t(0x0C * (frame + 1)) << 16 | 0x00E0u; }
    static uint32_t bannerColour(int32_t frame) { return 0xFF0000F0u | uint32_t(0x1C * (frame + 1)) << 8; }
    static constexpr uint32_t kMapColour = 0xFF406080;

    static tools::sprite::Module square(int32_t size, int32_t index)
    {
        tools::sprite::Module m;
        m.kind = tools::sprite::ModuleKind::Image;
        m.width = size;
        m.height = size;
        m.pixels.assign(size_t(size * size), uint8_t(index));
        return m;
    }
    static std::vector<std::vector<uint32_t>> indexedPalettes(int32_t count, int32_t entries)
    {
        std::vector<std::vector<uint32_t>> palettes;
        for (int32_t p = 0; p < count; ++p) {
            std::vector<uint32_t> colours { tools::sprite::kTransparent };
            for (int32_t i = 1; i < entries; ++i)
                colours.push_back(indexedColour(p, i));
            palettes.push_back(colours);
        }
        return palettes;
    }
    static tools::sprite::Frame markersFrame(const int32_t* points, int32_t module)
    {
        tools::sprite::Frame f;
        for (int32_t i = 0; i < 4; ++i)
            f.parts.push_back({ module, points[2 * i], points[2 * i + 1], 0 });
        return f;
    }

    void installEventSprites()
    {
        using namespace tools::sprite;
        Sprite map;
        map.modules = { fill(640, 480, kMapColour) };
        map.frames = { frameOf(0) };
        slot(10, load(map));

        Sprite banners;
        for (int32_t f = 0; f < 8; ++f) {
            banners.modules.push_back(fill(10, 10, bannerColour(f)));
            banners.frames.push_back(frameOf(f, 200 + 12 * f, 380));
        }
        slot(11, load(banners));

        // Sprite 12: markers 0..3 (8 x 8, index t + 1), frame 4 the track points, animation a
        // showing marker a mod 4.
        Sprite markers;
        for (int32_t t = 0; t < 4; ++t) {
            markers.modules.push_back(square(kMarkerSize, t + 1));
            markers.frames.push_back(frameOf(t));
        }
        markers.modules.push_back(marker());
        markers.frames.push_back(markersFrame(kTrackPoints, 4));
        for (int32_t a = 0; a < 8; ++a)
            markers.anims.push_back({ { { a % 4, 1, 0, 0, 0 } } });
        markers.palettes = indexedPalettes(4, 5);
        slot(12, load(markers));

        // Sprite 13: 31 squares of their own colour, frame 31 the badge points; animation 4 (the
        // unlock) shows frames 4, 4, 5 for six ticks each, animation a otherwise frame 10 + a.
        Sprite arrows;
        for (int32_t f = 0; f < 31; ++f) {
            arrows.modules.push_back(fill(6, 6, squareColour(f)));
            arrows.frames.push_back(frameOf(f));
        }
        arrows.modules.push_back(marker());
        arrows.frames.push_back(markersFrame(kBadgePoints, 31));
        for (int32_t a = 0; a < 10; ++a) {
            if (a == 4)
                arrows.anims.push_back({ { { 4, kUnlockTicks, 0, 0, 0 }, { 4, kUnlockTicks, 0, 0, 0 }, { 5, kUnlockTicks, 0, 0, 0 } } });
            else
                arrows.anims.push_back({ { { 10 + a, 1, 0, 0, 0 } } });
        }
        slot(13, load(arrows));

        Sprite glow;
        glow.modules = { fill(6, 6, squareColour(30)) };
        glow.frames = { frameOf(0) };
        glow.anims = { { { { 0, 1, 0, 0, 0 } } } };
        slot(14, load(glow));

        // Sprite 15: 26 event frames (6 x 6, index f + 1) from their top-left, four palettes.
        Sprite events;
        for (int32_t f = 0; f < 26; ++f) {
            events.modules.push_back(square(6, f + 1));
            events.frames.push_back(frameOf(f));
        }
        events.palettes = indexedPalettes(4, 27);
        slot(15, load(events));
    }

    static void setStates(int32_t track, std::initializer_list<int32_t> states)
    {
        int32_t k = 0;
        for (int32_t s : states)
            Career::eventStates->set(track * 6 + k++, static_cast<int8_t>(s));
    }
    static int32_t stateOf(int32_t event) { return Career::eventStates->get(event); }
    static void setThreshold(int32_t event, int32_t value) { Career::unlockThresholds->set(event, value); }

    std::vector<Command> musicCommands() const
    {
        std::vector<Command> out;
        for (const Command& c : commands)
            if (c.channel == 0)
                out.push_back(c);
        return out;
    }
};
