#include "game/base/GameTables.h"

#include "game/base/KeyInput.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/SoundSettings.h"
#include "game/base/TableBuilders.h"
#include "game/base/StreamReaders.h"
#include "game/base/TextPack.h"
#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "runtime/JavaMath.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

using namespace game_tables;

namespace {

// The game's static initialiser runs third in the start-up order; its parts follow the maths
// constants (order 1) in the order of its groups. The career and save tables take orders 5 and 9.
const tolv::StaticInitializerRegistrar s_text(3, 2, &GameTables::initTextTables);
const tolv::StaticInitializerRegistrar s_scenery(3, 3, &GameTables::initSceneryTables);
const tolv::StaticInitializerRegistrar s_menus(3, 4, &GameTables::initMenuTables);
const tolv::StaticInitializerRegistrar s_tricks(3, 6, &GameTables::initTrickTables);
const tolv::StaticInitializerRegistrar s_objectives(3, 7, &GameTables::initObjectiveTables);
const tolv::StaticInitializerRegistrar s_scalars(3, 8, &GameTables::initScalars);
const tolv::StaticInitializerRegistrar s_backBuffer(3, 10, &GameTables::initBackBuffer);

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

void GameTables::initTextTables()
{
    LifecycleStatics::screenWidth = 640;
    LifecycleStatics::screenHeight = 480;
    // Milliseconds in fixed-point seconds.
    hudGaugeSteps = ints({ tolv::jdiv(tolv::jshl(250, 12), 1000), tolv::jdiv(tolv::jshl(1000, 12), 1000), tolv::jdiv(tolv::jshl(200, 12), 1000) });
    TextPack::textEncoding = StaticClass::stringConstant(tolv::sc::kTextEncoding);
    StreamReaders::streamBytesRead = 0;
    loadingHintIds = rows({ { 51, 52 }, { 53, 54 }, { 55, 56 }, { 57, 58 }, { 57, 59 }, { 57, 60 }, { 61, 62 } });
    loadingHints = stringRows(7, 2);
    loadingTips = rows({ { 62, 63 }, { 64, 65 }, { 64, 66 }, { 64, 67 }, { 64, 68 }, { 69, 70 }, { 71, 72 } });
    loadingTipCount = 7;
}

void GameTables::initSceneryTables()
{
    trackSkyColours = rows({ { 0x1898F0, 0xE09868, 0x7E8282, 0x0C2F64 },
                             { 0x89B7FF, 0xFFD189, 0xBBC1CB, 0x4E6992 },
                             { 0x1D3EB3, 0xB74F1A, 0x686868, 0x091336 },
                             { 0x173F97, 0x73414E, 0x52555B, 0x001D5E } });
    speedLineColours = ints({ 0x87B7FF, 0xD3A284, 0xA4AFBF, 0x4C7CB8 });
    terrainColours = ints({ 0x000000, 0xC89484, 0x8E9AA8, 0x34466A });
    rampColours = ints({ 0xBDCEDA, 0xD2C4BD, 0xC1C1C1, 0x939BAA });
    skySpriteIds = ints({ 29, 32, 31, 30 });
    routeLightingVariants = rows({ { 0, 3, 1, 0, 3, 2 }, { 3, 0, 1, 1, 2, 3 }, { 2, 3, 1, 0, 1, 2 }, { 3, 1, 0, 0, 2, 3 } });
    routeTableB = rows({ { 1, 1, 1, 1, 1, 1 }, { 0, 1, 1, 1, 1, 1 }, { 1, 1, 1, 1, 1, 1 }, { 0, 1, 1, 1, 1, 1 } });
    weatherColours = rows({ { 0xFFFFFF, 0xCCFFFF, 0x99FFFF },
                            { 0xFFFFFF, 0xFFF3DF, 0xEDD0B0 },
                            { 0xFFFFFF, 0xDCECF4, 0xC1D4D4 },
                            { 0xE9E9E9, 0xC6E7F8, 0xA0CBE5 } });
    weatherGreys = ints({ 0xCFCFCF, 0x8F8F8F, 0xBFBFBF });
    raceOverlayOffsets = ints({ -15, -20, 15, 16, -20, 5, -9, -24, 2, 10, -24, 2, -4, -24, 2, 5, -24, 2, 0, -24, 2, -13, -20, 5, 14, -20, 15 });
    raceOverlaySets = rows({ { 2, 5, 7, 8 }, { 3, 4 }, { 0, 6 }, { 5, 8 }, { 1, 2 }, { 0, 8 }, { 4, 5, 7, 8 }, { 0, 1, 2, 3, 6 } });
    particleRows = zeroRows(5, 2);
}

void GameTables::initMenuTables()
{
    mainMenuItemStates = ints({ -1, -1, 0 });
    mainMenuItems = ints({ 46, 35, 27, 3, 5, 15, 17, 16, 0 });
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
    screenLayout = IntArray::create(4);
    groupStatus = ints({ 2, 0, 0, 2 });
}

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
    trickHistory = zeroRows(30, 2);
    trickHistoryValues = IntArray::create(30);
    trickCountsA = IntArray::create(kTrickCount);
    trickCountsB = IntArray::create(kTrickCount);
    comboKeys = IntArray::create(10);
}

void GameTables::initObjectiveTables()
{
    objectiveKinds = rows({
        { 0, 0, 0, 0, 0 }, { 0, 1, 2, 0, 191 }, { 0, 2, 2, 0, 197 }, { 0, 3, 1, 0, 200 }, { 0, 4, 0, 0, 226 },
        { 1, 14, 1, 0, 0 }, { 1, 9, 0, 0, 0 }, { 1, 8, 0, 0, 0 }, { 1, 6, 1, 0, 0 }, { 1, 12, 1, 0, 0 },
        { 1, 15, 1, 0, 0 }, { 1, 13, 0, 0, 203 }, { 1, 16, 1, 0, 219 }, { 1, 17, 1, 0, 0 }, { 1, 18, 0, 0, 0 },
        { 0, 3, 2, 0, 0 }, { 1, 10, 0, 0, 0 }, { 1, 11, 0, 0, 0 }, { 1, 19, 1, 0, 0 }, { 1, 20, 1, 0, 0 },
        { 1, 21, 0, 0, 0 }, { 1, 6, 1, 2, 0 }, { 1, 6, 1, 1, 0 }, { 1, 9, 1, 3, 0 }, { 1, 6, 1, 4, 0 },
        { 1, 9, 1, 4, 0 }, { 1, 9, 1, 6, 0 }, { 1, 9, 1, 4, 0 }, { 0, 22, 2, 0, 0 }, { 1, 23, 1, 2, 0 },
        { 1, 14, 1, 2, 0 }, { 1, 24, 1, 0, 0 }, { 1, 25, 1, 0, 0 }, { 0, 26, 1, 0, 0 }, { 1, 27, 1, 0, 0 },
        { 1, 28, 1, 0, 0 },
    });
    eventGoals = rows({
        { 3, -1, -1, 22000, 15000, 10000, -1 }, { 33, -1, -1, 24000, 16000, 11000, 212 },
        { 3, -1, -1, 15000, 10000, 5000, -1 }, { 33, -1, -1, 16000, 11000, 5500, 212 },
        { 3, -1, -1, 40000, 30000, 20000, -1 }, { 33, -1, -1, 44000, 32000, 21000, 212 },
        { 3, -1, -1, 55000, 45000, 30000, -1 }, { 33, -1, -1, 58000, 47000, 32000, 212 },
        { 3, -1, -1, 16000, 12000, 5000, -1 }, { 35, -1, -1, 2520, 2160, 1440, 205 },
        { 1, -1, -1, 1, 2, 3, -1 }, { 2, -1, -1, 45000, 50000, 60000, -1 },
        { 3, -1, -1, 14000, 9000, 6000, -1 }, { 33, -1, -1, 15000, 11000, 6500, 212 },
        { 3, -1, -1, 48000, 38000, 30000, -1 }, { 33, -1, -1, 58000, 45000, 35000, 212 },
        { 3, -1, -1, 60000, 50000, 40000, -1 }, { 33, -1, -1, 70000, 58000, 45000, 212 },
        { 3, -1, -1, 90000, 75000, 60000, -1 }, { 33, -1, -1, 115000, 90000, 80000, 212 },
        { 3, -1, -1, 28000, 20000, 15000, -1 }, { 35, -1, -1, 2880, 2520, 2160, 205 },
        { 1, -1, -1, 1, 2, 3, -1 }, { 2, -1, -1, 50000, 60000, 100000, -1 },
        { 3, -1, -1, 14000, 9000, 6000, -1 }, { 33, -1, -1, 16000, 11000, 7000, 212 },
        { 3, -1, -1, 40000, 32000, 20000, -1 }, { 35, -1, -1, 6480, 5400, 3600, 205 },
        { 3, -1, -1, 38000, 30000, 25000, -1 }, { 33, -1, -1, 45000, 35000, 28000, 212 },
        { 3, -1, -1, 65000, 56000, 50000, -1 }, { 33, -1, -1, 78000, 68000, 60000, 212 },
        { 3, -1, -1, 10000, 7000, 5000, -1 }, { 35, -1, -1, 2520, 2160, 1440, 205 },
        { 1, -1, -1, 1, 2, 3, -1 }, { 2, -1, -1, 55000, 60000, 75000, -1 },
        { 3, -1, -1, 30000, 20000, 10000, -1 }, { 33, -1, -1, 33000, 23000, 11000, 212 },
        { 3, -1, -1, 70000, 55000, 35000, -1 }, { 35, -1, -1, 5400, 4320, 3600, 205 },
        { 3, -1, -1, 90000, 74000, 60000, -1 }, { 5, -1, 2, 8000, 5000, 4000, 209 },
        { 3, -1, -1, 80000, 65000, 55000, -1 }, { 33, -1, -1, 98000, 78000, 68000, 212 },
        { 3, -1, -1, 22000, 15000, 10000, -1 }, { 35, -1, -1, 2520, 2160, 1800, 205 },
        { 3, -1, -1, 70000, 60000, 45000, -1 }, { 5, -1, 2, 5000, 4000, 3000, 209 },
    });
    // Six rows per event: {kind, item list, parameter, count, points, text id or -1}. The first
    // event's rows are the game's; the others are the demo career, written to the same kinds
    // (trick parameters are trick name texts, 76..90).
    eventObjectives = rows({
    // event 0
    { 8, -1, 1, 1200, 250, 227 }, { 11, -1, -1, 3, 250, -1 }, { 7, -1, 90, 1, 100, 225 },
    { 7, -1, 82, 2, 100, 262 }, { 7, -1, 79, 2, 100, 223 }, { 18, -1, -1, 5, 100, 235 },
    // event 1
    { 8, -1, 1, 1800, 250, 227 }, { 8, -1, 1, 2400, 250, 227 }, { 11, -1, -1, 3, 250, 240 },
    { 7, -1, 80, 1, 250, 224 }, { 18, -1, -1, 7, 150, 237 }, { 4, -1, -1, 1, 100, 245 },
    // event 2
    { 8, -1, 1, 1800, 250, 228 }, { 11, -1, -1, 5, 250, -1 }, { 18, -1, -1, 5, 100, 237 },
    { 4, -1, -1, 1, 100, 244 }, { 4, -1, -1, 1, 150, 246 }, { 32, -1, -1, 5, 100, 256 },
    // event 3
    { 7, -1, 85, 3, 250, 225 }, { 7, -1, 89, 3, 250, 226 }, { 18, -1, -1, 8, 250, 235 },
    { 4, -1, -1, 1, 250, 245 }, { 13, -1, -1, 2, 100, 248 }, { 32, -1, -1, 15, 100, 256 },
    // event 4
    { 8, -1, 1, 2800, 250, 229 }, { 7, -1, 89, 2, 150, 223 }, { 7, -1, 89, 1, 250, 262 },
    { 7, -1, 89, 1, 100, 224 }, { 4, -1, -1, 1, 150, 246 }, { 31, -1, -1, 4, 100, 252 },
    // event 5
    { 8, -1, 1, 2800, 250, 228 }, { 7, -1, 77, 3, 100, 226 }, { 7, -1, 88, 1, 250, 226 },
    { 18, -1, -1, 6, 100, 236 }, { 18, -1, -1, 5, 100, 235 }, { 34, -1, -1, 30, 100, 260 },
    // event 6
    { 7, -1, 89, 3, 100, 223 }, { 4, -1, -1, 1, 150, 243 }, { 4, -1, -1, 1, 100, 246 },
    { 31, -1, -1, 5, 250, 253 }, { 31, -1, -1, 2, 250, 253 }, { 34, -1, -1, 30, 100, 259 },
    // event 7
    { 7, -1, 90, 1, 150, 224 }, { 7, -1, 80, 2, 150, 225 }, { 13, -1, -1, 1, 100, 248 },
    { 31, -1, -1, 2, 100, 253 }, { 32, -1, -1, 15, 250, 255 }, { 34, -1, -1, 15, 150, 258 },
    // event 8
    { 8, -1, 1, 2600, 250, 228 }, { 11, -1, -1, 5, 250, 240 }, { 7, -1, 89, 1, 150, 226 },
    { 7, -1, 76, 3, 250, 223 }, { 18, -1, -1, 9, 100, 236 }, { 4, -1, -1, 1, 150, 244 },
    // event 9
    { 8, -1, 1, 2200, 250, 228 }, { 7, -1, 82, 2, 250, 226 }, { 7, -1, 83, 1, 250, 262 },
    { 18, -1, -1, 8, 100, 236 }, { 4, -1, -1, 1, 100, 243 }, { 4, -1, -1, 1, 150, 246 },
    // event 10
    { 8, -1, 1, 3000, 250, 227 }, { 8, -1, 1, 3200, 250, 228 }, { 18, -1, -1, 6, 100, 237 },
    { 4, -1, -1, 1, 100, 244 }, { 13, -1, -1, 2, 150, 249 }, { 13, -1, -1, 2, 250, 249 },
    // event 11
    { 8, -1, 1, 3600, 250, 227 }, { 8, -1, 1, 3400, 250, 227 }, { 18, -1, -1, 7, 100, 235 },
    { 4, -1, -1, 1, 100, 246 }, { 31, -1, -1, 4, 250, 253 }, { 12, -1, -1, 1, 150, 261 },
    // event 12
    { 8, -1, 1, 2200, 250, 227 }, { 8, -1, 1, 3200, 250, 227 }, { 7, -1, 81, 3, 250, 225 },
    { 7, -1, 76, 1, 100, 223 }, { 7, -1, 81, 2, 100, 226 }, { 13, -1, -1, 2, 100, 249 },
    // event 13
    { 11, -1, -1, 7, 250, 241 }, { 7, -1, 80, 1, 150, 223 }, { 7, -1, 87, 1, 100, 224 },
    { 18, -1, -1, 6, 250, 235 }, { 18, -1, -1, 7, 250, 236 }, { 31, -1, -1, 4, 100, 252 },
    // event 14
    { 11, -1, -1, 6, 250, 240 }, { 7, -1, 87, 3, 250, 226 }, { 7, -1, 79, 3, 100, 225 },
    { 7, -1, 77, 3, 100, 224 }, { 13, -1, -1, 1, 150, 249 }, { 32, -1, -1, 20, 250, 256 },
    // event 15
    { 8, -1, 1, 2400, 250, 228 }, { 8, -1, 1, 3000, 250, 227 }, { 7, -1, 88, 3, 150, 262 },
    { 7, -1, 89, 2, 100, 262 }, { 7, -1, 88, 1, 250, 262 }, { 18, -1, -1, 10, 100, 236 },
    // event 16
    { 11, -1, -1, 5, 250, 240 }, { 7, -1, 86, 1, 100, 262 }, { 7, -1, 76, 1, 100, 226 },
    { 18, -1, -1, 10, 100, 235 }, { 4, -1, -1, 1, 100, 243 }, { 34, -1, -1, 20, 100, 258 },
    // event 17
    { 8, -1, 1, 4200, 250, 229 }, { 11, -1, -1, 7, 250, 240 }, { 11, -1, -1, 7, 250, 241 },
    { 11, -1, -1, 7, 250, -1 }, { 13, -1, -1, 2, 250, 249 }, { 12, -1, -1, 2, 100, 261 },
    // event 18
    { 8, -1, 1, 3600, 250, 227 }, { 7, -1, 82, 3, 100, 223 }, { 7, -1, 90, 3, 250, 224 },
    { 7, -1, 82, 1, 100, 225 }, { 7, -1, 83, 2, 100, 226 }, { 31, -1, -1, 4, 250, 252 },
    // event 19
    { 8, -1, 1, 2800, 250, 228 }, { 11, -1, -1, 8, 250, -1 }, { 7, -1, 83, 1, 100, 223 },
    { 7, -1, 90, 1, 150, 226 }, { 4, -1, -1, 1, 150, 246 }, { 4, -1, -1, 1, 100, 243 },
    // event 20
    { 8, -1, 1, 3600, 250, 227 }, { 11, -1, -1, 7, 250, 240 }, { 7, -1, 82, 3, 150, 262 },
    { 7, -1, 84, 1, 150, 262 }, { 13, -1, -1, 2, 100, 250 }, { 12, -1, -1, 1, 100, 261 },
    // event 21
    { 8, -1, 1, 3400, 250, 227 }, { 8, -1, 1, 3600, 250, 228 }, { 7, -1, 85, 3, 250, 223 },
    { 7, -1, 76, 1, 150, 224 }, { 18, -1, -1, 10, 150, 236 }, { 4, -1, -1, 1, 100, 245 },
    // event 22
    { 7, -1, 79, 1, 100, 225 }, { 7, -1, 88, 1, 150, 262 }, { 18, -1, -1, 10, 100, 235 },
    { 18, -1, -1, 11, 100, 237 }, { 32, -1, -1, 15, 100, 255 }, { 12, -1, -1, 1, 100, 263 },
    // event 23
    { 8, -1, 1, 3800, 250, 228 }, { 11, -1, -1, 6, 250, -1 }, { 7, -1, 79, 2, 150, 225 },
    { 18, -1, -1, 8, 100, 236 }, { 4, -1, -1, 1, 250, 243 }, { 34, -1, -1, 20, 250, 260 },
    });
    objectiveGroups = rows({ { 76, 79 }, { 4, 4, 3, 3 }, { 2, 2 }, { 79, 80 }, { 79, 79, 80, 80 }, { 84, 2 }, { 85, 84 },
                             { 77, 81, 88, 87, 76, 85, 84 }, { 80, 79, 82, 84, 85, 83 }, { 0 }, { 2, 2 }, { 6, 7 }, { 79, 79 } });
}

void GameTables::initScalars()
{
    KeyInput::lastKeyCode = KeyInput::kNoKeyCode;
    KeyInput::lastReleasedKeyCode = KeyInput::kNoKeyCode;
    KeyInput::lastPressedKey = -1;
    raceStartFlag = 1;
    raceByteA = 1;
    raceByteB = 1;
    raceByteC = 1;
    optionFlag3 = 0;
    optionFlag4 = 1;
    rampLength = 3276;
    raceSlot = -1;
    separatorKindA = 1;
    separatorKindB = 2;
    saveChanged = 1;
    SoundSettings::shakeSign = 1;
    raceValueA = 25;
    cameraValueA = 150;
    cameraValueB = -90;
    cameraValueC = 150;
    physicsValueA = 40;
    cameraValueD = 5;
    terrainValue = -1;
    menuRootValue = -1;
    layoutValueA = 5;
    layoutValueB = 5;
    cameraSlopeOffset = 6;
    physicsValueB = 6;
    riderModeFlag = 1;
    pathValueA = 122880;
    pathValueB = 122880;
    triangleScratch1 = IntArray::create(10);
    triangleScratch2 = IntArray::create(10);
    triangleScratch3 = IntArray::create(10);
    triangleScratch4 = IntArray::create(10);
    raceObjects = ObjectArray::create(4);
}

void GameTables::initBackBuffer()
{
    javax_microedition_lcdui_Image* image = javax_microedition_lcdui_Image::createImage(LifecycleStatics::screenWidth, LifecycleStatics::screenHeight);
    if (!image)
        return;
    backBufferImage = image;
    backBufferGraphics = image->getGraphics();
}
