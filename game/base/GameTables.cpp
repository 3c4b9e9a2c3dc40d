/*
 * Fills the statics that GameTables declares with fixed tables and start values, one init step per
 * group. Each step replaces its arrays with new ones built from literal numbers, using the row
 * builders or the two local helpers below. Order matters between steps: initTextTables sets the
 * screen size that initBackBuffer reads, so it must run first. A table of several dimensions is an
 * array of row arrays, and an allocation that fails leaves a null where that table would be.
 */
#include "game/base/GameTables.h"

#include "game/base/CareerTables.h"
#include "game/base/KeyInput.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/SoundSettings.h"
#include "game/base/TableBuilders.h"
#include "game/base/StreamReaders.h"
#include "game/base/TextPack.h"
#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "runtime/JavaMath.h"

using namespace game_tables;

namespace {

// A table of int rows from a fixed two-dimensional array.
template<size_t Rows, size_t Columns>
ObjectArray* rowsOf(const int32_t (&values)[Rows][Columns])
{
    // The table takes its row count from the array's compile-time shape and each row takes its
    // column count, so the objective tables get their size from the CareerTables arrays without
    // counts written here.
    ObjectArray* table = ObjectArray::create(static_cast<int32_t>(Rows));
    if (!table)
        return nullptr;
    for (size_t r = 0; r < Rows; ++r) {
        IntArray* row = IntArray::create(static_cast<int32_t>(Columns));
        // A failed row allocation gives up on the whole table and returns null, rather than
        // returning a table with missing rows.
        if (!row)
            return nullptr;
        for (size_t c = 0; c < Columns; ++c)
            row->set(static_cast<int32_t>(c), values[r][c]);
        table->set(static_cast<int32_t>(r), row);
    }
    return table;
}

// Each row is a new String array of rowLength empty entries, which the text loader fills in later.
ObjectArray* stringRows(int32_t rowCount, int32_t rowLength)
{
    ObjectArray* table = ObjectArray::create(rowCount);
    if (!table)
        return nullptr;
    for (int32_t i = 0; i < rowCount; ++i)
        table->set(i, ObjectArray::create(String::kClassId, rowLength));
    return table;
}

}

// hudGaugeSteps shifts each millisecond count left by 12 and divides it by 1000. So 250 gives
// 1024, 1000 gives 4096, and 200 gives 819, because the division drops the fraction.
void GameTables::initTextTables()
{
    // The screen size is set first, because initBackBuffer sizes the back buffer from it.
    LifecycleStatics::setScreenSize(640, 480);
    // Milliseconds in fixed-point seconds.
    hudGaugeSteps = ints({ tolv::jdiv(tolv::jshl(250, 12), 1000), tolv::jdiv(tolv::jshl(1000, 12), 1000), tolv::jdiv(tolv::jshl(200, 12), 1000) });
    TextPack::initTextEncoding();
    StreamReaders::restartByteCount();
    // Seven rows of two text ids; loadingHints below has the same 7 x 2 shape, one String slot per
    // id.
    loadingHintIds = rows({ { 51, 52 }, { 53, 54 }, { 55, 56 }, { 57, 58 }, { 57, 59 }, { 57, 60 }, { 61, 62 } });
    loadingHints = stringRows(7, 2);
    loadingTips = rows({ { 62, 63 }, { 64, 65 }, { 64, 66 }, { 64, 67 }, { 64, 68 }, { 69, 70 }, { 71, 72 } });
    // Equal to the seven rows of loadingTips above.
    loadingTipCount = 7;
    // Ten zeros, which showDescription later replaces with another object.
    descriptionLines = IntArray::create(10);
}

// Most tables here have four rows or entries, one for each of the four tracks the header indexes
// them by; each weatherColours row has three entries, like weatherGreys.
void GameTables::initSceneryTables()
{
    trackSkyColours = rows({ { 0x1898F0, 0xE09868, 0x7E8282, 0x0C2F64 },
                             { 0x89B7FF, 0xFFD189, 0xBBC1CB, 0x4E6992 },
                             { 0x1D3EB3, 0xB74F1A, 0x686868, 0x091336 },
                             { 0x173F97, 0x73414E, 0x52555B, 0x001D5E } });
    sceneColours = ints({ 0x87B7FF, 0xD3A284, 0xA4AFBF, 0x4C7CB8 });
    terrainColours = ints({ 0x000000, 0xE7C7B1, 0xD2DBE2, 0x576E88 });
    colourList = ints({ 0xBDCEDA, 0xD2C4BD, 0xC1C1C1, 0x939BAA });
    skySpriteIds = ints({ 29, 32, 31, 30 });
    // Each route row has six entries, and every entry lies within 0 to 3.
    routeLightingVariants = rows({ { 0, 3, 1, 0, 3, 2 }, { 3, 0, 1, 1, 2, 3 }, { 2, 3, 1, 0, 1, 2 }, { 3, 1, 0, 0, 2, 3 } });
    routeTableB = rows({ { 1, 1, 1, 1, 1, 1 }, { 0, 1, 1, 1, 1, 1 }, { 1, 1, 1, 1, 1, 1 }, { 0, 1, 1, 1, 1, 1 } });
    weatherColours = rows({ { 0xFFFFFF, 0xCCFFFF, 0x99FFFF },
                            { 0xFFFFFF, 0xFFF3DF, 0xEDD0B0 },
                            { 0xFFFFFF, 0xDCECF4, 0xC1D4D4 },
                            { 0xE9E9E9, 0xC6E7F8, 0xA0CBE5 } });
    weatherGreys = ints({ 0xCFCFCF, 0x8F8F8F, 0xBFBFBF });
    raceOverlayOffsets = ints({ -15, -20, 15, 16, -20, 5, -9, -24, 2, 10, -24, 2, -4, -24, 2, 5, -24, 2, 0, -24, 2, -13, -20, 5, 14, -20, 15 });
    // Rows hold 2 to 5 entries, all within 0 to 8; rows() builds each row at its own length.
    raceOverlaySets = rows({ { 2, 5, 7, 8 }, { 3, 4 }, { 0, 6 }, { 5, 8 }, { 1, 2 }, { 0, 8 }, { 4, 5, 7, 8 }, { 0, 1, 2, 3, 6 } });
    // Five rows of two zeros.
    particleRows = zeroRows(5, 2);
}

// The menu arrays are parallel: item i's action is mainMenuItems[i] and its label is
// mainMenuTexts[i], and mainMenuItemCount equals their nine entries. Credits takes text 11 and
// help takes text 10, so the label ids do not follow the item order.
void GameTables::initMenuTables()
{
    mainMenuItemStates = ints({ -1, -1, 0 });
    mainMenuItems = ints({ kMenuQuickRace, kMenuCareer, kMenuRiderChoice, kMenuPromo, kMenuPromoLink,
                           kMenuOptions, kMenuCredits, kMenuHelp, kMenuExit });
    mainMenuTexts = ints({ 4, 5, 6, 7, 8, 9, 11, 10, 12 });
    mainMenuItemCount = 9;
    optionTexts = ints({ 19, 20, 29, 23 });
    musicList = ints({ 30, 31, 32, 33, 34 });
    stateListA = ints({ 3, 18, 6, 5, 4, 7, 8 });
    stateListB = ints({ 3, 6, 5, 4, 7, 8 });
    stateListC = ints({ 11, 12, 20, 21 });
    menuRootA = ints({ 158, 6, 138, 7 });
    menuRootB = ints({ 159, 6, 138, 7 });
    stateListD = ints({ 99, 102, 103, 105, 98, 101, 96, 106 });
    pageTextIds = ints({ 161, 162, 163, 164 });
    pageOffsets = ints({ -2, -4, -4, -4, -2, 0 });
    // Four zeros, one per track.
    trackFlags = IntArray::create(4);
    groupStatus = ints({ 2, 0, 0, 2 });
}

// Every trick table has kTrickCount (23) rows. trickKeysB differs from trickKeysA only in rows 0–3
// and 17–18, which swap keys 3 and 4. Rows 12–22 hold a single key. Rows 0–11 of trickScores come
// in groups of four identical records. trickAnims rows are four or five long, and only the
// five-long ones have 1 as their fourth entry.
void GameTables::initTrickTables()
{
    trickKeysA = rows({ { 4, 5 }, { 5, 4 }, { 3, 5 }, { 5, 3 }, { 5, 10 }, { 10, 5 }, { 5, 8 }, { 8, 5 }, { 5, 9 }, { 9, 5 }, { 5, 7 }, { 7, 5 },
                        { 1280 }, { 9 }, { 10 }, { 1 }, { 2 }, { 4 }, { 3 }, { 12 }, { 11 }, { 7 }, { 8 } });
    trickKeysB = rows({ { 3, 5 }, { 5, 3 }, { 4, 5 }, { 5, 4 }, { 5, 10 }, { 10, 5 }, { 5, 8 }, { 8, 5 }, { 5, 9 }, { 9, 5 }, { 5, 7 }, { 7, 5 },
                        { 1280 }, { 9 }, { 10 }, { 1 }, { 2 }, { 3 }, { 4 }, { 12 }, { 11 }, { 7 }, { 8 } });
    trickAxes = rows({ { 0, 1 }, { 0, 1 }, { 0, -1 }, { 0, -1 }, { 0, 1 }, { 0, 1 }, { 0, -1 }, { 0, -1 }, { 0, 1 }, { 0, 1 }, { 0, -1 }, { 0, -1 },
                       { 0, 0 }, { 0, 0 }, { 0, 0 }, { -1, 0 }, { 1, 0 }, { 0, 1 }, { 0, -1 }, { 0, 0 }, { 0, 0 }, { 1, 1 }, { -1, -1 } });
    trickAnims = rows({ { 46, -1, -1, 1, 47 }, { 46, -1, -1, 1, 47 }, { 49, -1, -1, 1, 50 }, { 49, -1, -1, 1, 50 },
                        { 43, -1, -1, 1, 44 }, { 43, -1, -1, 1, 44 }, { 40, -1, -1, 1, 41 }, { 40, -1, -1, 1, 41 },
                        { 52, -1, -1, 1, 53 }, { 52, -1, -1, 1, 53 }, { 55, -1, -1, 1, 56 }, { 55, -1, -1, 1, 56 },
                        { 14, 15, 16, 0 }, { 23, 24, 25, 0 }, { 20, 21, 21, 0 }, { 30, -1, -1, 0 }, { 29, -1, -1, 0 },
                        { 34, -1, -1, 1, 35 }, { 37, -1, -1, 1, 38 }, { 26, 27, 28, 0 }, { 17, 18, 19, 0 }, { 31, -1, -1, 0 },
                        { 32, -1, -1, 0 } });
    trickScores = rows({ { 85, 700, 0 }, { 85, 700, 0 }, { 85, 700, 0 }, { 85, 700, 0 }, { 84, 800, 0 }, { 84, 800, 0 },
                         { 84, 800, 0 }, { 84, 800, 0 }, { 86, 800, 0 }, { 86, 800, 0 }, { 86, 800, 0 }, { 86, 800, 0 },
                         { 77, 300, 300 }, { 81, 400, 400 }, { 76, 400, 400 }, { 80, 800, 0 }, { 79, 800, 0 },
                         { 82, 350, 0 }, { 83, 350, 0 }, { 87, 500, 500 }, { 88, 600, 500 }, { 89, 1000, 0 }, { 90, 1000, 0 } });
    // comboTricks and comboPointsList both hold 30 entries.
    comboTricks = zeroRows(30, 2);
    comboPointsList = IntArray::create(30);
    // Sized by kTrickCount, so every trick row has a count slot.
    trickUses = IntArray::create(kTrickCount);
    trickUsesBefore = IntArray::create(kTrickCount);
    comboKeys = IntArray::create(10);
}

void GameTables::resetTrickCounts()
{
    // Zeroes both arrays in place. A null array is skipped, so the call does nothing before
    // initTrickTables has run.
    for (IntArray* counts : { trickUses.get(), trickUsesBefore.get() }) {
        for (int32_t i = 0; counts && i < counts->count(); ++i)
            counts->set(i, 0);
    }
}

// rowsOf copies the CareerTables arrays at their declared sizes; objectiveGroups is ragged, with
// rows of one to seven entries.
void GameTables::initObjectiveTables()
{
    // The demo career's objective kinds, goals and bonus objectives (CareerTables.h).
    objectiveKinds = rowsOf(career_tables::kObjectiveKinds);
    eventGoals = rowsOf(career_tables::kEventGoals);
    eventObjectives = rowsOf(career_tables::kEventObjectives);
    objectiveGroups = rows({ { 76, 79 }, { 4, 4, 3, 3 }, { 2, 2 }, { 79, 80 }, { 79, 79, 80, 80 }, { 84, 2 }, { 85, 84 },
                             { 77, 81, 88, 87, 76, 85, 84 }, { 80, 79, 82, 84, 85, 83 }, { 0 }, { 2, 2 }, { 6, 7 }, { 79, 79 } });
}

// Only values that start non-zero are set here; every other scalar keeps 0.
void GameTables::initScalars()
{
    KeyInput::forgetLastKeys();
    raceStartFlag = 1;
    raceByteA = 1;
    raceByteB = 1;
    raceByteC = 1;
    optionFlag3 = 1;
    optionFlag4 = 1;
    rampLength = 3276;
    raceSlot = -1;
    separatorKindA = 1;
    separatorKindB = 2;
    progressExists = 1;
    SoundSettings::resetShakeSign();
    raceValueA = 25;
    cameraValueA = 150;
    cameraValueB = -90;
    cameraValueC = 150;
    physicsValueA = 40;
    cameraValueD = 5;
    terrainValue = -1;
    menuRootValue = -1;
    mapLayoutA = 5;
    mapLayoutB = 5;
    cameraSlopeOffset = 6;
    physicsValueB = 6;
    riderModeFlag = 1;
    pathValueA = 122880;
    pathValueB = 122880;
    // Four scratch arrays of ten ints each, and raceObjects with four empty slots.
    triangleScratch1 = IntArray::create(10);
    triangleScratch2 = IntArray::create(10);
    triangleScratch3 = IntArray::create(10);
    triangleScratch4 = IntArray::create(10);
    raceObjects = ObjectArray::create(4);
}

// Both statics are replaced even when createImage fails, which leaves them null.
void GameTables::makeBackBuffer(int32_t width, int32_t height)
{
    backBufferImage = javax_microedition_lcdui_Image::createImage(width, height);
    backBufferGraphics = backBufferImage ? backBufferImage->getGraphics() : nullptr;
}

void GameTables::initBackBuffer()
{
    // Uses the screen size set by initTextTables.
    javax_microedition_lcdui_Image* image = javax_microedition_lcdui_Image::createImage(LifecycleStatics::screenWidth, LifecycleStatics::screenHeight);
    // On failure the method returns before touching the statics, so any earlier back buffer stays
    // in place.
    if (!image)
        return;
    backBufferImage = image;
    backBufferGraphics = image->getGraphics();
}
