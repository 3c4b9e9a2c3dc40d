/*
 * Checks virtualKeyFor against a table that gives each PC key its virtual-key code under the
 * device and the desktop profiles, where 0 means no key is sent.
 */
#include "wince/KeyMap.h"
#include "wince/VirtualKeys.h"

#include <gtest/gtest.h>

namespace wince::test {

struct KeyCase {
    PcKey key;
    UINT device;
    UINT desktop;
};

TEST(KeyMapTest, PcKeysBecomeTheDeviceKeysOfEachProfile)
{
    // The codes are the usual Windows virtual keys, such as 13 for VK_RETURN and 112 for VK_F1,
    // and both profiles agree on every row except the shell keys.
    const KeyCase cases[] = {
        { PcKey::Return, 13, 13 },
        { PcKey::Up, 38, 38 },
        { PcKey::Down, 40, 40 },
        { PcKey::Left, 37, 37 },
        { PcKey::Right, 39, 39 },
        { PcKey::Digit0, 48, 48 },
        { PcKey::Digit5, 53, 53 },
        { PcKey::Digit9, 57, 57 },
        { PcKey::A, 65, 65 },
        { PcKey::Q, 81, 81 },
        { PcKey::Z, 90, 90 },
        { PcKey::F1, 112, 112 },
        { PcKey::F2, 113, 113 },
        { PcKey::F5, 116, 116 },
        { PcKey::F6, 117, 117 }, // volume up
        { PcKey::F7, 118, 118 }, // volume down
        { PcKey::F8, 119, 119 },
        { PcKey::F9, 120, 120 },
        // The keys the device handed to its shell: kept for the device, dropped on a desktop.
        { PcKey::Escape, 27, 0 },
        { PcKey::Home, 36, 0 },
        { PcKey::F3, 114, 0 },
        { PcKey::F4, 115, 0 },
        { PcKey::LeftGui, 91, 0 },
        { PcKey::RightGui, 92, 0 },
        // Keys the device never had.
        { PcKey::F10, 0, 0 },
        { PcKey::F12, 0, 0 },
        { PcKey::None, 0, 0 },
    };
    for (const KeyCase& c : cases) {
        // Tags any failure with the key's enum value; without it, an EXPECT inside the loop would
        // not say which row failed.
        SCOPED_TRACE(static_cast<int>(c.key));
        EXPECT_EQ(virtualKeyFor(c.key, KeyProfile::Device), c.device);
        EXPECT_EQ(virtualKeyFor(c.key, KeyProfile::Desktop), c.desktop);
    }
}

}
