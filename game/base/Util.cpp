/*
 * Sets the Util statics and provides its byte and pack helpers. The init parts fill in the save
 * offsets from the event count, the fixed-point durations, the touch points, the zeroed tables,
 * the string constants, the angle and fixed-point units, the nested colour arrays, and three
 * constants derived from earlier ones. getIntBE and putIntBE check all four indices before they
 * touch any byte. The pack readers build values from PackReader bytes and give 0 once a read
 * leaves an exception pending. The text, pack-close and debug functions forward to TextPack,
 * PackReader and System.out.
 */
#include "game/base/Util.h"

#include "classlib/io/PrintStream.h"
#include "game/base/BuildDef.h"
#include "game/base/PackReader.h"
#include "game/base/TextPack.h"
#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/System.h"
#include "runtime/Throwable.h"

#include <array>

// Defined here, not inline in the header, so that any code using them links this file and
// with it the static initialiser that sets them.
tolv::Static<int32_t> Util::saveObjectivesEnd;
tolv::Static<int32_t> Util::saveCountOffset;
tolv::Static<int32_t> Util::saveEventStatesOffset;
tolv::Static<int32_t> Util::saveChoicesOffset;
tolv::Static<int32_t> Util::saveItemsOffset;
tolv::Static<int32_t> Util::saveScoresOffset;
tolv::Static<int32_t> Util::saveNamesOffset;
tolv::Static<int32_t> Util::saveLastNameOffset;
tolv::Static<int32_t> Util::saveLength;
tolv::Static<int32_t> Util::angleShift;
tolv::Static<int32_t> Util::anglesPerTurn;
tolv::Static<int32_t> Util::fixedOne;
tolv::Static<int32_t> Util::fixedHalf;
tolv::Static<int32_t> Util::fixedEighth;
tolv::Static<int32_t> Util::threeEighthsTurn;
tolv::Static<int32_t> Util::fixedFourFifths;
tolv::Static<int32_t> Util::time200ms;
tolv::Static<int32_t> Util::time500ms;
tolv::Static<int32_t> Util::time600ms;
tolv::Static<int32_t> Util::time1s;
tolv::Static<int32_t> Util::time1500ms;
tolv::Static<int32_t> Util::time2s;
tolv::Static<int32_t> Util::time4s;
tolv::Static<int32_t> Util::time10s;
tolv::Static<IntArray*> Util::touchPoints;
tolv::Static<ObjectArray*> Util::colourOptions;
tolv::Static<IntArray*> Util::colourCount;
tolv::Static<IntArray*> Util::colourFirstIndex;
tolv::Static<ObjectArray*> Util::constantTexts;
tolv::Static<IntArray*> Util::intTable;
tolv::Static<Long64Array*> Util::longTableA;
tolv::Static<Long64Array*> Util::longTableB;
tolv::Static<Long64Array*> Util::longTableC;
tolv::Static<int32_t> Util::soundChannelCount;
tolv::Static<IntArray*> Util::channelVolume;

namespace {

// Milliseconds in fixed-point seconds at the current shift.
int32_t fixedSeconds(int32_t ms)
{
    // jshl and jdiv follow Java shift and truncating division. With the 12-bit shift the header
    // gives, 1500 ms becomes (1500 << 12) / 1000 = 6144, and 200 ms becomes 819.
    return tolv::jdiv(tolv::jshl(ms, BuildDef::fixedShift), 1000);
}

constexpr std::array<int32_t, 12> kTouchPoints = { 136, 60, 197, 53, 258, 47, 317, 43, 378, 38, 438, 32 };
constexpr std::array<int32_t, Util::kColourParts> kColourCount = { 3, 1, 5, 8, 4, 4, 1 };
// Each part's palette entries run from this first index for kColourCount entries. Part 0 takes
// 1..3, part 2 takes 18..22 and part 3 takes 6..13, and no two parts overlap.
constexpr std::array<int32_t, Util::kColourParts> kColourFirstIndex = { 1, 0, 18, 6, 14, 24, 23 };

// Ramps from light to dark, part after part, choice after choice; each choice holds
// kColourCount[part] colours.
constexpr uint32_t kColours[] = {
    // part 0: 3 colours per choice
    0xFFEB6A6A, 0xFF9C4646, 0xFF4D2222,
    0xFF6AADEB, 0xFF46729C, 0xFF22384D,
    0xFF6CEB6A, 0xFF489C46, 0xFF234D22,
    0xFFEBC66A, 0xFF9C8446, 0xFF4D4122,
    0xFFC16AEB, 0xFF80469C, 0xFF3F224D,
    0xFF6AEBEB, 0xFF469C9C, 0xFF224D4D,
    // part 1: 1 colour per choice
    0xFFEB995E,
    0xFF5E6CEB,
    0xFF5EEB96,
    0xFFD7EB5E,
    0xFFEB5EDD,
    0xFF5EAFEB,
    // part 2: 5 colours per choice
    0xFFEBD252, 0xFFC3AF44, 0xFF9C8B36, 0xFF746829, 0xFF4D451B,
    0xFF8352EB, 0xFF6D44C3, 0xFF57369C, 0xFF412974, 0xFF2B1B4D,
    0xFF52EBCF, 0xFF44C3AC, 0xFF369C89, 0xFF297466, 0xFF1B4D44,
    0xFF95EB52, 0xFF7CC344, 0xFF639C36, 0xFF4A7429, 0xFF314D1B,
    0xFFEB529B, 0xFFC34481, 0xFF9C3667, 0xFF74294D, 0xFF4D1B33,
    0xFF526BEB, 0xFF4459C3, 0xFF36479C, 0xFF293574, 0xFF1B234D,
    // part 3: 8 colours per choice
    0xFFC9EB6A, 0xFFB6D45F, 0xFFA2BD55, 0xFF8FA74B, 0xFF7C9041, 0xFF687A37, 0xFF55632D, 0xFF424D22,
    0xFFC96AEB, 0xFFB65FD4, 0xFFA255BD, 0xFF8F4BA7, 0xFF7C4190, 0xFF68377A, 0xFF552D63, 0xFF42224D,
    0xFF6ACCEB, 0xFF5FB8D4, 0xFF55A4BD, 0xFF4B91A7, 0xFF417D90, 0xFF376A7A, 0xFF2D5663, 0xFF22424D,
    0xFF6CEB6A, 0xFF62D45F, 0xFF57BD55, 0xFF4DA74B, 0xFF439041, 0xFF387A37, 0xFF2E632D, 0xFF234D22,
    0xFFEB6A71, 0xFFD45F66, 0xFFBD555B, 0xFFA74B51, 0xFF904146, 0xFF7A373B, 0xFF632D30, 0xFF4D2225,
    0xFF8B6AEB, 0xFF7E5FD4, 0xFF7055BD, 0xFF634BA7, 0xFF564190, 0xFF48377A, 0xFF3B2D63, 0xFF2D224D,
    // part 4: 4 colours per choice
    0xFF8BEB5E, 0xFF6CB649, 0xFF4C8134, 0xFF2D4D1F,
    0xFFEB5ED4, 0xFFB649A4, 0xFF813475, 0xFF4D1F45,
    0xFF5E8EEB, 0xFF496EB6, 0xFF344E81, 0xFF1F2E4D,
    0xFF5EEB96, 0xFF49B674, 0xFF348153, 0xFF1F4D31,
    0xFFEB915E, 0xFFB67049, 0xFF815034, 0xFF4D2F1F,
    0xFFA46FB9, 0xFF6E4B8E, 0xFF55366E, 0xFF2A2132,
    // part 5: 4 colours per choice
    0xFF52EB61, 0xFF40B64B, 0xFF2D8136, 0xFF1B4D20,
    0xFFEB5292, 0xFFB64071, 0xFF812D50, 0xFF4D1B30,
    0xFF5E52EB, 0xFF4940B6, 0xFF342D81, 0xFF1F1B4D,
    0xFF52EBCF, 0xFF40B6A1, 0xFF2D8172, 0xFF1B4D44,
    0xFFEBC952, 0xFFB69C40, 0xFF816F2D, 0xFF4D421B,
    0xFFEB52DB, 0xFFB640AA, 0xFF812D79, 0xFF4D1B48,
    // part 6: 1 colour per choice
    0xFF6AEBAD,
    0xFFEB6A6A,
    0xFFAA6AEB,
    0xFF6ACCEB,
    0xFFD1EB6A,
    0xFFEB6AA8,
};

constexpr size_t colourTotal()
{
    // The total is (3 + 1 + 5 + 8 + 4 + 4 + 1) × 6 = 156 colours. Adding or removing colours
    // without updating kColourCount fails the static_assert below.
    size_t total = 0;
    for (int32_t count : kColourCount)
        total += static_cast<size_t>(count) * Util::kColourChoices;
    return total;
}
static_assert(std::size(kColours) == colourTotal(), "every choice of every part holds its part's colour count");

IntArray* intArrayOf(const int32_t* values, int32_t count)
{
    // A failed allocation gives null and copies nothing, so the static it is stored in stays null.
    IntArray* array = IntArray::create(count);
    if (!array)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        array->set(i, values[i]);
    return array;
}

// Raises ArrayIndexOutOfBoundsException for the first index of a[off..off+3] outside a.
bool checkWord(ByteArray* a, int32_t off)
{
    // The check stops at the first bad index. The callers then neither read nor write any byte of
    // a partly outside word.
    for (int32_t i = 0; i < 4; ++i) {
        if (!a->checkIndex(off + i))
            return false;
    }
    return true;
}

}

void Util::makeChannelVolumes()
{
    channelVolume = nullptr;
    // The table length comes from soundChannelCount, which staticInit sets to 2. This must run
    // after staticInit, or the table will have the length the count held before.
    channelVolume = IntArray::create(soundChannelCount);
}

void Util::initSaveLayout(int32_t eventCount)
{
    // For the 24 career events, objectives = 288 and saveLength = 1237. Each field's width is the
    // gap to the next offset: choices 7, items 36, scores 480, names 360, last name 3.
    const int32_t objectives = eventCount * 12;
    saveObjectivesEnd = objectives;
    saveCountOffset = objectives + 11;
    saveEventStatesOffset = objectives + 15;
    saveChoicesOffset = objectives + 63;
    saveItemsOffset = objectives + 70;
    saveScoresOffset = objectives + 106;
    saveNamesOffset = objectives + 586;
    saveLastNameOffset = objectives + 946;
    saveLength = objectives + 949;
}

void Util::initCareerSaveLayout()
{
    initSaveLayout(kCareerEventCount);
}

void Util::staticInit()
{
    time200ms = fixedSeconds(200);
    time500ms = fixedSeconds(500);
    time600ms = fixedSeconds(600);
    time1s = fixedSeconds(1000);
    time1500ms = fixedSeconds(1500);
    time2s = fixedSeconds(2000);
    time4s = fixedSeconds(4000);
    time10s = fixedSeconds(10000);
    touchPoints = intArrayOf(kTouchPoints.data(), static_cast<int32_t>(kTouchPoints.size()));
    intTable = IntArray::create(16);
    longTableA = Long64Array::create(16);
    longTableB = Long64Array::create(16);
    longTableC = Long64Array::create(16);
    // If creation fails, constantTexts is null and the loop does not run. Otherwise slot i holds
    // string constant 5 + i.
    ObjectArray* texts = ObjectArray::create(String::kClassId, kTableConstants);
    constantTexts = texts;
    for (int32_t i = 0; texts && i < kTableConstants; ++i)
        texts->set(i, StaticClass::stringConstant(kFirstTableConstant + i));
    soundChannelCount = 2;
}

void Util::initFixedPoint()
{
    // 2^11 = 2048, which is the anglesPerTurn value. fixedHalf is half of the 4096 that the header
    // gives as 1.0.
    angleShift = 11;
    anglesPerTurn = 2048;
    fixedOne = tolv::jshl(1, BuildDef::fixedShift);
    fixedHalf = 2048;
}

void Util::initColourTables()
{
    colourCount = intArrayOf(kColourCount.data(), kColourParts);
    colourFirstIndex = intArrayOf(kColourFirstIndex.data(), kColourParts);
    // The cursor `next` walks kColours part by part and then choice by choice, the same order the
    // table is written in. A failed allocation returns at once, leaving colourOptions with only
    // the arrays made so far.
    ObjectArray* parts = ObjectArray::create(kColourParts);
    if (!parts)
        return;
    colourOptions = parts;
    size_t next = 0;
    for (int32_t part = 0; part < kColourParts; ++part) {
        ObjectArray* choices = ObjectArray::create(kColourChoices);
        if (!choices)
            return;
        parts->set(part, choices);
        const int32_t count = kColourCount[static_cast<size_t>(part)];
        for (int32_t choice = 0; choice < kColourChoices; ++choice) {
            IntArray* colours = IntArray::create(count);
            if (!colours)
                return;
            choices->set(choice, colours);
            for (int32_t k = 0; k < count; ++k)
                colours->set(k, static_cast<int32_t>(kColours[next++]));
        }
    }
}

void Util::initDerivedConstants()
{
    // These read fixedOne and anglesPerTurn, so initFixedPoint must already have run. With 2048
    // per turn: 1024 - 256 = 768, three eighths of a turn. With 4096 as 1.0: fixedFourFifths =
    // 3276 and fixedEighth = 512.
    fixedFourFifths = tolv::jdiv(tolv::jshl(800, BuildDef::fixedShift), 1000);
    fixedEighth = tolv::jdiv(fixedOne, 8);
    threeEighthsTurn = tolv::jdiv(anglesPerTurn, 2) - tolv::jdiv(tolv::jdiv(anglesPerTurn, 4), 2);
}

int32_t Util::getIntBE(ByteArray* a, int32_t off)
{
    if (!tolv::nullCheck(a) || !checkWord(a, off))
        return 0;
    // The value is built unsigned so the shifts cannot overflow a signed int. Bytes FF FF FF FE
    // give -2.
    uint32_t value = 0;
    for (int32_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<uint8_t>(a->get(off + i));
    return static_cast<int32_t>(value);
}

void Util::putIntBE(ByteArray* a, int32_t off, int32_t v)
{
    if (!tolv::nullCheck(a) || !checkWord(a, off))
        return;
    // jshr is an arithmetic shift and i2b keeps its low 8 bits. Writing -2 stores FF FF FF FE.
    a->set(off, tolv::i2b(tolv::jshr(v, 24)));
    a->set(off + 1, tolv::i2b(tolv::jshr(v, 16)));
    a->set(off + 2, tolv::i2b(tolv::jshr(v, 8)));
    a->set(off + 3, tolv::i2b(v));
}

int32_t Util::readPackByte()
{
    // The byte is returned as PackReader gives it. readPackU8 below masks it to 0..255.
    const int32_t b = PackReader::packReadByte();
    if (tolv::exceptionPending())
        return 0;
    return b;
}

int32_t Util::readPackU8()
{
    const int32_t b = PackReader::packReadByte();
    if (tolv::exceptionPending())
        return 0;
    return b & 0xFF;
}

int32_t Util::readPackU16LE()
{
    // The first byte read is the low one: bytes 34 12 give 0x1234.
    const int32_t b0 = PackReader::packReadByte();
    if (tolv::exceptionPending())
        return 0;
    const int32_t b1 = PackReader::packReadByte();
    if (tolv::exceptionPending())
        return 0;
    return (b0 & 0xFF) | (b1 & 0xFF) << 8;
}

int32_t Util::readPackU16BE()
{
    const int32_t b0 = PackReader::packReadByte();
    if (tolv::exceptionPending())
        return 0;
    const int32_t b1 = PackReader::packReadByte();
    if (tolv::exceptionPending())
        return 0;
    return (b0 & 0xFF) << 8 | (b1 & 0xFF);
}

int32_t Util::readPackS32BE()
{
    uint32_t value = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t b = PackReader::packReadByte();
        if (tolv::exceptionPending())
            return 0;
        value = value << 8 | static_cast<uint32_t>(b & 0xFF);
    }
    return static_cast<int32_t>(value);
}

int32_t Util::readPackU16LEGuarded()
{
    return readPackU16LE();
}

int32_t Util::readPackS16BEGuarded()
{
    // i2s sign-extends the low 16 bits, so bytes FF FE give -2 rather than 65534.
    return tolv::i2s(readPackU16BE());
}

void Util::packSkip(int32_t n)
{
    PackReader::packSkip(n);
}

void Util::closePack()
{
    PackReader::packClose();
}

void Util::closePackAgain()
{
    PackReader::packClose();
}

String* Util::getString(int32_t id)
{
    return TextPack::getString(id);
}

CharArray* Util::getStringChars(int32_t id)
{
    // getString gives the empty text for a missing or refused text, so this is never null.
    String* text = TextPack::getString(id);
    return text ? text->toCharArray() : CharArray::create(0);
}

void Util::freeTextPack()
{
    TextPack::freeTextPack();
}

void Util::debugPrintln(String* s)
{
    // System.out: a PrintStream over the console stream, which discards every byte. The line
    // feed goes to the stream under it.
    java_io_PrintStream* out = java_lang_System::out;
    if (!out)
        return;
    out->print(s);
    if (java_io_OutputStream* console = out->out)
        console->write(10);
    tolv::catchPending({ tolv::exc::IOException });
}

void Util::check(bool failed, String* message)
{
    if (!failed)
        return;
    debugPrintln(message);
    // The exception is raised only if it could be created. Either way the function returns
    // normally, and the caller must test for the pending exception.
    java_lang_Throwable* exception = java_lang_Throwable::create(tolv::exc::Exception);
    if (exception)
        tolv::raiseException(exception);
}
