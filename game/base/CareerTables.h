#pragma once
// The demo career's content as plain numbers: the kind of each event, the objective kinds, and the
// goals and bonus objectives of every event. The game's static initialiser builds its tables from
// these (GameTables::initObjectiveTables, Career::initCareerTables), and the archive check of the
// builder reads the same numbers to make sure that every event and objective text they name is
// written (tools/builder/CareerTextCheck.h). Nothing here depends on the runtime.
//
// Event e is 6 x track + index; it is ridden on route `index` of its track. Event kinds (the name is text 121 + kind in the race table and
// 104 + kind in the front end, each named for what its goals count): 0 rail jam, 1 trick run, 2 trick
// attack, 3 big air, 4 head to head (the only kind with opponents: five riders on the grid, and
// the only one whose goals are a place and a time), 5 score attack, 6 freeride. Every kind but
// head to head asks first for trick points.
//
// Objective texts (front-end table, where the career builds the objectives): a goal row's text t
// (or its kind's) is the short line, t + 1 the goal's title and t + 2 the line of one tier; text 193
// is followed by the place suffix 193 + value, and text 225 lists the tricks' names (191 + trick
// id); other bonus texts show the count. Values are in the units the screens show: points as the HUD counts them, times in ms
// (shown as a clock), counts of tricks, rails and stance switches, seconds in the air.

#include <cstdint>

namespace career_tables {

inline constexpr int32_t kTracks = 4;
inline constexpr int32_t kEventsPerTrack = 6;
inline constexpr int32_t kEvents = kTracks * kEventsPerTrack;

inline constexpr int32_t kEventNameFrontEnd = 104;
inline constexpr int32_t kEventNameRace = 121;
inline constexpr int32_t kTrickNames = 191;
inline constexpr int32_t kPlaceTemplate = 193;
inline constexpr int32_t kTrickListTemplate = 225;

inline constexpr int32_t kHeadToHead = 4;

// The kind of each event, by track and index. Only the sixth event of the first three tracks is a
// race against the five riders; a quick race picks one of a track's first five events, so it is
// always ridden alone. The second track opens with a trick attack, the third and fourth with a
// trick run.
inline constexpr int32_t kEventKinds[kTracks][kEventsPerTrack] = {
    { 2, 2, 5, 6, 3, 4 },
    { 2, 2, 5, 6, 3, 4 },
    { 1, 1, 5, 6, 3, 4 },
    { 1, 1, 5, 6, 3, 0 },
};

// Objective kinds {mode, kind, op, condition, text}: mode 0 is judged at the finish, 1 during the
// race; op 1 is "at least", 2 "less than", 0 "equal".
inline constexpr int32_t kObjectiveKinds[36][5] = {
    { 0, 0, 0, 0, 0 }, { 0, 1, 2, 0, 191 }, { 0, 2, 2, 0, 197 }, { 0, 3, 1, 0, 200 }, { 0, 4, 0, 0, 226 },
    { 1, 14, 1, 0, 0 }, { 1, 9, 0, 0, 0 }, { 1, 8, 0, 0, 0 }, { 1, 6, 1, 0, 0 }, { 1, 12, 1, 0, 0 },
    { 1, 15, 1, 0, 0 }, { 1, 13, 0, 0, 203 }, { 1, 16, 1, 0, 219 }, { 1, 17, 1, 0, 0 }, { 1, 18, 0, 0, 0 },
    { 0, 3, 2, 0, 0 }, { 1, 10, 0, 0, 0 }, { 1, 11, 0, 0, 0 }, { 1, 19, 1, 0, 0 }, { 1, 20, 1, 0, 0 },
    { 1, 21, 0, 0, 0 }, { 1, 6, 1, 2, 0 }, { 1, 6, 1, 1, 0 }, { 1, 9, 1, 3, 0 }, { 1, 6, 1, 4, 0 },
    { 1, 9, 1, 4, 0 }, { 1, 9, 1, 6, 0 }, { 1, 9, 1, 4, 0 }, { 0, 22, 2, 0, 0 }, { 1, 23, 1, 2, 0 },
    { 1, 14, 1, 2, 0 }, { 1, 24, 1, 0, 0 }, { 1, 25, 1, 0, 0 }, { 0, 26, 1, 0, 0 }, { 1, 27, 1, 0, 0 },
    { 1, 28, 1, 0, 0 },
};

inline constexpr int32_t kObjectiveKindCount = static_cast<int32_t>(sizeof(kObjectiveKinds) / sizeof(kObjectiveKinds[0]));

// The text an objective row shows: its own, or its kind's when the row gives -1; -1 when the kind
// is not one of the objective kinds.
constexpr int32_t objectiveText(int32_t kindRow, int32_t text)
{
    if (kindRow < 0 || kindRow >= kObjectiveKindCount)
        return -1;
    return text != -1 ? text : kObjectiveKinds[kindRow][4];
}

// Objective kind rows the tables below use.
inline constexpr int32_t kPlace = 1;          // goal: finishing place, as riders ahead fewer than (191)
inline constexpr int32_t kTime = 2;           // goal: race time under a value, in ms (197)
inline constexpr int32_t kTrickScore = 3;     // goal: trick points in the race (200)
inline constexpr int32_t kNoFall = 4;         // bonus: no fall (226)
inline constexpr int32_t kRailPoints = 5;     // goal: points of rail rides, parameter 2 (209)
inline constexpr int32_t kSequence = 7;       // bonus: named tricks in one jump (225)
inline constexpr int32_t kJumpPoints = 8;     // bonus: points in one jump (227)
inline constexpr int32_t kKickers = 11;       // bonus: kickers ridden over (203)
inline constexpr int32_t kAirtime = 12;       // bonus: seconds in the air (219)
inline constexpr int32_t kTrickPoints = 13;   // bonus: points of a jump with a spin or grab (238, 239)
inline constexpr int32_t kStance = 18;        // bonus: stance switches (235)
inline constexpr int32_t kRepeats = 31;       // bonus: two tricks in one jump, several times (237)
inline constexpr int32_t kRails = 32;         // bonus: rails slid (231)
inline constexpr int32_t kFinalScore = 33;    // goal: the race's total score (212)
inline constexpr int32_t kRailToRail = 34;    // bonus: rail-to-rail jumps (232)
inline constexpr int32_t kStyleTricks = 35;   // goal: degrees turned in spins, grabs and stalls landed (205)

// Trick categories of a sequence: 1 any trick, 4 a grab (tail or indy), 5 a spin.
inline constexpr int32_t kAnyTrick = 1;
inline constexpr int32_t kGrab = 4;
inline constexpr int32_t kSpin = 5;

// Goals: two rows per event {objective kind, item list, parameter, tier 0, tier 1, tier 2, text
// or -1}; tier 0 is the hardest. A place goal of {1, 2, 3} asks for fewer riders ahead than the
// value (first, top two, top three); a time goal for a finish under the value in ms; a style goal
// counts 180 degrees for every half turn of a spin and every grab and stall landed (its tiers
// are multiples of 180); a rail goal the points of the rail rides. On the demo tracks a keypad
// ride with a trick in every jump scores about 15,000 to 40,000 trick points and one without a
// key about 700 to 2,200, so the first event of every track is met by riding well and not by
// leaving the keys.
inline constexpr int32_t kEventGoals[kEvents * 2][7] = {
    // track 0
    { kTrickScore, -1, -1, 22000, 15000, 10000, -1 }, { kFinalScore, -1, -1, 24000, 16000, 11000, 212 },
    { kTrickScore, -1, -1, 15000, 10000, 5000, -1 }, { kFinalScore, -1, -1, 16000, 11000, 5500, 212 },
    { kTrickScore, -1, -1, 40000, 30000, 20000, -1 }, { kFinalScore, -1, -1, 44000, 32000, 21000, 212 },
    { kTrickScore, -1, -1, 55000, 45000, 30000, -1 }, { kFinalScore, -1, -1, 58000, 47000, 32000, 212 },
    { kTrickScore, -1, -1, 16000, 12000, 5000, -1 }, { kStyleTricks, -1, -1, 2520, 2160, 1440, 205 },
    { kPlace, -1, -1, 1, 2, 3, -1 }, { kTime, -1, -1, 45000, 50000, 60000, -1 },
    // track 1
    { kTrickScore, -1, -1, 14000, 9000, 6000, -1 }, { kFinalScore, -1, -1, 15000, 11000, 6500, 212 },
    { kTrickScore, -1, -1, 48000, 38000, 30000, -1 }, { kFinalScore, -1, -1, 58000, 45000, 35000, 212 },
    { kTrickScore, -1, -1, 60000, 50000, 40000, -1 }, { kFinalScore, -1, -1, 70000, 58000, 45000, 212 },
    { kTrickScore, -1, -1, 90000, 75000, 60000, -1 }, { kFinalScore, -1, -1, 115000, 90000, 80000, 212 },
    { kTrickScore, -1, -1, 28000, 20000, 15000, -1 }, { kStyleTricks, -1, -1, 2880, 2520, 2160, 205 },
    { kPlace, -1, -1, 1, 2, 3, -1 }, { kTime, -1, -1, 50000, 60000, 100000, -1 },
    // track 2
    { kTrickScore, -1, -1, 14000, 9000, 6000, -1 }, { kFinalScore, -1, -1, 16000, 11000, 7000, 212 },
    { kTrickScore, -1, -1, 40000, 32000, 20000, -1 }, { kStyleTricks, -1, -1, 6480, 5400, 3600, 205 },
    { kTrickScore, -1, -1, 38000, 30000, 25000, -1 }, { kFinalScore, -1, -1, 45000, 35000, 28000, 212 },
    { kTrickScore, -1, -1, 65000, 56000, 50000, -1 }, { kFinalScore, -1, -1, 78000, 68000, 60000, 212 },
    { kTrickScore, -1, -1, 10000, 7000, 5000, -1 }, { kStyleTricks, -1, -1, 2520, 2160, 1440, 205 },
    { kPlace, -1, -1, 1, 2, 3, -1 }, { kTime, -1, -1, 55000, 60000, 75000, -1 },
    // track 3
    { kTrickScore, -1, -1, 30000, 20000, 10000, -1 }, { kFinalScore, -1, -1, 33000, 23000, 11000, 212 },
    { kTrickScore, -1, -1, 70000, 55000, 35000, -1 }, { kStyleTricks, -1, -1, 5400, 4320, 3600, 205 },
    { kTrickScore, -1, -1, 90000, 74000, 60000, -1 }, { kRailPoints, -1, 2, 8000, 5000, 4000, 209 },
    { kTrickScore, -1, -1, 80000, 65000, 55000, -1 }, { kFinalScore, -1, -1, 98000, 78000, 68000, 212 },
    { kTrickScore, -1, -1, 22000, 15000, 10000, -1 }, { kStyleTricks, -1, -1, 2520, 2160, 1800, 205 },
    { kTrickScore, -1, -1, 70000, 60000, 45000, -1 }, { kRailPoints, -1, 2, 5000, 4000, 3000, 209 },
};

// Bonus objectives: six rows per event {objective kind, item list, parameter, count, points,
// text or -1}; the first event's six rows come first. A sequence's parameter is a trick id
// (76..90), its count how many of it in one jump; a repeat's count is (times << 16) | tricks. The
// tricks named are ones the keypad gives in the air: left and right spin, up and down grab, 1 a
// handplant, 3 a butter, 7 a method, 9 an ollie, 5 twice a nose grab, 5 with left or right a cork
// spin, with 3 or 9 a flat spin, with 7 a rodeo.
inline constexpr int32_t kEventObjectives[kEvents * 6][6] = {
    // event 0: trick attack on the first track
    { kJumpPoints, -1, kAnyTrick, 1200, 250, 227 }, { kKickers, -1, -1, 3, 250, -1 }, { kSequence, -1, 90, 1, 100, 225 },
    { kSequence, -1, 82, 2, 100, 262 }, { kSequence, -1, 79, 2, 100, 223 }, { kStance, -1, -1, 5, 100, 235 },
    // event 1: trick attack
    { kJumpPoints, -1, kAnyTrick, 2500, 250, 227 }, { kSequence, -1, 80, 2, 150, 225 }, { kSequence, -1, 85, 1, 100, 225 },
    { kRepeats, -1, kAnyTrick, (2 << 16) | 2, 250, 237 }, { kStance, -1, -1, 4, 100, 235 }, { kTrickPoints, -1, kSpin, 1500, 150, 238 },
    // event 2: score attack
    { kNoFall, -1, -1, 1, 250, -1 }, { kKickers, -1, -1, 2, 100, -1 }, { kJumpPoints, -1, kAnyTrick, 1500, 150, 227 },
    { kSequence, -1, 83, 1, 100, 225 }, { kRails, -1, -1, 1, 150, 231 }, { kStance, -1, -1, 2, 100, 235 },
    // event 3: freeride
    { kRailToRail, -1, -1, 1, 250, 232 }, { kRails, -1, -1, 1, 250, 231 }, { kSequence, -1, 89, 1, 150, 225 },
    { kSequence, -1, 81, 1, 100, 225 }, { kJumpPoints, -1, kAnyTrick, 2500, 150, 227 }, { kNoFall, -1, -1, 1, 250, -1 },
    // event 4: big air
    { kJumpPoints, -1, kAnyTrick, 3000, 250, 227 }, { kRepeats, -1, kAnyTrick, (2 << 16) | 2, 250, 237 }, { kSequence, -1, 85, 1, 150, 225 },
    { kAirtime, -1, -1, 15, 150, -1 }, { kNoFall, -1, -1, 1, 250, -1 }, { kKickers, -1, -1, 2, 100, -1 },
    // event 5: head to head
    { kNoFall, -1, -1, 1, 250, -1 }, { kJumpPoints, -1, kAnyTrick, 1500, 150, 227 }, { kSequence, -1, 82, 2, 150, 225 },
    { kSequence, -1, 80, 1, 100, 225 }, { kStance, -1, -1, 3, 100, 235 }, { kTrickPoints, -1, kSpin, 1000, 150, 238 },
    // event 6: trick attack on the second track
    { kJumpPoints, -1, kAnyTrick, 800, 250, 227 }, { kSequence, -1, 82, 1, 150, 225 }, { kSequence, -1, 80, 1, 150, 225 },
    { kStance, -1, -1, 2, 100, 235 }, { kTrickPoints, -1, kSpin, 600, 150, 238 }, { kSequence, -1, 83, 1, 100, 225 },
    // event 7: trick attack
    { kJumpPoints, -1, kAnyTrick, 2500, 250, 227 }, { kSequence, -1, 81, 2, 150, 225 }, { kSequence, -1, 86, 1, 100, 225 },
    { kRepeats, -1, kAnyTrick, (2 << 16) | 2, 250, 237 }, { kStance, -1, -1, 4, 100, 235 }, { kTrickPoints, -1, kGrab, 1500, 150, 239 },
    // event 8: score attack
    { kNoFall, -1, -1, 1, 250, -1 }, { kKickers, -1, -1, 2, 100, -1 }, { kJumpPoints, -1, kAnyTrick, 1500, 150, 227 },
    { kSequence, -1, 80, 1, 100, 225 }, { kSequence, -1, 86, 1, 100, 225 }, { kStance, -1, -1, 2, 100, 235 },
    // event 9: freeride
    { kRailToRail, -1, -1, 1, 250, 232 }, { kRails, -1, -1, 1, 250, 231 }, { kSequence, -1, 90, 2, 150, 225 },
    { kSequence, -1, 86, 1, 100, 225 }, { kJumpPoints, -1, kAnyTrick, 2500, 150, 227 }, { kNoFall, -1, -1, 1, 250, -1 },
    // event 10: big air
    { kJumpPoints, -1, kAnyTrick, 3000, 250, 227 }, { kRepeats, -1, kAnyTrick, (2 << 16) | 2, 250, 237 }, { kSequence, -1, 84, 1, 150, 225 },
    { kAirtime, -1, -1, 16, 150, -1 }, { kNoFall, -1, -1, 1, 250, -1 }, { kKickers, -1, -1, 2, 100, -1 },
    // event 11: head to head
    { kNoFall, -1, -1, 1, 250, -1 }, { kJumpPoints, -1, kAnyTrick, 1600, 150, 227 }, { kSequence, -1, 79, 2, 150, 225 },
    { kSequence, -1, 83, 1, 100, 225 }, { kStance, -1, -1, 3, 100, 235 }, { kKickers, -1, -1, 2, 100, -1 },
    // event 12: trick run on the third track
    { kStance, -1, -1, 2, 250, 235 }, { kStance, -1, -1, 4, 150, 235 }, { kJumpPoints, -1, kAnyTrick, 800, 150, 227 },
    { kSequence, -1, 90, 1, 100, 225 }, { kSequence, -1, 89, 1, 100, 225 }, { kTrickPoints, -1, kGrab, 600, 150, 239 },
    // event 13: trick run
    { kNoFall, -1, -1, 1, 250, -1 }, { kStance, -1, -1, 6, 250, 235 }, { kSequence, -1, 76, 1, 150, 225 },
    { kSequence, -1, 77, 1, 100, 225 }, { kTrickPoints, -1, kGrab, 800, 150, 239 }, { kKickers, -1, -1, 2, 100, -1 },
    // event 14: score attack
    { kNoFall, -1, -1, 1, 250, -1 }, { kKickers, -1, -1, 2, 100, -1 }, { kJumpPoints, -1, kAnyTrick, 1600, 150, 227 },
    { kSequence, -1, 89, 1, 100, 225 }, { kRailToRail, -1, -1, 1, 150, 232 }, { kStance, -1, -1, 3, 100, 235 },
    // event 15: freeride
    { kRailToRail, -1, -1, 1, 250, 232 }, { kRails, -1, -1, 2, 250, 231 }, { kNoFall, -1, -1, 1, 250, -1 },
    { kSequence, -1, 81, 1, 100, 225 }, { kJumpPoints, -1, kAnyTrick, 2800, 150, 227 }, { kSequence, -1, 79, 2, 100, 225 },
    // event 16: big air
    { kJumpPoints, -1, kAnyTrick, 3200, 250, 227 }, { kRepeats, -1, kAnyTrick, (3 << 16) | 2, 250, 237 }, { kSequence, -1, 86, 1, 150, 225 },
    { kAirtime, -1, -1, 17, 150, -1 }, { kNoFall, -1, -1, 1, 250, -1 }, { kKickers, -1, -1, 2, 100, -1 },
    // event 17: head to head
    { kNoFall, -1, -1, 1, 250, -1 }, { kJumpPoints, -1, kAnyTrick, 1700, 150, 227 }, { kSequence, -1, 83, 2, 150, 225 },
    { kSequence, -1, 89, 1, 100, 225 }, { kStance, -1, -1, 3, 100, 235 }, { kRepeats, -1, kAnyTrick, (2 << 16) | 2, 250, 237 },
    // event 18: trick run on the fourth track
    { kJumpPoints, -1, kAnyTrick, 800, 250, 227 }, { kSequence, -1, 80, 1, 150, 225 }, { kSequence, -1, 90, 1, 150, 225 },
    { kStance, -1, -1, 2, 100, 235 }, { kTrickPoints, -1, kSpin, 600, 150, 238 }, { kSequence, -1, 83, 1, 100, 225 },
    // event 19: trick run
    { kNoFall, -1, -1, 1, 250, -1 }, { kStance, -1, -1, 6, 250, 235 }, { kSequence, -1, 77, 1, 150, 225 },
    { kSequence, -1, 84, 1, 100, 225 }, { kTrickPoints, -1, kSpin, 800, 150, 238 }, { kKickers, -1, -1, 2, 100, -1 },
    // event 20: score attack
    { kNoFall, -1, -1, 1, 250, -1 }, { kKickers, -1, -1, 2, 100, -1 }, { kJumpPoints, -1, kAnyTrick, 1700, 150, 227 },
    { kSequence, -1, 90, 1, 100, 225 }, { kStance, -1, -1, 4, 100, 235 }, { kStance, -1, -1, 3, 100, 235 },
    // event 21: freeride
    { kRailToRail, -1, -1, 1, 250, 232 }, { kRails, -1, -1, 2, 250, 231 }, { kSequence, -1, 79, 2, 150, 225 },
    { kSequence, -1, 81, 1, 100, 225 }, { kJumpPoints, -1, kAnyTrick, 3000, 150, 227 }, { kSequence, -1, 90, 1, 100, 225 },
    // event 22: big air
    { kJumpPoints, -1, kAnyTrick, 3500, 250, 227 }, { kRepeats, -1, kAnyTrick, (3 << 16) | 2, 250, 237 }, { kSequence, -1, 85, 2, 150, 225 },
    { kAirtime, -1, -1, 18, 150, -1 }, { kNoFall, -1, -1, 1, 250, -1 }, { kKickers, -1, -1, 2, 100, -1 },
    // event 23: rail jam
    { kNoFall, -1, -1, 1, 250, -1 }, { kKickers, -1, -1, 2, 100, -1 }, { kJumpPoints, -1, kAnyTrick, 1800, 150, 227 },
    { kSequence, -1, 84, 1, 100, 225 }, { kJumpPoints, -1, kAnyTrick, 3000, 150, 227 }, { kStance, -1, -1, 3, 100, 235 },
};
}
