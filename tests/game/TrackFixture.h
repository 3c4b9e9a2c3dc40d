#pragma once
// A runtime with a track pack in its archive: entries written with the tools' track writer (or
// by hand), the track pack's constant set, the level loader's sprite-use flags made, and scene
// sources whose tables tests fill and whose random numbers they script.

#include "game/data/SpriteLoading.h"
#include "game/sprites/CachedFrames.h"
#include "game/data/PackReader.h"
#include "game/data/SceneSelection.h"
#include "game/data/TrackEntryLoader.h"
#include "game/data/TrackTables.h"
#include "runtime/StringConstants.h"
#include "tests/game/GameDataFixture.h"
#include "tools/formats/PackWriter.h"
#include "tools/formats/TrackModel.h"
#include "tools/formats/TrackWriter.h"

#include <deque>

namespace track_test {

struct SceneTables {
    static inline tolv::Static<ObjectArray*> skies;
    static inline tolv::Static<ObjectArray*> variants;
    static inline std::deque<int32_t> randomResults;
    static inline int randomCalls = 0;

    static ObjectArray* skyColours() { return skies; }
    static ObjectArray* routeVariants() { return variants; }
    static int32_t randomRange(int32_t low, int32_t high)
    {
        ++randomCalls;
        int32_t v = randomResults.empty() ? low : randomResults.front();
        if (!randomResults.empty())
            randomResults.pop_front();
        return v;
    }
};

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
        using track_test::SceneTables;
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
        SceneTables::skies = skies;
        SceneTables::variants = variants;
        SceneTables::randomResults.clear();
        SceneTables::randomCalls = 0;
        SceneSelection::sceneSources = { &SceneTables::skyColours, &SceneTables::routeVariants, &SceneTables::randomRange };
    }

    void TearDown() override
    {
        SceneSelection::sceneSources = {};
        GameDataTest::TearDown();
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
