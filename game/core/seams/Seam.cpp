#include "game/core/seams/Seam.h"

#include "game/core/seams/LoaderSeam.h"
#include "game/core/seams/MathSeam.h"
#include "game/core/seams/RaceSeam.h"
#include "game/core/seams/SaveSeam.h"
#include "game/core/seams/SoundSeam.h"
#include "game/core/seams/SpriteSeam.h"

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

SoundSeam::Hooks& SoundSeam::hooks()
{
    static Hooks h;
    return h;
}

SaveSeam::Hooks& SaveSeam::hooks()
{
    static Hooks h;
    return h;
}

LoaderSeam::Hooks& LoaderSeam::hooks()
{
    static Hooks h;
    return h;
}

SpriteSeam::Hooks& SpriteSeam::hooks()
{
    static Hooks h;
    return h;
}

MathSeam::Hooks& MathSeam::hooks()
{
    static Hooks h;
    return h;
}

RaceSeam::Hooks& RaceSeam::hooks()
{
    static Hooks h;
    return h;
}

void resetAllSeams()
{
    SoundSeam::hooks() = {};
    SaveSeam::hooks() = {};
    LoaderSeam::hooks() = {};
    SpriteSeam::hooks() = {};
    RaceSeam::hooks() = {};
    MathSeam::hooks() = {};
    wireSeams();
    seam::resetReports();
}
