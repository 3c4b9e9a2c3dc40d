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
    // Static tables: the 640 x 480 back buffer all game drawing goes into, and its Graphics.
    static inline tolv::Static<javax_microedition_lcdui_Image*> backBufferImage;
    static inline tolv::Static<javax_microedition_lcdui_Graphics*> backBufferGraphics;
    // Static tables: the loading hints {text, icon} x 7, the per-track route table, the rider
    // choices and the menu-title table.
    static inline tolv::Static<ObjectArray*> loadingHintIds;
    static inline tolv::Static<ObjectArray*> routeTableB;
    static inline tolv::Static<IntArray*> riderChoices;
    static inline tolv::Static<IntArray*> menuTitleTexts;
    // Static tables: the career events, int[24][4] {track, index, 0, type} (also eventKinds).
    static inline tolv::Static<ObjectArray*> events;

    // Sound settings.
    static inline tolv::Static<int8_t> musicOn;
    static inline tolv::Static<int8_t> effectsOn;
    static inline tolv::Static<int32_t> musicSoundId;
    static inline tolv::Static<int32_t> menuMusic;

    // Race states.
    static inline tolv::Static<int8_t> raceOver;
    static inline tolv::Static<int32_t> raceOverMusicTime;
    static inline tolv::Static<int32_t> raceStartPhase;
    static inline tolv::Static<Long64Array*> lapTimes;
    static inline tolv::Static<int64_t> raceTimeMs;
    static inline tolv::Static<int64_t> lapTimeMs;
    static inline tolv::Static<int64_t> bestLapMs;
    static inline tolv::Static<int32_t> lapBannerTime;
    static inline tolv::Static<int32_t> lapBannerLap;

    // Save record fields.
    static inline tolv::Static<int8_t> promoMenuVisited;
    static inline tolv::Static<int8_t> promoLinkVisited;
    // Also called creditsFromCareer.
    static inline tolv::Static<int8_t> screen17Pending;

    // Loading: the loaders' sub-progress and the race set-up word.
    static inline tolv::Static<int32_t> loadSubProgress;
    static inline tolv::Static<int32_t> raceLoadWord;

    // Front-end screens: the chosen track and event.
    static inline tolv::Static<int32_t> selectedTrack;
    static inline tolv::Static<int32_t> selectedEventIndex;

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
