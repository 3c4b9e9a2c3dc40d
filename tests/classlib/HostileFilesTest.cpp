// Hostile things where the class library expects a file of the data or save folder: every way
// the library opens or measures such a file refuses links, FIFOs, folders and devices, without
// blocking, without touching anything outside, and with a log line that says what it found.

#include "tests/HostileFiles.h"
#include "tests/classlib/ResourceTestSupport.h"

#include "classlib/io/ClassResources.h"
#include "classlib/io/File.h"
#include "classlib/io/InputStream.h"
#include "classlib/io/OutputStream.h"
#include "classlib/io/ResourceInputStream.h"
#include "classlib/rms/PosixStoreFileSystem.h"
#include "classlib/rms/RecordStore.h"
#include "runtime/Log.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"
#include "tools/formats/BarWriter.h"

#include <functional>
#include <unistd.h>

using namespace io_test;
using File = javax_microedition_io_File;
using RecordStore = javax_microedition_rms_RecordStore;

namespace {

// One way the library uses a file; checkAll places each hostile kind at folder/name and passes
// that path to use.
struct Opener {
    const char* what;
    bool inSaveFolder; // else the data folder
    const char* name;  // the file's name in its folder
    // Does what the program does with the file; true when it used the file as a regular one.
    std::function<bool(const std::string& path)> use;
};

// Returns the class id of the pending exception, or 0 if there is none, and clears it so the next
// check starts clean.
int32_t pendingClass()
{
    java_lang_Throwable* pending = tolv::exceptionPending();
    tolv::clearPendingException();
    return pending ? pending->classId : 0;
}

}

// Runs file-using calls of the library against each hostile kind that hostile::make can place in
// the data or save folder. m_outside is handed to make and checked afterwards to be untouched.
class HostileFiles : public FolderRuntimeTest {
protected:
    std::u16string textOf(const std::string& path) { return ProductPaths::toText(path); }
    File* file(const std::string& path) { return File::create(text(textOf(path))); }

    // Runs every opener against every kind.
    void checkAll(const std::vector<Opener>& openers)
    {
        for (const Opener& opener : openers) {
            for (const hostile::KindCase& kind : hostile::kinds()) {
                SCOPED_TRACE(std::string(opener.what) + " of " + kind.name);
                std::string folder = opener.inSaveFolder ? m_save.path() : m_data.path();
                std::string path = folder + "/" + opener.name;
                // Only a device may fail to be made; that kind is then skipped for this opener.
                if (!hostile::make(kind.kind, path, m_outside)) {
                    EXPECT_EQ(kind.kind, hostile::Kind::Device) << "only a device may be impossible to make";
                    continue;
                }
                tolv::LogCapture log;
                bool used = false;
                {
                    // The watchdog covers the call alone, and finish returns true if the call
                    // blocked.
                    hostile::Watchdog watchdog(path);
                    used = opener.use(path);
                    EXPECT_FALSE(watchdog.finish()) << "it blocked";
                }
                EXPECT_FALSE(used);
                // The log line must contain the text each kind gives in logged.
                EXPECT_TRUE(log.contains(kind.logged)) << log.text();
                EXPECT_TRUE(m_outside.untouched());
                EXPECT_EQ(pendingClass(), 0);
                std::error_code ignored;
                // Removes the hostile path and any .real entry beside it, so the next kind starts
                // from an empty name.
                std::filesystem::remove_all(path, ignored);
                std::filesystem::remove_all(path + ".real", ignored);
            }
        }
    }

    hostile::Outside m_outside;
};

TEST_F(HostileFiles, FileNativesInBothFolders)
{
    std::vector<Opener> openers {
        { "File.openOutputStream", true, "notes.dat",
          [&](const std::string& path) {
              java_io_OutputStream* out = file(path)->openOutputStream();
              // A stream that did open is closed, so no descriptor stays open into the next kind.
              if (out)
                  out->close();
              return out != nullptr;
          } },
        { "File.create", true, "made.dat", [&](const std::string& path) { return file(path)->create(); } },
        { "File.openInputStream in the save folder", true, "read.dat",
          [&](const std::string& path) {
              java_io_InputStream* in = file(path)->openInputStream();
              if (in)
                  in->close();
              return in != nullptr;
          } },
        { "File.fileSize", true, "sized.dat", [&](const std::string& path) { return file(path)->fileSize() >= 0; } },
        { "File.exists", true, "there.dat", [&](const std::string& path) { return file(path)->exists(); } },
        { "File.readAllBytes in the data folder", false, "loose.bin",
          [&](const std::string& path) { return file(path)->readAllBytes() != nullptr; } },
    };
    checkAll(openers);
}

TEST_F(HostileFiles, TheArchiveAndLooseResourceFiles)
{
    std::vector<Opener> openers {
        { "data.bar", false, "data.bar",
          [&](const std::string&) {
              // Clears the static archiveFile first, so no archive held from an earlier attempt
              // answers for this one.
              javax_microedition_io_ResourceInputStream::archiveFile = nullptr;
              return javax_microedition_io_ResourceInputStream::openArchiveEntry(text(u"app.jad")) != nullptr;
          } },
        { "a loose .bar file", false, "pack.bar",
          [&](const std::string&) {
              // The archive has no entry of that name, so only the loose file could answer.
              return ClassResources::getResourceAsStream(std::u16string_view(u"/pack.bar")) != nullptr;
          } },
    };
    tools::ArchiveWriter writer;
    writer.addText("app.jad", "A: B\n");
    std::vector<uint8_t> archive = writer.finish();
    // The loose-file case needs a usable archive beside it; the archive case makes its own.
    writeArchive(archive);
    // The loose-file case runs first, while the good archive is in place. The archive case then
    // puts each hostile kind at data.bar and removes it after each kind, leaving no archive
    // behind.
    checkAll({ openers[1] });
    checkAll({ openers[0] });
}

TEST_F(HostileFiles, StoreFilesAtTheFileSystemLayer)
{
    // Calls the store file system directly, below RecordStore.
    rms::PosixStoreFileSystem fs;
    std::vector<Opener> openers {
        { "readFile (an index or a record)", true, "rms_s.rms",
          [&](const std::string& path) {
              std::vector<uint8_t> bytes;
              return fs.readFile(path, bytes) == 0;
          } },
        { "createFile (a temporary file)", true, "rms_s.rms.tmp",
          [&](const std::string& path) {
              int fd = -1;
              int error = fs.createFile(path, fd);
              // Any descriptor it gave back is closed, whatever the error code.
              if (fd >= 0)
                  fs.closeFile(fd);
              return error == 0;
          } },
        { "lockFile", true, "rms_s.rms.lock",
          [&](const std::string& path) {
              int fd = -1;
              int error = fs.lockFile(path, fd);
              // The lock is released only when it was taken.
              if (error == 0)
                  fs.unlockFile(fd);
              return error == 0;
          } },
    };
    checkAll(openers);

    // Measuring follows no link and opens nothing: anything but a regular file is not one.
    for (const hostile::KindCase& kind : hostile::kinds()) {
        SCOPED_TRACE(kind.name);
        // The name a record file of store s would have, here for record 1.
        std::string path = m_save.file("rms_s.rms_1.rms");
        if (!hostile::make(kind.kind, path, m_outside))
            continue;
        hostile::Watchdog watchdog(path);
        rms::StoreFileSystem::FileInfo info;
        int error = fs.statFile(path, info);
        EXPECT_FALSE(watchdog.finish());
        // statFile may either report an error or say the file is not regular; both count as a
        // refusal, and the failure message shows the size it reported.
        EXPECT_TRUE(error != 0 || !info.regular) << "size " << info.size;
        EXPECT_TRUE(m_outside.untouched());
    }
}

TEST_F(HostileFiles, ARecordFileThatIsNoRegularFileIsNeitherReadNorMeasured)
{
    // Supplies the pool constants RecordStore reads for its messages and file names; each is
    // marked not collectable before it goes into the pool.
    auto setConstant = [](int32_t index, std::u16string_view value) {
        String* constant = tolv::newString(value);
        constant->collectable = 0;
        StaticClass::pool()->set(index, constant);
    };
    setConstant(tolv::sc::kStoreFullMessage, u"record store full");
    setConstant(tolv::sc::kStoreFilePrefix, u"rms_");
    setConstant(tolv::sc::kStoreFileExtension, u".rms");
    setConstant(tolv::sc::kStoreWriteFailedMessage, u"record store write failed");
    setConstant(tolv::sc::kStoreRecordSeparator, u"_");

    for (const hostile::KindCase& kind : hostile::kinds()) {
        SCOPED_TRACE(kind.name);
        // Each kind opens and creates store s afresh, because the save folder is emptied at the
        // end of every pass.
        RecordStore* store = RecordStore::openRecordStore(text(u"s"), true);
        ASSERT_NE(store, nullptr);
        ASSERT_EQ(pendingClass(), 0);
        std::vector<uint8_t> record = ascii("twelve bytes");
        int32_t id = store->addRecord(byteArray(record), 0, static_cast<int32_t>(record.size()));
        ASSERT_EQ(pendingClass(), 0);
        // With the planted prefix, extension and separator, record 1 of store s lives in
        // rms_s.rms_1.rms.
        std::string path = m_save.file("rms_s.rms_" + std::to_string(id) + ".rms");
        ASSERT_TRUE(std::filesystem::exists(path));
        // The record's file is replaced by the hostile kind. If that kind cannot be made, the
        // store is closed and any exception from closing is dropped.
        if (!hostile::make(kind.kind, path, m_outside)) {
            store->closeRecordStore();
            pendingClass();
            continue;
        }
        tolv::LogCapture log;
        {
            hostile::Watchdog watchdog(path);
            EXPECT_EQ(store->getRecordSize(id), 0) << "the size of whatever the link points at is no record's size";
            EXPECT_NE(pendingClass(), 0);
            EXPECT_EQ(store->getRecord(id), nullptr);
            EXPECT_NE(pendingClass(), 0);
            EXPECT_FALSE(watchdog.finish()) << "it blocked";
        }
        // The log line must name the record by its id.
        EXPECT_TRUE(log.contains("record " + std::to_string(id))) << log.text();
        EXPECT_TRUE(m_outside.untouched());
        store->closeRecordStore();
        pendingClass();
        std::error_code ignored;
        // Empties the save folder, so the next kind starts with no store files.
        for (const auto& entry : std::filesystem::directory_iterator(m_save.path()))
            std::filesystem::remove_all(entry.path(), ignored);
    }
}
