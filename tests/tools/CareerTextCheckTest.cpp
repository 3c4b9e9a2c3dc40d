// The career's texts in the built archive: the demo's track names, event names and objective
// texts are all written, and each kind of gap (a track name, an event name, an objective's line, a
// goal's title, a place suffix, a trick's name in a list) absent or left the builder's placeholder
// is refused, and so is a race-table copy of an objective text or a track name that differs from
// the front end's.

#include "tests/tools/IssueText.h"
#include "runtime/StringConstants.h"
#include "tools/builder/CareerTextCheck.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/ModifiedUtf8.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/TextPack.h"

#include "TestBytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

using namespace tools;
using tools::test::ascii;
using tools::test::joined;
using tools::test::mentions;

namespace {

PackFiles demoTextPack()
{
    std::ifstream in(QM_DEMO_ARCHIVE, std::ios::binary);
    const std::vector<uint8_t> bar((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::u16string> pool = readConstants(readArchiveEntry(bar, "constants.bin"));
    PackFiles files;
    files.base = readArchiveEntry(bar, utf16ToUtf8(pool[tolv::sc::kTextPack]));
    return files;
}

// The demo text pack with text `id` of table `table` dropped, or replaced by `text`.
PackFiles withText(int32_t table, int32_t id, std::optional<std::string> text)
{
    const PackFiles original = demoTextPack();
    const PackContents contents = readPack({ std::span<const uint8_t>(original.base) });
    PackWriter writer;
    for (const PackEntryView& entry : contents.entries) {
        if (!entry.format) {
            writer.addEmpty();
            continue;
        }
        std::vector<uint8_t> payload(entry.payload.begin(), entry.payload.end());
        if (entry.number == table) {
            std::vector<TextBytes> texts = readTextPack(payload);
            if (text)
                texts.at(static_cast<size_t>(id)) = ascii(*text);
            else
                texts.at(static_cast<size_t>(id)).reset();
            payload = writeTextPack(texts);
        }
        writer.add(*entry.format, std::move(payload));
    }
    return writer.finish();
}

}

TEST(CareerTextCheck, TheDemoCareerHasEveryEventAndObjectiveText)
{
    const Issues issues = checkCareerTexts(demoTextPack(), "text.pk");
    EXPECT_TRUE(issues.empty()) << joined(issues);
}

TEST(CareerTextCheck, AMissingOrPlaceholderCareerTextIsRefused)
{
    struct Case {
        int32_t table;
        int32_t id;
        std::optional<std::string> text; // nullopt: absent
        const char* finding;
    };
    const Case cases[] = {
        // Track names: the track map's (front end) and the loading screen's (race), which must agree.
        { 1, 97, std::nullopt, "text table 1, text 97 (track 2, its name on the track map): absent or empty" },
        { 2, 118, "Glacier Run", "text table 2, text 118 (track 1, its name on the loading screen and the unlock page): differs "
                                 "from text table 1's text 96" },
        // Event names: the event screen's (front end) and the loading screen's (race).
        { 1, 108, std::nullopt, "text table 1, text 108 (event 5 (head to head), its name on the event screen): absent or empty" },
        { 2, 125, "E2#125", "text table 2, text 125 (event 5 (head to head), its name on the loading screen and the unlock page): "
                            "only a placeholder" },
        { 2, 123, std::nullopt, "text table 2, text 123 (event 0 (trick attack), its name on the loading screen" },
        // Objectives: a bonus objective's line, a goal's title and tier line, a place suffix, a
        // trick's name in a list of tricks.
        { 1, 227, "E1#227", "text table 1, text 227 (event 0 (trick attack), bonus objective 1, its line): only a placeholder" },
        { 1, 235, std::nullopt, "(event 0 (trick attack), bonus objective 6, its line): absent or empty" },
        { 1, 213, std::nullopt, "text table 1, text 213 (event 0 (trick attack), goal 2, its title): absent or empty" },
        { 1, 199, "E1#199", "text table 1, text 199 (event 5 (head to head), goal 2, its tier line): only a placeholder" },
        { 1, 195, std::nullopt, "text table 1, text 195 (event 5 (head to head), goal 1, the place suffix of tier 1): absent" },
        { 1, 281, std::nullopt, "text table 1, text 281 (event 0 (trick attack), bonus objective 3, the trick's name): absent" },
        // The race table's copy of an objective text that says something else.
        { 2, 227, "Ride the right branch", "text table 2, text 227 (event 0 (trick attack), bonus objective 1, its line): differs "
                                           "from text table 1's" },
    };
    for (const Case& c : cases) {
        const Issues issues = checkCareerTexts(withText(c.table, c.id, c.text), "text.pk");
        EXPECT_TRUE(mentions(issues, c.finding)) << "table " << c.table << " text " << c.id << ":\n" << joined(issues);
        for (const Issue& issue : issues)
            EXPECT_NE(issue.message.find("text " + std::to_string(c.id) + " "), std::string::npos) << issue.message;
    }
}
