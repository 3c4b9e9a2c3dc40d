#pragma once
// The start of the process and the main window, in place of the device's WinMain: the log
// switch, one instance per save folder, the window, the display back-end, the localized
// messages, then the application's start, its run loop and an orderly stop.

#include "platform/app/ApplicationImpl.h"

#include "wince/User.h"
#include "wince/WinTypes.h"

#include <cstdint>
#include <string>

namespace wince {
class Backend;
}

struct LaunchOptions {
    // Empty: the default data folder (beside the executable) and save folder (the user's).
    std::string dataFolder;
    std::string saveFolder;
    // No window system: the headless host, which the input script drives.
    bool headless = false;
    // Presented frames after which the window is closed; 0 for no limit.
    uint64_t frameLimit = 0;
    // A file of timed input events (headless only).
    std::string inputScript;
    // Where to write the last presented frame as a PNG; empty for nowhere.
    std::string framePng;
    // Whole-number scale of the desktop window; 0 picks the largest that fits.
    int windowScale = 0;
    // The log switch: standard output goes to log.txt in the save folder.
    bool log = false;
    // The digit keys, the arrows and Return reach the game as keypad digits (see InputMapping.h).
    bool keypad = false;
    size_t objectsHeapSize = tolv::RuntimeConfig {}.objectsHeapSize;
    size_t movableHeapSize = tolv::RuntimeConfig {}.movableHeapSize;

    // Tests bring their own host and keep it; otherwise one is made for the run.
    wince::Backend* backend = nullptr;
    uint32_t threadJoinTimeoutMs = ApplicationConfig {}.threadJoinTimeoutMs;
};

// 0 after a normal run or when another instance runs (it is asked to come forward), -1 when
// the start fails (after a message saying why).
int WinMain(const LaunchOptions& options);

// The steps of WinMain before the run loop. On Started the caller runs the loop and then calls
// shutdownPlatform; on the other results everything is already undone.
enum class StartResult {
    Started,
    AlreadyRunning,
    Failed,
};
StartResult startPlatform(const LaunchOptions& options);
// The once-only clean-up: power notifications off, the application shut down, the orientation
// restored, the log closed, the window and the host released.
void shutdownPlatform();

// The executable's folder with its trailing '/'.
std::string getModuleFolder();
bool InitInstance(wince::HINSTANCE instance, int showCommand);
wince::ATOM registerWindowClass(wince::HINSTANCE instance);
bool isPocketPC();
bool isMainWindowForeground();
void hideInputPanel();
// Standard output into `path` (created or emptied); false, with standard output kept, when the
// file cannot be written.
bool redirectLog(const std::string& path);
void closeLog();
