/*
 * Tests display orientation through ChangeDisplaySettingsEx: CDS_TEST reads the current value into
 * the DEVMODEW, and CDS_RESET sets it. Changes the program makes post nothing to the window, while
 * a turn through turnByUser also posts WM_SETTINGCHANGE. TearDown puts the shared
 * DisplayOrientation instance back to DMDO_0 before the base teardown, so the next test starts
 * unturned.
 */
#include "HeadlessFixture.h"

#include "wince/DisplayOrientation.h"

namespace wince::test {

class OrientationTest : public HeadlessFixture {
protected:
    void TearDown() override
    {
        DisplayOrientation::instance().set(DMDO_0);
        HeadlessFixture::TearDown();
    }

    static DWORD read()
    {
        // The initial orientation is not among the values the tests expect, so a read that failed
        // to fill it cannot pass a check by chance.
        DEVMODEW mode { sizeof(DEVMODEW), DM_DISPLAYORIENTATION, 0xFFFF };
        EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr), DISP_CHANGE_SUCCESSFUL);
        return mode.dmDisplayOrientation;
    }
    static LONG write(DWORD orientation)
    {
        DEVMODEW mode { sizeof(DEVMODEW), DM_DISPLAYORIENTATION, orientation };
        return ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_RESET, nullptr);
    }
};

TEST_F(OrientationTest, TheProgramReadsAndSetsTheOrientationQuietly)
{
    EXPECT_EQ(read(), DMDO_0);
    for (DWORD orientation : { DMDO_90, DMDO_180, DMDO_270, DMDO_0 }) {
        EXPECT_EQ(write(orientation), DISP_CHANGE_SUCCESSFUL);
        EXPECT_EQ(read(), orientation);
    }
    // Reads and writes made by the program post no message to the window.
    EXPECT_TRUE(pumped().empty());
}

TEST_F(OrientationTest, InvalidRequestsChangeNothing)
{
    write(DMDO_90);
    // A mode value that is refused, a DEVMODEW without the orientation field, and a null DEVMODEW
    // all fail, and each leaves the 90-degree setting in place.
    EXPECT_EQ(write(3), DISP_CHANGE_BADMODE);
    DEVMODEW noField { sizeof(DEVMODEW), 0, DMDO_180 };
    EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &noField, nullptr, CDS_RESET, nullptr), DISP_CHANGE_BADPARAM);
    EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, nullptr, nullptr, CDS_TEST, nullptr), DISP_CHANGE_BADPARAM);
    EXPECT_EQ(read(), DMDO_90);
}

TEST_F(OrientationTest, AUserTurnIsAnnouncedToTheWindow)
{
    EXPECT_TRUE(DisplayOrientation::instance().turnByUser(DMDO_90));
    EXPECT_EQ(read(), DMDO_90);
    EXPECT_EQ(pumped(), (std::vector<Recorded> { { WM_SETTINGCHANGE, 0, 0 } }));
    // A turn to a value that is refused returns false and announces nothing.
    EXPECT_FALSE(DisplayOrientation::instance().turnByUser(7));
    EXPECT_TRUE(pumped().empty());
}

}
