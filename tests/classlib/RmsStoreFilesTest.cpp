// The record stores' file layer: name encoding, the index format and atomic replacement.

#include "ResourceTestSupport.h"

#include "classlib/rms/AtomicFile.h"
#include "classlib/rms/FailingStoreFileSystem.h"
#include "classlib/rms/RecordIndex.h"
#include "classlib/rms/StoreLocation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>

using rms::AtomicFile;
using rms::RecordIndex;
using rms::StoreFileNames;
using rms::StoreLocation;

namespace {

// Shared by most tests below: files are named prefix + encoded folded name + extension, and record
// files add the separator, the decimal id and the extension again, as in "rms_game.rms_12.rms".
const StoreFileNames kNames = StoreFileNames::fromTexts(u"rms_", u".rms", u"_");

// The names are sorted because directory_iterator gives no fixed order, so the result can be
// compared with an expected list.
std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}

TEST(RmsStoreNames, EncodesEveryUnitOutsideLettersDigitsUnderscoreAndDash)
{
    struct Case {
        std::u16string name;
        const char* encoded;
    };
    // An escaped UTF-16 unit becomes '%' and four uppercase hex digits: '/' is 0x002F and gives
    // "%002F", and a CJK unit such as 0x65E5 gives "%65E5". Letters, digits, '_' and '-' pass
    // through unchanged.
    const Case cases[] = {
        { u"SaveGame_1-b", "SaveGame_1-b" },
        { u"a/b", "a%002Fb" },
        { u"..", "%002E%002E" },
        { u"a\\b", "a%005Cb" },
        { std::u16string(u"a\0b", 3), "a%0000b" },
        { u"100%", "100%0025" },
        { u"a?b:c", "a%003Fb%003Ac" },
        // Units whose low byte is path syntax ('/', '\\', ':', '.', NUL) stay whole.
        { u"\u012F\u015C\u013A\u022E\u0100", "%012F%015C%013A%022E%0100" },
        { u"\u65E5\u672C", "%65E5%672C" },
        { u"", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoreLocation::encodeName(c.name), c.encoded);
}

TEST(RmsStoreNames, FoldsCaseAndTheSevenPathCharacters)
{
    struct Case {
        std::u16string name;
        std::u16string folded;
        const char* index;
    };
    // Folding lowercases ASCII letters and turns each of / : * ? < > | into '_', and only then is
    // the result encoded; for example, "a?b" folds to "a_b" and its index is "rms_a_b.rms".
    const Case cases[] = {
        { u"Save", u"save", "rms_save.rms" },
        { u"SAVE", u"save", "rms_save.rms" },
        { u"a?b", u"a_b", "rms_a_b.rms" },
        { u"a/b:c*d?e<f>g|h", u"a_b_c_d_e_f_g_h", "rms_a_b_c_d_e_f_g_h.rms" },
        // Only ASCII letters change case; '\\', '.' and everything else is only encoded.
        { u"\u00C4x.Y\\", u"\u00C4x.y\\", "rms_%00C4x%002Ey%005C.rms" },
        { u"", u"", "rms_.rms" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoreLocation::foldName(c.name), c.folded);
        auto location = StoreLocation::make("/save", c.name, kNames);
        ASSERT_TRUE(location);
        EXPECT_EQ(location->indexName(), c.index);
    }
}

TEST(RmsStoreNames, NamesShareAFileExactlyWhenTheyFoldAlikeAndNoneLeavesTheFolder)
{
    // "x.rms_1", "x_1" and "x.rms" sit beside "x" because they could meet x's record files if '.'
    // were not escaped: x's record 1 is "rms_x.rms_1.rms", while "x.rms_1" gives
    // "rms_x%002Erms_1.rms".
    const std::u16string names[] = {
        u"save", u"Save", u"a?b", u"a_b", u"a:b", u"a%003Fb", u"x", u"x.rms_1", u"x_1", u"x.rms", u"..", u".",
        u"/", u"a/b", u"a\\b", std::u16string(u"a\0b", 3), u"\u012F", u"", u"A|B",
    };
    std::set<std::string> files;
    std::set<std::u16string> folded;
    size_t made = 0;
    for (const std::u16string& name : names) {
        auto location = StoreLocation::make("/save", name, kNames);
        ASSERT_TRUE(location);
        // fresh is true only for the first name with a given folded form, and a repeated fold must
        // give exactly the same files as the first.
        bool fresh = folded.insert(StoreLocation::foldName(name)).second;
        // Id 0 stands for the index file here, and the other ids cover the smallest, multi-digit
        // and largest int32 record ids.
        for (int32_t id : { 0, 1, 2, 10, 2147483647 }) {
            std::string path = id == 0 ? location->indexPath() : location->recordFile(id);
            ASSERT_EQ(path.rfind("/save/", 0), 0u) << path;
            // substr(6) drops the "/save/" prefix checked just above, which leaves only the file
            // name.
            std::string file = path.substr(6);
            EXPECT_EQ(file.find('/'), std::string::npos) << file;
            EXPECT_NE(file, ".");
            EXPECT_NE(file, "..");
            EXPECT_EQ(files.insert(file).second, fresh) << file;
            // Temporary and lock names go into the same set, so a clash with any of them shows up
            // as a size mismatch at the end.
            files.insert(file + AtomicFile::kTempSuffix);
            // Each fresh name adds 5 ids × 2 files plus 1 lock file, which makes 11 expected
            // entries.
            made += fresh ? 2 : 0;
        }
        files.insert(location->lockPath().substr(6));
        made += fresh ? 1 : 0;
    }
    EXPECT_EQ(files.size(), made);
    // "Save" folds as "save"; "a_b", "a:b", "a/b" and "A|B" as "a?b" does.
    EXPECT_EQ(folded.size(), std::size(names) - 5);
}

TEST(RmsStoreNames, ANameThatFoldsKnowsItsEarlierFiles)
{
    // "save_1" is already in folded form, so earlier() is empty.
    auto same = StoreLocation::make("/save", u"save_1", kNames);
    ASSERT_TRUE(same);
    EXPECT_FALSE(same->earlier()) << "nothing folds: the files were always these";

    // "Hi?" folds to "hi_", and earlier() gives the same paths built from the unfolded name, with
    // '?' escaped as "%003F".
    auto folded = StoreLocation::make("/save", u"Hi?", kNames);
    ASSERT_TRUE(folded);
    EXPECT_EQ(folded->indexPath(), "/save/rms_hi_.rms");
    ASSERT_TRUE(folded->earlier());
    EXPECT_EQ(folded->earlier()->indexPath(), "/save/rms_Hi%003F.rms");
    EXPECT_EQ(folded->earlier()->recordFile(3), "/save/rms_Hi%003F.rms_3.rms");
    EXPECT_EQ(folded->earlier()->lockPath(), "/save/rms_Hi%003F.rms.lock");

    // In a suite the vendor and suite folders fold as well, so the earlier location keeps "Acme"
    // and "Game%00202" in their original case.
    auto suite = StoreLocation::makeInSuite("/save", u"Acme", u"Game 2", u"Top", kNames);
    ASSERT_TRUE(suite);
    EXPECT_EQ(suite->indexPath(), "/save/suites/acme/game%00202/rms_top.rms");
    ASSERT_TRUE(suite->earlier());
    EXPECT_EQ(suite->earlier()->indexPath(), "/save/suites/Acme/Game%00202/rms_Top.rms");
}

TEST(RmsStoreNames, FileNamesKeepThePrefixExtensionAndSeparator)
{
    // The store name folds; the folder keeps its case.
    auto location = StoreLocation::make("/home/Player/Saves", u"Game", kNames);
    ASSERT_TRUE(location);
    EXPECT_EQ(location->indexPath(), "/home/Player/Saves/rms_game.rms");
    EXPECT_EQ(location->recordFile(12), "/home/Player/Saves/rms_game.rms_12.rms");
    EXPECT_EQ(location->lockPath(), "/home/Player/Saves/rms_game.rms.lock");

    struct Owned {
        const char* file;
        bool owned;
        int32_t id;
    };
    // An id is owned only when it is decimal, in 1..2147483647 and without a leading zero;
    // 2147483648 does not fit in int32. The lock file and files of other stores are refused.
    const Owned cases[] = {
        { "rms_game.rms", true, 0 },
        { "rms_game.rms_1.rms", true, 1 },
        { "rms_game.rms_2147483647.rms", true, 2147483647 },
        { "rms_game.rms_2147483648.rms", false, 0 },
        { "rms_game.rms_01.rms", false, 0 },
        { "rms_game.rms_.rms", false, 0 },
        { "rms_game.rms_1x.rms", false, 0 },
        { "rms_game2.rms", false, 0 },
        { "rms_game.rms.lock", false, 0 },
        { "rms_gam.rms", false, 0 },
    };
    for (const Owned& c : cases) {
        // id starts at -1 so that the check after an owned match shows ownsFileName wrote it.
        int32_t id = -1;
        EXPECT_EQ(location->ownsFileName(c.file, id), c.owned) << c.file;
        if (c.owned) {
            EXPECT_EQ(id, c.id) << c.file;
        }
    }
}

TEST(RmsStoreNames, RefusesNamesTooLongForAFileName)
{
    // 200 plain units pass, while 240 do not.
    EXPECT_TRUE(StoreLocation::make("/s", std::u16string(200, u'a'), kNames));
    EXPECT_FALSE(StoreLocation::make("/s", std::u16string(240, u'a'), kNames));
    // Each escaped unit takes five bytes.
    EXPECT_FALSE(StoreLocation::make("/s", std::u16string(45, u'.'), kNames));
}

TEST(RmsStoreNames, UnusableConstantsFallBackToTheDefaults)
{
    struct Case {
        std::u16string prefix, extension, separator;
        const char *wantPrefix, *wantExtension, *wantSeparator;
    };
    // Each constant is checked on its own, and only the bad one reverts to "rms_", ".rms" or "_".
    // Prefix and separator may be empty, but the extension must be non-empty and start with '.'. A
    // '/', '\\', '%', newline or non-ASCII unit makes a constant revert.
    const Case cases[] = {
        { u"rms_", u".rms", u"_", "rms_", ".rms", "_" },
        { u"st-", u".DAT", u"#", "st-", ".DAT", "#" },
        { u"", u".x", u"", "", ".x", "" },
        { u"a/", u".rms", u"_", "rms_", ".rms", "_" },
        { u"p", u"rms", u"_", "p", ".rms", "_" },
        { u"p", u"", u"_", "p", ".rms", "_" },
        { u"p", u".r%s", u"\\", "p", ".rms", "_" },
        { u"\u00E9", u".rms\n", u"_", "rms_", ".rms", "_" },
    };
    for (const Case& c : cases) {
        StoreFileNames names = StoreFileNames::fromTexts(c.prefix, c.extension, c.separator);
        EXPECT_EQ(names.prefix, c.wantPrefix);
        EXPECT_EQ(names.extension, c.wantExtension);
        EXPECT_EQ(names.separator, c.wantSeparator);
    }
}

TEST(RmsStoreNames, SuiteFoldersAreEncodedBelowTheSaveFolder)
{
    // The vendor and suite are folded and encoded under "suites/": "Game 2" becomes "game%00202",
    // and in "/etc" the '/' folds to '_' while ".." is escaped, so the folder cannot climb out.
    EXPECT_EQ(StoreLocation::suiteFolder("/save", u"Acme", u"Game 2"), "/save/suites/acme/game%00202");
    EXPECT_EQ(StoreLocation::suiteFolder("/save", u"..", u"/etc"), "/save/suites/%002E%002E/_etc");
    // An empty vendor is refused, and 60 dots (300 encoded bytes) make the suite folder too long.
    EXPECT_FALSE(StoreLocation::suiteFolder("/save", u"", u"s"));
    EXPECT_FALSE(StoreLocation::suiteFolder("/save", u"v", std::u16string(60, u'.')));
}

TEST(RmsRecordIndex, EncodesBigEndianInAddOrder)
{
    RecordIndex index;
    index.lastRecordId = 3;
    index.ids = { 1, 3 };
    // The layout is lastRecordId, then the id count, then each id in vector order, all as 4-byte
    // big-endian values. So last 3 with ids {1,3} gives 3, 2, 1, 3 in 16 bytes, and an empty index
    // gives 8 zero bytes.
    EXPECT_EQ(index.encode(), (std::vector<uint8_t> { 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3 }));
    EXPECT_EQ(RecordIndex {}.encode(), std::vector<uint8_t>(8, 0));

    RecordIndex big;
    big.lastRecordId = 0x7FFFFFFF;
    big.ids = { 0x01020304 };
    EXPECT_EQ(big.encode(), (std::vector<uint8_t> { 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 1, 2, 3, 4 }));
}

TEST(RmsRecordIndex, DecodesWhatItEncodesAndAnEmptyFileAsADeletedStore)
{
    RecordIndex index;
    index.lastRecordId = 9;
    index.ids = { 2, 5, 9 };
    RecordIndex read;
    std::string why;
    ASSERT_EQ(RecordIndex::decode(index.encode(), read, why), RecordIndex::Parse::Ok);
    EXPECT_EQ(read.lastRecordId, 9);
    EXPECT_EQ(read.ids, index.ids);
    // A zero-length file reads as Empty rather than Damaged, and it resets the output to last id 0
    // with no ids.
    EXPECT_EQ(RecordIndex::decode({}, read, why), RecordIndex::Parse::Empty);
    EXPECT_EQ(read.lastRecordId, 0);
    EXPECT_TRUE(read.ids.empty());
}

TEST(RmsRecordIndex, RejectsEveryFileWhoseLengthDisagreesWithItsCount)
{
    // The length must be exactly 8 + 4 × count. A count of 0xFFFFFFFF is -1 and counts as zero
    // ids, so 12 bytes is too long. For 0x40000000 ids, 4 × count is 2^32, which wraps to 0 in 32
    // bits and would wrongly match an 8-byte file.
    const std::vector<uint8_t> damaged[] = {
        { 0, 0, 0 },                                  // shorter than the header
        { 0, 0, 0, 1, 0, 0, 0, 1 },                   // one id announced, none there
        { 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 },          // the id cut short
        { 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1 },       // a trailing id not counted
        { 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1 }, // a negative count announces none
        { 0, 0, 0, 2, 0x40, 0, 0, 0 },                // a count whose size overflows 32 bits
    };
    for (const auto& bytes : damaged) {
        RecordIndex read;
        // ids is preset to {7} so that the test shows a Damaged result clears the output.
        read.ids = { 7 };
        std::string why;
        EXPECT_EQ(RecordIndex::decode(bytes, read, why), RecordIndex::Parse::Damaged) << bytes.size();
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(read.ids.empty());
    }
}

// Fields the store's writer never gives are read as they stand: the file holds them whole.
TEST(RmsRecordIndex, ReadsTheFieldsOfAWholeFileAsTheyStand)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t last;
        std::vector<int32_t> ids;
    };
    // Once the length agrees, values are not checked: a negative count gives no ids, 0xFFFFFFFB
    // reads as -5, and id 0, ids above the last id and duplicates are all kept.
    const Case cases[] = {
        { "negative count", { 0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF }, 3, {} },
        { "negative last id", { 0xFF, 0xFF, 0xFF, 0xFB, 0, 0, 0, 0 }, -5, {} },
        { "id 0", { 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0 }, 2, { 0 } },
        { "id beyond the last", { 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3 }, 2, { 3 } },
        { "an id twice", { 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1 }, 2, { 1, 1 } },
    };
    for (const Case& c : cases) {
        RecordIndex read;
        std::string why;
        EXPECT_EQ(RecordIndex::decode(c.bytes, read, why), RecordIndex::Parse::Ok) << c.name << ": " << why;
        EXPECT_EQ(read.lastRecordId, c.last) << c.name;
        EXPECT_EQ(read.ids, c.ids) << c.name;
    }
}

TEST(RmsAtomicFile, ReplacesTheWholeFile)
{
    io_test::TempFolder folder("QmRmsAtomic");
    std::string path = folder.file("f");
    rms::PosixStoreFileSystem fs;
    // The folder is passed along with the path, and after each call only "f" remains in it, so no
    // temporary file is left behind.
    ASSERT_TRUE(AtomicFile::replace(fs, folder.path(), path, { 1, 2, 3, 4 }).ok());
    EXPECT_EQ(io_test::readFile(path), (std::vector<uint8_t> { 1, 2, 3, 4 }));
    AtomicFile::Result result = AtomicFile::replace(fs, folder.path(), path, { 9 });
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(result.replaced);
    EXPECT_EQ(io_test::readFile(path), (std::vector<uint8_t> { 9 }));
    EXPECT_EQ(folderEntries(folder.path()), (std::vector<std::string> { "f" }));
}

TEST(RmsAtomicFile, AFailureAtAnyStepLeavesTheOldFileAndNoTemporary)
{
    io_test::TempFolder folder("QmRmsAtomic");
    std::string path = folder.file("f");
    const std::vector<uint8_t> before { 1, 2, 3 };
    const std::vector<uint8_t> after(5000, 7);
    rms::FailingStoreFileSystem fs;
    int steps = 0;
    // Round n makes the n-th write step fail with EIO, and the first n that succeeds is one past
    // the number of steps. The old bytes are rewritten before each round, and 5000 bytes make the
    // write step real.
    for (int n = 1;; ++n) {
        io_test::writeFile(path, before);
        fs.failWriteStep(n, EIO);
        AtomicFile::Result result = AtomicFile::replace(fs, folder.path(), path, after);
        if (result.ok()) {
            steps = n - 1;
            EXPECT_EQ(io_test::readFile(path), after);
            break;
        }
        EXPECT_EQ(result.error, EIO);
        // Only flushing the folder comes after the rename: then the new file is in place.
        EXPECT_EQ(io_test::readFile(path), result.replaced ? after : before) << "step " << n;
        EXPECT_EQ(folderEntries(folder.path()), (std::vector<std::string> { "f" })) << "step " << n;
        // This bounds the loop in case replace never succeeds.
        ASSERT_LT(n, 20);
    }
    // create, write, flush, close, rename, flush the folder
    EXPECT_EQ(steps, 6);
}

TEST(RmsAtomicFile, NeverWritesThroughASymbolicLink)
{
    io_test::TempFolder folder("QmRmsAtomic");
    std::string target = folder.file("target");
    io_test::writeFile(target, { 5 });
    // A link named "f.tmp" points at target; replace must fail rather than write through it, and
    // target must keep its single byte 5.
    std::filesystem::create_symlink(target, folder.file("f.tmp"));
    rms::PosixStoreFileSystem fs;
    EXPECT_FALSE(AtomicFile::replace(fs, folder.path(), folder.file("f"), { 1 }).ok());
    EXPECT_EQ(io_test::readFile(target), std::vector<uint8_t> { 5 });
}
