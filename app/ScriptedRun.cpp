#include "app/ScriptedRun.h"

#include "game/core/FrameProbe.h"
#include "game/core/LoopDriver.h"

#include "platform/app/ApplicationImpl.h"
#include "platform/app/FramePng.h"
#include "wince/Backend.h"
#include "wince/Clock.h"

#include <cstdio>
#include <vector>

namespace {

// A fixed start, so the game's random seeds repeat from run to run.
constexpr uint32_t kStartTick = 1'000'000;
constexpr int64_t kStartWallMs = 1'700'000'000'000;

}

bool wantsScriptedRun(const LaunchOptions& options)
{
    return options.headless && (!options.inputScript.empty() || options.frameLimit > 0);
}

int runScripted(const LaunchOptions& options)
{
    wince::VirtualClock clock(kStartTick, kStartWallMs, true);
    wince::ScopedClock scopedClock(clock);
    GameLoopDriver driver;
    StateLog states;
    switch (startPlatform(options)) {
    case StartResult::AlreadyRunning:
        return 0;
    case StartResult::Failed:
        return -1;
    case StartResult::Started:
        break;
    }
    while (driver.step()) { }
    std::vector<uint16_t> screen;
    uint64_t newest = ~uint64_t { 0 };
    wince::backend().screen().copyIfNewer(newest, screen);
    if (!options.framePng.empty())
        writeFramePng(options.framePng, screen, wince::backend().screen().width(), wince::backend().screen().height());
    std::printf("%s", states.text().c_str());
    std::printf("steps: %lld, last frame hash: %016llx\n", static_cast<long long>(driver.steps()),
                static_cast<unsigned long long>(frame_probe::fnv1a64(screen.data(), screen.size())));
    std::fflush(stdout);
    int code = ApplicationImpl::instance().exitCode();
    shutdownPlatform();
    return code;
}
