#pragma once
// Fingerprints of the game's pictures for tests and scripted runs: FNV-1a 64 over the RGB565
// pixels of the 640 x 480 back buffer (what the states painted) and of the 480 x 640 screen
// (after the quarter turn), and a PNG of the screen for a person to look at when a hash
// differs.

#include <cstddef>
#include <cstdint>
#include <string>

namespace frame_probe {

constexpr uint64_t kFnvBasis = 0xCBF29CE484222325ull;

// Each pixel as two bytes, low byte first; `hash` continues an earlier run.
uint64_t fnv1a64(const uint16_t* pixels, size_t count, uint64_t hash = kFnvBasis);
// 0 when there is no back buffer / screen.
uint64_t hashBackBuffer();
uint64_t hashScreen();
// The screen, turned upright (as the desktop window shows it). False when nothing was written.
bool dumpScreenPng(const std::string& path);

}
