#pragma once
// The statics and static functions that keep settings and progress: one record of Util::saveLength
// (1,237) bytes, the single record of the store named by string constant 294, mirrored in
// SaveRecord::saveBuffer.
//
// The record, big-endian, with N = 24 events (offsets are Util's statics):
//   0 0x22; 1 start-up choice; 2 effects on; 3 music on; 4, 5 kept settings; 6 music track;
//   7..10 promotion menu visited, promotion link visited, one-time screen shown, vibration on;
//   11 objective flags (12N); 299 completed count; 303 event states (24 of 48 bytes used);
//   351 rider choices (7); 358 choice item states (6 x 6); 394 high scores (24 x 5 x 4);
//   874 their names (24 x 5 x 3); 1234 the last entered name (3).
//
// A record read from the store that is not parsed is copied aside (next to the record file,
// with ".bad" appended) and logged, and no static changes: one of another length than the
// layout's is not used, and the next save writes the values in memory over it; one of the full
// length without the marker becomes the buffer unparsed, and the next save writes the values in
// memory into it. Every other byte of a record is read as it stands. Every save with the store
// writes it, through the store's crash-safe writes, except a save in a race frame while the
// store is known to hold the same bytes, or has just refused them; a failed save makes saveLoad
// return false and is logged, once until a save is written.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>
#include <string>

struct SaveRecord {
    static constexpr int8_t kMarker = 0x22;
    static constexpr int32_t kDefaultSaveLength = 1267;

    static inline tolv::Static<ByteArray*> saveBuffer;
    // The default image, in the record's layout (see initSaveTables).
    static inline tolv::Static<ByteArray*> defaultSave;
    // 1 while saveLoad runs.
    static inline tolv::Static<int8_t> saveBusy;
    // What the store holds (as last read or written); null when unknown.
    static inline tolv::Static<ByteArray*> storedSave;
    // The bytes of the last save the store refused, until a save is written; null when none.
    // The refusal was logged, and later ones are not, so a store that refuses every save of a
    // run says so once.
    static inline tolv::Static<ByteArray*> refusedSave;

    static inline tolv::Static<int32_t> startChoice;
    static inline tolv::Static<int8_t> effectsOn;
    static inline tolv::Static<int8_t> musicOn;
    // No start choice until the save is read.
    static void forgetStartChoice() { startChoice = -1; }
    // A start choice the save did not give, or past the one the game offers, becomes 0.
    static void settleStartChoice()
    {
        if (startChoice == -1 || startChoice > 0)
            startChoice = 0;
    }
    // The effects and the music both on, or both off.
    static void setAllSound(bool on)
    {
        effectsOn = on ? 1 : 0;
        musicOn = on ? 1 : 0;
    }
    // The sound question's answer (1 yes, else no): the effects and the music both on or both
    // off, and the answer itself kept in the two settings beside them.
    static void answerSoundQuestion(int32_t answer)
    {
        setAllSound(answer == 1);
        savedSettingA = answer;
        savedSettingB = answer;
    }
    static void toggleEffects() { effectsOn = effectsOn ? 0 : 1; }
    static void toggleMusic() { musicOn = musicOn ? 0 : 1; }
    // The sound question's answer, twice; saved and read back, used for nothing else.
    static inline tolv::Static<int32_t> savedSettingA;
    static inline tolv::Static<int32_t> savedSettingB;
    static inline tolv::Static<int32_t> musicTrack;        // the race music chosen in the options
    // The next of `choices` music choices, the first after the last.
    static void nextMusicTrack(int32_t choices);
    static inline tolv::Static<int8_t> promoMenuVisited;
    static inline tolv::Static<int8_t> promoLinkVisited;
    static void markPromoMenuVisited() { promoMenuVisited = 1; }
    static void markPromoLinkVisited() { promoLinkVisited = 1; }
    // The credits (the screen of game state 17): screen17Pending marks credits opened at the end
    // of the career (they have no back key; cleared once they have run to their end), and
    // screen17Shown, saved, says that those credits have run to their end.
    static inline tolv::Static<int8_t> screen17Shown;
    static inline tolv::Static<int8_t> screen17Pending;
    // The credits open at the end of the career; once they have run to their end they are seen.
    static void openCreditsFromCareer() { screen17Pending = 1; }
    static void markCreditsSeen();
    static inline tolv::Static<int8_t> vibrationOn;

    // The save-record part of the game's static initialiser: the default image and an empty
    // buffer.
    static void initSaveTables();

    // save: the statics into saveBuffer (and, withStore, the buffer into the store; in the race
    // state only when it differs from what the store holds and from what it last refused).
    // Load: (withStore) the store's record into the buffer, then the buffer into the statics.
    // False when the store failed; exceptions other than the store's stay pending for the caller.
    static bool saveLoad(bool save, bool withStore);
    static bool saveProgress(bool load);
    // Every saved value back to its default, in memory only.
    static void resetProgress();
    static void writeHighScores(ByteArray* buffer);
    static void readHighScores(ByteArray* buffer);

    // Why a record is not parsed (empty when it is): another length than the layout's, or no
    // marker. For the log.
    static std::string checkRecord(ByteArray* record);

private:
    // The statics into saveBuffer, and saveBuffer into the statics (the sound flags only when
    // the record came from the store).
    static void buildRecord();
    static void parseRecord(bool withStore);
};
