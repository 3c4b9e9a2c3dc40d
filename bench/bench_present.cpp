// One frame from the back buffer to the host: the GDI back-end's flush (the stretch of the
// 480 x 640 back buffer onto the device screen, which hands the frame over), then the main
// thread's part: taking the new frame, turning it upright, scaling it to the window and, on the
// desktop host, uploading and presenting it.
//
//   headless: flush + take + turn and scale (Presentation::render) into a window-size picture
//   sdl:      flush + service(): take, turn and scale into the streaming texture, upload, copy
//             and present (SDL's offscreen video driver, so no display is needed)
//
// cxxNew/frame counts the C++ operator new calls of the flush and the main thread's pass in a
// frame after the first (which sizes the main thread's copy of the screen); both run on this
// thread here.

#include "tests/platform/NewCounter.h"
#include "platform/display/NativeDisplayGDI.h"

#include "wince/HeadlessBackend.h"
#include "wince/SdlBackend.h"
#include "wince/User.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace wince;

namespace {

LRESULT benchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// The main window on an installed host, with an open GDI back-end whose buffer holds a picture.
class PresentRig {
public:
    explicit PresentRig(Backend& host)
        : m_scoped(host)
        , m_display(host.screenWidth(), host.screenHeight(), 480, 640)
    {
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = benchProc;
        windowClass.lpszClassName = u"PresentBenchClass";
        RegisterClassW(&windowClass);
        m_window = CreateWindowExW(0, u"PresentBenchClass", u"present bench", WS_VISIBLE, 0, 0, host.screenWidth(),
                                   host.screenHeight(), nullptr, nullptr, nullptr, nullptr);
        m_open = m_window && m_display.open(m_window) == 1;
        if (m_open) {
            uint16_t* back = m_display.getBackBuffer();
            for (int i = 0; i < 480 * 640; ++i)
                back[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
        }
    }
    ~PresentRig()
    {
        m_display.close();
        if (m_window)
            DestroyWindow(m_window);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) { }
        UnregisterClassW(u"PresentBenchClass", nullptr);
    }

    bool open() const { return m_open; }
    NativeDisplayGDI& display() { return m_display; }

private:
    ScopedBackend m_scoped;
    NativeDisplayGDI m_display;
    HWND m_window = nullptr;
    bool m_open = false;
};

void BM_FlushAndPresentHeadless(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    HeadlessBackend host;
    PresentRig rig(host);
    if (!rig.open()) {
        state.SkipWithError("the GDI back-end did not open");
        return;
    }
    const Presentation& p = host.presentation();
    // The window of a desktop at this scale, so render turns and enlarges as the SDL host does.
    host.inject(HostEvent::resized(p.pictureWidth() * scale, p.pictureHeight() * scale));
    host.service();
    PictureRect r = p.pictureRect();
    std::vector<uint16_t> picture(static_cast<size_t>(r.width) * r.height);
    rig.display().flush();
    host.service();
    uint64_t news = 0;
    for (auto _ : state) {
        const uint64_t newsBefore = test_support::newCallsOfThisThread();
        rig.display().flush();
        host.service();
        news += test_support::newCallsOfThisThread() - newsBefore;
        // The headless host's copy of the shown screen is the bench's own, not the frame's.
        p.render(host.shownScreen().data(), p.deviceWidth(), picture.data(), r.width);
        benchmark::DoNotOptimize(picture.data());
        benchmark::ClobberMemory();
    }
    state.counters["frames"] = static_cast<double>(host.shownFrames());
    state.counters["cxxNew/frame"] = static_cast<double>(news) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}

void BM_FlushAndPresentSdl(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    std::unique_ptr<SdlBackend> host = SdlBackend::create(BackendConfig {}, static_cast<int>(state.range(0)), error);
    if (!host) {
        state.SkipWithError(("no SDL video: " + error).c_str());
        return;
    }
    {
        PresentRig rig(*host);
        if (!rig.open()) {
            state.SkipWithError("the GDI back-end did not open");
            return;
        }
        // The first frames also compile the offscreen driver's shaders (Mesa's LLVM, C++).
        for (int i = 0; i < 4; ++i) {
            rig.display().flush();
            host->service();
        }
        uint64_t shownBefore = host->shownFrames();
        const uint64_t newsBefore = test_support::newCallsOfThisThread();
        for (auto _ : state) {
            rig.display().flush();
            host->service();
        }
        const uint64_t news = test_support::newCallsOfThisThread() - newsBefore;
        state.counters["frames"] = static_cast<double>(host->shownFrames() - shownBefore);
        state.counters["cxxNew/frame"] = static_cast<double>(news) / static_cast<double>(state.iterations());
        state.SetItemsProcessed(state.iterations());
    }
}

}

BENCHMARK(BM_FlushAndPresentHeadless)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlushAndPresentSdl)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
