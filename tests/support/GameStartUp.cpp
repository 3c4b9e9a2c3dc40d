// Linked into the test programs of the game: before the first test, the game registers its
// classes, its MIDlet and its static initialisers, as the program does at the top of main, so
// every runtime a test creates starts the game's statics.

#include "game/machine/StartUp.h"

#include <gtest/gtest.h>

namespace {

class GameStartUp : public ::testing::Environment {
public:
    void SetUp() override { StartUp::registerGame(); }
};

::testing::Environment* const g_gameStartUp = ::testing::AddGlobalTestEnvironment(new GameStartUp);

}
