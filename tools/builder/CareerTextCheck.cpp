/*
 * Decodes the text pack, loads the front-end and race text tables into a Checker, then walks every
 * track and every event of the career tables, asking Checker::need for each text a screen reads
 * from them. Checker holds the decoded tables, the findings and the optional warnings list that
 * placeholders go to. load must run before any need: a table that failed to load stays empty, and
 * need then says nothing more about it, so its absence is reported once. need also compares each
 * front-end objective text with its copy in the race table.
 */
#include "tools/builder/CareerTextCheck.h"
#include "tools/builder/TextPlaceholder.h"

#include "game/base/CareerTables.h"
#include "tools/builder/PackLint.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/TextPack.h"

#include <iterator>
#include <optional>
#include <vector>

namespace tools {

namespace ct = career_tables;

// Named, not anonymous: unity builds put this file together with the other checks.
namespace career_text {

// These numbers index Checker::tables. Only slots 1 and 2 are ever loaded, so slot 0 stays empty.
constexpr int32_t kFrontEndTable = 1;
constexpr int32_t kRaceTable = 2;
// A list of tricks must name one id in this range; its name is text ct::kTrickNames + id of the
// front-end table.
constexpr int32_t kFirstTrickId = 76;
constexpr int32_t kLastTrickId = 90;
// Track names: the track map and the selection screens read the front-end table's, the loading
// screen and the unlock page the race table's.
constexpr int32_t kTrackNameFrontEnd = 95;
constexpr int32_t kTrackNameRace = 117;

// Indexed by an event kind from ct::kEventKinds. describeEvent prints "kind N" for a kind outside
// these seven.
const char* const kKindNames[] = { "rail jam", "trick run", "trick attack", "big air", "head to head", "score attack", "freeride" };

struct Checker {
    std::string source;
    Issues issues;
    // Where a placeholder goes: the game shows it as written, so the player's check only warns.
    Issues* warnings = nullptr;
    // Each table is an empty optional when its entry is missing or unreadable; load has already
    // reported that, so the other methods skip it.
    std::optional<std::vector<TextBytes>> tables[3];

    // presentEntry reports a missing entry itself. A FormatError from readTextPack becomes one
    // finding, and the slot stays empty.
    void load(const PackContents& pack, int32_t table)
    {
        const PackEntryView* entry = presentEntry(pack, table, "text table " + std::to_string(table), source, issues);
        if (!entry)
            return;
        try {
            tables[table] = readTextPack(entry->payload);
        } catch (const FormatError& error) {
            issues.push_back({ source, 0, "text table " + std::to_string(table) + ": " + error.what() });
        }
    }

    // The tests run in order: out of range, then absent or empty, then placeholder. Only the
    // placeholder can go to warnings. Passing objective = false skips sameInRace; it is used for
    // names whose race-table ids mean other texts. Example: track 3 needs text 95 + 3 = 98 of
    // table 1.
    void need(int32_t table, int32_t id, const std::string& what, bool objective = true)
    {
        const auto& texts = tables[table];
        if (!texts)
            return;
        // sameInRace runs before the range test, so a copy that differs is reported even when the
        // front-end text itself has a fault.
        const std::string which = "text table " + std::to_string(table) + ", text " + std::to_string(id) + " (" + what + "): ";
        if (table == kFrontEndTable && objective)
            sameInRace(id, what);
        if (id < 0 || static_cast<size_t>(id) >= texts->size())
            issues.push_back({ source, 0, which + "beyond the table's " + std::to_string(texts->size()) + " texts" });
        else if (!(*texts)[static_cast<size_t>(id)] || (*texts)[static_cast<size_t>(id)]->empty())
            issues.push_back({ source, 0, which + "absent or empty" });
        else if (isPlaceholder(*(*texts)[static_cast<size_t>(id)], id))
            (warnings ? *warnings : issues).push_back({ source, 0, which + "only a placeholder" });
    }

    void refuse(const std::string& what) { issues.push_back({ source, 0, what }); }

    // A track is called the same on every screen: the race table's name says what the front
    // end's says.
    void sameTrackName(int32_t track)
    {
        const auto& front = tables[kFrontEndTable];
        const auto& race = tables[kRaceTable];
        // Example: track 2 compares text 97 of table 1 with text 119 of table 2.
        const int32_t a = kTrackNameFrontEnd + track;
        const int32_t b = kTrackNameRace + track;
        // A missing or out-of-range name is left to need, which reports it; here only two present
        // names are compared.
        if (!front || !race || static_cast<size_t>(a) >= front->size() || static_cast<size_t>(b) >= race->size())
            return;
        const TextBytes& x = (*front)[static_cast<size_t>(a)];
        const TextBytes& y = (*race)[static_cast<size_t>(b)];
        // A placeholder is its own finding (or warning), not a second name.
        if (x && y && !isPlaceholder(*x, a) && !isPlaceholder(*y, b) && *x != *y)
            refuse("text table 2, text " + std::to_string(b) + " (track " + std::to_string(track)
                   + ", its name on the loading screen and the unlock page): differs from text table 1's text " + std::to_string(a));
    }

    // The race table may keep a copy of an objective text of the front end; a copy must say the
    // same, or a screen that reads it would tell of another objective. (The tables number
    // their other texts each their own way.)
    void sameInRace(int32_t id, const std::string& what)
    {
        const auto& front = tables[kFrontEndTable];
        const auto& race = tables[kRaceTable];
        if (!front || !race || id < 0 || static_cast<size_t>(id) >= front->size() || static_cast<size_t>(id) >= race->size())
            return;
        const TextBytes& a = (*front)[static_cast<size_t>(id)];
        const TextBytes& b = (*race)[static_cast<size_t>(id)];
        // An empty or placeholder copy is not compared, since the race table may not keep a copy
        // at all.
        if (a && b && !b->empty() && !isPlaceholder(*b, id) && *a != *b)
            issues.push_back({ source, 0, "text table 2, text " + std::to_string(id) + " (" + what + "): differs from text table 1's" });
    }
};

// items other than -1 means the tricks come from an item list. Otherwise parameter is taken as a
// single trick id.
void checkTrickList(Checker& c, int32_t items, int32_t parameter, const std::string& what)
{
    if (items != -1) {
        c.refuse(what + ": a list of tricks (text 225) from an item list, whose names the check cannot see; name one trick");
        return;
    }
    if (parameter < kFirstTrickId || parameter > kLastTrickId) {
        c.refuse(what + ": a list of tricks (text 225) whose parameter " + std::to_string(parameter)
                 + " is no trick id (" + std::to_string(kFirstTrickId) + ".." + std::to_string(kLastTrickId)
                 + "); the screen would show text " + std::to_string(ct::kTrickNames + parameter) + " as its name");
        return;
    }
    c.need(kFrontEndTable, ct::kTrickNames + parameter, what + ", the trick's name");
}

}

using namespace career_text;

std::string describeEvent(int32_t event)
{
    // An event's kind sits in row event / kEventsPerTrack, column event % kEventsPerTrack.
    const int32_t kind = ct::kEventKinds[event / ct::kEventsPerTrack][event % ct::kEventsPerTrack];
    const bool known = kind >= 0 && kind < static_cast<int32_t>(std::size(kKindNames));
    return "event " + std::to_string(event) + " (" + (known ? kKindNames[kind] : "kind " + std::to_string(kind)) + ")";
}

Issues checkCareerTexts(const PackFiles& files, const std::string& source, Issues* warnings)
{
    // The warnings pointer may be null, in which case placeholders join the findings.
    Checker c { source, {}, warnings, {} };
    auto pack = decodePack(files, source, c.issues);
    // A pack that will not decode returns only what decodePack reported.
    if (!pack)
        return std::move(c.issues);
    c.load(*pack, kFrontEndTable);
    c.load(*pack, kRaceTable);

    for (int32_t track = 0; track < ct::kTracks; ++track) {
        const std::string name = "track " + std::to_string(track);
        c.need(kFrontEndTable, kTrackNameFrontEnd + track, name + ", its name on the track map", false);
        c.need(kRaceTable, kTrackNameRace + track, name + ", its name on the loading screen and the unlock page", false);
        c.sameTrackName(track);
    }

    for (int32_t event = 0; event < ct::kEvents; ++event) {
        const std::string name = describeEvent(event);
        const int32_t kind = ct::kEventKinds[event / ct::kEventsPerTrack][event % ct::kEventsPerTrack];
        // false: the front-end event name is not an objective, so the race text with the same id
        // is not its copy.
        c.need(kFrontEndTable, ct::kEventNameFrontEnd + kind, name + ", its name on the event screen", false);
        c.need(kRaceTable, ct::kEventNameRace + kind, name + ", its name on the loading screen and the unlock page");

        for (int32_t j = 0; j < 2; ++j) {
            // Each event has two goal rows. row[0] is the objective kind, row[1] and row[2] are
            // the item list and parameter of a trick list, row[3..5] are the place of each tier,
            // and row[6] goes to objectiveText.
            const int32_t* row = ct::kEventGoals[event * 2 + j];
            const std::string what = name + ", goal " + std::to_string(j + 1);
            const int32_t text = ct::objectiveText(row[0], row[6]);
            // The kind is checked before its text is used, so a row with a bad kind adds only this
            // one finding.
            if (row[0] < 0 || row[0] >= ct::kObjectiveKindCount) {
                c.refuse(what + ": objective kind " + std::to_string(row[0]) + " is none of the " + std::to_string(ct::kObjectiveKindCount));
                continue;
            }
            if (text <= 0) {
                c.refuse(what + ": neither the row nor its kind names a text");
                continue;
            }
            c.need(kFrontEndTable, text, what + ", its short line");
            c.need(kFrontEndTable, text + 1, what + ", its title");
            c.need(kFrontEndTable, text + 2, what + ", its tier line");
            // The test does not depend on tier, so a place goal needs all three suffixes, one for
            // each tier's place in row[3 + tier].
            for (int32_t tier = 0; tier < 3; ++tier) {
                if (text + 2 == ct::kPlaceTemplate)
                    c.need(kFrontEndTable, ct::kPlaceTemplate + row[3 + tier], what + ", the place suffix of tier " + std::to_string(tier));
            }
            // A trick list may be the goal's short line or its tier line, so both positions are
            // tested.
            if (text == ct::kTrickListTemplate || text + 2 == ct::kTrickListTemplate)
                checkTrickList(c, row[1], row[2], what);
        }

        // Each event has six bonus rows. Here row[5] goes to objectiveText, while row[1] and
        // row[2] serve as in the goal rows.
        for (int32_t k = 0; k < 6; ++k) {
            const int32_t* row = ct::kEventObjectives[event * 6 + k];
            const std::string what = name + ", bonus objective " + std::to_string(k + 1);
            if (row[0] < 0 || row[0] >= ct::kObjectiveKindCount) {
                c.refuse(what + ": objective kind " + std::to_string(row[0]) + " is none of the " + std::to_string(ct::kObjectiveKindCount));
                continue;
            }
            const int32_t text = ct::objectiveText(row[0], row[5]);
            if (text <= 0) {
                c.refuse(what + ": neither the row nor its kind names a text");
                continue;
            }
            c.need(kFrontEndTable, text, what + ", its line");
            // A bonus objective has one line, so only that line is tested against the trick-list
            // template.
            if (text == ct::kTrickListTemplate)
                checkTrickList(c, row[1], row[2], what);
        }
    }
    return std::move(c.issues);
}

}
