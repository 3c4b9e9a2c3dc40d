#include "app/ScriptedRun.h"

#include "game/machine/FrameProbe.h"
#include "game/machine/LoopDriver.h"
#include "game/machine/FrameDriver.h"
#include "game/base/GameState.h"

#include "platform/app/ApplicationImpl.h"
#include "platform/app/FramePng.h"
#include "wince/Backend.h"
#include "wince/Clock.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// A fixed start, so the game's random seeds repeat from run to run.
constexpr uint32_t kStartTick = 1'000'000;
constexpr int64_t kStartWallMs = 1'700'000'000'000;

}

bool takeFrameCaptures(int& argc, char** argv, std::vector<FrameCapture>& captures, std::string& message)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) != "--png-at") {
            argv[kept++] = argv[i];
            continue;
        }
        if (i + 1 >= argc) {
            message = "--png-at needs FRAME:FILE";
            return false;
        }
        std::string pair = argv[++i];
        size_t colon = pair.find(':');
        char* end = nullptr;
        long long frame = colon == std::string::npos ? -1 : std::strtoll(pair.c_str(), &end, 10);
        if (colon == std::string::npos || colon == 0 || end != pair.c_str() + colon || frame < 0
            || colon + 1 >= pair.size()) {
            message = "--png-at needs FRAME:FILE, not \"" + pair + "\"";
            return false;
        }
        captures.push_back({ frame, pair.substr(colon + 1) });
    }
    argc = kept;
    argv[kept] = nullptr;
    return true;
}

bool wantsScriptedRun(const LaunchOptions& options)
{
    return options.headless && (!options.inputScript.empty() || options.frameLimit > 0);
}

int runScripted(const LaunchOptions& options, const std::vector<FrameCapture>& captures)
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
    std::vector<uint16_t> screen;
    std::vector<bool> written(captures.size(), false);
    size_t left = captures.size();
    while (left > 0 && driver.step()) {
        for (size_t i = 0; i < captures.size(); ++i) {
            if (written[i] || GameState::frameCounter < captures[i].frame)
                continue;
            uint64_t newest = ~uint64_t { 0 };
            wince::backend().screen().copyIfNewer(newest, screen);
            writeFramePng(captures[i].file, screen, wince::backend().screen().width(), wince::backend().screen().height());
            std::printf("capture %lld: %016llx %s\n", static_cast<long long>(captures[i].frame),
                        static_cast<unsigned long long>(frame_probe::fnv1a64(screen.data(), screen.size())),
                        captures[i].file.c_str());
            written[i] = true;
            --left;
        }
    }
    // With every capture written the rest runs without looking at the screen (a step after the
    // end makes none).
    driver.run(std::numeric_limits<int64_t>::max());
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
