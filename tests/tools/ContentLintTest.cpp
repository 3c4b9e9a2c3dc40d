/*
 * Runs lintConstants and lintAppJad over the real constants.tsv and app.jad from the content
 * folder, then over copies with one constant or one property changed. Each case must produce a
 * message containing the expected substring. Every case reparses the real files, so no change
 * carries over into another case. lintAppJad takes the key names from the pool, which ties the
 * descriptor check to the constants.
 */
#include "tests/tools/IssueText.h"
#include "runtime/StringConstants.h"
#include "tools/formats/AppJad.h"
#include "tools/builder/AppJadLint.h"
#include "tools/formats/ConstantPool.h"
#include "tools/builder/ConstantRoles.h"
#include "tools/builder/ContentLint.h"
#include "tools/formats/ModifiedUtf8.h"

#include "TestBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace tools;
namespace sc = tolv::sc;

namespace {

using tools::test::joined;
using tools::test::mentions;
using tools::test::kContent;


// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

ConstantTable realTable()
{
    Issues issues;
    ConstantTable table = parseConstantsTsv(readText(kContent / "constants.tsv"), "constants.tsv", issues);
    // The message, and with it front(), is evaluated only when issues is not empty.
    EXPECT_TRUE(issues.empty()) << issues.front().format();
    return table;
}

std::vector<uint8_t> realJad() { return tools::test::ascii(readText(kContent / "app.jad")); }

}

TEST(ContentLint, RealContentPasses)
{
    ConstantTable table = realTable();
    Issues issues = lintConstants(table);
    EXPECT_TRUE(issues.empty()) << joined(issues);
    auto pool = table.toPool();
    // The real pool must be at least the runtime's minimum size.
    EXPECT_GE(pool.size(), static_cast<size_t>(sc::kMinimumPoolSize));
    Issues jadIssues = lintAppJad(realJad(), pool, "app.jad");
    EXPECT_TRUE(jadIssues.empty()) << joined(jadIssues);
}

TEST(ContentLint, RealContentHasTheFixedTexts)
{
    auto pool = realTable().toPool();
    EXPECT_EQ(pool[26], u"");
    EXPECT_EQ(pool[72], u"UTF-8");
    EXPECT_EQ(pool[71], u"\n");
    EXPECT_EQ(pool[38], u"0");
    // Each pack-name constant must be non-empty and, with one leading slash dropped, a valid demo
    // entry name; an empty result from checkDemoEntryName means it raised no issue.
    for (int32_t n : roles::kPackNames) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(pool[n].empty());
        EXPECT_TRUE(checkDemoEntryName(pool[n].substr(pool[n][0] == u'/' ? 1 : 0)).empty());
    }
}

TEST(ContentLint, PoolWithAGapFails)
{
    ConstantTable table = realTable();
    // A single absent constant is named on its own.
    table.texts.erase(200);
    Issues issues = lintConstants(table);
    EXPECT_TRUE(mentions(issues, "constant 200 is missing")) << joined(issues);

    // Adjacent gaps are reported as one range, 200..202.
    table.texts.erase(201);
    table.texts.erase(202);
    EXPECT_TRUE(mentions(lintConstants(table), "constants 200..202 are missing"));
}

TEST(ContentLint, PoolShorterThan387Fails)
{
    ConstantTable table = realTable();
    table.texts.erase(386);
    table.texts.erase(385);
    Issues issues = lintConstants(table);
    EXPECT_TRUE(mentions(issues, "constants 385..386 are missing")) << joined(issues);
    // The lint also reports a pool shorter than 387 constants.
    EXPECT_TRUE(mentions(issues, "at least 387"));
}

TEST(ContentLint, PoolMayGrowBeyond387)
{
    ConstantTable table = realTable();
    table.texts[387] = u"c387";
    table.texts[388] = u"c388";
    EXPECT_TRUE(lintConstants(table).empty());
    table.texts[400] = u"c400";
    // A constant at 400 opens a gap from 389 to 399.
    EXPECT_TRUE(mentions(lintConstants(table), "constants 389..399 are missing"));
}

TEST(ContentLint, NonEmptyConstant26Fails)
{
    ConstantTable table = realTable();
    table.texts[26] = u" ";
    Issues issues = lintConstants(table);
    // A single blank in constant 26 gives exactly one issue.
    ASSERT_EQ(issues.size(), 1u) << joined(issues);
    EXPECT_TRUE(mentions(issues, "constant 26: must be the empty text"));
}

TEST(ContentLint, OtherEmptyConstantsFail)
{
    ConstantTable table = realTable();
    table.texts[5] = u"";
    EXPECT_TRUE(mentions(lintConstants(table), "constant 5: is empty"));
}

TEST(ContentLint, DuplicatesFailUnlessDeclaredSame)
{
    ConstantTable table = realTable();
    table.texts[100] = table.texts[99];
    Issues issues = lintConstants(table);
    ASSERT_EQ(issues.size(), 1u) << joined(issues);
    // The lint names the later constant and the one it repeats.
    EXPECT_TRUE(mentions(issues, "constant 100: has the same text \"rail to rail\" as constant 99"));

    // sameGroups and sameGroupLines run in parallel, so each group is pushed together with its
    // source line.
    table.sameGroups.push_back({ 99, 100 });
    table.sameGroupLines.push_back(1);
    EXPECT_TRUE(lintConstants(table).empty());

    // A third constant with that text is not covered by the declaration.
    table.texts[101] = table.texts[99];
    EXPECT_TRUE(mentions(lintConstants(table), "constant 101: has the same text"));
    // Groups join transitively.
    table.sameGroups.push_back({ 100, 101 });
    table.sameGroupLines.push_back(2);
    EXPECT_TRUE(lintConstants(table).empty());
}

TEST(ContentLint, WithoutTheRealSameDeclarationsTheirPairsFail)
{
    ConstantTable table = realTable();
    // Without its !same declarations the real table has duplicates, among them 180 and 281.
    table.sameGroups.clear();
    table.sameGroupLines.clear();
    Issues issues = lintConstants(table);
    EXPECT_TRUE(mentions(issues, "constant 180: has the same text")) << joined(issues);
    EXPECT_TRUE(mentions(issues, "constant 281: has the same text"));
}

TEST(ContentLint, SameNamingAnUndefinedConstantFails)
{
    ConstantTable table = realTable();
    table.sameGroups.push_back({ 1, 5000 });
    table.sameGroupLines.push_back(3);
    EXPECT_TRUE(mentions(lintConstants(table), "!same names constant 5000"));
}

TEST(ContentLint, FixedRoles)
{
    struct Case {
        int32_t constant;
        std::u16string text;
        bool good;
    };
    // A case is good when the change leaves no issue at all. Constant 38 must be "0", 71 an LF,
    // and 72 one of the accepted encoding names (utf8 and Utf-8 pass, UTF-16, UTF and iso-8859-1
    // do not); 37 and 39 refuse "MISSING" and "==".
    const Case table[] = {
        { 38, u"O", false },
        { 38, u"00", false },
        { 71, u"\r\n", false },
        { 72, u"UTF-16", false },
        { 72, u"UTF", false },
        { 72, u"utf8", true },
        { 72, u"Utf-8", true },
        { 72, u"ISO-8859-1", true },
        { 72, u"iso-8859-1", false },
        { 72, u"SJIS", true },
        { 37, u"property value empty", true },
        { 37, u"MISSING", false },
        { 39, u"==", false },
        { 39, u"~", true },
    };
    for (const auto& c : table) {
        SCOPED_TRACE(std::to_string(c.constant) + " " + escapeConstant(c.text));
        // A fresh real table for each case, so only this one constant differs.
        ConstantTable constants = realTable();
        constants.texts[c.constant] = c.text;
        Issues issues = lintConstants(constants);
        EXPECT_EQ(issues.empty(), c.good) << joined(issues);
    }
}

TEST(ContentLint, ResourceNames)
{
    struct Case {
        int32_t constant;
        std::u16string text;
        const char* message; // nullptr: passes
    };
    // Resource names refuse a .bar suffix. A leading slash makes no difference, so names differing
    // only in it or in letter case clash, including with constants.bin and app.jad. Blanks,
    // non-ASCII and a doubled slash are refused, a .pk.<digits> suffix collides with sub-pack
    // names while .pk.x passes, and * is the separator.
    const Case table[] = {
        { 1, u"/startup.bar", "\".bar\"" },
        { 1, u"startup.pk", nullptr }, // without the slash it is the same entry
        { 2, u"/SOUND.PK", "constant 3: names the same archive resource as constant 2" },
        { 297, u"/constants.bin", "clashes with constants.bin" },
        { 297, u"/App.Jad", "clashes with app.jad" },
        { 296, u"//track.pk", "starts with '/'" },
        { 298, u"/font pk", "blanks" },
        { 298, u"/font\u00E9.pk", "printable ASCII" },
        { 2, u"/sound.pk.1", "sub-packs \"sound.pk.<i>\" would collide with constant 2" },
        { 289, u"/sprite.pk.12", "would collide with constant 289" },
        { 289, u"/sprite.pk.x", nullptr },
        { 25, u"/promo.bar", "\".bar\"" },
        { 291, u"*", "sub-pack separator" },
    };
    for (const auto& c : table) {
        SCOPED_TRACE(std::to_string(c.constant) + " " + escapeConstant(c.text));
        ConstantTable constants = realTable();
        constants.texts[c.constant] = c.text;
        Issues issues = lintConstants(constants);
        if (!c.message)
            EXPECT_TRUE(issues.empty()) << joined(issues);
        else
            EXPECT_TRUE(mentions(issues, c.message)) << joined(issues);
    }
}

TEST(ContentLint, StoreNamesAndKeys)
{
    struct Case {
        int32_t constant;
        std::u16string text;
        const char* message;
    };
    // Record-store names may not hold a slash or be "..", and may not repeat another store name in
    // other case; app.jad keys may not hold a colon or end in a blank.
    const Case table[] = {
        { 294, u"a/b", "record-store name" },
        { 294, u"..", "record-store name" },
        { 76, u"SAVE", "same record store as constant 294" },
        { 304, u"MIDlet:Version", "app.jad key" },
        { 56, u"Promo URL ", "app.jad key" },
    };
    for (const auto& c : table) {
        SCOPED_TRACE(std::to_string(c.constant) + " " + escapeConstant(c.text));
        ConstantTable constants = realTable();
        constants.texts[c.constant] = c.text;
        // The second lint call only builds the failure message.
        EXPECT_TRUE(mentions(lintConstants(constants), c.message)) << joined(lintConstants(constants));
    }
}

TEST(ContentLint, AppJadMissingKeyFails)
{
    auto pool = realTable().toPool();
    std::string text = readText(kContent / "app.jad");
    // Drop the line of the key named by constant 61.
    std::string key = "Promo-List-B";
    ASSERT_EQ(utf16ToUtf8(pool[61]), key);
    // The key is searched as "Promo-List-B:", so only the start of its own line matches.
    size_t at = text.find(key + ":");
    ASSERT_NE(at, std::string::npos);
    // Erases from the key up to and including its CRLF, so the whole line goes; this expects that
    // line to end in CRLF.
    text.erase(at, text.find("\r\n", at) + 2 - at);
    Issues issues = lintAppJad(tools::test::ascii(text), pool, "app.jad");
    // Dropping the line must give exactly one issue.
    ASSERT_EQ(issues.size(), 1u) << joined(issues);
    EXPECT_TRUE(mentions(issues, "property \"Promo-List-B\" is missing"));
}

TEST(ContentLint, AppJadFollowsTheKeyConstants)
{
    // Renaming the version key in the pool makes the descriptor incomplete.
    auto pool = realTable().toPool();
    // The descriptor is unchanged, but the pool now asks for a key it lacks.
    pool[sc::kVersionKey] = u"Version-Key";
    Issues issues = lintAppJad(realJad(), pool, "app.jad");
    EXPECT_TRUE(mentions(issues, "property \"Version-Key\" is missing")) << joined(issues);
}

TEST(ContentLint, AppJadChecksValues)
{
    auto pool = realTable().toPool();
    struct Case {
        const char* what;
        AppProperties change; // replaces these keys' values
        const char* message;
    };
    const Case table[] = {
        { "direct link not http", { { "Promo-Direct-URL", "ftp://www.example.org/x" } }, "not an http or https link" },
        { "catalogue on a real domain", { { "Promo-Catalogue-URL", "https://example.com.evil.net/" } }, "reserved example domain" },
        { "link inside a template", { { "Promo-Catalogue", "catalogue=http://evil.com/;" } }, "the link \"http://evil.com/\"" },
        { "base link template", { { "Promo-Link-Template", "www.example.org/%ID%" } }, "base of every game link" },
        { "wrong MIDlet class", { { "MIDlet-1", "Quellmark, , Other" } }, "MIDlet-1 must be" },
        { "MIDlet-1 without fields", { { "MIDlet-1", "Quorvex" } }, "MIDlet-1 must be" },
        { "bad version", { { "MIDlet-Version", "one" } }, "MIDlet-Version must be" },
        { "empty featured text", { { "Promo-Featured-Text", "" } }, "has an empty value" },
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        // Rebuilds the property list from the real descriptor in its order, replacing values only
        // for keys it already has; a key in change that the descriptor lacks is not added.
        AppJad base = parseAppJad(realJad());
        AppProperties properties;
        for (const auto& line : base.lines) {
            std::string value = line.value;
            for (const auto& [key, replacement] : c.change) {
                if (key == line.name)
                    value = replacement;
            }
            properties.emplace_back(line.name, value);
        }
        // The changed list is written back out as descriptor bytes, so lintAppJad sees it as it
        // would a real file.
        Issues issues = lintAppJad(writeAppJad(properties), pool, "app.jad");
        EXPECT_TRUE(mentions(issues, c.message)) << joined(issues);
    }
}
