#pragma once
// Statics that other subsystems own but that the core's frame, input and state handlers read or
// write. Each stays here until its owner's share of cGame is inherited; then it is deleted here,
// so that cGame::name means the owner's static. Names that another part of the game spells
// differently are noted.
//
// cGame inherits these statics.

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct BorrowedStatics {
    // Front-end screens: the menu-title table.
    static inline tolv::Static<IntArray*> menuTitleTexts;

    // Loading: a word the level load's state clears.
    static inline tolv::Static<int32_t> raceLoadWord;


    // Race set-up: the track, the opponents' strength and the race words of the set-up and
    // unload states.
    static inline tolv::Static<int32_t> currentTrack;
    static inline tolv::Static<int32_t> opponentStrength;
    static inline tolv::Static<int32_t> eventType;
    static inline tolv::Static<int32_t> quickRaceTrack;
    static inline tolv::Static<int32_t> raceChoiceA;
    static inline tolv::Static<int32_t> raceChoiceB;
    static inline tolv::Static<int32_t> raceChoiceC;
};
