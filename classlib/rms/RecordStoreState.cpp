#include "classlib/rms/RecordStoreState.h"

#include "classlib/rms/AtomicFile.h"
#include "classlib/rms/StoreFileSystem.h"
#include "runtime/Log.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace rms {

namespace {

std::string errorText(int error)
{
    if (error == StoreFileSystem::kShortRead)
        return "the file ended early";
    return std::strerror(error);
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Whether a read error tells of the file itself: its permissions, its size, its type, damage
// the disk or the file system found in it. Such a file stays unreadable however often it is
// read, so it goes aside and the store goes on without it. Any other error (no file handles or
// memory left, an interrupted call, a resource short for a moment, or an error not known here)
// tells nothing of the file, and the next run may well read it: it stays where it is.
bool errorOfTheFile(int error)
{
    switch (error) {
    case StoreFileSystem::kShortRead: // it ends before its size
    case EINVAL: // not a regular file (a link, a FIFO, a folder, a device), refused as such
    case EACCES:
    case EPERM:
    case EIO: // the disk could not read it
    case EFBIG: // over 2 GiB
    case EOVERFLOW:
    case EISDIR:
    case ELOOP: // a symbolic link in its place
    case ENXIO:
    case ENODEV:
    case EBADMSG: // the file system found it damaged
    case EUCLEAN:
        return true;
    default:
        return false;
    }
}

// Record files that have not been read and must not be written over, by path, kept for the
// process, not for one open: the game closes its store after the load that failed, and the save
// that follows opens it afresh and would write its record over the one it never read. A file
// that could not be read for what it is, and could not go aside, goes aside at the next write
// if it can then; any other stays as it is for the run. A store that could not be opened is
// kept by its index path until it opens: then those of its records not read or written in this
// run join. Each refusal is logged once.
class UnreadRecords {
public:
    struct Entry {
        bool setAsideLater = false;
        bool refusalLogged = false;
    };

    static void add(const std::string& path, bool setAsideLater)
    {
        std::lock_guard lock(mutex());
        unread()[path].setAsideLater = setAsideLater;
    }
    // The file was read or written whole: what it holds is known.
    static void known(const std::string& path)
    {
        std::lock_guard lock(mutex());
        unread().erase(path);
        knownPaths().insert(path);
    }
    static void forget(const std::string& path)
    {
        std::lock_guard lock(mutex());
        unread().erase(path);
    }
    static std::optional<Entry> find(const std::string& path)
    {
        std::lock_guard lock(mutex());
        auto found = unread().find(path);
        return found == unread().end() ? std::nullopt : std::optional<Entry>(found->second);
    }
    static void markRefusalLogged(const std::string& path)
    {
        std::lock_guard lock(mutex());
        auto found = unread().find(path);
        if (found != unread().end())
            found->second.refusalLogged = true;
    }
    // A store that could not be opened opens: its records not known yet are unread.
    static void opened(const std::string& indexPath, const std::vector<std::string>& records)
    {
        std::lock_guard lock(mutex());
        if (unread().erase(indexPath) == 0)
            return;
        for (const std::string& path : records) {
            if (knownPaths().count(path) == 0)
                unread().emplace(path, Entry {});
        }
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::map<std::string, Entry>& unread()
    {
        static std::map<std::string, Entry> p;
        return p;
    }
    static std::set<std::string>& knownPaths()
    {
        static std::set<std::string> p;
        return p;
    }
};

}

RecordStoreState::RecordStoreState(const StoreLocation& location)
    : m_location(location)
{
}

RecordStoreState::~RecordStoreState()
{
    if (m_lockFd >= 0)
        StoreFileSystem::current().unlockFile(m_lockFd);
}

std::unique_ptr<RecordStoreState> RecordStoreState::open(const StoreLocation& location, bool create, Status& status)
{
    StoreFileSystem& fs = StoreFileSystem::current();
    std::string indexPath = location.indexPath();
    // Only a missing file means a missing store: any other failure (no permission, no file
    // handles left) must not turn into a new, empty store that the next save writes over.
    StoreFileSystem::FileInfo info;
    int error = fs.statFile(indexPath, info);
    // A store kept under the names it had before names were folded: moved to its folded names
    // first (below, under the lock), or used where it is when its folder folds differently.
    const std::optional<StoreLocation>& earlier = location.earlier();
    bool fromEarlier = false;
    if (error == ENOENT && earlier) {
        StoreFileSystem::FileInfo earlierInfo;
        fromEarlier = fs.statFile(earlier->indexPath(), earlierInfo) == 0;
    }
    if (error == ENOENT && !create && !fromEarlier) {
        status = Status::NotFound;
        return nullptr;
    }
    // A store that cannot be opened may hold records this run has not read, and a later open
    // (the game's save after its failed load) would write over them: they are not written over
    // until they are read (see set).
    auto failed = [&status](const std::string& path) {
        status = Status::Failed;
        UnreadRecords::add(path, false);
        return nullptr;
    };
    if (error != 0 && error != ENOENT) {
        tolv::log("record store %s: cannot open (%s)", indexPath.c_str(), errorText(error).c_str());
        return failed(indexPath);
    }
    bool inPlace = fromEarlier && earlier->folder() != location.folder();
    const StoreLocation& used = inPlace ? *earlier : location;
    std::unique_ptr<RecordStoreState> state(new RecordStoreState(used));
    error = fs.lockFile(used.lockPath(), state->m_lockFd);
    if (error != 0) {
        bool held = error == EWOULDBLOCK || error == EAGAIN;
        tolv::log("record store %s: %s", used.indexPath().c_str(),
                  held ? "another process has it open" : ("cannot lock (" + errorText(error) + ")").c_str());
        if (!held)
            return failed(used.indexPath());
        status = Status::Locked;
        return nullptr;
    }
    if (fromEarlier && !inPlace) {
        status = moveFromEarlierNames(location, *earlier);
        if (status == Status::Failed)
            return failed(indexPath);
        if (status != Status::Ok)
            return nullptr;
    }
    status = state->load(create);
    if (status == Status::Failed)
        return failed(used.indexPath());
    if (status != Status::Ok)
        return nullptr;
    return state;
}

RecordStoreState::Status RecordStoreState::moveFromEarlierNames(const StoreLocation& location, const StoreLocation& earlier)
{
    StoreFileSystem& fs = StoreFileSystem::current();
    const std::string from = earlier.indexPath();
    const std::string to = location.indexPath();
    // The earlier names' lock keeps out a program that still uses them while the files move.
    int earlierLock = -1;
    int error = fs.lockFile(earlier.lockPath(), earlierLock);
    if (error != 0) {
        bool held = error == EWOULDBLOCK || error == EAGAIN;
        tolv::log("record store %s: %s", from.c_str(), held ? "another process has it open" : ("cannot lock (" + errorText(error) + ")").c_str());
        return held ? Status::Locked : Status::Failed;
    }
    // The index moves last: while it is still under its earlier name the move is not done, and
    // the next open takes it up again (records already moved are simply not found there).
    std::vector<uint8_t> bytes;
    RecordIndex index;
    std::string why;
    if (fs.readFile(from, bytes) == 0 && RecordIndex::decode(bytes, index, why) == RecordIndex::Parse::Ok) {
        for (int32_t id : index.ids) {
            error = fs.renameFile(earlier.recordFile(id), location.recordFile(id));
            if (error != 0 && error != ENOENT)
                break;
            error = 0;
        }
    }
    if (error == 0)
        error = fs.renameFile(from, to);
    if (error == 0)
        error = fs.syncFolder(location.folder());
    fs.unlockFile(earlierLock);
    if (error != 0) {
        tolv::log("record store %s: cannot move it from %s (%s)", to.c_str(), from.c_str(), errorText(error).c_str());
        return Status::Failed;
    }
    tolv::log("record store %s: moved from %s", to.c_str(), from.c_str());
    return Status::Ok;
}

RecordStoreState::Status RecordStoreState::load(bool create)
{
    StoreFileSystem& fs = StoreFileSystem::current();
    std::string indexPath = m_location.indexPath();
    std::vector<uint8_t> bytes;
    int error = fs.readFile(indexPath, bytes);
    if (error == ENOENT && !create)
        return Status::NotFound;
    if (error == StoreFileSystem::kShortRead || error == EINVAL) {
        tolv::log("record store %s: the index cannot be read whole (%s)", indexPath.c_str(), errorText(error).c_str());
        setAsideIndexAndRecords();
        return Status::Damaged;
    }
    if (error != 0 && error != ENOENT) {
        tolv::log("record store %s: cannot read the index (%s)", indexPath.c_str(), errorText(error).c_str());
        return Status::Failed;
    }
    bool indexFound = error == 0;
    RecordIndex::Parse parse = RecordIndex::Parse::Empty;
    if (indexFound) {
        std::string why;
        parse = RecordIndex::decode(bytes, m_index, why);
        if (parse == RecordIndex::Parse::Damaged) {
            tolv::log("record store %s: the index is damaged: %s", indexPath.c_str(), why.c_str());
            setAsideIndexAndRecords();
            return Status::Damaged;
        }
    }
    bool dropped = dropMissingLeadingIds();
    // New ids go past every record file on disk, so the folder is read before anything can be
    // added.
    std::vector<int32_t> files;
    error = listRecordFiles(files, true);
    if (error != 0) {
        tolv::log("record store %s: cannot list its folder (%s)", indexPath.c_str(), errorText(error).c_str());
        return Status::Failed;
    }
    // Empty record files hold nothing (a deleted record's, or every record's of a deleted
    // store): they are read as nothing. Record files no index lists are records written by an
    // add that stopped before its index write (record files go first), the very first add of a
    // store included, where there is no index yet: they hold no record of the store, and new ids
    // go past them, so none is written over. The same files are all that is left of a store
    // whose index was lost, so they are named in the log, where its player can find them.
    std::vector<int32_t> held = holdingData(files);
    std::vector<int32_t> listed = m_index.ids;
    std::sort(listed.begin(), listed.end());
    std::vector<int32_t> unlisted;
    std::set_difference(held.begin(), held.end(), listed.begin(), listed.end(), std::back_inserter(unlisted));
    // An unlisted file with the last id there is would leave no id for the next add, and every
    // add would be refused for good. It goes aside instead; where it cannot, it keeps its id and
    // the adds are refused rather than write over it.
    if (!unlisted.empty() && unlisted.back() == INT32_MAX) {
        const std::string path = m_location.recordFile(INT32_MAX);
        tolv::log("record store %s: %s, which no index lists, leaves no record id after it", indexPath.c_str(), path.c_str());
        if (setAside(path)) {
            unlisted.pop_back();
            held.pop_back();
        }
    }
    if (!unlisted.empty())
        logUnlisted(unlisted);
    m_highestRecordFile = held.empty() ? 0 : held.back();
    m_dirty = parse == RecordIndex::Parse::Empty || dropped;
    std::vector<std::string> records;
    for (int32_t id : m_index.ids)
        records.push_back(m_location.recordFile(id));
    UnreadRecords::opened(indexPath, records);
    return Status::Ok;
}

bool RecordStoreState::dropMissingLeadingIds()
{
    // Ids listed ahead of the first record whose file is there, with no file of their own
    // (ids no add hands out, records whose files were lost), would give a reader that takes
    // the first id nothing, and its write would go there, past the record it never saw. Where
    // no listed id has a file, each reads as a missing record.
    StoreFileSystem& fs = StoreFileSystem::current();
    const std::vector<int32_t>& ids = m_index.ids;
    size_t missing = 0;
    for (; missing < ids.size(); ++missing) {
        StoreFileSystem::FileInfo info;
        if (fs.statFile(m_location.recordFile(ids[missing]), info) != ENOENT)
            break;
    }
    if (missing == 0 || missing == ids.size())
        return false;
    constexpr size_t kNamed = 8;
    std::string names;
    for (size_t i = 0; i < missing && i < kNamed; ++i)
        names += (i ? ", " : "") + std::to_string(ids[i]);
    if (missing > kNamed)
        names += " and " + std::to_string(missing - kNamed) + " more";
    tolv::log("record store %s: the index lists %s %s whose record files are missing ahead of record %d; the store opens without them",
              m_location.indexPath().c_str(), missing == 1 ? "id" : "ids", names.c_str(), ids[missing]);
    // Their ids stay taken.
    for (size_t i = 0; i < missing; ++i)
        m_index.lastRecordId = std::max(m_index.lastRecordId, ids[i]);
    m_index.ids.erase(m_index.ids.begin(), m_index.ids.begin() + static_cast<std::ptrdiff_t>(missing));
    return true;
}

int32_t RecordStoreState::highestId() const
{
    // A last id with no id after it would refuse every add for good: the ids and the record
    // files there are give the next one instead.
    int32_t highest = m_index.lastRecordId == INT32_MAX ? m_highestRecordFile : std::max(m_index.lastRecordId, m_highestRecordFile);
    for (int32_t id : m_index.ids)
        highest = std::max(highest, id);
    return highest;
}

RecordStoreState::Status RecordStoreState::readRecord(int32_t id, std::vector<uint8_t>& bytes, bool& missing)
{
    missing = false;
    std::string path = m_location.recordFile(id);
    int error = StoreFileSystem::current().readFile(path, bytes);
    if (error == 0)
        UnreadRecords::known(path);
    if (error == ENOENT) {
        UnreadRecords::forget(path);
        tolv::log("record store %s: record %d is listed but its file is missing", m_location.indexPath().c_str(), id);
        missing = true;
        return Status::Ok;
    }
    if (error == 0)
        return Status::Ok;
    // The caller goes on without the record, and its next save would write over what it never
    // read. A file that cannot be read for what it is goes aside (a rename needs no read
    // permission), and that save writes a fresh record beside it; any other stays where it is
    // for the next run. A file that stays is not written over in this run (see set).
    if (!errorOfTheFile(error)) {
        tolv::log("record store %s: cannot read record %d (%s); it stays as it is, to be read at the next start",
                  m_location.indexPath().c_str(), id, errorText(error).c_str());
        UnreadRecords::add(path, false);
        return Status::Failed;
    }
    if (error == StoreFileSystem::kShortRead || error == EINVAL) {
        tolv::log("record store %s: record %d cannot be read whole (%s)", m_location.indexPath().c_str(), id,
                  errorText(error).c_str());
    } else {
        tolv::log("record store %s: cannot read record %d (%s)", m_location.indexPath().c_str(), id, errorText(error).c_str());
    }
    if (setAside(path))
        return Status::Damaged;
    UnreadRecords::add(path, true);
    return Status::Failed;
}

RecordStoreState::Status RecordStoreState::recordSize(int32_t id, int64_t& size)
{
    size = 0;
    StoreFileSystem::FileInfo info;
    int error = StoreFileSystem::current().statFile(m_location.recordFile(id), info);
    if (error == ENOENT)
        return Status::Ok;
    if (error != 0 || !info.regular || info.size > INT32_MAX) {
        tolv::log("record store %s: cannot measure record %d (%s)", m_location.indexPath().c_str(), id,
                  error ? errorText(error).c_str() : "not a regular file of under 2 GiB");
        return Status::Failed;
    }
    size = info.size;
    return Status::Ok;
}

RecordStoreState::Status RecordStoreState::add(const std::vector<uint8_t>& bytes, int32_t& id)
{
    int32_t highest = highestId();
    if (highest == INT32_MAX) {
        tolv::log("record store %s: every record id has been used", m_location.indexPath().c_str());
        return Status::IdsExhausted;
    }
    int32_t newId = highest + 1;
    bool written = false;
    Status status = writeRecordFile(newId, bytes, written);
    bool committed = false;
    if (status == Status::Ok) {
        RecordIndex next = m_index;
        next.lastRecordId = newId;
        next.ids.push_back(newId);
        status = writeIndex(next, committed);
        if (committed) {
            adopt(next);
            id = newId;
        }
    }
    // A record file that no index lists goes again, so the failure leaves the store as it was.
    if (written && !committed && !dropUnlistedRecord(newId))
        m_highestRecordFile = newId;
    return status;
}

RecordStoreState::Status RecordStoreState::set(int32_t id, const std::vector<uint8_t>& bytes)
{
    // A record that has not been read stays as it is: one that could not be read for what it is
    // goes aside now if it can, and only then is the new record written.
    const std::string path = m_location.recordFile(id);
    if (std::optional<UnreadRecords::Entry> unread = UnreadRecords::find(path)) {
        bool aside = unread->setAsideLater && setAside(path, unread->refusalLogged);
        if (!aside) {
            if (!unread->refusalLogged) {
                tolv::log("record store %s: record %d could not be read and stays as it is; it is not written over%s",
                          m_location.indexPath().c_str(), id, unread->setAsideLater ? "" : " in this run");
                UnreadRecords::markRefusalLogged(path);
            }
            return Status::Failed;
        }
    }
    bool replaced = false;
    Status status = writeRecordFile(id, bytes, replaced);
    if (replaced)
        ++m_changeCount;
    return status;
}

RecordStoreState::Status RecordStoreState::remove(int32_t id)
{
    RecordIndex next = m_index;
    auto last = std::find(next.ids.rbegin(), next.ids.rend(), id);
    if (last != next.ids.rend())
        next.ids.erase(std::next(last).base());
    bool committed = false;
    Status status = writeIndex(next, committed);
    if (committed)
        adopt(next);
    if (status != Status::Ok)
        return status;
    bool replaced = false;
    return writeRecordFile(id, {}, replaced);
}

RecordStoreState::Status RecordStoreState::deleteAllRecords()
{
    // Each record goes as deleteRecord takes it, the index first: a failure on the way leaves a
    // store of the records not yet deleted.
    while (!m_index.ids.empty()) {
        Status status = remove(m_index.ids.back());
        if (status != Status::Ok)
            return status;
    }
    // A record file that no index lists and that still holds data (a write that failed left it)
    // is emptied as well: beside the emptied index it would read as a lost record, and the
    // deleted store must open empty.
    std::vector<int32_t> files;
    if (int error = listRecordFiles(files, false))
        return writeFailure(m_location.folder(), error);
    for (int32_t id : holdingData(files)) {
        bool replaced = false;
        Status status = writeRecordFile(id, {}, replaced);
        if (status != Status::Ok)
            return status;
    }
    std::string indexPath = m_location.indexPath();
    AtomicFile::Result result = AtomicFile::replace(StoreFileSystem::current(), m_location.folder(), indexPath, {});
    if (!result.replaced)
        return writeFailure(indexPath, result.error);
    // Every record file is empty now, so the ids start again at 1 over them.
    adopt(RecordIndex {});
    m_highestRecordFile = 0;
    return result.ok() ? Status::Ok : writeFailure(m_location.folder(), result.error);
}

RecordStoreState::Status RecordStoreState::flush()
{
    if (!m_dirty)
        return Status::Ok;
    bool committed = false;
    Status status = writeIndex(m_index, committed);
    if (committed)
        m_dirty = false;
    return status;
}

RecordStoreState::Status RecordStoreState::writeIndex(const RecordIndex& next, bool& committed)
{
    std::string indexPath = m_location.indexPath();
    AtomicFile::Result result = AtomicFile::replace(StoreFileSystem::current(), m_location.folder(), indexPath, next.encode());
    committed = result.replaced;
    if (!result.ok())
        return writeFailure(result.replaced ? m_location.folder() : indexPath, result.error);
    return Status::Ok;
}

RecordStoreState::Status RecordStoreState::writeRecordFile(int32_t id, const std::vector<uint8_t>& bytes, bool& replaced)
{
    std::string path = m_location.recordFile(id);
    AtomicFile::Result result = AtomicFile::replace(StoreFileSystem::current(), m_location.folder(), path, bytes);
    replaced = result.replaced;
    if (replaced)
        UnreadRecords::known(path);
    if (!result.ok())
        return writeFailure(result.replaced ? m_location.folder() : path, result.error);
    return Status::Ok;
}

RecordStoreState::Status RecordStoreState::writeFailure(const std::string& path, int error)
{
    tolv::log("record store %s: cannot write %s (%s)", m_location.indexPath().c_str(), path.c_str(), errorText(error).c_str());
    return error == ENOSPC || error == EDQUOT ? Status::Full : Status::WriteFailed;
}

void RecordStoreState::adopt(const RecordIndex& next)
{
    m_index = next;
    m_dirty = false;
    ++m_changeCount;
}

bool RecordStoreState::dropUnlistedRecord(int32_t id)
{
    std::string path = m_location.recordFile(id);
    int error = StoreFileSystem::current().removeFile(path);
    if (error == 0 || error == ENOENT)
        return true;
    tolv::log("record store %s: cannot remove %s, which no index lists (%s); its id stays taken",
              m_location.indexPath().c_str(), path.c_str(), errorText(error).c_str());
    return false;
}

int RecordStoreState::listRecordFiles(std::vector<int32_t>& ids, bool removeTemps)
{
    StoreFileSystem& fs = StoreFileSystem::current();
    ids.clear();
    std::vector<std::string> names;
    if (int error = fs.listFolder(m_location.folder(), names))
        return error;
    // Names are only matched against the store's own pattern; the paths acted on are built from
    // the id found, never taken from the listing.
    const std::string suffix = AtomicFile::kTempSuffix;
    for (const std::string& name : names) {
        int32_t id = 0;
        if (m_location.ownsFileName(name, id)) {
            if (id > 0)
                ids.push_back(id);
            continue;
        }
        // Left behind by a process that ended in the middle of a write; never part of the store.
        if (removeTemps && endsWith(name, suffix)
            && m_location.ownsFileName(std::string_view(name).substr(0, name.size() - suffix.size()), id))
            fs.removeFile(AtomicFile::tempPath(id > 0 ? m_location.recordFile(id) : m_location.indexPath()));
    }
    std::sort(ids.begin(), ids.end());
    return 0;
}

std::vector<int32_t> RecordStoreState::holdingData(const std::vector<int32_t>& ids) const
{
    StoreFileSystem& fs = StoreFileSystem::current();
    std::vector<int32_t> held;
    for (int32_t id : ids) {
        StoreFileSystem::FileInfo info;
        int error = fs.statFile(m_location.recordFile(id), info);
        if (error == ENOENT || (error == 0 && info.regular && info.size == 0))
            continue;
        held.push_back(id);
    }
    return held;
}

std::string RecordStoreState::freeSetAsideSuffix(const std::vector<std::string>& paths)
{
    StoreFileSystem& fs = StoreFileSystem::current();
    // Earlier damaged copies are kept: each damage's copies get a suffix of their own, the same
    // for all of them.
    for (int n = 1; n < 100; ++n) {
        std::string suffix = std::string(StoreLocation::kSetAsideSuffix) + (n == 1 ? std::string() : std::to_string(n));
        bool free = std::all_of(paths.begin(), paths.end(), [&](const std::string& path) {
            StoreFileSystem::FileInfo info;
            return fs.statFile(path + suffix, info) == ENOENT;
        });
        if (free)
            return suffix;
    }
    return {};
}

bool RecordStoreState::moveAside(const std::string& path, const std::string& suffix, bool quiet)
{
    int error = StoreFileSystem::current().renameFile(path, path + suffix);
    if (error != 0) {
        if (!quiet)
            tolv::log("record store %s: cannot set %s aside (%s)", m_location.indexPath().c_str(), path.c_str(),
                      errorText(error).c_str());
        return false;
    }
    tolv::log("record store %s: %s set aside as %s%s", m_location.indexPath().c_str(), path.c_str(), path.c_str(),
              suffix.c_str());
    return true;
}

bool RecordStoreState::setAside(const std::string& path, bool quiet)
{
    std::string suffix = freeSetAsideSuffix({ path });
    if (suffix.empty()) {
        if (!quiet)
            tolv::log("record store %s: %s not set aside: too many damaged copies", m_location.indexPath().c_str(), path.c_str());
        return false;
    }
    if (!moveAside(path, suffix, quiet))
        return false;
    UnreadRecords::forget(path);
    if (int error = StoreFileSystem::current().syncFolder(m_location.folder()))
        tolv::log("record store %s: cannot flush its folder (%s)", m_location.indexPath().c_str(), errorText(error).c_str());
    return true;
}

void RecordStoreState::logUnlisted(const std::vector<int32_t>& ids) const
{
    // The line stays within one log line: the first files by name, then how many more.
    constexpr size_t kNamed = 8;
    std::string names;
    for (size_t i = 0; i < ids.size() && i < kNamed; ++i) {
        std::string path = m_location.recordFile(ids[i]);
        names += (i ? ", " : "") + path.substr(m_location.folder().size() + 1) + " (id " + std::to_string(ids[i]) + ")";
    }
    if (ids.size() > kNamed)
        names += " and " + std::to_string(ids.size() - kNamed) + " more";
    tolv::log("record store %s: no index lists the record files %s; the store opens without them and new ids go past them",
              m_location.indexPath().c_str(), names.c_str());
}

void RecordStoreState::setAsideIndexAndRecords()
{
    // The records go with their damaged index: first, all under one suffix, and the index last.
    // Whatever stops this on the way (a listing, a rename or a flush that fails, the process
    // ending) leaves the index in place with the records that have not moved, and the next open
    // that reads it reports it and sets it aside again, with those records. When every suffix is
    // taken, nothing moves and the damage is reported at every open.
    StoreFileSystem& fs = StoreFileSystem::current();
    const std::string indexPath = m_location.indexPath();
    std::vector<int32_t> ids;
    if (int error = listRecordFiles(ids, false)) {
        tolv::log("record store %s: cannot list its record files (%s); the index stays in place", indexPath.c_str(),
                  errorText(error).c_str());
        return;
    }
    std::vector<std::string> paths;
    for (int32_t id : ids)
        paths.push_back(m_location.recordFile(id));
    paths.push_back(indexPath);
    std::string suffix = freeSetAsideSuffix(paths);
    if (suffix.empty()) {
        tolv::log("record store %s: not set aside: too many damaged copies", indexPath.c_str());
        return;
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        if (!moveAside(paths[i], suffix)) {
            tolv::log("record store %s: the index stays in place", indexPath.c_str());
            return;
        }
    }
    // The records' new names must be on disk before the index leaves.
    if (!ids.empty()) {
        if (int error = fs.syncFolder(m_location.folder())) {
            tolv::log("record store %s: cannot flush its folder (%s); the index stays in place", indexPath.c_str(),
                      errorText(error).c_str());
            return;
        }
    }
    if (!moveAside(indexPath, suffix))
        return;
    if (int error = fs.syncFolder(m_location.folder()))
        tolv::log("record store %s: cannot flush its folder (%s)", indexPath.c_str(), errorText(error).c_str());
}

}
