#pragma once
// Util: shared constants and small functions of the game, all static: the save-layout offsets,
// the fixed-point and timing constants, the touch boxes, the rider colour-choice tables,
// big-endian integers in byte arrays, the byte readers over the open resource pack, the sound
// requests, the text forwards and two debug functions.
//
// Its static initialiser runs in parts at their places in the start-up order: the save layout
// (step 4), its own initialiser (step 5), the fixed-point constants and the colour tables
// (step 7), and three derived constants (step 8).

#include "classlib/util/Random.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"
#include "runtime/String.h"

#include <cstdint>

class Util {
public:
    static constexpr int32_t kClassId = 133;

    // Career events (6 per track, 4 tracks): the length of the game's event table, from which the
    // save layout is computed.
    static constexpr int32_t kCareerEventCount = 24;

    // The save record's layout (12 objective flags per event, then fixed-size fields).
    static tolv::Static<int32_t> saveObjectivesEnd;
    static tolv::Static<int32_t> saveCountOffset;
    static tolv::Static<int32_t> saveEventStatesOffset;
    static tolv::Static<int32_t> saveChoicesOffset;
    static tolv::Static<int32_t> saveItemsOffset;
    static tolv::Static<int32_t> saveScoresOffset;
    static tolv::Static<int32_t> saveNamesOffset;
    static tolv::Static<int32_t> saveLastNameOffset;
    static tolv::Static<int32_t> saveLength;

    // Angles (2048 units per turn) and the game fixed point (4096 = 1.0).
    static tolv::Static<int32_t> angleShift;
    static tolv::Static<int32_t> anglesPerTurn;
    static tolv::Static<int32_t> fixedOne;
    static tolv::Static<int32_t> fixedHalf;
    static tolv::Static<int32_t> fixedEighth;
    static tolv::Static<int32_t> threeEighthsTurn;
    static tolv::Static<int32_t> fixedFourFifths;

    // Durations in fixed-point seconds, (ms << 12) / 1000.
    static tolv::Static<int32_t> time200ms;
    static tolv::Static<int32_t> time500ms;
    static tolv::Static<int32_t> time600ms;
    static tolv::Static<int32_t> time1s;
    static tolv::Static<int32_t> time1500ms;
    // Also the shortest time the start-up logo shows.
    static tolv::Static<int32_t> time2s;
    static tolv::Static<int32_t> time4s;
    static tolv::Static<int32_t> time10s;

    // Six (x, y) corners of 60 x 60 touch boxes.
    static tolv::Static<IntArray*> touchPoints;

    // Rider colour choices: colourOptions[part][choice] is an int[colourCount[part]] of ARGB
    // colours for the palette entries from colourFirstIndex[part] on. 7 parts, 6 choices.
    static constexpr int32_t kColourParts = 7;
    static constexpr int32_t kColourChoices = 6;
    static tolv::Static<ObjectArray*> colourOptions;
    static tolv::Static<IntArray*> colourCount;
    static tolv::Static<IntArray*> colourFirstIndex;

    // Sound channels: 0 music, 1 effects; the volume table is made by the sound start-up.
    static tolv::Static<int32_t> soundChannelCount;
    static tolv::Static<IntArray*> channelVolume;
    // A new volume table, every channel at 0; the old one is let go before the new one is made.
    static void makeChannelVolumes();

    // The sound requests (UtilSound.cpp): each applies the player's settings and queues a command
    // for HalvixPlayer. Channel volumes work as switches: 0 turns a channel off, so playSound
    // queues nothing for it; they are all 0 until the settings are applied. Play priorities
    // (smaller wins): 0 for sound 12 (the start signal), 1 for sounds 7 and 8 and for the current
    // race music, 2 for everything else.
    static void initSound(int32_t soundCount, int32_t volume);
    // Raises Exception (after printing string constant 4 and the value) for a volume outside
    // 0..100; a playing channel set to 0 gets a stop.
    static void setSoundVolume(int32_t channel, int32_t volume);
    // loops 0 plays endlessly.
    static void playSound(int32_t soundId, int32_t channel, int32_t loops);
    static void prepareSound(int32_t soundId, int32_t channel);
    static void stopSound(int32_t channel);
    static void pauseSound(int32_t channel);
    static void resumeSound(int32_t channel);
    static void freeChannel(int32_t channel);
    static void freeSound(int32_t slot);
    // Whether the channel plays; false when asking raises an Exception.
    static bool isSoundPlayingGuarded(int32_t channel);
    // One of the race tracks 2..5 at random.
    static void pickRandomMusic();

    // The generator the music choice draws from.
    static inline tolv::Static<java_util_Random*> random;
    // A new generator from `seed`.
    static void seedRandom(int64_t seed);

    // Tables the initialiser makes for the game's parts to use as they need: string constants 5
    // to 23 in order, and a 16-entry int table and three 16-entry long tables, all 0.
    static constexpr int32_t kFirstTableConstant = 5;
    static constexpr int32_t kTableConstants = 19;
    static tolv::Static<ObjectArray*> constantTexts;
    static tolv::Static<IntArray*> intTable;
    static tolv::Static<Long64Array*> longTableA;
    static tolv::Static<Long64Array*> longTableB;
    static tolv::Static<Long64Array*> longTableC;

    // The parts of the static initialiser.
    static void initSaveLayout(int32_t eventCount);
    // The layout for the career's kCareerEventCount events.
    static void initCareerSaveLayout();
    static void staticInit();
    static void initFixedPoint();
    static void initColourTables();
    static void initDerivedConstants();

    // Fixed point and angles (UtilFixedPoint.cpp; the tables are CoreMaths').
    static int32_t toFixed(int32_t x);
    // The nearest integer, halves rounded up.
    static int32_t fromFixedRounded(int32_t v);
    // A value with fracBits fractional bits in the game's 12: shifts of 32 or more give 0 (left)
    // or the sign (right).
    static int32_t rescaleFixed(int32_t v, int32_t fracBits);
    // Zero counts as positive.
    static bool sameSign(int32_t a, int32_t b);
    static int32_t mulFixed(int32_t a, int32_t b);
    static int32_t divFixed(int32_t a, int32_t b);
    static int32_t sinFixed(int32_t angle);
    static int32_t cosFixed(int32_t angle);
    // Angles in degrees.
    static int32_t cosScaled(int32_t degrees);
    static int32_t sinScaled(int32_t degrees);
    // The angle of (x, y) in 256ths of a turn, by formula.
    static int32_t atan2Angle256(int32_t x, int32_t y);
    static int32_t atanCore(int32_t base0, int32_t base1, int32_t t);
    // CoreMaths::randomRange on the simulation's generator.
    static int32_t randomRange(int32_t min, int32_t max);

    // A signed 32-bit big-endian value at a[off..off+3]. A range outside a raises
    // ArrayIndexOutOfBoundsException and gives 0; nothing is written by putIntBE then.
    static int32_t getIntBE(ByteArray* a, int32_t off);
    static void putIntBE(ByteArray* a, int32_t off, int32_t v);

    // Byte readers over the open pack, each byte through PackReader::packReadByte. Each returns 0
    // when an exception is pending after a read (it stays pending for the caller).
    static int32_t readPackByte();
    static int32_t readPackU8();
    static int32_t readPackU16LE();
    static int32_t readPackU16BE();
    static int32_t readPackS32BE();
    static int32_t readPackU16LEGuarded();
    static int32_t readPackS16BEGuarded();
    static void packSkip(int32_t n);
    static void closePack();
    static void closePackAgain();

    // The text pack.
    static String* getString(int32_t id);
    // The text's characters; none (an empty array) when it is absent or its table was refused.
    static CharArray* getStringChars(int32_t id);
    static void freeTextPack();

    // s, then a line feed, to System.out (whose console stream discards them).
    static void debugPrintln(String* s);
    // When failed: debugPrintln(message), then a new Exception is thrown (left pending).
    static void check(bool failed, String* message);
    static int32_t identity(int32_t x) { return x; }
};
