// The demo tracks in content/tracks: they build, pass the lint, make a race worth riding, and
// bardump's listing shows every route of every track.

#include "tests/tools/IssueText.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/builder/DemoArchive.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/SourceText.h"
#include "tools/builder/TrackPack.h"
#include "tools/formats/TrackReader.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace tools;

namespace {

using tools::test::kContent;


std::vector<TrackEntry> demoTracks()
{
    auto list = source::readFile(kContent / "tracks" / "track.pack");
    EXPECT_TRUE(list);
    // An empty result makes the caller's size assertion fail instead of reading a pack that was
    // never built.
    if (!list)
        return {};
    Issues issues;
    // The pack list is built as text, with kContent as the folder its sources are read from; every
    // issue is collected into text for the failure message.
    auto pack = buildTrackPack(std::string_view(reinterpret_cast<const char*>(list->data()), list->size()), "track.pack",
                               kContent, issues);
    std::string text;
    for (const auto& issue : issues)
        text += issue.format() + "\n";
    EXPECT_TRUE(pack) << text;
    if (!pack)
        return {};
    std::vector<TrackEntry> tracks;
    // Each entry of the built pack is parsed back, so the tests check what was written and not the
    // sources.
    for (const PackEntryView& entry : readPack({ pack->base }).entries)
        tracks.push_back(readTrackEntry(entry.payload));
    return tracks;
}

}

TEST(DemoTracks, EveryTrackMakesARace)
{
    const std::vector<TrackEntry> tracks = demoTracks();
    ASSERT_EQ(tracks.size(), 4u);
    // Each track adds five colours; the final check needs every track's combination to be
    // distinct.
    std::set<std::vector<Rgb>> palettes;
    for (size_t t = 0; t < tracks.size(); ++t) {
        SCOPED_TRACE("track " + std::to_string(t));
        const TrackEntry& track = tracks[t];
        ASSERT_EQ(track.routes.size(), 6u);
        palettes.insert({ track.header.skyColour2, track.header.trackTintColour, track.header.sceneColours[0],
                          track.header.sceneColours[3], track.surfaces[0].colour1 });

        // Two rideable surfaces and the sprites of signs, flags and trees in the templates.
        int rideable = 0;
        for (const SurfaceType& s : track.surfaces)
            rideable += s.kind == 0;
        EXPECT_GE(rideable, 2);
        EXPECT_FALSE(track.scenery.empty());
        std::set<int32_t> sprites;
        for (const ElementTemplate& tpl : track.templates) {
            for (const TemplateRecord& r : tpl.records) {
                if (r.type == 12)
                    sprites.insert(r.values[0] & 0xFF);
            }
        }
        EXPECT_TRUE(sprites.count(0) && sprites.count(1) && sprites.count(2)) << "a sign, a flag and a tree";

        bool forked = false;
        for (size_t r = 0; r < track.routes.size(); ++r) {
            SCOPED_TRACE("route " + std::to_string(r));
            const TrackRoute& route = track.routes[r];
            bool left = false, right = false, down = false, ramp = false, rail = false;
            std::set<int32_t> surfaces, models;
            for (const TrackSegment& s : route.segments) {
                left = left || s.curve < 0;
                right = right || s.curve > 0;
                down = down || s.slope < 0;
                // The low byte of a segment's flags is counted as its surface, and a route needs
                // at least two different ones.
                surfaces.insert(s.flags & 0xFF);
                for (const TrackElement& e : s.elements) {
                    ramp = ramp || e.kind() == kElementRamp;
                    rail = rail || e.kind() == kElementRail;
                    if (e.kind() == kElementModel)
                        models.insert(e.type & 0x7FF);
                }
            }
            EXPECT_TRUE(left && right) << "curves both ways";
            EXPECT_TRUE(down);
            EXPECT_TRUE(ramp);
            EXPECT_GE(surfaces.size(), 2u);
            EXPECT_TRUE(models.count(0) && models.count(1) && models.count(2)) << "signs, flags and trees along the route";
            EXPECT_TRUE(rail);
            for (size_t k = 0; k < route.forks.size(); ++k) {
                // The counts are inclusive: with forks[k][2] = 10 and joins[k][0] = 24 the branch
                // spans 24 - 10 + 1 = 15, just enough to pass.
                const int32_t leftBranch = route.joins[k][0] - route.forks[k][2] + 1;
                const int32_t rightBranch = route.joins[k][1] - route.forks[k][3] + 1;
                EXPECT_GE(std::min(leftBranch, rightBranch), 15) << "a long fork";
                forked = true;
            }
        }
        // At least one route of each track must have a fork.
        EXPECT_TRUE(forked);
    }
    EXPECT_EQ(palettes.size(), tracks.size()) << "each track has colours of its own";
}

TEST(DemoTracks, BardumpListsEveryRoute)
{
    const std::vector<uint8_t> archive = tools::test::builtDemoArchive();
    ASSERT_FALSE(archive.empty()) << QM_DEMO_ARCHIVE << " has not been built";
    ArchiveIndex index = readArchiveIndex(archive);
    const ArchiveRecord* constants = index.find(std::u16string_view(u"constants.bin"));
    ASSERT_NE(constants, nullptr);
    // The lenient reader supplies the pool texts that the listing uses for names.
    std::vector<std::u16string> pool = readConstantsLenient(*entryData(archive, *constants)).texts;

    std::ostringstream out;
    EXPECT_TRUE(dumpTrackPack(out, archive, index, pool));
    const std::string text = out.str();
    EXPECT_NE(text.find("4 tracks"), std::string::npos) << text.substr(0, 400);
    for (int t = 0; t < 4; ++t) {
        // Track headers are indented by two spaces, routes by four, and forks and segments by six.
        const size_t at = text.find("  track " + std::to_string(t) + "\n");
        ASSERT_NE(at, std::string::npos) << "track " << t;
        // The listing is cut into one slice per track, with the last one running to the end, so
        // each route must appear under its own track.
        const size_t end = t < 3 ? text.find("  track " + std::to_string(t + 1) + "\n") : text.size();
        const std::string track = text.substr(at, end - at);
        for (int r = 0; r < 6; ++r)
            EXPECT_NE(track.find("    route " + std::to_string(r) + ": "), std::string::npos) << "track " << t << " route " << r;
        EXPECT_NE(track.find("      fork "), std::string::npos);
        EXPECT_NE(track.find("(ramp, template"), std::string::npos);
        EXPECT_NE(track.find("      segment 0"), std::string::npos);
    }
}

// The boards beside Night Couloir's schuss (template 18) show a billboard's face, drawn with the
// track models' flat triangles in fogged frame colours: the board's panel, stripes and lettering
// in four colours or more over a few dozen triangles, not one plain quad.
TEST(DemoTracks, SchussBoardsShowAFace)
{
    const std::vector<TrackEntry> tracks = demoTracks();
    ASSERT_EQ(tracks.size(), 4u);
    // The fourth track is the one the comment above names.
    const TrackEntry& couloir = tracks[3];
    const ElementTemplate* board = nullptr;
    for (const ElementTemplate& tpl : couloir.templates)
        if (tpl.slot == 18)
            board = &tpl;
    ASSERT_NE(board, nullptr);
    std::set<std::vector<int32_t>> colours;
    int32_t triangles = 0;
    for (const TemplateRecord& r : board->records) {
        // Distinct value lists of type-5 records are counted as the board's colours, and type-2
        // records as its triangles.
        if (r.type == 5)
            colours.insert(r.values);
        triangles += r.type == 2;
    }
    EXPECT_GE(colours.size(), 4u) << "frame colours of the board";
    EXPECT_GE(triangles, 24) << "triangles of the board";
}
