#include "classlib/rms/RecordStoreState.h"

#include "classlib/rms/AtomicFile.h"
#include "classlib/rms/StoreFileSystem.h"
#include "runtime/Log.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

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
    if (error != 0 && error != ENOENT) {
        tolv::log("record store %s: cannot open (%s)", indexPath.c_str(), errorText(error).c_str());
        status = Status::Failed;
        return nullptr;
    }
    bool inPlace = fromEarlier && earlier->folder() != location.folder();
    const StoreLocation& used = inPlace ? *earlier : location;
    std::unique_ptr<RecordStoreState> state(new RecordStoreState(used));
    error = fs.lockFile(used.lockPath(), state->m_lockFd);
    if (error != 0) {
        bool held = error == EWOULDBLOCK || error == EAGAIN;
        tolv::log("record store %s: %s", used.indexPath().c_str(),
                  held ? "another process has it open" : ("cannot lock (" + errorText(error) + ")").c_str());
        status = held ? Status::Locked : Status::Failed;
        return nullptr;
    }
    if (fromEarlier && !inPlace) {
        status = moveFromEarlierNames(location, *earlier);
        if (status != Status::Ok)
            return nullptr;
    }
    status = state->load(create);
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
    if (error == ENOENT) {
        if (!create)
            return Status::NotFound;
        m_dirty = true;
        removeStaleTemps();
        return Status::Ok;
    }
    if (error == StoreFileSystem::kShortRead || error == EINVAL) {
        tolv::log("record store %s: the index cannot be read whole (%s)", indexPath.c_str(), errorText(error).c_str());
        setAsideIndexAndRecords();
        return Status::Damaged;
    }
    if (error != 0) {
        tolv::log("record store %s: cannot read the index (%s)", indexPath.c_str(), errorText(error).c_str());
        return Status::Failed;
    }
    std::string why;
    switch (RecordIndex::decode(bytes, m_index, why)) {
    case RecordIndex::Parse::Damaged:
        tolv::log("record store %s: the index is damaged: %s", indexPath.c_str(), why.c_str());
        setAsideIndexAndRecords();
        return Status::Damaged;
    case RecordIndex::Parse::Empty:
        m_dirty = true;
        break;
    case RecordIndex::Parse::Ok:
        break;
    }
    removeStaleTemps();
    return Status::Ok;
}

RecordStoreState::Status RecordStoreState::readRecord(int32_t id, std::vector<uint8_t>& bytes, bool& missing)
{
    missing = false;
    std::string path = m_location.recordFile(id);
    int error = StoreFileSystem::current().readFile(path, bytes);
    if (error == ENOENT) {
        tolv::log("record store %s: record %d is listed but its file is missing", m_location.indexPath().c_str(), id);
        missing = true;
        return Status::Ok;
    }
    if (error == StoreFileSystem::kShortRead || error == EINVAL) {
        tolv::log("record store %s: record %d cannot be read whole (%s)", m_location.indexPath().c_str(), id,
                  errorText(error).c_str());
        setAside(path);
        return Status::Damaged;
    }
    if (error != 0) {
        tolv::log("record store %s: cannot read record %d (%s)", m_location.indexPath().c_str(), id, errorText(error).c_str());
        return Status::Failed;
    }
    return Status::Ok;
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
    if (m_index.lastRecordId == INT32_MAX) {
        tolv::log("record store %s: every record id has been used", m_location.indexPath().c_str());
        return Status::IdsExhausted;
    }
    int32_t newId = m_index.lastRecordId + 1;
    // A record file written without its index entry is unreachable and is replaced whole by
    // the next add, so a failure here leaves the store as it was.
    bool replaced = false;
    Status status = writeRecordFile(newId, bytes, replaced);
    if (status != Status::Ok)
        return status;
    RecordIndex next = m_index;
    next.lastRecordId = newId;
    next.ids.push_back(newId);
    bool committed = false;
    status = writeIndex(next, committed);
    if (committed) {
        adopt(next);
        id = newId;
    }
    return status;
}

RecordStoreState::Status RecordStoreState::set(int32_t id, const std::vector<uint8_t>& bytes)
{
    bool replaced = false;
    Status status = writeRecordFile(id, bytes, replaced);
    if (replaced)
        ++m_changeCount;
    return status;
}

RecordStoreState::Status RecordStoreState::remove(int32_t id)
{
    RecordIndex next = m_index;
    next.ids.erase(std::remove(next.ids.begin(), next.ids.end(), id), next.ids.end());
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
    std::string indexPath = m_location.indexPath();
    AtomicFile::Result result = AtomicFile::replace(StoreFileSystem::current(), m_location.folder(), indexPath, {});
    if (!result.replaced)
        return writeFailure(indexPath, result.error);
    std::vector<int32_t> emptied = m_index.ids;
    adopt(RecordIndex {});
    if (!result.ok())
        return writeFailure(m_location.folder(), result.error);
    Status status = Status::Ok;
    for (int32_t id : emptied) {
        bool replaced = false;
        Status one = writeRecordFile(id, {}, replaced);
        if (status == Status::Ok)
            status = one;
    }
    return status;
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

void RecordStoreState::setAside(const std::string& path)
{
    StoreFileSystem& fs = StoreFileSystem::current();
    // Earlier damaged copies are kept: each gets a name of its own.
    for (int n = 1; n < 100; ++n) {
        std::string target = path + StoreLocation::kSetAsideSuffix + (n == 1 ? std::string() : std::to_string(n));
        StoreFileSystem::FileInfo info;
        if (fs.statFile(target, info) != ENOENT)
            continue;
        int error = fs.renameFile(path, target);
        if (error == 0)
            error = fs.syncFolder(m_location.folder());
        if (error == 0)
            tolv::log("record store %s: %s set aside as %s", m_location.indexPath().c_str(), path.c_str(), target.c_str());
        else
            tolv::log("record store %s: cannot set %s aside (%s)", m_location.indexPath().c_str(), path.c_str(),
                      errorText(error).c_str());
        return;
    }
    tolv::log("record store %s: %s not set aside: too many damaged copies", m_location.indexPath().c_str(), path.c_str());
}

void RecordStoreState::setAsideIndexAndRecords()
{
    setAside(m_location.indexPath());
    // The store starts afresh without its index, so its ids start again at 1: record files left
    // in place would be written over by the next adds, the player's last good record among them.
    // They go with the index they belong to.
    StoreFileSystem& fs = StoreFileSystem::current();
    std::vector<std::string> names;
    int error = fs.listFolder(m_location.folder(), names);
    if (error != 0) {
        tolv::log("record store %s: cannot list its record files (%s)", m_location.indexPath().c_str(), errorText(error).c_str());
        return;
    }
    for (const std::string& name : names) {
        int32_t id = 0;
        if (m_location.ownsFileName(name, id) && id > 0)
            setAside(m_location.folder() + "/" + name);
    }
}

void RecordStoreState::removeStaleTemps()
{
    // Left behind by a process that ended in the middle of a write; never part of the store.
    StoreFileSystem& fs = StoreFileSystem::current();
    std::vector<std::string> names;
    if (fs.listFolder(m_location.folder(), names) != 0)
        return;
    const std::string suffix = AtomicFile::kTempSuffix;
    for (const std::string& name : names) {
        int32_t id = 0;
        if (endsWith(name, suffix) && m_location.ownsFileName(std::string_view(name).substr(0, name.size() - suffix.size()), id))
            fs.removeFile(m_location.folder() + "/" + name);
    }
}

}
