#pragma once
// A runtime with a track pack in its archive: entries written with the tools' track writer (or
// by hand), the track pack's constant set, the level loader's sprite-use flags made, the game's
// sky and route lighting tables filled with values of the fixture's own, and the game's
// generator seeded so that its draws can be foretold.

#include "game/base/CoreMaths.h"
#include "game/base/GameTables.h"
#include "game/data/SpriteLoading.h"
#include "game/sprites/CachedFrames.h"
#include "game/base/PackReader.h"
#include "game/data/SceneSelection.h"
#include "game/data/TrackEntryLoader.h"
#include "game/data/TrackTables.h"
#include "runtime/StringConstants.h"
#include "tests/game/GameDataFixture.h"
#include "tools/formats/PackWriter.h"
#include "tools/formats/TrackModel.h"
#include "tools/formats/TrackWriter.h"

#include "classlib/util/Random.h"

namespace track_test {

// sky[t][v] = 0x00t0v0 + 0x111111: distinct per track and variant.
inline int32_t skyOf(int32_t track, int32_t variant) { return 0x111111 + (track << 16) + (variant << 8); }
// route lighting variant [t][r] = (t + r) % 4.
inline int32_t variantOf(int32_t track, int32_t route) { return (track + route) % 4; }

// A route of n plain segments (half-width 20, surface 0).
inline tools::TrackRoute plainRoute(size_t n, int32_t slope = -2)
{
    tools::TrackRoute route;
    route.segments.resize(n, tools::TrackSegment::shaped(0, slope, 20));
    return route;
}

}

class TrackTest : public GameDataTest {
protected:
    void SetUp() override
    {
        GameDataTest::SetUp();
        setConstant(tolv::sc::kTrackPack, u"/track.pk");
        SpriteLoading::trackSpriteUsed = BoolArray::create(TrackTables::kTrackSpriteCount);
        ObjectArray* skies = tolv::newMultiArray("[[I", { 4, 4 });
        ObjectArray* variants = tolv::newMultiArray("[[I", { 4, 6 });
        ASSERT_NE(skies, nullptr);
        ASSERT_NE(variants, nullptr);
        for (int32_t t = 0; t < 4; ++t) {
            for (int32_t v = 0; v < 4; ++v)
                static_cast<IntArray*>(skies->get(t))->set(v, track_test::skyOf(t, v));
            for (int32_t r = 0; r < 6; ++r)
                static_cast<IntArray*>(variants->get(t))->set(r, track_test::variantOf(t, r));
        }
        GameTables::trackSkyColours = skies;
        GameTables::routeLightingVariants = variants;
        CoreMaths::random = java_util_Random::create(1);
        ASSERT_NE(CoreMaths::random.get(), nullptr);
    }

    // Seeds the game's generator so that its next CoreMaths::randomRange(0, 2) answers `value`;
    // the generator's state before that draw.
    static int64_t seedNextWeatherDraw(int32_t value)
    {
        java_util_Random* generator = CoreMaths::random;
        for (int64_t seed = 1;; ++seed) {
            generator->setSeed(seed);
            const int64_t before = generator->seed;
            if (CoreMaths::randomRange(0, 2) == value) {
                generator->seed = before;
                return before;
            }
        }
    }
    // The generator's state `draws` steps after `state`.
    static int64_t stepped(int64_t state, int draws)
    {
        uint64_t s = static_cast<uint64_t>(state);
        for (int i = 0; i < draws; ++i)
            s = (s * static_cast<uint64_t>(java_util_Random::kMultiplier) + static_cast<uint64_t>(java_util_Random::kAddend)) &
                static_cast<uint64_t>(java_util_Random::kMask);
        return static_cast<int64_t>(s);
    }

    // The track pack with these entry payloads (format byte 0 each).
    void writeTrackPack(const std::vector<std::vector<uint8_t>>& payloads)
    {
        tools::PackWriter pack;
        for (const auto& payload : payloads)
            pack.add(0, payload);
        tools::ArchiveWriter archive;
        addPack(archive, u"track.pk", pack.finish());
        writeArchive(archive);
    }
    void writeTrackPack(const std::vector<tools::TrackEntry>& entries)
    {
        std::vector<std::vector<uint8_t>> payloads;
        for (const auto& entry : entries)
            payloads.push_back(tools::writeTrackEntry(entry));
        writeTrackPack(payloads);
    }

    // Loads and returns the class id of the exception left pending (0 when none), clearing it.
    int32_t load(int32_t track, int32_t route)
    {
        TrackEntryLoader::loadTrack(track, route);
        return game_test::takePending();
    }

    static std::vector<int32_t> ints(Object* array)
    {
        std::vector<int32_t> out;
        if (auto* a = static_cast<IntArray*>(array)) {
            for (int32_t i = 0; i < a->count(); ++i)
                out.push_back(a->get(i));
        }
        return out;
    }
    static std::vector<int32_t> shorts(Object* array)
    {
        std::vector<int32_t> out;
        if (auto* a = static_cast<ShortArray*>(array)) {
            for (int32_t i = 0; i < a->count(); ++i)
                out.push_back(a->get(i));
        }
        return out;
    }
    static std::vector<int32_t> bools(Object* array)
    {
        std::vector<int32_t> out;
        if (auto* a = static_cast<BoolArray*>(array)) {
            for (int32_t i = 0; i < a->count(); ++i)
                out.push_back(a->get(i));
        }
        return out;
    }
};
