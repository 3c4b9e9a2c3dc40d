#pragma once
// How the portrait device screen appears in a desktop window. The game draws its landscape
// picture turned a quarter clockwise onto the device screen, so the device is shown held
// sideways: turned back a quarter, the picture stands upright. It is enlarged by the largest
// whole factor that fits the window (nearest neighbour, so pixels stay sharp) and centred, with
// black bars where the window's shape differs.
//
// A device pixel (dx, dy) is the picture pixel (dy, deviceWidth - 1 - dx).

#include <cstdint>

namespace wince {

struct PictureRect {
    int x;
    int y;
    int width;
    int height;
};

class Presentation {
public:
    Presentation(int deviceWidth, int deviceHeight);

    int deviceWidth() const { return m_deviceWidth; }
    int deviceHeight() const { return m_deviceHeight; }
    // The upright picture, before scaling: the device screen turned back a quarter.
    int pictureWidth() const { return m_deviceHeight; }
    int pictureHeight() const { return m_deviceWidth; }

    // The largest whole factor, at least 1, by which the picture fits into width x height.
    int fitScale(int width, int height) const;

    void setWindowSize(int width, int height);
    int windowWidth() const { return m_windowWidth; }
    int windowHeight() const { return m_windowHeight; }
    int scale() const { return m_scale; }
    // Where the scaled picture lies in the window.
    PictureRect pictureRect() const;

    // The device pixel under a window point; false when the point is outside the picture.
    bool windowToDevice(int wx, int wy, int& dx, int& dy) const;
    // The same, with a point outside the picture moved to the nearest pixel of its edge.
    void windowToDeviceClamped(int wx, int wy, int& dx, int& dy) const;
    // The window pixel at the top left of the block that shows device pixel (dx, dy).
    void deviceToWindow(int dx, int dy, int& wx, int& wy) const;

    // Turns and scales a device screen into `out`, which holds pictureRect().width x height
    // pixels with a pitch of `outPitch` pixels.
    void render(const uint16_t* device, int devicePitch, uint16_t* out, int outPitch) const;

private:
    int m_deviceWidth;
    int m_deviceHeight;
    int m_windowWidth;
    int m_windowHeight;
    int m_scale = 1;
};

}
