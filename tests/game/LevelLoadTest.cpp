// The level load and the two race unloads on a small archive made with the tools' writers: the
// progress each run reports, what a finished load holds, what an exception leaves, what the
// unloads keep, and that loading and unloading again and again ends where it started.

#include "game/race/cEntity.h"
#include "tests/game/LoaderFixture.h"

#include "game/base/BuildDef.h"
#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/RiderParams.h"
#include "game/base/SoundSettings.h"
#include "game/machine/StateMachine.h"
#include "game/machine/LevelLoad.h"
#include "game/data/SceneSelection.h"
#include "game/data/TrackTables.h"
#include "game/sprites/ASpriteInstance.h"
#include "game/sprites/CachedFrames.h"
#include "game/base/GameState.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/PackReader.h"
#include "game/base/SaveRecord.h"
#include "game/base/TextPack.h"
#include "game/base/Util.h"
#include "game/data/LoadStatics.h"
#include "game/data/SpriteLoading.h"
#include "game/machine/RaceUnload.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceSetup.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceTiming.h"
#include "game/render/Particles.h"
#include "game/render/RenderStatics.h"
#include "game/render/SceneLayerStatics.h"
#include "game/sprites/ASprite.h"
#include "game/race/RaceView.h"
#include "game/race/Spray.h"
#include "platform/lcdui/PixelFormat.h"
#include "runtime/ObjectManager.h"
#include "runtime/Runtime.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/builder/RiderParamsSource.h"
#include "tools/formats/TextPack.h"
#include "tools/formats/TrackModel.h"
#include "tools/formats/TrackWriter.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

constexpr int32_t kObjectEntries = 148;
// Track-object ids the fixture's route uses; 40 is an empty entry of the object pack.
const std::vector<uint8_t> kRouteObjects { 5, 40, 100 };
constexpr int32_t kEmptyObject = 40;

// Every side of the archive a test can change.
struct LevelArchive {
    std::vector<uint8_t> routeObjects = kRouteObjects;
    int32_t soundEntries = 22;
    int32_t objectEntries = kObjectEntries;
    // The rider and the countdown with three frames, skies with two modules, the shadow's entry
    // empty: less than the load reads.
    bool thinRaceSprites = false;
};

class LevelLoadTest : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        setConstant(tolv::sc::kTrackPack, u"/track.pk");
        setConstant(tolv::sc::kRiderPack, u"/rider.pk");
        tolv::setLogSink([this](const std::string& line) { m_log.push_back(line); });
        HalvixPlayer::staticInit();
        HalvixPlayer::init(22);
        TextPack::textEncoding = constant(game_test::kTextEncoding);
        GameTables::skySpriteIds = IntArray::fillVarargs({ 29, 32, 31, 30 });
        GameTables::musicList = IntArray::fillVarargs({ 1, 2, 3, 4, 5, 6 });
        SaveRecord::musicTrack = 0;
        SceneSelection::selectedTrack = 0;
        SceneSelection::selectedEventSlot = 0;
        SceneSelection::fixedConditions = 0;
        SceneSelection::trackVariant = 2;
        Career::careerMode = 0;
        Career::riderChoices = IntArray::fillVarargs({ 1, 2, 3, 4, 5, 0, 1 });
        Career::events = ObjectArray::create(24);
        Career::objectiveRecords = nullptr;
        writeLevelArchive({});
    }

    void TearDown() override
    {
        tolv::setLogSink(nullptr);
        LoaderTest::TearDown();
    }

    // Palette p, colour i: red i x 8, so that every index keeps its own red in a 565 picture.
    static tools::sprite::Sprite textureSprite()
    {
        tools::sprite::Sprite s = smallSprite(4, 1);
        tools::sprite::Module block;
        block.width = 87;
        block.height = 22;
        for (int32_t y = 0; y < 22; ++y)
            for (int32_t x = 0; x < 87; ++x)
                block.pixels.push_back(static_cast<uint8_t>(1 + y));
        s.modules = { block };
        s.frames[0].parts = { { 0, 0, 0, 0 } };
        for (int32_t p = 0; p < 4; ++p)
            for (uint32_t i = 1; i < 32; ++i)
                s.palettes[p][i] = 0xFF000000u | (i * 8) << 16 | uint32_t(p);
        return s;
    }

    // Sprites 0..34 (the rider with 42 frames, the countdown with 4, skies with three modules
    // and four palettes, texture 33 a full 87 x 22 block, texture 34 a small one), fonts 1..5,
    // 22 sounds, the text packs, the rider entry, one track with a 20-segment route that uses
    // `routeObjects`, and the object pack with ids 5, 82 and 100 drawn (the rest empty).
    void writeLevelArchive(const LevelArchive& a)
    {
        std::vector<std::vector<uint8_t>> sprites;
        for (int32_t i = 0; i < 35; ++i) {
            tools::sprite::Sprite s = smallSprite(2, 3);
            if (i == 17)
                s = smallSprite(2, 42);
            else if (i == 19)
                s = smallSprite(2, 4);
            else if (i >= 29 && i <= 32) {
                s = smallSprite(4, 3);
                tools::sprite::Module tall = s.modules[0];
                tall.height = 5;
                tall.pixels.resize(20, 1);
                s.modules.push_back(tall);
            } else if (i == 33)
                s = textureSprite();
            else if (i == 34)
                s = smallSprite(4, 1);
            if (a.thinRaceSprites && (i == 17 || i == 19 || (i >= 29 && i <= 32)))
                s = smallSprite(i >= 29 ? 4 : 2, 3);
            if (!a.thinRaceSprites || !(i == 17 || i == 19 || (i >= 28 && i <= 32)))
                s = meetSlot(s, i);
            sprites.push_back(a.thinRaceSprites && i == 28 ? std::vector<uint8_t> {} : tools::sprite::writeSprite(s));
        }
        tools::ArrayLayout shorts;
        shorts.width = 1;
        std::vector<std::vector<uint8_t>> fonts { tools::encodeArray(tools::SerialisedArray::shorts({ 1, 'A', 2 }), shorts) };
        for (int32_t i = 1; i <= 5; ++i)
            fonts.push_back(spriteBytes(6, 3));
        tools::PackWriter sounds;
        for (int32_t i = 0; i < a.soundEntries; ++i)
            // Format 2 is MIDI, whose structure the loader checks: a one-byte stand-in gets format 0.
            sounds.add(static_cast<uint8_t>(i == 2 ? 0 : i), { static_cast<uint8_t>(i) });
        tools::PackWriter texts;
        for (int32_t t = 0; t < 3; ++t)
            texts.add(0, tools::writeTextPack(std::vector<tools::TextBytes>(300, std::vector<uint8_t> { 'x' })));
        tools::RiderParamsSource rider;
        rider.flag = 1;
        rider.scale = 3;
        rider.rate = 384;
        rider.modeSpeeds = { 36, 0, 72, 90, 18 };
        rider.speedSteps = { 36, 9 };
        rider.extents = { 50, 25, 200, 4, 5, 6, 7, 8, 9, 10, 11, 12, 31, 14, 15 };
        tools::PackWriter riders;
        riders.add(0, tools::encodeRiderParams(rider));
        tools::TrackEntry track = tools::TrackEntry::plain();
        track.spriteUse = a.routeObjects;
        tools::TrackRoute route;
        route.segments.resize(20, tools::TrackSegment::shaped(0, -2, 20));
        track.routes = { route };
        tools::PackWriter tracks;
        tracks.add(0, tools::writeTrackEntry(track));
        std::vector<std::vector<uint8_t>> objects;
        for (int32_t id = 0; id < a.objectEntries; ++id)
            objects.push_back(id == 5 || id == 82 || id == 100 ? spriteBytes(4, 1) : std::vector<uint8_t> {});
        tools::ArchiveWriter archive;
        addPack(archive, u"sprite.pk", packOf(sprites));
        addPack(archive, u"font.pk", packOf(fonts));
        addPack(archive, u"sound.pk", sounds.finish());
        addPack(archive, u"text.pk", texts.finish());
        addPack(archive, u"rider.pk", riders.finish());
        addPack(archive, u"track.pk", tracks.finish());
        addPack(archive, u"object.pk", packOf(objects));
        writeArchive(archive);
    }

    // What state 49 does on its first frame: the sprite pack open, the counters at 0.
    static void startLoad()
    {
        PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kSpritePack));
        GameState::loadStep = 0;
        LoadStatics::loadSubStep = 0;
        GameState::loadProgress = 0;
    }

    // Runs the load until it reports done; the calls each step took. Stops at an exception.
    std::map<int32_t, int32_t> runLoad()
    {
        std::map<int32_t, int32_t> calls;
        startLoad();
        for (int32_t n = 0; n < 1000; ++n) {
            const int32_t step = GameState::loadStep;
            if (LevelLoad::loadLevelStep())
                return calls;
            if (tolv::exceptionPending())
                return calls;
            ++calls[step];
        }
        ADD_FAILURE() << "the load never finished";
        return calls;
    }

    static int32_t sumOf(const std::map<int32_t, int32_t>& calls, int32_t first, int32_t last)
    {
        int32_t n = 0;
        for (int32_t s = first; s <= last; ++s)
            n += calls.count(s) ? calls.at(s) : 0;
        return n;
    }

    static bool cached(int32_t slot) { return CachedFrames::textureTiles->get(slot) != nullptr; }

    static IntArray* colourOption(int32_t part, int32_t choice)
    {
        return static_cast<IntArray*>(static_cast<ObjectArray*>(Util::colourOptions->get(part))->get(choice));
    }

    // Colour i of palette p as the fixture's sprites have it (smallSprite).
    static int32_t fileColour(int32_t p, int32_t i) { return static_cast<int32_t>(0xFF000000u | uint32_t(0x40 + p) << 16 | uint32_t(i) << 8 | uint32_t(p)); }

    // The palette index rider part `part` starts at.
    static int32_t partStart(int32_t part) { return Util::colourFirstIndex->get(part); }

    bool logged(const std::string& text) const
    {
        for (const std::string& line : m_log)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The menu slots a race starts with (the front end loaded them).
    static void loadMenuSlots()
    {
        PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kSpritePack));
        for (int32_t s : { 1, 4, 5, 7, 10 })
            SpriteLoading::loadSpriteSlot(s, true);
    }

    std::vector<std::string> m_log;
};

}

TEST_F(LevelLoadTest, LoadEndsAt346WithEveryRaceSlotAndCachedFrameInPlace)
{
    const std::map<int32_t, int32_t> calls = runLoad();
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(GameState::loadStep, LevelLoad::kLastStep);
    // 41 completed steps, one repeat of step 6, eight of step 13, 296 units of object ids.
    EXPECT_EQ(GameState::loadProgress, 346);
    EXPECT_EQ(calls.at(5), 1);
    EXPECT_EQ(calls.at(6), 2);
    EXPECT_EQ(calls.at(13), 9) << "slots 17, 19, 20, 21, 25, 26, 27, 28, then done";
    EXPECT_EQ(sumOf(calls, 24, 28), 5 + 4) << "ids 5, 40, 82 and 100 loaded one per call";
    EXPECT_EQ(sumOf(calls, 29, 38), 10 + 3) << "82 is not flattened here";
    // Done stays done.
    EXPECT_TRUE(LevelLoad::loadLevelStep());
    EXPECT_EQ(GameState::loadStep, LevelLoad::kLastStep);
    EXPECT_EQ(GameState::loadProgress, 346);

    for (int32_t s : { 17, 19, 20, 21, 22, 25, 26, 27, 28 })
        EXPECT_NE(slot(s), nullptr) << "slot " << s;
    for (int32_t s : { 0, 1, 2, 18, 23, 24, 29, 33 })
        EXPECT_EQ(slot(s), nullptr) << "slot " << s;
    EXPECT_NE(slot(17)->palettes, nullptr) << "the rider is painted from its source";
    for (int32_t s : { 19, 25, 26, 28 }) {
        EXPECT_EQ(slot(s)->palettes, nullptr) << "slot " << s << " is built";
        EXPECT_NE(slot(s)->getModuleCache(0, 0), nullptr) << "slot " << s;
    }
    EXPECT_EQ(cEntity::riderSprite.get(), slot(17));
    EXPECT_EQ(cEntity::shadowSprite.get(), slot(28));
    EXPECT_EQ(LoadStatics::anim25->sprite, slot(25));
    EXPECT_EQ(LoadStatics::anim21->sprite, slot(21));
    EXPECT_EQ(LoadStatics::anim26->sprite, slot(26));
    EXPECT_EQ(SpriteLoading::spriteNeeded.get(), nullptr);
    EXPECT_EQ(SpriteLoading::trackSpriteUsed.get(), nullptr);
    for (int32_t id = 0; id < kObjectEntries; ++id)
        ASSERT_EQ(SpriteLoading::trackSpriteAt(id), nullptr) << "track sprite " << id;

    // Cached frames: the opponent variants, the countdown, object 82 and the route's objects.
    for (int32_t c : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 18, 19, 20, 21, 22, 27 + 5, 27 + 100 })
        EXPECT_TRUE(cached(c)) << "cached frame " << c;
    for (int32_t c : { 9, 17, 23, 27 + kEmptyObject, 27 + 82 })
        EXPECT_FALSE(cached(c)) << "cached frame " << c;
    EXPECT_TRUE(logged("entry 40 of /object.pk is empty; the sprite is refused"));

    // Fonts: the menu font and the race font; font 0 emptied.
    EXPECT_EQ(SpriteLoading::fontAt(0), nullptr);
    ASSERT_NE(SpriteLoading::fontAt(1), nullptr);
    ASSERT_NE(SpriteLoading::fontAt(6), nullptr);
    EXPECT_NE(SpriteLoading::fontAt(1)->getModuleCache(0, 5), nullptr);
    EXPECT_NE(SpriteLoading::fontAt(6)->getModuleCache(0, 0), nullptr);

    // Sounds: the music of choice 0 (sound 2) and the race sounds.
    EXPECT_EQ(SoundSettings::musicSoundId, 2);
    EXPECT_EQ(LevelLoad::firstRaceSound, 17);
    for (int32_t id : { 2, 6, 7, 12, 15, 16, 17, 18, 19, 20, 21 })
        EXPECT_NE(HalvixPlayer::soundData->get(id), nullptr) << "sound " << id;

    // The sky in its variant (2), its sizes from module 2 and frame 0.
    EXPECT_EQ(SceneSelection::skyVariant, 2);
    ASSERT_NE(SceneLayerStatics::skySprite.get(), nullptr);
    EXPECT_NE(SceneLayerStatics::skySprite->getModuleCache(0, 2), nullptr);
    EXPECT_EQ(SceneLayerStatics::skySprite->getModuleCache(0, 0), nullptr);
    EXPECT_EQ(RaceTiming::skyModuleHeight, 5);
    EXPECT_EQ(SceneLayerStatics::skyWidth, SceneLayerStatics::skySprite->getFrameWidth(0));

    // Texture 33 captured bottom row first in palette 2; texture 34 (4 x 4) on white.
    auto* layers = static_cast<ObjectArray*>(RenderStatics::textureSources->get(0));
    auto* a = static_cast<IntArray*>(layers->get(0));
    auto* b = static_cast<IntArray*>(layers->get(1));
    ASSERT_EQ(a->count(), 87 * 22);
    for (int32_t row : { 0, 10, 21 }) {
        const uint32_t colour = 0xFF000000u | uint32_t(22 - row) * 8 << 16 | 2u;
        EXPECT_EQ(a->get(row * 87 + 40), static_cast<int32_t>(lcdui::argbFromRgb565(lcdui::toRgb565(colour)))) << "row " << row;
    }
    // Texture 34 is painted over 33 on the same picture: its 4 x 10 frame covers the last rows
    // of the block, the rest keeps 33's pixels.
    const uint32_t ownColour = 0xFF000000u | 0x42u << 16 | 1u << 8 | 2u;
    EXPECT_EQ(b->get(21 * 87), static_cast<int32_t>(lcdui::argbFromRgb565(lcdui::toRgb565(ownColour))));
    EXPECT_EQ(b->get(0), a->get(0));
    EXPECT_EQ(RenderStatics::trackTextureWidths->get(0), 4);
    EXPECT_EQ(RenderStatics::trackTextureWidths->get(125), 2004);
    EXPECT_EQ(LevelLoad::textureScratch.get(), nullptr);

    // The riders: the player with the rider entry, the opponents copies with half its extent 13.
    ASSERT_NE(RaceStatics::player.get(), nullptr);
    const int32_t length = RaceStatics::player->param(cEntity::kParamLength);
    EXPECT_EQ(length, 31 * 10);
    ASSERT_EQ(RaceStatics::opponents->count(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        auto* o = static_cast<cEntity*>(RaceStatics::opponents->get(i));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->kind, cEntity::kOpponent);
        EXPECT_EQ(o->param(cEntity::kParamLength), length / 2);
        EXPECT_EQ(static_cast<cEntity*>(RaceStatics::trackObjects->get(i))->kind, cEntity::kTrackObject);
    }
    EXPECT_EQ(RaceProgressStatics::opponentCount, 5) << "the race is set up";

    // The row tables and the objective flags.
    EXPECT_EQ(RenderStatics::rowSegment->count(), 30);
    EXPECT_EQ(RaceView::rowX->count(), 31);
    EXPECT_EQ(RenderStatics::rowQuarterScale->count(), 124);
    EXPECT_EQ(static_cast<ObjectArray*>(LevelLoad::rowDrawList2->get(29))->count(), 10);
    EXPECT_EQ(RenderStatics::rowLeftSide->count(), 30);
    // The renderer's weather and spray arrays.
    EXPECT_NE(Particles::weatherX.get(), nullptr);
    EXPECT_NE(Particles::weatherColour.get(), nullptr);
    EXPECT_NE(Spray::sprayActive.get(), nullptr);
    EXPECT_NE(Spray::spraySpeed.get(), nullptr);
    ASSERT_EQ(Career::objectiveActive->count(), 12);
    EXPECT_EQ(Career::objectiveActive->get(11), 1);
    ASSERT_NE(Career::objectiveRecords.get(), nullptr);
    EXPECT_EQ(Career::objectiveRecords->count(), 24);
}

TEST_F(LevelLoadTest, ObjectIdsAddTheSameProgressWhateverTheRouteUses)
{
    const std::vector<std::vector<uint8_t>> routes { {}, { 5 }, { 5, 82, 100 }, { 0, 147 } };
    for (const auto& used : routes) {
        LevelArchive archive;
        archive.routeObjects = used;
        writeLevelArchive(archive);
        const std::map<int32_t, int32_t> calls = runLoad();
        ASSERT_EQ(tolv::exceptionPending(), nullptr) << used.size() << " ids";
        EXPECT_EQ(GameState::loadProgress, 346) << used.size() << " ids";
        const int32_t withoutAlwaysUsed = static_cast<int32_t>(std::count_if(used.begin(), used.end(), [](uint8_t id) { return id != 82; }));
        EXPECT_EQ(sumOf(calls, 24, 28), 5 + withoutAlwaysUsed + 1) << used.size() << " ids";
        EXPECT_EQ(sumOf(calls, 29, 38), 10 + withoutAlwaysUsed) << used.size() << " ids";
        EXPECT_TRUE(cached(22)) << "object 82 is always flattened";
    }
}

TEST_F(LevelLoadTest, AFailingStepLeavesEveryCounterAsItWas)
{
    struct Case {
        const char* what;
        LevelArchive archive;
        int32_t failingStep;
    };
    LevelArchive shortObjects;
    shortObjects.objectEntries = 90; // id 100 is past the end; 82 is loaded before it
    LevelArchive shortSounds;
    shortSounds.soundEntries = 21; // the last race sound, 21, is past the end
    const Case cases[] = {
        { "object 100 missing (ids 88..99 skipped first)", shortObjects, 27 },
        { "race sound 21 missing", shortSounds, 3 },
    };
    for (const Case& c : cases) {
        writeLevelArchive(c.archive);
        runLoad();
        ASSERT_EQ(game_test::takePending(), tolv::exc::IOException) << c.what;
        ASSERT_EQ(GameState::loadStep, c.failingStep) << c.what;
        const int32_t progress = GameState::loadProgress;
        const int32_t subStep = LoadStatics::loadSubStep;
        for (int32_t attempt = 0; attempt < 2; ++attempt) {
            EXPECT_FALSE(LevelLoad::loadLevelStep()) << c.what;
            EXPECT_EQ(game_test::takePending(), tolv::exc::IOException) << c.what;
            EXPECT_EQ(GameState::loadStep, c.failingStep) << c.what;
            EXPECT_EQ(GameState::loadProgress, progress) << c.what;
            EXPECT_EQ(LoadStatics::loadSubStep, subStep) << c.what;
        }
    }
}

TEST_F(LevelLoadTest, ContentThatLacksWhatTheLoadReadsIsLoggedAndTheLoadFinishes)
{
    LevelArchive thin;
    thin.thinRaceSprites = true;
    writeLevelArchive(thin);
    runLoad();
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(GameState::loadProgress, 346);
    // The rider (3 frames of 83), the countdown (3 of 4), the empty shadow and the sky without its
    // band module are each refused with one line, and stand-ins with the slots' counts that draw
    // nothing take their places.
    EXPECT_TRUE(logged("entry 17 of /sprite.pk: the sprite has 3 frames, the game reads 83; a stand-in that draws nothing takes its place"));
    EXPECT_TRUE(logged("entry 19 of /sprite.pk: the sprite has 3 frames, the game reads 4; a stand-in"));
    EXPECT_TRUE(logged("entry 28 of /sprite.pk is empty; the sprite is refused and draws nothing"));
    EXPECT_TRUE(logged("the sprite has 2 modules, the game reads 3; a stand-in"));
    ASSERT_NE(slot(17), nullptr);
    EXPECT_EQ(slot(17)->getFrameCount(), 83);
    EXPECT_EQ(slot(17)->getAnimCount(), 86);
    ASSERT_NE(slot(19), nullptr);
    EXPECT_EQ(slot(19)->getFrameCount(), 4);
    EXPECT_EQ(cEntity::shadowSprite.get(), slot(28));
    ASSERT_NE(slot(28), nullptr);
    EXPECT_EQ(slot(28)->getFrameCount(), 43);
    // A stand-in's frames have no pixels: no cached frame is made of them.
    for (int32_t c : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 18, 19, 20, 21 })
        EXPECT_FALSE(cached(c)) << "cached frame " << c;
    EXPECT_EQ(RaceTiming::skyModuleHeight, 0) << "the stand-in sky's band has no height";
    EXPECT_FALSE(logged("NullPointer"));
    EXPECT_FALSE(logged("IndexOutOfBounds"));
}

TEST_F(LevelLoadTest, RepeatedStepsRunOncePerLayerPairAndPerNeededSlot)
{
    // Three layer pairs: step 5 captures each pair on its own call.
    TrackTables::trackLayerPairCount = 3;
    TrackTables::trackSceneParams = IntArray::fillVarargs({ 0, 0, 33, 34, 34, 33, 33, 34, 64, 0, 0, 0, 0 });
    PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kSpritePack));
    GameState::loadStep = 4;
    GameState::loadProgress = 0;
    EXPECT_FALSE(LevelLoad::loadLevelStep());
    for (int32_t call = 0; call < 3; ++call) {
        EXPECT_EQ(GameState::loadStep, 5);
        EXPECT_FALSE(LevelLoad::loadLevelStep());
    }
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(GameState::loadStep, 6);
    EXPECT_EQ(GameState::loadProgress, 4);
    EXPECT_EQ(LoadStatics::loadSubStep, 0);
    ASSERT_EQ(RenderStatics::textureSources->count(), 3);
    auto pixel = [](int32_t pair, int32_t layer) {
        auto* layers = static_cast<ObjectArray*>(RenderStatics::textureSources->get(pair));
        return static_cast<IntArray*>(layers->get(layer))->get(0);
    };
    EXPECT_EQ(pixel(1, 1), pixel(0, 0)) << "pair 1's second layer is texture 33";
    // Pair 1 starts with texture 34, whose frame is smaller than the block: the picture is made
    // large enough, and what the frame leaves keeps a new picture's colour.
    EXPECT_TRUE(logged("frame 0 of texture sprite 34 is 4 x 10, less than 87 x 22"));
    IntArray* blank = IntArray::create(1);
    javax_microedition_lcdui_Image::createImage(87, 22)->getRGB(blank, 0, 1, 0, 0, 1, 1);
    EXPECT_EQ(pixel(1, 0), blank->get(0));
    EXPECT_NE(pixel(1, 0), pixel(0, 0));

    // Step 13 with nothing flagged advances on its first call, without loading.
    SpriteLoading::spriteNeeded = BoolArray::create(SpriteLoading::kSpriteSlots);
    SpriteLoading::spriteAlpha = IntArray::create(SpriteLoading::kSpriteSlots);
    GameState::loadStep = 13;
    EXPECT_FALSE(LevelLoad::loadLevelStep());
    EXPECT_EQ(GameState::loadStep, 14);
    EXPECT_EQ(GameState::loadProgress, 5);
    for (int32_t s = 0; s < SpriteLoading::kSpriteSlots; ++s)
        EXPECT_EQ(slot(s), nullptr) << "slot " << s;

    // Step numbers past the end only count.
    GameState::loadStep = 42;
    EXPECT_FALSE(LevelLoad::loadLevelStep());
    EXPECT_EQ(GameState::loadStep, 43);
    EXPECT_EQ(GameState::loadProgress, 6);
}

TEST_F(LevelLoadTest, RiderColoursGoToPalette1AndTheOpponentVariantsToPalette0)
{
    // Parts 0 and 3 get choices out of range (a damaged save): they are left alone.
    Career::riderChoices = IntArray::fillVarargs({ 99, 2, 3, -7, 5, 0, 1 });
    runLoad();
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    ASprite* rider = slot(17);
    ASSERT_NE(rider, nullptr);
    IntArray* painted = rider->getPalette(1);
    IntArray* variants = rider->getPalette(0);
    EXPECT_EQ(painted->get(partStart(2)), colourOption(2, 3)->get(0));
    EXPECT_EQ(painted->get(partStart(5)), colourOption(5, 0)->get(0));
    // The last variant (k = 2) shifts every choice by 4.
    EXPECT_EQ(variants->get(partStart(2)), colourOption(2, (3 + 4) % 6)->get(0));
    EXPECT_EQ(variants->get(partStart(6)), colourOption(6, (1 + 4) % 6)->get(0));
    // Part 0: 99 + 4 = 103, 1 modulo 6, in the variants; nothing in palette 1. Part 3: -7 + 2 + k
    // stays negative, so neither palette changes.
    EXPECT_EQ(variants->get(partStart(0)), colourOption(0, 1)->get(0));
    EXPECT_EQ(painted->get(partStart(0)), fileColour(1, partStart(0)));
    EXPECT_EQ(painted->get(partStart(3)), fileColour(1, partStart(3)));
    EXPECT_EQ(variants->get(partStart(3)), fileColour(0, partStart(3)));
}

TEST_F(LevelLoadTest, ClearingTheTrackTablesEmptiesEveryTableOfTheLoadedTrack)
{
    loadMenuSlots();
    runLoad();
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    ASSERT_GT(TrackTables::trackSegmentCount, 0);
    ASSERT_NE(TrackTables::segmentCurve.get(), nullptr);
    TrackTables::fogStart = 12;
    TrackTables::driftGripPercent = 40;

    TrackTables::clearTrackTables();
    EXPECT_EQ(TrackTables::trackSegmentCount, 0);
    EXPECT_EQ(TrackTables::segmentCurve.get(), nullptr);
    EXPECT_EQ(TrackTables::trackSceneParams.get(), nullptr);
    EXPECT_EQ(TrackTables::skyColour, 0);
    EXPECT_EQ(CachedFrames::textureTiles.get(), nullptr);
    // The tables whose empty value is not zero.
    EXPECT_EQ(TrackTables::trackMarkerSegment, -1);
    EXPECT_EQ(TrackTables::fogStart, TrackTables::kNoFog);
    EXPECT_EQ(TrackTables::driftGripPercent, TrackTables::kFullGrip);
}

TEST_F(LevelLoadTest, UnloadsKeepOnlyTheMenuSlotsAndReleaseTheRace)
{
    loadMenuSlots();
    runLoad();
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    ASprite* menuFont = SpriteLoading::fontAt(1);
    ObjectArray* records = Career::objectiveRecords;

    RaceUnload::unloadRace();
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    for (int32_t s = 0; s < SpriteLoading::kSpriteSlots; ++s)
        EXPECT_EQ(slot(s) != nullptr, s == 1 || s == 4 || s == 5 || s == 7) << "after the first stage, slot " << s;

    loadMenuSlots(); // the front end's slot 10 again
    RaceView::hudBanner = ASpriteInstance::create(); // a popup the race HUD left open
    ASSERT_NE(RaceView::hudBanner.get(), nullptr);
    // A row's draw lists with an entity left in them, as a race frame leaves them: the unload
    // empties each list before it lets the tables go.
    ObjectArray* drawLists[] = { RenderStatics::rowEntities, LevelLoad::rowDrawList2 };
    ObjectArray* firstRows[2] = {};
    Object* leftInRow = ObjectArray::create(1);
    ASSERT_NE(leftInRow, nullptr);
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_NE(drawLists[i], nullptr);
        firstRows[i] = static_cast<ObjectArray*>(drawLists[i]->get(0));
        ASSERT_NE(firstRows[i], nullptr);
        firstRows[i]->set(0, leftInRow);
    }
    // Every part's tables the unload lets go, one of each group the load made.
    using Table = const void* (*)();
    const std::pair<const char*, Table> released[] = {
        { "RenderStatics::rowHeading", [] { return static_cast<const void*>(RenderStatics::rowHeading.get()); } },
        { "RenderStatics::rowRightSide", [] { return static_cast<const void*>(RenderStatics::rowRightSide.get()); } },
        { "RenderStatics::trackTextureWidths", [] { return static_cast<const void*>(RenderStatics::trackTextureWidths.get()); } },
        { "RaceView::rowX", [] { return static_cast<const void*>(RaceView::rowX.get()); } },
        { "RaceView::rowDrop", [] { return static_cast<const void*>(RaceView::rowDrop.get()); } },
        { "LevelLoad::rowDrawCount2", [] { return static_cast<const void*>(LevelLoad::rowDrawCount2.get()); } },
        { "TrackTables::elementParamB", [] { return static_cast<const void*>(TrackTables::elementParamB.get()); } },
        { "TrackTables::cameraLiftByGear", [] { return static_cast<const void*>(TrackTables::cameraLiftByGear.get()); } },
        { "RaceSetup::rowProfileC", [] { return static_cast<const void*>(RaceSetup::rowProfileC.get()); } },
        { "LoadStatics::anim26", [] { return static_cast<const void*>(LoadStatics::anim26.get()); } },
        { "CachedFrames::textureSizes", [] { return static_cast<const void*>(CachedFrames::textureSizes.get()); } },
    };
    for (const auto& [name, table] : released)
        ASSERT_NE(table(), nullptr) << name << " before the unload";
    RaceUnload::resetRaceState();
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(firstRows[i]->get(0), nullptr) << "draw list " << i;
        EXPECT_EQ(drawLists[i]->get(0), nullptr) << "draw list " << i;
    }
    for (const auto& [name, table] : released)
        EXPECT_EQ(table(), nullptr) << name;
    for (int32_t s = 0; s < SpriteLoading::kSpriteSlots; ++s)
        EXPECT_EQ(slot(s) != nullptr, s == 1 || s == 4 || s == 7 || s == 10) << "after the second stage, slot " << s;
    EXPECT_EQ(SpriteLoading::fontAt(6), nullptr);
    EXPECT_EQ(SpriteLoading::fontAt(1), menuFont);
    for (int32_t id : { 2, 6, 7, 12, 15, 16, 17, 18, 19, 20, 21 })
        EXPECT_EQ(HalvixPlayer::soundData->get(id), nullptr) << "sound " << id;
    EXPECT_EQ(RaceStatics::player.get(), nullptr);
    EXPECT_EQ(RaceStatics::opponents.get(), nullptr);
    EXPECT_EQ(RaceStatics::trackObjects.get(), nullptr);
    EXPECT_EQ(cEntity::riderSprite.get(), nullptr);
    EXPECT_EQ(cEntity::shadowSprite.get(), nullptr);
    EXPECT_EQ(LoadStatics::anim25.get(), nullptr);
    EXPECT_EQ(SceneLayerStatics::skySprite.get(), nullptr);
    EXPECT_EQ(RenderStatics::rowSegment.get(), nullptr);
    EXPECT_EQ(LevelLoad::rowDrawList2.get(), nullptr);
    EXPECT_EQ(RaceSetup::rowProfileA.get(), nullptr);
    EXPECT_EQ(Particles::weatherX.get(), nullptr);
    EXPECT_EQ(Particles::weatherColour.get(), nullptr);
    EXPECT_EQ(Spray::sprayActive.get(), nullptr);
    EXPECT_EQ(Spray::spraySpeed.get(), nullptr);
    EXPECT_EQ(RaceView::hudBanner.get(), nullptr);
    EXPECT_EQ(TrackTables::segmentCurve.get(), nullptr);
    EXPECT_EQ(TrackTables::trackSceneParams.get(), nullptr);
    EXPECT_EQ(RenderStatics::trackTextureImage.get(), nullptr);
    EXPECT_EQ(CachedFrames::textureTiles.get(), nullptr);
    EXPECT_EQ(TrackTables::cameraDistanceByGear.get(), nullptr);
    EXPECT_EQ(TrackTables::surfaceColours.get(), nullptr);
    EXPECT_EQ(BuildDef::historyA.get(), nullptr);
    EXPECT_EQ(Career::objectiveRecords.get(), records) << "made once, kept";
}

TEST_F(LevelLoadTest, GameStates49And50RunTheLevelLoadAndTheSecondUnload)
{
    // The handlers as the frame loop runs them, painting into a back buffer.
    javax_microedition_lcdui_Image* screen = javax_microedition_lcdui_Image::createImage(640, 480);
    ASSERT_NE(screen, nullptr);
    GameState::currentGraphics = screen->getGraphics();
    GameState::setStateWithReturn(GameState::kStateLevelLoad, GameState::kStateMainMenu);
    int32_t frames = 0;
    while (GameState::loadStep != LevelLoad::kLastStep && frames < 1000) {
        StateMachine::runHandler(GameState::gameState);
        ASSERT_EQ(tolv::exceptionPending(), nullptr) << "step " << GameState::loadStep;
        ++frames;
    }
    EXPECT_EQ(GameState::gameState, GameState::kStateLevelLoad);
    EXPECT_EQ(GameState::loadStep, LevelLoad::kLastStep);
    EXPECT_EQ(GameState::loadProgress, 346);
    ASSERT_NE(slot(17), nullptr);

    GameState::setStateWithReturn(GameState::kStateLeaveRace, GameState::kStateMainMenu);
    StateMachine::runHandler(GameState::gameState);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(slot(17), nullptr);
    EXPECT_EQ(RaceStatics::player.get(), nullptr);
    EXPECT_EQ(GameState::gameState, GameState::kStateFrontEndLoad);
    EXPECT_EQ(GameState::returnState, GameState::kStateMainMenu);
    GameState::currentGraphics = nullptr;
}

TEST_F(LevelLoadTest, TwentyLoadAndUnloadCyclesEndWhereTheFirstEnded)
{
    loadMenuSlots();
    auto cycle = [this] {
        runLoad();
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        ASSERT_EQ(GameState::loadProgress, 346);
        RaceUnload::unloadRace();
        loadMenuSlots();
        RaceUnload::resetRaceState();
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        HalvixPlayer::ringCount->set(0, 0);
        ObjectManager::instance().gc(GcFlags::Force);
    };
    cycle();
    tolv::Runtime* runtime = tolv::Runtime::current();
    const int64_t objects = static_cast<int64_t>(runtime->objectsHeap().heapUsed());
    const int64_t movable = static_cast<int64_t>(runtime->movableHeap().heapUsed());
    // The same bodies do not always take the same bytes: a body placed in a free block that
    // would leave less than a block's minimum takes the whole of it, and the collector scans the
    // test's stack conservatively, so a stale word there can keep a small block alive for a
    // cycle. The figures move by a few hundred bytes from cycle to cycle, either way. A block
    // kept by every cycle only grows, so the least figure of the last five cycles is compared: it
    // has grown by 20 such blocks, where the noise of one cycle does not reach it. One level's
    // tables are hundreds of kilobytes.
    constexpr int64_t kScanNoise = 256;
    int64_t leastObjects = INT64_MAX;
    int64_t leastMovable = INT64_MAX;
    for (int32_t i = 0; i < 20; ++i) {
        cycle();
        if (i >= 15) {
            leastObjects = std::min(leastObjects, static_cast<int64_t>(runtime->objectsHeap().heapUsed()));
            leastMovable = std::min(leastMovable, static_cast<int64_t>(runtime->movableHeap().heapUsed()));
        }
    }
    EXPECT_LE(leastObjects - objects, kScanNoise);
    EXPECT_LE(leastMovable - movable, kScanNoise);
    // Every load saves the record. A save that fails is tried again by the next load, and the
    // first that goes through keeps the store and a copy of the record: more than a kilobyte
    // the first figures would lack.
    for (const std::string& line : m_log)
        EXPECT_EQ(line.find("the store failed"), std::string::npos) << line;
}

namespace {

// The demo archive the build makes, with the tables the game's static initialisers set.
class LevelLoadDemoTest : public LevelLoadTest {
protected:
    void SetUp() override
    {
        LevelLoadTest::SetUp();
        std::ifstream in(QM_DEMO_ARCHIVE, std::ios::binary);
        const std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(archive.empty()) << QM_DEMO_ARCHIVE << " has not been built";
        writeArchiveBytes(archive);
        const auto pool = tools::readConstants(tools::readArchiveEntry(archive, "/constants.bin"));
        for (int32_t n : { tolv::sc::kTextPack, tolv::sc::kSoundPack, tolv::sc::kRiderPack, tolv::sc::kTrackPack, tolv::sc::kSpritePack,
                           tolv::sc::kFontPack, tolv::sc::kTrackObjectPack, tolv::sc::kSubPackSeparator, game_test::kTextEncoding })
            setConstant(n, pool[static_cast<size_t>(n)]);
        TextPack::textEncoding = constant(game_test::kTextEncoding);
        GameTables::initSceneryTables();
        GameTables::initMenuTables();
        Career::initCareerTables();
        Career::objectiveRecords = nullptr;
    }
};

}

// Until every race sprite and the track-object pack are drawn, the load stops with the pack
// reader's line at the first entry the demo does not have yet; once they are, it finishes
// as a fixture load does.
TEST_F(LevelLoadDemoTest, LoadRunsAsFarAsTheDemoContentGoes)
{
    tolv::LogCapture log;
    for (int32_t track = 0; track < 4; ++track) {
        SceneSelection::selectedTrack = track;
        runLoad();
        if (tolv::exceptionPending()) {
            EXPECT_EQ(game_test::takePending(), tolv::exc::IOException) << "track " << track;
            const int32_t step = GameState::loadStep;
            const bool readsArt = step == 5 || step == 8 || step == 11 || step == 13 || (step >= 23 && step <= 28);
            EXPECT_TRUE(readsArt) << "track " << track << " stopped at step " << step << "\n" << log.text();
            EXPECT_TRUE(log.contains("no entry") || log.contains("missing resource")) << log.text();
            continue;
        }
        EXPECT_EQ(GameState::loadProgress, 346) << "track " << track;
        for (int32_t s : { 17, 19, 20, 21, 22, 25, 26, 27, 28 })
            EXPECT_NE(slot(s), nullptr) << "track " << track << " slot " << s;
        EXPECT_NE(SceneLayerStatics::skySprite.get(), nullptr) << "track " << track;
        EXPECT_TRUE(cached(22)) << "track " << track;
        EXPECT_FALSE(log.contains("refused")) << log.text();
        EXPECT_FALSE(log.contains("NullPointer")) << log.text();
        EXPECT_FALSE(log.contains("is not made")) << log.text();
    }
}
