/*
 * Keeps the once-only log of unwired seam calls and owns the Hooks of the front-end and promotion
 * seams. reportMissing first checks a set of pointer pairs, then a set of joined texts, so a
 * missing function logs once even when its names come from different string copies. resetAllSeams
 * empties both hook sets, rewires them and forgets the reports.
 */
#include "game/core/seams/Seam.h"

#include "game/core/seams/FrontEndSeam.h"
#include "game/core/seams/PromoSeam.h"

#include "runtime/Log.h"

#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace {

struct Reports {
    std::mutex mutex;
    std::set<std::string> seen;
    // The (subsystem, function) texts already looked at, by address: a call that was reported
    // before returns without building its name, so it allocates nothing.
    std::set<std::pair<const char*, const char*>> seenAt;
};

Reports& reports()
{
    static Reports instance;
    return instance;
}

}

namespace seam {

void reportMissing(const char* subsystem, const char* function)
{
    Reports& r = reports();
    {
        std::lock_guard lock(r.mutex);
        if (r.seenAt.count({ subsystem, function }))
            return;
    }
    // Built outside the lock. The second lock's insert into seen decides whether to log, so two
    // threads racing on the same new pair log only once.
    std::string key = std::string(subsystem) + ": " + function;
    {
        std::lock_guard lock(r.mutex);
        r.seenAt.insert({ subsystem, function });
        if (!r.seen.insert(key).second)
            return;
    }
    tolv::log("%s is not available yet", key.c_str());
}

void resetReports()
{
    Reports& r = reports();
    std::lock_guard lock(r.mutex);
    r.seen.clear();
    r.seenAt.clear();
}

int reportedCount()
{
    Reports& r = reports();
    std::lock_guard lock(r.mutex);
    return static_cast<int>(r.seen.size());
}

}

FrontEndSeam::Hooks& FrontEndSeam::hooks()
{
    static Hooks h;
    return h;
}

PromoSeam::Hooks& PromoSeam::hooks()
{
    static Hooks h;
    return h;
}

void resetAllSeams()
{
    FrontEndSeam::hooks() = {};
    PromoSeam::hooks() = {};
    wireSeams();
    seam::resetReports();
}
