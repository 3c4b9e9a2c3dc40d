#pragma once
// Named indexes into the string-constant pool (constants.bin). Every layer that reads a pool text
// (runtime, class library, game, builder) takes its index from here, so each number appears once.
// content/constants.tsv holds the texts and says what each one is for.
//
// Add a name when code starts to use a constant: group it with its neighbours below, keep the
// groups in ascending order, and say in a few words what the text does.

#include <cstdint>

namespace tolv::sc {

// The pool holds at least this many strings: 386 is the highest index any code uses.
inline constexpr int32_t kMinimumPoolSize = 387;

// Resources in the archive.
inline constexpr int32_t kStartupPack = 1;        // cosine and square-root tables
inline constexpr int32_t kTextPack = 2;           // text tables
inline constexpr int32_t kSoundPack = 3;          // sound entries
inline constexpr int32_t kSoundSettingsPrefix = 4; // "setSoundVolume: volume out of range: "
inline constexpr int32_t kAudioClipMidiType = 7;  // "audio/midi": an AudioClip of type 3
inline constexpr int32_t kPromotionFile = 25;     // the promotion screen's resource file

// Shared small texts.
inline constexpr int32_t kObjectiveListSeparator = 24; // between the trick names an objective lists
inline constexpr int32_t kEmptyText = 26;          // "" wherever the code needs an empty text
inline constexpr int32_t kPropertyValueEmpty = 37; // what getAppProperty returns for a missing key
inline constexpr int32_t kZeroDigit = 38;          // "0": padding before one-digit seconds
inline constexpr int32_t kTemplateSeparator = 39;  // one character between a template's name and value
inline constexpr int32_t kKeyValueSeparator = kTemplateSeparator; // Hashtable.toString: key + this + value
inline constexpr int32_t kTemplateTerminator = 40;
inline constexpr int32_t kTemplatePlaceholder = 42; // replaced by an entry's value in a base link
inline constexpr int32_t kLineSeparator = 71;      // the line feed that wrapping inserts
inline constexpr int32_t kTextEncoding = 72;       // encoding of the text pack and string table
inline constexpr int32_t kEntrySeparator = 180;    // Hashtable.toString: between two entries

// app.jad keys of the promotion screen.
inline constexpr int32_t kPromoCatalogueKey = 46;
inline constexpr int32_t kPromoLinkTemplateKey = 53;
inline constexpr int32_t kPromoGamesKey = 55;
inline constexpr int32_t kPromoCatalogueUrlKey = 56;
inline constexpr int32_t kPromoFeaturedTextKey = 57;
inline constexpr int32_t kPromoListAKey = 60;
inline constexpr int32_t kPromoListBKey = 61;
inline constexpr int32_t kPromoDirectUrlKey = 70;

// Names, markers and literals of the promotion screen's links and texts.
inline constexpr int32_t kPromoDisabledLink = 36;     // a link value that shows no link
inline constexpr int32_t kPromoCatalogueName = 41;    // the catalogue's name in a template
inline constexpr int32_t kPromoLinkCountPrefix = 44;  // before a game link's two-digit number
inline constexpr int32_t kPromoFeaturedSuffix = 45;   // after numbered featured and list links
inline constexpr int32_t kPromoUseCatalogueName = 48; // a list name that takes the catalogue link
inline constexpr int32_t kPromoWideGlyphVersion = 50; // data version with six-byte glyph records
inline constexpr int32_t kPromoNumberingMarker = 54;  // in the link template: number the links
inline constexpr int32_t kPromoFeaturedName = 58;     // the featured entry's name in a template
inline constexpr int32_t kPromoCatalogueSuffix = 62;  // after the numbered catalogue link
inline constexpr int32_t kPromoDirectContext = 68;    // the context name that offers the direct link
inline constexpr int32_t kPromoDirectMarker = 69;
inline constexpr int32_t kPromoOverlayContextA = 73;  // contexts that show the catalogue overlay
inline constexpr int32_t kPromoOverlayContextB = 74;
inline constexpr int32_t kPromoContextMarker = 75;    // in a link: the context name goes here
inline constexpr int32_t kPromoHintContext = 90;      // context whose long texts get a break hint
inline constexpr int32_t kPromoBreakHint = 91;
inline constexpr int32_t kPromoVersionPrefix = 92;

// Record stores.
inline constexpr int32_t kPromoStoreName = 76;     // the store the save code probes
inline constexpr int32_t kStoreFullMessage = 269;  // RecordStoreFullException
inline constexpr int32_t kStorePathSeparator = 270;
inline constexpr int32_t kStoreFilePrefix = 271;
inline constexpr int32_t kStoreFileExtension = 272;
inline constexpr int32_t kStoreWriteFailedMessage = 273; // RecordStoreException
inline constexpr int32_t kStoreRecordSeparator = 274;
inline constexpr int32_t kSaveStoreName = 294;     // settings and progress

// Debug lines of the race (written to the discarded console).
inline constexpr int32_t kRailToRailLine = 99;     // a jump from one rail onto another
inline constexpr int32_t kSurfaceJumpLine = 100;   // a long-press jump off a surface

// Thread.toString: "Thread[" + hash + "," + priority + "]".
inline constexpr int32_t kThreadTextClose = 193;
inline constexpr int32_t kThreadTextOpen = 371;

// Sprite text and number formats.
inline constexpr int32_t kTextProfileLabel = 234;  // the profiling scope of sprite-font drawing
inline constexpr int32_t kGroupSpace = 275;        // thousands separator of most languages
inline constexpr int32_t kDivisorPrefix = 276;     // before the divisor of a results row ("per 100")
inline constexpr int32_t kSameKindSeparator = 277; // before the number of a repeated event kind
inline constexpr int32_t kPointsSuffix = 278;      // after the achieved points of the objectives
inline constexpr int32_t kCounterSeparator = 281;  // between a page or item number and the count
inline constexpr int32_t kMinusSign = 293;
inline constexpr int32_t kMultiplierSign = 300;    // before the length of a trick combination in the HUD
inline constexpr int32_t kTrickNameSeparator = 301; // between two trick names in the HUD
inline constexpr int32_t kMinuteSeparator = 302;   // between minutes and seconds of a time
inline constexpr int32_t kTimesPrefix = 303;       // " x": before a trick's repeat count and the menu badge count

// Debug lines of the event selection screen (the console discards them).
inline constexpr int32_t kSelectedSlotMessage = 279; // before the number of a tapped event slot
inline constexpr int32_t kNewEventMessage = 280;     // when the lock's unlock jingle starts

// More resources and separators.
inline constexpr int32_t kMediaTypeTable = 289;    // the media-type string table
inline constexpr int32_t kSubPackSeparator = 291;  // pack + this + i names sub-pack i; the decimal point
inline constexpr int32_t kListSeparator = 292;     // ","
inline constexpr int32_t kRiderPack = 295;
inline constexpr int32_t kTrackPack = 296;
inline constexpr int32_t kSpritePack = 297;
inline constexpr int32_t kFontPack = 298;
inline constexpr int32_t kTrackObjectPack = 299;
inline constexpr int32_t kVersionKey = 304;        // app.jad key of the version shown in the credits
inline constexpr int32_t kVersionFallback = 305;

// Texts and messages of the class library.
inline constexpr int32_t kNegativeCapacityMessage = 325;  // Vector: "Illegal capacity: " + capacity
inline constexpr int32_t kIllegalSavingsMessage = 326;    // TimeZone: bad daylight savings amount
inline constexpr int32_t kIllegalMonthMessage = 327;      // TimeZone: bad month
inline constexpr int32_t kFirstZoneId = 328;              // "GMT"
inline constexpr int32_t kStartRuleMessages = 329;        // TimeZone start rule: month, time, day of week,
                                                          // day of month, day (329..333)
inline constexpr int32_t kEndRuleMessages = 334;          // the same for the end rule (334..338)
inline constexpr int32_t kSecondZoneId = 339;             // "UTC"
inline constexpr int32_t kTimerNegativeDelay = 340;
inline constexpr int32_t kTimerNonPositivePeriod = 341;
inline constexpr int32_t kTimerIllegalExecutionTime = 342;
inline constexpr int32_t kTimerCancelled = 343;
inline constexpr int32_t kTimerTaskNotVirgin = 344;       // a task already scheduled or cancelled
inline constexpr int32_t kNonPositiveBoundMessage = 345;  // Random.nextInt(n) with n <= 0
inline constexpr int32_t kHashtableOpen = 346;            // Hashtable.toString: "{"
inline constexpr int32_t kHashtableClose = 347;           // "}"
inline constexpr int32_t kNoMoreElementsMessage = 348;    // a Hashtable enumerator past its end
inline constexpr int32_t kNoCalendarText = 349;           // Calendar.toString of a null calendar
inline constexpr int32_t kFirstMonthName = 350;           // "Jan" .. "Dec" (350..361)
inline constexpr int32_t kFirstDayName = 362;             // "Sun" .. "Sat" (362..368)
inline constexpr int32_t kNoDateText = 369;               // Calendar text of a null date
inline constexpr int32_t kIndexMessage = 370;             // ArrayIndexOutOfBoundsException(int) prefix
inline constexpr int32_t kPlatformPropertyKey = 372;      // the one key System.getProperty knows
inline constexpr int32_t kPlatformPropertyValue = 373;    // and its value
inline constexpr int32_t kFloatText = 374;                // what Float.toString returns
inline constexpr int32_t kTrueText = 380;                 // Boolean.toString, PrintStream.print(boolean)
inline constexpr int32_t kFalseText = 381;

// AudioClip: the content types of clip types 1 and 2, and its argument-check messages.
inline constexpr int32_t kAudioClipWavType = 382;
inline constexpr int32_t kAudioClipOggType = 383;
inline constexpr int32_t kAudioClipBadType = 384;
inline constexpr int32_t kAudioClipBadLoop = 385;
inline constexpr int32_t kAudioClipBadVolume = 386;

} // namespace tolv::sc
