#pragma once
// The seams between the game core and the subsystems it calls that are built elsewhere. Each
// subsystem has one seam: a struct of static functions named as the callers name them, each
// forwarding to a hook. A hook that is not wired yet does nothing, returns a neutral value
// (stated per function) and logs "<subsystem>: <function> is not available yet" once per
// function, so a run shows exactly which calls are still missing.
//
// Wiring a subsystem means setting its hooks to the real functions in wireSeams
// (SeamWiring.cpp); tests set single hooks to fakes and call resetAllSeams afterwards.

#include <cstdint>
#include <functional>
#include <utility>

namespace seam {

// Logs the missing call once per (subsystem, function) until resetReports.
void reportMissing(const char* subsystem, const char* function);
void resetReports();
// How many distinct missing calls were reported since the last resetReports.
int reportedCount();

// Calls `hook` when it is wired, else reports the missing call and returns `fallback`.
template<typename R, typename... Params, typename... Args>
R call(const std::function<R(Params...)>& hook, const char* subsystem, const char* function, R fallback, Args&&... args)
{
    if (hook)
        return hook(std::forward<Args>(args)...);
    reportMissing(subsystem, function);
    return fallback;
}

template<typename... Params, typename... Args>
void call(const std::function<void(Params...)>& hook, const char* subsystem, const char* function, Args&&... args)
{
    if (hook) {
        hook(std::forward<Args>(args)...);
        return;
    }
    reportMissing(subsystem, function);
}

}

// Sets the hooks of every subsystem that is built to its real functions.
void wireSeams();
// Every seam's hooks back to what wireSeams sets, and the reports cleared.
void resetAllSeams();
