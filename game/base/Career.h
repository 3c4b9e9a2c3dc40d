#pragma once
// The statics and static functions that keep the career: 24 events (four tracks of six, event = 6
// x track + index) of 12 objectives each, the completed-objective count that unlocks events, the
// rider choice items that finished events unlock, the five-place high score table of every event,
// and the values of the results pages.
//
// Every change that the player should keep is saved through SaveRecord (SaveRecord::saveLoad).

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct Career {
    static constexpr int32_t kEventCount = 24;
    static constexpr int32_t kObjectivesPerEvent = 12;
    static constexpr int32_t kMaxCompleted = kEventCount * kObjectivesPerEvent; // 288
    static constexpr int32_t kChoiceCategories = 6;
    static constexpr int32_t kChoicesPerCategory = 6;
    static constexpr int32_t kRiderChoiceCount = 7;
    static constexpr int32_t kHighScoreSlots = 5;
    static constexpr int32_t kNameSlots = 6;
    static constexpr int32_t kNameLength = 3;
    static constexpr int32_t kRaceStatCount = 15;

    // Event states.
    static constexpr int8_t kEventOpen = 0;
    static constexpr int8_t kEventNew = 1;
    static constexpr int8_t kEventLocked = 2;
    // Choice item states.
    static constexpr int32_t kChoiceLocked = 0;
    static constexpr int32_t kChoiceAvailable = 1;
    static constexpr int32_t kChoiceNew = 2;

    // int[24][4] {track, index in track, 0, type}; the event's name is text 121 + type. Also
    // called eventKinds.
    static inline tolv::Static<ObjectArray*> events;
    static inline tolv::Static<IntArray*> unlockThresholds;
    // 0 open, 1 newly unlocked, 2 locked (3: announced by the front end, treated like 1).
    static inline tolv::Static<ByteArray*> eventStates;
    static inline tolv::Static<int32_t> completedObjectives;
    // The count a save record gives, at most kMaxCompleted.
    static void restoreCompletedObjectives(int32_t count) { completedObjectives = count < kMaxCompleted ? count : kMaxCompleted; }
    static void capCompletedObjectives() { restoreCompletedObjectives(completedObjectives); }
    static inline tolv::Static<int32_t> previousCompleted;
    static inline tolv::Static<int32_t> lastUnlockedEvent;
    static inline tolv::Static<int32_t> previousUnlockedEvent;
    // boolean[24][12]: objective j of event e achieved in any race (the saved results).
    static inline tolv::Static<ObjectArray*> objectiveRecords;
    // objectiveRecords, made (all clear) when there are none yet; null without memory.
    static ObjectArray* objectiveRecordsOrNew();
    // Objective[12] of the event being played (CareerObjective.h); the int[144][6] table of the
    // events' objective rows is GameTables::eventObjectives.
    static inline tolv::Static<ObjectArray*> objectives;
    // The event's objectives let go when the race is left.
    static void dropEventObjectives();
    // An event's objectives are built: the list of its kObjectivesPerEvent objectives, of the
    // class given, made when missing, and fresh per-race flags.
    static void prepareEventObjectives(int32_t objectiveClassId);
    // A race without objectives (a quick race).
    static void dropObjectives() { objectives = nullptr; }
    // boolean[12]: achieved in the race just run.
    static inline tolv::Static<BoolArray*> objectiveNewFlags;
    // boolean[12]: objective j may still be announced in this race (all set at each level load
    // and race set-up).
    static inline tolv::Static<BoolArray*> objectiveActive;
    // A level load's objective flags: a new objectiveActive with every objective set, and the
    // objectiveRecords table when there is none yet (kept only when made).
    static void makeObjectiveFlags();
    static inline tolv::Static<int8_t> careerMode;
    // The career (true) or a quick race (false) from the main menu.
    static void chooseCareerMode(bool career) { careerMode = career ? 1 : 0; }
    // int[6][12]: six {state, unlock event} pairs per category; unlock event -1 = free.
    static inline tolv::Static<ObjectArray*> choiceItems;
    static inline tolv::Static<BoolArray*> newItemFlags;
    static inline tolv::Static<int32_t> newItemCategories;
    static inline tolv::Static<IntArray*> riderChoices;

    // High scores: int[24][5] descending and byte[24][6][3] names (slots 0..4 used).
    static inline tolv::Static<ObjectArray*> highScores;
    static inline tolv::Static<ObjectArray*> highScoreNames;
    static inline tolv::Static<ObjectArray*> defaultHighScores;
    static inline tolv::Static<ObjectArray*> defaultHighScoreNames;
    static inline tolv::Static<ByteArray*> lastName;
    static void restoreLastName(ByteArray* name) { lastName = name; }

    // Results.
    static inline tolv::Static<int32_t> raceScore;
    // int[4][4] {text id, value, two display values}: the score breakdown.
    static inline tolv::Static<ObjectArray*> scoreRows;
    static inline tolv::Static<int32_t> ratioBonus;
    static inline tolv::Static<int64_t> averageTime;
    static inline tolv::Static<int32_t> jumpCount;
    static inline tolv::Static<int32_t> totalJumpLength;
    static inline tolv::Static<int64_t> totalAirTime;
    // A landed jump of the race: its length and its air time join the sums, and it counts.
    static void countJump(int32_t length, int64_t airTime);
    // The race's trick score.
    static inline tolv::Static<int32_t> score;
    static inline tolv::Static<int32_t> extraScore;
    // A new race: no jumps counted, no jump lengths nor air times summed, no trick or extra score.
    static void startRaceScores();
    // A finished combination of tricks adds its points to the race's trick score.
    static void addScore(int32_t points) { score += points; }
    // The race's extra score so far (its landing points), added to the breakdown by the results.
    static void noteExtraScore(int32_t points) { extraScore = points; }
    static inline tolv::Static<IntArray*> raceStats;
    // A new, zeroed table of the race statistics.
    static void makeRaceStats() { raceStats = IntArray::create(kRaceStatCount); }
    // Four sections; row 0 of each is {title text, row count}, the others {text id, value, a,
    // b}.
    static inline tolv::Static<ObjectArray*> statsTable;
    // The start frames of the page's stamps; -1 = unset.
    static inline tolv::Static<IntArray*> menuValues;
    static inline tolv::Static<ObjectArray*> pageTexts;
    static inline tolv::Static<ObjectArray*> pageRows;        // int[6][2] {value, kind}
    static inline tolv::Static<int32_t> pageFirstObjective;   // the first objective of an objective page
    static inline tolv::Static<int32_t> resultsPage;
    static void showResultsPage(int32_t page) { resultsPage = page; }
    // The objective pages from objective `first` on, their animation from its first frame.
    static void openObjectivePages(int32_t first);
    static inline tolv::Static<int32_t> tallyBase;
    static inline tolv::Static<int32_t> tallyTotal;           // the badge total
    // The badge total: the objectives completed before the race and the new ones among 0..last.
    static void tallyNewObjectivesTo(int32_t last);
    // One more objective joins the badge; the badge never passes the completed count.
    static void addToTally();
    static inline tolv::Static<int32_t> highScoreRank;
    static inline tolv::Static<int32_t> highScoreStep;
    // The name entered on the high-score page is confirmed.
    static void confirmHighScoreName() { highScoreStep += 1; }
    // Places the race's score of `event` in the high-score table under the last name, and opens
    // the high-score page at its first frame with the name unconfirmed. False when the score
    // does not make the table.
    static bool placeRaceScore(int32_t event);
    static inline tolv::Static<int32_t> pageAnimCounter;      // the page's animation frame
    // The page's animation from its first frame; after painting frame `frame`, the next.
    static void restartPageAnim() { pageAnimCounter = 0; }
    static void pageFramePainted(int32_t frame) { pageAnimCounter = frame + 1; }
    // The stamps of the objective pages not yet added to the badge (tallyTotal).
    static inline tolv::Static<int32_t> pendingStamps;
    // A page with no stamps waiting, its animation from its first frame.
    static void restartPageAndStamps()
    {
        pageAnimCounter = 0;
        pendingStamps = 0;
    }
    // A stamp made waits to join the badge; a waiting stamp joins it.
    static void stampMade() { pendingStamps += 1; }
    static void stampJoinsTally() { pendingStamps -= 1; addToTally(); }
    static inline tolv::Static<int32_t> resultsPanelStep;
    static inline tolv::Static<int32_t> resultsPanelTimer;
    // The results pages are done: the panel at its last step, its timer from 0.
    static void closeResultsPanel();
    static inline tolv::Static<int32_t> resultsTextPage;

    // The career and results part of the game's static initialiser.
    static void initCareerTables();

    // Queries.
    // Events whose threshold t satisfies oldCount < t <= newCount.
    static int32_t countUnlocksBetween(int32_t oldCount, int32_t newCount);
    // Set new flags in from..to, both included; 0 when from > to.
    static int32_t countNewObjectives(int32_t from, int32_t to);
    // Achieved objectives among first, first + 1, first + 2.
    static int32_t countAchievedInSet(int32_t first);
    // Achieved, and its new flag set.
    static bool isObjectiveNewThisRace(int32_t i);
    // Achieved, and its new flag clear.
    static bool isObjectiveAchievedBefore(int32_t i);
    // The first slot whose score is <= value (an equal score ranks above it), else -1.
    static int32_t findHighScoreRank(int32_t event, int32_t value);
    static bool isCareerCompletedNow();

    // Updates.
    static void unlockEvents();
    static void recordEventResult();
    static void unlockItems(int32_t event, bool save);
    static void resetHighScores();
    // For a rank >= 0 only; the old fifth entry is lost.
    static void insertHighScore(int32_t event, int32_t value, ByteArray* name);
    static void computeScoreBreakdown();
    static void fillRaceStatsTable();
    static void resetMenuValues();
    // Keeps the first value set for a row until resetMenuValues.
    static void setMenuValue(int32_t index, int32_t value);
    static void prepareObjectivePage(int32_t first);
};
