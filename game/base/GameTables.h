#pragma once
// The statics that the game's static initialiser builds from fixed numbers: the text, scenery,
// menu, trick and objective tables, the start values of the scalars and the back buffer. The tables
// of the career and of the save record are declared with them (Career.h, SaveRecord.h) and built by
// the same start-up step.
//
// Where the race, renderer or front end know a table by another name, the other name is noted.
// Tables of several dimensions are arrays of arrays (ObjectArray of IntArray).

#include "game/base/GameState.h"
#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"
#include "runtime/String.h"

#include <cstdint>

struct GameTables {
    static constexpr int32_t kTrickCount = 23;
    static constexpr int32_t kEventObjectiveRows = 144;

    // {250, 1000, 200} ms in fixed-point seconds, for the HUD gauge animation.
    static inline tolv::Static<IntArray*> hudGaugeSteps;

    // All game drawing goes into this 640 x 480 Image.
    static inline tolv::Static<javax_microedition_lcdui_Image*> backBufferImage;
    static inline tolv::Static<javax_microedition_lcdui_Graphics*> backBufferGraphics;

    // Text (the text encoding and the stream byte count are the game-data share's statics,
    // TextPack::textEncoding and StreamReaders::streamBytesRead; initTextTables sets them).
    static inline tolv::Static<ObjectArray*> loadingHintIds;  // int[7][2]
    static inline tolv::Static<ObjectArray*> loadingHints;    // String[7][2], filled by the text loader
    static inline tolv::Static<ObjectArray*> loadingTips;     // int[7][2]
    static inline tolv::Static<int32_t> loadingTipCount;
    // The wrapped description text under a loading tip: an int[10] of zeros from start-up, which
    // shows nothing, until the front end's first description replaces it with a char[].
    static inline tolv::Static<Object*> descriptionLines;
    static void showDescription(Object* lines) { descriptionLines = lines; }

    // Scenery, indexed by track.
    static inline tolv::Static<ObjectArray*> trackSkyColours;      // int[4][4]
    static inline tolv::Static<IntArray*> terrainColours;
    // By lighting variant: the colour of the race scene's speed lines (the renderer's
    // speedLineColours), and of a ramp's walls (the segment renderer's rampColours).
    static inline tolv::Static<IntArray*> sceneColours;
    static inline tolv::Static<IntArray*> colourList;
    static inline tolv::Static<IntArray*> skySpriteIds;
    static inline tolv::Static<ObjectArray*> routeLightingVariants; // int[4][6]
    static inline tolv::Static<ObjectArray*> routeTableB;           // int[4][6]
    static inline tolv::Static<ObjectArray*> weatherColours;        // int[4][3]
    static inline tolv::Static<IntArray*> weatherGreys;
    static inline tolv::Static<IntArray*> raceOverlayOffsets;
    static inline tolv::Static<ObjectArray*> raceOverlaySets;       // 8 int[] of varying length
    static inline tolv::Static<ObjectArray*> particleRows;          // int[5][2]

    // The main menu's item actions, the entries of mainMenuItems: the state an item opens. The
    // quick race and the career both open the event map (the quick race is known by its race
    // entry's state); the exit item's is the quit state, which the menu answers with the exit
    // question.
    enum : int32_t {
        kMenuQuickRace = GameState::kStateQuickRaceEntry,
        kMenuCareer = GameState::kStateTrackMap,
        kMenuRiderChoice = GameState::kStateChoice,
        kMenuPromo = GameState::kStatePromoEnter,
        kMenuPromoLink = GameState::kStatePromoLink,
        kMenuOptions = GameState::kStateOptions,
        kMenuCredits = GameState::kStateCredits,
        kMenuHelp = GameState::kStateHelp,
        kMenuExit = GameState::kStateQuit,
    };

    // Menus and options (text ids, and the main menu's actions).
    static inline tolv::Static<IntArray*> mainMenuItemStates;  // the step frame of each item
    static inline tolv::Static<IntArray*> mainMenuItems;
    static inline tolv::Static<IntArray*> mainMenuTexts;       // the items' labels
    static inline tolv::Static<int32_t> mainMenuItemCount;
    static inline tolv::Static<IntArray*> optionTexts;         // the options screen's rows
    static inline tolv::Static<IntArray*> musicList;           // the texts of the music choices
    static inline tolv::Static<IntArray*> stateListA;
    static inline tolv::Static<IntArray*> stateListB;
    static inline tolv::Static<IntArray*> stateListC;
    static inline tolv::Static<IntArray*> menuRootA;           // the results menu of a quick race
    static inline tolv::Static<IntArray*> menuRootB;           // the results menu of the career
    static inline tolv::Static<IntArray*> stateListD;
    static inline tolv::Static<IntArray*> pageTextIds;         // the results pages' unit texts
    static inline tolv::Static<IntArray*> pageOffsets;         // the results pages' jiggle offsets
    static inline tolv::Static<IntArray*> trackFlags;
    static inline tolv::Static<IntArray*> groupStatus;

    // Tricks: row t of every table belongs to trick t.
    static inline tolv::Static<ObjectArray*> trickKeysA;       // the key sequences on the right
    static inline tolv::Static<ObjectArray*> trickKeysB;       // the key sequences on the left
    static inline tolv::Static<ObjectArray*> trickAxes;
    static inline tolv::Static<ObjectArray*> trickAnims;
    static inline tolv::Static<ObjectArray*> trickScores;      // the trick records
    static inline tolv::Static<ObjectArray*> comboTricks;     // int[30][2]
    static inline tolv::Static<IntArray*> comboPointsList;
    // Uses of each trick record in the running combination (A) and in the one before it (B): the
    // repetition penalty of a trick reads both.
    static inline tolv::Static<IntArray*> trickUses;
    static inline tolv::Static<IntArray*> trickUsesBefore;
    // No trick used yet: a race starts with both counts at 0, so its first combination pays no
    // penalty for the tricks of the race before it.
    static void resetTrickCounts();
    static inline tolv::Static<IntArray*> comboKeys;

    // Objective definitions of the career.
    static inline tolv::Static<ObjectArray*> objectiveKinds;   // int[36][5]
    static inline tolv::Static<ObjectArray*> eventGoals;       // int[48][7]: the tiered objective rows
    // int[144][6]: the bonus objective rows; the race's Objective[12] of the current event is
    // Career::objectives.
    static inline tolv::Static<ObjectArray*> eventObjectives;
    static inline tolv::Static<ObjectArray*> objectiveGroups;  // the objectives' item lists

    // Scalars whose start value is not 0. The initialiser also sets the start values of the
    // screen size (LifecycleStatics), the last key codes (KeyInput) and the shake sign
    // (SoundSettings), which their owners declare.
    static inline tolv::Static<int8_t> raceStartFlag;
    static inline tolv::Static<int8_t> raceByteA;
    static inline tolv::Static<int8_t> raceByteB;
    static inline tolv::Static<int8_t> raceByteC;
    // The race options of the pause menu. When optionFlag3 is set (from start-up), the player's
    // turn angle returns to 0 when steering stops. When optionFlag4 is set (from start-up), the
    // player hops onto the low rails he meets instead of being pushed aside.
    static inline tolv::Static<int8_t> optionFlag3;
    static inline tolv::Static<int8_t> optionFlag4;
    static void toggleOptionFlag3() { optionFlag3 = optionFlag3 ? 0 : 1; }
    static void toggleOptionFlag4() { optionFlag4 = optionFlag4 ? 0 : 1; }
    static inline tolv::Static<int32_t> rampLength;
    static inline tolv::Static<int32_t> raceSlot;
    static inline tolv::Static<int32_t> separatorKindA;
    static inline tolv::Static<int32_t> separatorKindB;
    static inline tolv::Static<int8_t> progressExists; // the record holds progress: the reset row is offered
    static void recordProgressExists(bool exists) { progressExists = exists ? 1 : 0; }
    static inline tolv::Static<int32_t> raceValueA;
    static inline tolv::Static<int32_t> cameraValueA;
    static inline tolv::Static<int32_t> cameraValueB;
    static inline tolv::Static<int32_t> cameraValueC;
    static inline tolv::Static<int32_t> physicsValueA;
    static inline tolv::Static<int32_t> cameraValueD;
    static inline tolv::Static<int32_t> terrainValue;
    static inline tolv::Static<int32_t> menuRootValue;
    static inline tolv::Static<int32_t> mapLayoutA;
    static inline tolv::Static<int32_t> mapLayoutB;
    static void chooseMapLayout(int32_t a, int32_t b) { mapLayoutA = a; mapLayoutB = b; }
    static inline tolv::Static<int32_t> cameraSlopeOffset;
    static inline tolv::Static<int32_t> physicsValueB;
    static inline tolv::Static<int8_t> riderModeFlag;
    static inline tolv::Static<int32_t> pathValueA;
    static inline tolv::Static<int32_t> pathValueB;
    static inline tolv::Static<IntArray*> triangleScratch1;
    static inline tolv::Static<IntArray*> triangleScratch2;
    static inline tolv::Static<IntArray*> triangleScratch3;
    static inline tolv::Static<IntArray*> triangleScratch4;
    static inline tolv::Static<ObjectArray*> raceObjects;

    // The parts of the game's static initialiser, in their start-up order (after the maths
    // constants): text, scenery, menus, the career and results tables, tricks, objectives, the
    // scalars, the default save image, the back buffer.
    static void initTextTables();
    static void initSceneryTables();
    static void initMenuTables();
    static void initTrickTables();
    static void initObjectiveTables();
    static void initScalars();
    static void initBackBuffer();
    // A back buffer of width x height and its Graphics (both null when the image is not made).
    static void makeBackBuffer(int32_t width, int32_t height);
};
