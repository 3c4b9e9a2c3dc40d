// The program in its desktop window (SDL's dummy video and audio drivers stand in for a
// display and a sound card): the game's loop on its own thread at the real clock's pace, taking
// a script's taps beside the window's own input, to the main menu and a clean close.

#include "tests/e2e/PlayChecks.h"
#include "tests/e2e/PlayThrough.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <sys/wait.h>

namespace {

using e2e::PlayThrough;
using e2e::ScratchFolder;

constexpr int32_t kStateMainMenu = 13;

}

TEST(WindowedRunTest, TheWindowTakesAScriptToTheMainMenuAndClosesCleanly)
{
    const std::string script = "window-menu";

    // The same script headless gives the main menu's pictures (its "new" badge blinks), one PNG
    // per frame over a few seconds of it.
    ScratchFolder headlessSave;
    ScratchFolder pictures;
    std::vector<int64_t> frames;
    for (int64_t f = 820; f <= 890; ++f)
        frames.push_back(f);
    const PlayThrough headless = e2e::play(script, 2000, headlessSave.path(), frames, pictures.path());
    ASSERT_EQ(headless.exitCode, 0);
    const int64_t menu = headless.frameOf(kStateMainMenu);
    ASSERT_GE(menu, 0) << e2e::pathText(headless.path());
    ASSERT_LT(menu, frames.front()) << "the menu must be up before the pictures are taken";
    ASSERT_EQ(headless.path().back(), kStateMainMenu) << e2e::pathText(headless.path());
    std::set<std::string> menuPictures;
    for (int64_t f : frames)
        menuPictures.insert(e2e::readFile(pictures.path() + "/" + std::to_string(f) + ".png"));
    ASSERT_FALSE(menuPictures.count(""));

    ScratchFolder save;
    const std::string last = save.path() + "/last.png";
    // On the real clock, without the collector's torture mode (the headless run above takes the
    // same path under it): a frame slowed by it would only stretch the run.
    const std::string command = "QM_GC_TORTURE=0 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(QM_QUELLMARK_BINARY)
        + " --log --scale 1 --frames 4000 --data '" + QM_E2E_DATA_DIR + "' --save '" + save.path() + "' --script '" + QM_E2E_DIR
        + "/scripts/" + script + ".script' --png '" + last + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), 0) << command;

    // The window's host, not the headless one: a sound device opened and no state log was made.
    e2e::expectWindowedRunLog(e2e::readFile(save.path() + "/log.txt"));
    // The window closed on the main menu, drawn as the headless run draws it.
    const std::string shown = e2e::readFile(last);
    ASSERT_FALSE(shown.empty()) << "no last frame: " << last;
    EXPECT_TRUE(menuPictures.count(shown)) << "the window's last frame is none of the main menu's; see " << last;
}
