// Loading sprites and fonts from the open pack: the palette loop with its alpha modes, building
// and dropping source data, the slot tables, the shared character map, and the rider colour
// choices written into palettes.

#include "tests/game/LoaderFixture.h"

#include "game/base/PackReader.h"
#include "game/base/Util.h"
#include "game/data/SpriteLoading.h"
#include "game/sprites/ASprite.h"

#include <functional>
#include <set>

namespace {

class SpriteLoadingTest : public LoaderTest {
protected:
    // The loader's workings on a pack whose entries it takes as they are: the track-object pack.
    // (Entries of the sprite pack are held to their slot's needs, which these small sprites do
    // not meet: tests/game/DamagedAssetTest.cpp covers that.)
    void writeSpritePack(const std::vector<std::vector<uint8_t>>& entries, const std::u16string& name = u"object.pk",
                         int32_t pack = tolv::sc::kTrackObjectPack)
    {
        // Builds an archive holding one pack under the given name, writes it and opens the pack by
        // its constant; the test stops if opening left an exception pending.
        tools::ArchiveWriter archive;
        addPack(archive, name, packOf(entries));
        writeArchive(archive);
        PackReader::packOpen(constant(pack));
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
    }

    // Palette p counts as built when module 0 has an image cached for it.
    static std::set<int32_t> builtPalettes(ASprite* sprite, int32_t palettes)
    {
        std::set<int32_t> built;
        for (int32_t p = 0; p < palettes; ++p)
            if (sprite->getModuleCache(0, p))
                built.insert(p);
        return built;
    }
};

}

TEST_F(SpriteLoadingTest, PaletteLoopTreatsTheMaskedPalettesBelowTheLimit)
{
    struct Case {
        const char* name;
        int32_t palettes;
        int32_t mask;
        int32_t alphaMode;
        std::set<int32_t> treated;
    };
    const Case cases[] = {
        { "every palette", 3, 0xFFFF, 0, { 0, 1, 2 } },
        { "alpha mode 2 keeps the last palette as alpha palette", 3, 0xFFFF, 2, { 0, 1 } },
        { "a mask above the palettes treats nothing", 2, 1 << 2, 0, {} },
        { "mask 0 treats nothing", 3, 0, 0, {} },
        { "holes in the mask are skipped", 3, 0x5, 0, { 0, 2 } },
        { "alpha mode 2 with one palette treats nothing", 1, 0xFFFF, 2, {} },
    };
    // Case i's sprite is entry i of the pack, so the loop below loads entry i with case i's mask
    // and alpha mode.
    std::vector<std::vector<uint8_t>> entries;
    for (const Case& c : cases)
        entries.push_back(spriteBytes(c.palettes));
    writeSpritePack(entries);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        ASprite* s = SpriteLoading::loadSprite(static_cast<int32_t>(i), c.mask, c.alphaMode, 0, 0, -1, true, false, false);
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        ASSERT_NE(s, nullptr);
        // The mask picks palettes by bit: 0x5 picks 0 and 2, bit 2 with two palettes picks none,
        // and alpha mode 2 leaves out the last palette.
        EXPECT_EQ(builtPalettes(s, c.palettes), c.treated);
        if (c.alphaMode == 2) {
            // The alpha of each treated palette's visible colours is the red of the last palette.
            const int32_t lastRed = 0x40 + c.palettes - 1;
            for (int32_t p = 0; p < c.palettes; ++p) {
                // jushr is an unsigned shift, so the top byte reads 0..255 with no sign.
                const int32_t alpha = tolv::jushr(s->getPalette(p)->get(5), 24);
                EXPECT_EQ(alpha, c.treated.count(p) ? lastRed : 0xFF) << "palette " << p;
            }
        }
    }
}

TEST_F(SpriteLoadingTest, AlphaModeOneSetsTheAlphaOfTheTreatedPalettes)
{
    writeSpritePack({ spriteBytes(2) });
    // Mask 0x2 treats only palette 1, setting alpha from 0x30 under kAlphaSet.
    ASprite* s = SpriteLoading::loadSprite(0, 0x2, SpriteLoading::kAlphaSet, 0x30, 0, -1, false, false, false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(tolv::jushr(s->getPalette(0)->get(3), 24), 0xFF);
    EXPECT_NE(tolv::jushr(s->getPalette(1)->get(3), 24), 0xFF);
    // Colour 0 keeps the transparent key rather than taking the set alpha.
    EXPECT_EQ(s->getPalette(1)->get(0), static_cast<int32_t>(tools::sprite::kTransparent)) << "the key stays";
}

TEST_F(SpriteLoadingTest, BuildAndFreeDropTheSourceEvenWithoutAPalette)
{
    writeSpritePack({ spriteBytes(2), spriteBytes(2) });
    // Entry 0 with every palette and no dropping keeps palettes and pixel data.
    ASprite* kept = SpriteLoading::loadSprite(0, 0xFFFF, 0, 0, 0, -1, true, false, false);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept->palettes, nullptr);
    EXPECT_TRUE(kept->hasModuleData());
    // Entry 1 with mask 0 and dropping asked for loses palettes and pixel data though no palette
    // image was built.
    ASprite* dropped = SpriteLoading::loadSprite(1, 0, 0, 0, 0, -1, true, true, false);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->palettes, nullptr);
    EXPECT_FALSE(dropped->hasModuleData());
    EXPECT_TRUE(builtPalettes(dropped, 2).empty());
}

TEST_F(SpriteLoadingTest, WrappersFillTheirTables)
{
    writeSpritePack({ spriteBytes(1), spriteBytes(2), spriteBytes(3) });
    ASprite* a = SpriteLoading::loadSpriteSlot(0, true);
    ASprite* b = SpriteLoading::loadSpriteSlotAlpha(1, true);
    ASprite* t = SpriteLoading::loadTrackSprite(2, false);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(slot(0), a);
    EXPECT_EQ(slot(1), b);
    EXPECT_EQ(SpriteLoading::trackSpriteAt(2), t);
    EXPECT_NE(a->getModuleCache(0, 0), nullptr);
    EXPECT_EQ(a->palettes, nullptr) << "built and dropped";
    EXPECT_NE(t->palettes, nullptr) << "not built: the source stays";
    SpriteLoading::freeSpriteSlot(0);
    SpriteLoading::freeSpriteSlot(37); // outside the table: nothing
    // Empties track sprite 2, as the check after it shows.
    SpriteLoading::clearSpriteSlot(2);
    EXPECT_EQ(slot(0), nullptr);
    EXPECT_EQ(SpriteLoading::trackSpriteAt(2), nullptr);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

TEST_F(SpriteLoadingTest, MissingEntryLeavesTheSlotAndTheExceptionPending)
{
    writeSpritePack({ spriteBytes(1) });
    ASprite* before = SpriteLoading::loadTrackSprite(0, false);
    ASSERT_NE(before, nullptr);
    // The pack holds only entry 0, so entries 5 and 9 are missing.
    SpriteLoading::loadSpriteSlot(5, true);
    // Each miss leaves an IOException pending and the table as it was: slot 5 empty, track sprite
    // 0 the same object loaded before.
    EXPECT_EQ(game_test::takePending(), tolv::exc::IOException);
    EXPECT_EQ(slot(5), nullptr);
    SpriteLoading::loadTrackSprite(9, false);
    EXPECT_EQ(game_test::takePending(), tolv::exc::IOException);
    EXPECT_EQ(SpriteLoading::trackSpriteAt(0), before);
}

TEST_F(SpriteLoadingTest, EmptyOrDamagedEntryGivesAnEmptySpriteAndALogLine)
{
    std::vector<uint8_t> damaged = spriteBytes(1);
    // Half the bytes of a one-palette sprite; entry 0 has no bytes at all.
    damaged.resize(damaged.size() / 2);
    writeSpritePack({ {}, damaged });
    tolv::LogCapture log;
    for (int32_t id : { 0, 1 }) {
        ASprite* s = SpriteLoading::loadTrackSprite(id, true);
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        ASSERT_NE(s, nullptr);
        // A stand-in of one frame that draws nothing takes the refused sprite's place.
        EXPECT_TRUE(s->isLoaded());
        EXPECT_EQ(s->getFrameCount(), 1);
        EXPECT_EQ(s->getFrameWidth(0), 0);
        EXPECT_TRUE(SpriteLoading::lastLoadWasStandIn);
    }
    // Each log line names the entry and the pack it came from.
    EXPECT_TRUE(log.contains("entry 0 of /object.pk is empty; the sprite is refused and draws nothing")) << log.text();
    EXPECT_TRUE(log.contains("entry 1 of /object.pk: damaged at offset 0")) << log.text();
}

TEST_F(SpriteLoadingTest, FontTakesTheSharedCharacterMapOfEntryZero)
{
    tools::ArrayLayout shorts;
    shorts.width = 1;
    // One bucket holding 'A' -> frame 2.
    const auto map = tools::encodeArray(tools::SerialisedArray::shorts({ 1, 'A', 2 }), shorts);
    // A font of two frames, without the map's frame 2, whose frame 0 holds two frame modules: its
    // third metric is frame 1's first frame module.
    tools::sprite::Sprite twoFrames = smallSprite(6, 2);
    // Frame 0 gets two frame modules and frame 1's first frame module moves to y 9.
    twoFrames.frames[0].parts.resize(2);
    twoFrames.frames[1].parts[0].y = 9;
    tools::ArchiveWriter archive;
    addPack(archive, u"font.pk", packOf({ map, spriteBytes(6, 3), spriteBytes(6, 3), tools::sprite::writeSprite(twoFrames) }));
    writeArchive(archive);
    PackReader::packOpen(constant(tolv::sc::kFontPack));
    // Entry 1 goes to font slot 2 and entry 2 to slot 0, as the fontAt checks show.
    SpriteLoading::loadFont(1, 2);
    SpriteLoading::loadFont(2, 0);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    ASprite* font = SpriteLoading::fontAt(2);
    ASSERT_NE(font, nullptr);
    // Entry 0 holds the map, which each loaded font answers from.
    EXPECT_EQ(font->mapChar(u'A'), 2);
    EXPECT_EQ(SpriteLoading::fontAt(0)->mapChar(u'A'), 2) << "every font shares the map";
    SpriteLoading::loadFont(3, 1);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_FALSE(SpriteLoading::lastLoadWasStandIn) << "the font is read as it stands";
    ASprite* small = SpriteLoading::fontAt(1);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->mapChar(u'A'), 2) << "the map is every font's, frames it lacks and all";
    EXPECT_EQ((std::vector<int32_t> { small->fontHeight, small->lineSpacing }), (std::vector<int32_t> { 4, 5 }));
    EXPECT_NE(font->palettes, nullptr) << "a font is loaded without images";
    // Builds palettes 0 through 5 of font slot 2, after which its source palettes are dropped.
    SpriteLoading::buildFont(2, 0, 5);
    for (int32_t p = 0; p <= 5; ++p)
        EXPECT_NE(font->getModuleCache(0, p), nullptr) << p;
    EXPECT_EQ(font->palettes, nullptr);
}

TEST_F(SpriteLoadingTest, AFrameOfNoTimeKeepsTheSpriteInItsSlot)
{
    // The rider, the score burst, the objective pop-up, the balance warning and the result
    // banner, each as its slot reads it, with a frame of 0 ticks in animation 0: every player
    // passes such a frame in the same step.
    const int32_t slots[] = { 17, 21, 25, 26, 27 };
    // 28 entries so that index 27 exists; entries for the other slots stay empty.
    std::vector<std::vector<uint8_t>> entries(28);
    for (int32_t n : slots) {
        tools::sprite::Sprite s = meetSlot(smallSprite(1), n);
        // Animation 0 gains a frame showing frame 1 for 0 ticks.
        s.anims[0].frames.push_back({ 1, 0, 0, 0, 0 });
        entries[static_cast<size_t>(n)] = tools::sprite::writeSprite(s);
    }
    writeSpritePack(entries, u"sprite.pk", tolv::sc::kSpritePack);
    for (int32_t n : slots) {
        SCOPED_TRACE(n);
        ASprite* s = SpriteLoading::loadSpriteSlot(n, true);
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(SpriteLoading::lastLoadWasStandIn);
        // The zero-tick frame is kept: two frames, the second of time 0.
        EXPECT_EQ(s->getAFrameCount(0), 2);
        EXPECT_EQ(s->getAFrameTime(0, 1), 0);
    }
}

TEST_F(SpriteLoadingTest, ASpriteShortOfWhatIsGuardedWhereItIsUsedKeepsItsSlot)
{
    // A palette the sprite lacks is never selected, a colour past its palette never written, a
    // cached frame that does not fit stays empty: none of them reaches outside the sprite.
    struct Case {
        int32_t slot;
        std::function<void(tools::sprite::Sprite&)> change;
        const char* what;
    };
    const Case cases[] = {
        { 8, [](tools::sprite::Sprite& s) { s.palettes.resize(1); }, "the category icons in one palette of three" },
        { 18, [](tools::sprite::Sprite& s) { s.palettes[0].resize(20); }, "the rider of the choice screen with 20 colours of 28" },
        { 17, [](tools::sprite::Sprite& s) { s.frames[13].parts[0].x = 300; }, "the rider with a pose too wide to cache" },
    };
    // 19 entries so that slot 18 exists.
    std::vector<std::vector<uint8_t>> entries(19);
    for (const Case& c : cases) {
        tools::sprite::Sprite s = meetSlot(smallSprite(1), c.slot);
        c.change(s);
        entries[static_cast<size_t>(c.slot)] = tools::sprite::writeSprite(s);
    }
    writeSpritePack(entries, u"sprite.pk", tolv::sc::kSpritePack);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASprite* s = SpriteLoading::loadSpriteSlot(c.slot, true);
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        ASSERT_NE(s, nullptr);
        // None of the changes makes the slot fall back: the sprite is read as written.
        EXPECT_FALSE(SpriteLoading::lastLoadWasStandIn);
    }
}

TEST_F(SpriteLoadingTest, SlotBookkeepingStaysInsideItsTables)
{
    // Fresh tables of 37 slots, 37 alpha values and 148 track sprites replace the loader's own.
    SpriteLoading::spriteNeeded = BoolArray::create(37);
    SpriteLoading::spriteAlpha = IntArray::create(37);
    SpriteLoading::trackSpriteUsed = BoolArray::create(148);
    SpriteLoading::spriteAlpha->set(25, 0x80);
    // Marking slot 25 loaded sets its needed flag and clears the 0x80 set just before.
    SpriteLoading::markSlotLoaded(25);
    EXPECT_TRUE(SpriteLoading::spriteNeeded->get(25));
    EXPECT_EQ(SpriteLoading::spriteAlpha->get(25), 0);
    // -1 and 148 lie just outside the 148-entry table and must be ignored; 147 is its last index.
    for (int32_t id : { -1, 148 })
        SpriteLoading::markTrackSpriteUsed(id);
    SpriteLoading::markTrackSpriteUsed(147);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    int32_t used = 0;
    for (int32_t i = 0; i < 148; ++i)
        used += SpriteLoading::trackSpriteUsed->get(i) ? 1 : 0;
    EXPECT_EQ(used, 1);
    EXPECT_TRUE(SpriteLoading::trackSpriteUsed->get(147));
}

TEST_F(SpriteLoadingTest, ColourChoicesWriteTheirPartAndSkipWhatDoesNotFit)
{
    writeSpritePack({ spriteBytes(2), tools::sprite::writeSprite([] {
                         auto s = smallSprite(1);
                         s.palettes[0].resize(20); // part 5 (24..27) and part 2 past 19 do not fit
                         return s;
                     }()) });
    // Loading without building keeps the palettes to write into: slot 0 has two palettes, slot 1
    // one palette of 20 colours.
    ASprite* rider = SpriteLoading::loadSpriteSlot(0, false);
    ASprite* short20 = SpriteLoading::loadSpriteSlot(1, false);
    ASSERT_NE(rider, nullptr);
    ASSERT_NE(short20, nullptr);
    // A copy of palette p of s, for comparison after later writes.
    auto snapshot = [](ASprite* s, int32_t p) {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < s->getPalette(p)->count(); ++i)
            v.push_back(s->getPalette(p)->get(i));
        return v;
    };
    const auto before0 = snapshot(rider, 0), before1 = snapshot(rider, 1);

    // Part 3 (palette indexes 6..13), choice 4, into palette 1.
    SpriteLoading::applyColourChoice(0, 3, 4, 1);
    auto after1 = snapshot(rider, 1);
    // colourOptions holds for each part its choices, each an IntArray of that part's colours;
    // choice 4 of part 3 fills indexes 6..13 in order.
    IntArray* chosen = static_cast<IntArray*>(static_cast<ObjectArray*>(Util::colourOptions->get(3))->get(4));
    for (int32_t i = 0; i < 32; ++i) {
        if (i >= 6 && i <= 13)
            EXPECT_EQ(after1[size_t(i)], chosen->get(i - 6)) << i;
        else
            EXPECT_EQ(after1[size_t(i)], before1[size_t(i)]) << i;
    }
    EXPECT_EQ(snapshot(rider, 0), before0);

    // Out of range: part, choice, palette, slot; an empty slot.
    const int32_t bad[][4] = { { 0, 7, 0, 0 }, { 0, -1, 0, 0 }, { 0, 0, 6, 0 }, { 0, 0, -1, 0 }, { 0, 0, 0, 2 }, { 0, 0, 0, -1 },
                               { 37, 0, 0, 0 }, { -1, 0, 0, 0 }, { 5, 0, 0, 0 } };
    // Each row is out of range in one argument, or names the empty slot 5; none may write or
    // raise.
    for (const auto& b : bad)
        SpriteLoading::applyColourChoice(b[0], b[1], b[2], b[3]);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(snapshot(rider, 0), before0);
    // Both palettes are as they were after the one good call.
    EXPECT_EQ(snapshot(rider, 1), after1);

    // A palette too short for part 2 (18..22) takes the colours that fit and no more.
    const auto shortBefore = snapshot(short20, 0);
    SpriteLoading::applyColourChoice(1, 2, 1, 0);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    auto shortAfter = snapshot(short20, 0);
    // Choice 1 of part 2, whose first two colours land at indexes 18 and 19.
    IntArray* part2 = static_cast<IntArray*>(static_cast<ObjectArray*>(Util::colourOptions->get(2))->get(1));
    EXPECT_EQ(shortAfter[18], part2->get(0));
    EXPECT_EQ(shortAfter[19], part2->get(1));
    // The palette is not lengthened to fit the part.
    EXPECT_EQ(shortAfter.size(), 20u);
    EXPECT_EQ(shortAfter[17], shortBefore[17]);
}

TEST_F(SpriteLoadingTest, RiderColoursGivePartPItsChoiceAndSkipNegativeChoices)
{
    writeSpritePack({ spriteBytes(2) });
    ASprite* rider = SpriteLoading::loadSpriteSlot(0, false);
    ASSERT_NE(rider, nullptr);
    std::vector<int32_t> before;
    for (int32_t i = 0; i < 32; ++i)
        before.push_back(rider->getPalette(0)->get(i));
    // Every choice -1: nothing is written.
    SpriteLoading::applyRiderColours(-1, -1, -1, -1, -1, -1, -1, 0, 0);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_EQ(rider->getPalette(0)->get(i), before[size_t(i)]);

    // c1, c0, c3, c4, c2, c6, c5: part p gets choice p + 0 (only part 6 left out).
    SpriteLoading::applyRiderColours(1, 0, 3, 4, 2, -1, 5, 0, 0);
    for (int32_t part = 0; part < 7; ++part) {
        // colourFirstIndex and colourCount give each part's first palette index and how many
        // colours it has.
        const int32_t first = Util::colourFirstIndex->get(part);
        // Part 6 got -1, so its colours are compared with the palette from before.
        IntArray* colours = static_cast<IntArray*>(static_cast<ObjectArray*>(Util::colourOptions->get(part))->get(part == 6 ? 0 : part));
        for (int32_t k = 0; k < Util::colourCount->get(part); ++k) {
            const int32_t expected = part == 6 ? before[size_t(first + k)] : colours->get(k);
            EXPECT_EQ(rider->getPalette(0)->get(first + k), expected) << "part " << part << " colour " << k;
        }
    }
}
