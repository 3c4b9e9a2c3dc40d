#pragma once
// The last presented frame as a PNG: the device screen turned upright as the desktop window
// shows it (the 480x640 portrait screen becomes a 640x480 picture), one image pixel per device
// pixel.

#include <cstdint>
#include <string>
#include <vector>

// `screen` holds width x height RGB565 pixels, top row first. False (logged) when the file
// cannot be written.
bool writeFramePng(const std::string& path, const std::vector<uint16_t>& screen, int width, int height);

// The upright picture of a device screen: height x width pixels, 8-bit RGB.
std::vector<uint8_t> uprightRgb(const std::vector<uint16_t>& screen, int width, int height);
