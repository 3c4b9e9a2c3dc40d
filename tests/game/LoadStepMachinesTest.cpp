// The front-end load and the two reloads around the in-race menu: their step counts, what each
// run fills, that running again loads nothing twice, and that a failing step stays put.

#include "game/sprites/SpriteBlocks.h"
#include "game/race/cEntity.h"
#include "tests/game/LoaderFixture.h"

#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/RiderParams.h"
#include "game/machine/StateMachine.h"
#include "game/data/SceneSelection.h"
#include "game/sprites/ASpriteInstance.h"
#include "game/base/GameState.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/PackReader.h"
#include "game/base/TextPack.h"
#include "game/base/Util.h"
#include "game/data/LoadStatics.h"
#include "game/data/SpriteLoading.h"
#include "game/data/StartupLoads.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/machine/LoadStepMachines.h"
#include "game/machine/RaceUnload.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/render/SceneLayerStatics.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/SoftKeys.h"
#include "tools/formats/TextPack.h"

namespace {

class LoadStepMachinesTest : public LoaderTest {
protected:
    // Puts shared state in a known shape before each test: the player is set up for 22 sound ids,
    // matching the 22 sounds the archive holds. The selection picks track 0 and sky variant 1. The
    // rider goes in slot 17 and the shadow in slot 28. The archive gets 35 sprites. Later tests
    // change some of these and rely on the rest.
    void SetUp() override
    {
        LoaderTest::SetUp();
        HalvixPlayer::staticInit();
        HalvixPlayer::init(22);
        TextPack::textEncoding = constant(game_test::kTextEncoding);
        // Four sky ids taken from the 29..34 range, which writeArchiveWith builds with four
        // palettes, so a sky variant of 1 has a palette to build for.
        GameTables::skySpriteIds = IntArray::fillVarargs({ 29, 32, 31, 30 });
        SceneSelection::selectedTrack = 0;
        SceneSelection::skyVariant = 1;
        // These two slots are the ones the reload test checks for the rider (17) and the shadow
        // (28).
        LoadStatics::playerSpriteSlot = 17;
        RiderParams::shadowSpriteSlot = 28;
        Career::riderChoices = IntArray::fillVarargs({ 1, 2, 3, 4, 5, 0, 1 });
        SoftKeys::hudSprite = nullptr;
        // A Logo to SoundQuestion pair makes the front-end load behave as the first one, which
        // queues the menu music. The second test switches this to LeaveRace and Results to get the
        // after-race path.
        GameState::previousState = GameState::kStateLogo;
        GameState::returnState = GameState::kStateSoundQuestion;
        // With 35 sprites, every slot a machine asks for exists. The failing-step test rewrites
        // the archive with only 3.
        writeArchiveWith(35);
    }

    // Sprites 0..spriteCount-1 (two palettes each, sky sprites four), fonts, sounds and texts.
    void writeArchiveWith(int32_t spriteCount)
    {
        // Each sprite is a small three-image sprite stamped by meetSlot with its own index, so a
        // loaded slot can be matched to its archive entry.
        std::vector<std::vector<uint8_t>> sprites;
        for (int32_t i = 0; i < spriteCount; ++i)
            sprites.push_back(tools::sprite::writeSprite(meetSlot(smallSprite(i >= 29 && i <= 34 ? 4 : 2, 3), i)));
        tools::ArrayLayout shorts;
        shorts.width = 1;
        // Entry 0 of the font pack is a one-column short array; entries 1..5 are sprite blobs,
        // giving fonts that can build module caches.
        std::vector<std::vector<uint8_t>> fonts { tools::encodeArray(tools::SerialisedArray::shorts({ 1, 'A', 2 }), shorts) };
        for (int32_t i = 1; i <= 5; ++i)
            fonts.push_back(spriteBytes(6, 3));
        tools::PackWriter sounds;
        // Sound i carries format byte i and a one-byte body, except id 2.
        for (int32_t i = 0; i < 22; ++i)
            // Format 2 is MIDI, whose structure the loader checks: a one-byte stand-in gets format 0.
            sounds.add(static_cast<uint8_t>(i == 2 ? 0 : i), { static_cast<uint8_t>(i) });
        tools::PackWriter texts;
        // Three text packs, each with 300 one-character strings, all stored with format 0.
        for (int32_t t = 0; t < 3; ++t)
            texts.add(0, tools::writeTextPack(std::vector<tools::TextBytes>(300, std::vector<uint8_t> { 'x' })));
        tools::ArchiveWriter archive;
        addPack(archive, u"sprite.pk", packOf(sprites));
        addPack(archive, u"font.pk", packOf(fonts));
        addPack(archive, u"sound.pk", sounds.finish());
        addPack(archive, u"text.pk", texts.finish());
        writeArchive(archive);
    }

    // Runs a machine from step 0 until it reports done; the number of calls (capped).
    template<typename Machine>
    static int32_t runToEnd(Machine machine)
    {
        // Step 0 is forced so every run starts from the beginning. The result is N when the Nth
        // call reports done, and -N when the Nth call returns false with an exception pending. It
        // is 0 if 100 calls never finish. For example, a 22-step machine returns 23, since the
        // call made at step 22 only reports done.
        GameState::loadStep = 0;
        for (int32_t calls = 1; calls <= 100; ++calls) {
            if (machine())
                return calls;
            // Checked only after a false result, so a call that reports done counts as done
            // whatever is pending.
            if (tolv::exceptionPending())
                return -calls;
        }
        return 0;
    }

    // The number of commands queued on a player channel. Tests compare it with expected totals or
    // with a snapshot.
    static int32_t pendingCommands(int32_t channel) { return HalvixPlayer::ringCount->get(channel); }
};

}

// Steps 0..21 each return false and advance, and the 23rd call, at step 22, returns true without
// moving. Slots 0, 1, 6, 16 and 17 are never touched. The hud sprite is built and its palettes
// dropped, while slot 12, loaded without images, keeps its palettes.
TEST_F(LoadStepMachinesTest, FrontEndLoadFillsTheMenuSlotsFontsAndSoundsIn22Steps)
{
    EXPECT_EQ(runToEnd(LoadStepMachines::loadFrontEndStep), 23);
    EXPECT_EQ(GameState::loadStep, 22);
    for (int32_t s : { 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18 })
        EXPECT_NE(slot(s), nullptr) << "slot " << s;
    for (int32_t s : { 0, 1, 6, 16, 17 })
        EXPECT_EQ(slot(s), nullptr) << "slot " << s;
    ASSERT_NE(SoftKeys::hudSprite.get(), nullptr);
    EXPECT_NE(SoftKeys::hudSprite->getModuleCache(0, 0), nullptr);
    EXPECT_EQ(SoftKeys::hudSprite->palettes, nullptr);
    EXPECT_NE(slot(12)->palettes, nullptr) << "loaded without images: the source stays";
    EXPECT_EQ(slot(8)->palettes, nullptr);
    for (int32_t f : { 0, 1, 2 })
        EXPECT_NE(SpriteLoading::fontAt(f), nullptr) << "font " << f;
    EXPECT_NE(SpriteLoading::fontAt(2)->getModuleCache(0, 5), nullptr);
    for (int32_t id : { 0, 1, 8, 9, 10, 11, 13, 14 })
        EXPECT_NE(HalvixPlayer::soundData->get(id), nullptr) << "sound " << id;
    for (int32_t id : { 2, 6, 7, 12, 15 })
        EXPECT_EQ(HalvixPlayer::soundData->get(id), nullptr) << "sound " << id;
    // One command on channel 0 comes from the Logo to SoundQuestion setup of this first load.
    EXPECT_EQ(pendingCommands(0), 1) << "the menu music is prepared";
    // Done stays done.
    EXPECT_TRUE(LoadStepMachines::loadFrontEndStep());
    EXPECT_EQ(GameState::loadStep, 22);
}

// Pointer equality after the second run shows that surviving sprites and fonts are kept rather
// than reloaded. Slot 2 stays empty when the previous state is LeaveRace, and only the emptied
// font 0 is loaded again.
TEST_F(LoadStepMachinesTest, FrontEndLoadAgainKeepsWhatSurvivedAndSkipsSprite2AfterARace)
{
    ASSERT_EQ(runToEnd(LoadStepMachines::loadFrontEndStep), 23);
    ASprite* four = slot(4);
    ASprite* five = slot(5);
    ASprite* keys = SoftKeys::hudSprite;
    ASprite* font1 = SpriteLoading::fontAt(1);
    ASprite* font2 = SpriteLoading::fontAt(2);
    // A race emptied slot 2 and font 0; the load comes from the race unload's second stage and
    // returns to the results menu.
    SpriteLoading::freeSpriteSlot(2);
    LifecycleStatics::fonts->set(0, nullptr);
    GameState::previousState = GameState::kStateLeaveRace;
    GameState::returnState = GameState::kStateResults;
    // The first run already queued the menu music, so the check is against this snapshot and not
    // against zero.
    const int32_t before = pendingCommands(0);
    ASSERT_EQ(runToEnd(LoadStepMachines::loadFrontEndStep), 23);
    EXPECT_EQ(slot(2), nullptr);
    EXPECT_EQ(slot(4), four);
    EXPECT_EQ(slot(5), five);
    EXPECT_EQ(SoftKeys::hudSprite.get(), keys);
    EXPECT_EQ(SpriteLoading::fontAt(1), font1);
    EXPECT_EQ(SpriteLoading::fontAt(2), font2);
    EXPECT_NE(SpriteLoading::fontAt(0), nullptr) << "font 0 is loaded again";
    EXPECT_EQ(pendingCommands(0), before) << "no prepare for the results menu";
}

// With only sprites 0..2, steps 0..2 succeed. A failing call returns false, leaves loadStep at 3
// and leaves an IOException pending. takePending clears it, so the second attempt meets the same
// failure from the same step. Sprite 2, loaded before the failure, stays in its slot both times.
TEST_F(LoadStepMachinesTest, AFailingStepKeepsItsStepAndItsException)
{
    writeArchiveWith(3); // sprites 0..2: step 3 loads sprite 2, then fails on sprite 3
    GameState::loadStep = 0;
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_FALSE(LoadStepMachines::loadFrontEndStep());
    // Nothing must be pending after the three good steps, or the later check could not tell which
    // call raised the exception.
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    ASSERT_EQ(GameState::loadStep, 3);
    for (int32_t attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(LoadStepMachines::loadFrontEndStep());
        EXPECT_EQ(game_test::takePending(), tolv::exc::IOException);
        EXPECT_EQ(GameState::loadStep, 3);
        EXPECT_NE(slot(2), nullptr);
        EXPECT_EQ(slot(3), nullptr);
    }
}

// Step 40 is past the end of all three machines (22, 10 and 15 steps). Such a call only increments
// loadStep and returns false, with no exception and no slot loaded.
TEST_F(LoadStepMachinesTest, StepsOutsideTheRangeOnlyAdvance)
{
    for (auto machine : { &LoadStepMachines::loadFrontEndStep, &LoadStepMachines::reloadSpritesStep, &LoadStepMachines::reloadPlayerSpritesStep }) {
        GameState::loadStep = 40;
        EXPECT_FALSE(machine());
        EXPECT_EQ(GameState::loadStep, 41);
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
    }
    for (int32_t s = 0; s < SpriteLoading::kSpriteSlots; ++s)
        EXPECT_EQ(slot(s), nullptr);
}

// Sets up the slots a race leaves behind. reloadSpritesStep then takes 10 steps and reports done
// on the 11th call. It frees those slots and clears anim25, and it loads menu slots 4, 8 and 15,
// building sprite 8 only for palette 1. It queues one command each on channels 0 and 1.
TEST_F(LoadStepMachinesTest, ReloadsSwapTheRaceSpritesAndBackWithTheRiderColours)
{
    // What a race leaves: the rider, shadow, 21, 22, 25, 26 and the sky; the menu sprites gone.
    PackReader::packOpen(constant(tolv::sc::kSpritePack));
    for (int32_t s : { 17, 28, 21, 22, 25, 26, 29 })
        SpriteLoading::loadSpriteSlot(s, false);
    // anim25 points at slot 25 so the test can see the reload drop it.
    LoadStatics::anim25 = ASpriteInstance::create();
    LoadStatics::anim25->sprite = slot(25);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);

    EXPECT_EQ(runToEnd(LoadStepMachines::reloadSpritesStep), 11);
    EXPECT_EQ(GameState::loadStep, 10);
    for (int32_t s : { 17, 28, 21, 22, 25, 26, 29 })
        EXPECT_EQ(slot(s), nullptr) << "slot " << s;
    EXPECT_EQ(LoadStatics::anim25.get(), nullptr);
    for (int32_t s : { 4, 8, 15 })
        ASSERT_NE(slot(s), nullptr) << "slot " << s;
    EXPECT_NE(slot(8)->getModuleCache(0, 1), nullptr) << "sprite 8 is built for palette 1";
    EXPECT_EQ(slot(8)->getModuleCache(0, 0), nullptr);
    EXPECT_EQ(pendingCommands(0), 1);
    EXPECT_EQ(pendingCommands(1), 1);

    // Running it again loads nothing twice.
    ASprite* four = slot(4);
    // The same pointer in slot 4 after a second run shows the reload skips slots that are already
    // filled.
    EXPECT_EQ(runToEnd(LoadStepMachines::reloadSpritesStep), 11);
    EXPECT_EQ(slot(4), four);

    // The race set-up at its end places the player and sets the opponent count.
    RaceStatics::player = cEntity::create(cEntity::kPlayer);
    RaceProgressStatics::opponentCount = 0;
    EXPECT_EQ(runToEnd(LoadStepMachines::reloadPlayerSpritesStep), 16);
    EXPECT_EQ(GameState::loadStep, 15);
    EXPECT_EQ(RaceProgressStatics::opponentCount, 5) << "the race is set up";
    for (int32_t s : { 4, 8, 10, 15 })
        EXPECT_EQ(slot(s), nullptr) << "slot " << s;
    ASprite* rider = slot(17);
    ASSERT_NE(rider, nullptr);
    EXPECT_EQ(cEntity::riderSprite.get(), rider);
    EXPECT_EQ(rider->getCurrentPalette(), 1);
    // The chosen colours are in palette 1, the one the rider is painted with.
    IntArray* part3 = static_cast<IntArray*>(static_cast<ObjectArray*>(Util::colourOptions->get(3))->get(4));
    EXPECT_EQ(rider->getPalette(1)->get(6), part3->get(0));
    EXPECT_NE(rider->getPalette(0)->get(6), part3->get(0));
    ASSERT_NE(cEntity::shadowSprite.get(), nullptr);
    EXPECT_EQ(cEntity::shadowSprite.get(), slot(28));
    EXPECT_EQ(cEntity::shadowSprite->palettes, nullptr);
    for (int32_t s : { 21, 22, 25, 26 })
        EXPECT_NE(slot(s), nullptr) << "slot " << s;
    ASSERT_NE(LoadStatics::anim21.get(), nullptr);
    EXPECT_EQ(LoadStatics::anim21->sprite, slot(21));
    EXPECT_EQ(LoadStatics::anim25->sprite, slot(25));
    EXPECT_EQ(LoadStatics::anim26->sprite, slot(26));
    ASSERT_NE(SceneLayerStatics::skySprite.get(), nullptr);
    EXPECT_NE(SceneLayerStatics::skySprite->getModuleCache(0, 1), nullptr) << "the sky is built for its variant";
    EXPECT_EQ(SceneLayerStatics::skySprite->getModuleCache(0, 0), nullptr);

    // A second run keeps the rider and shadow sprites by pointer, yet still runs the race set-up.
    ASprite* shadow = slot(28);
    RaceProgressStatics::opponentCount = 0;
    EXPECT_EQ(runToEnd(LoadStepMachines::reloadPlayerSpritesStep), 16);
    EXPECT_EQ(slot(17), rider);
    EXPECT_EQ(slot(28), shadow);
    EXPECT_EQ(RaceProgressStatics::opponentCount, 5) << "the race is set up again";
}

// All 35 sprites and six sounds are loaded first. The unload keeps only slots 1, 4, 5 and 7. It
// frees every sound loaded here except id 2 and queues two commands on channel 0.
TEST_F(LoadStepMachinesTest, UnloadRaceKeepsTheMenuSlotsAndFreesTheFrontEndSounds)
{
    PackReader::packOpen(constant(tolv::sc::kSpritePack));
    for (int32_t s = 0; s < 35; ++s)
        SpriteLoading::loadSpriteSlot(s, false);
    for (int32_t id : { 0, 1, 2, 8, 13, 14 })
        StartupLoads::loadSound(id);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    // A non-null versionChars makes its clearing by unloadRace observable.
    FrontEndStatics::versionChars = CharArray::create(3);
    RaceUnload::unloadRace();
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    for (int32_t s = 0; s < SpriteLoading::kSpriteSlots; ++s) {
        const bool kept = s == 1 || s == 4 || s == 5 || s == 7;
        EXPECT_EQ(slot(s) != nullptr, kept) << "slot " << s;
    }
    for (int32_t id : { 0, 1, 8, 13, 14 })
        EXPECT_EQ(HalvixPlayer::soundData->get(id), nullptr) << "sound " << id;
    EXPECT_NE(HalvixPlayer::soundData->get(2), nullptr);
    EXPECT_EQ(pendingCommands(0), 2) << "a stop and a free on the music channel";
    EXPECT_EQ(FrontEndStatics::versionChars.get(), nullptr);

    // leaveRace is expected to drop this buffer, and the decode and scratch buffers too.
    LifecycleStatics::argbBuffer = IntArray::create(16);
    RaceUnload::leaveRace();
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(LifecycleStatics::argbBuffer.get(), nullptr);
    EXPECT_EQ(ASprite::decodeBuffer.get(), nullptr);
    EXPECT_EQ(SpriteBlocks::scratchPixels.get(), nullptr);
}
