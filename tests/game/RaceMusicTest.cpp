// The race music as a player hears it over several races in one session: three quick races on
// the first track, each ridden to the finish and left through the results to the track map,
// with the sink rendering each frame's sound as the program's audio thread would, so a tune ends
// and the game starts it again as in play.

#include "tests/game/GameSessionFixture.h"

#include "game/base/Career.h"
#include "game/base/GameState.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/SaveRecord.h"
#include "game/base/SoundSettings.h"
#include "game/frontend/ResultsScreen.h"
#include "game/race/RaceStatics.h"
#include "wince/MediaGraph.h"

#include <string>

namespace {

// The game's frame, and the sound the sink plays in it.
constexpr int32_t kFrameMs = 50;
// Taps on the first track's event of the track map, the ready screen of the loaded race, the
// results' "Continue" key, the tick of the name entry and the results menu's first row
// ("Continue", to the track map).
constexpr int kEventX = 148, kEventY = 290;
constexpr int kReadyX = 320, kReadyY = 240;
constexpr int kContinueX = 585, kContinueY = 470;
constexpr int kTickX = 30, kTickY = 450;
constexpr int kMenuRowX = 316, kMenuRowY = 135;
constexpr int kResultsMenuStep = 8;

// The options' music choices: the first two tunes (the demo archive's sound 2, Ogg Vorbis, and
// sound 3, a MIDI file) and a random one of sounds 2..5.
struct Tune {
    const char* name;
    int32_t choice;
    int32_t lowest, highest;
};
constexpr Tune kRandom { "random", 4, 2, 5 };
constexpr Tune kTrack1 { "track 1", 0, 2, 2 };
constexpr Tune kTrack2 { "track 2", 1, 3, 3 };
constexpr int32_t kMidiTune = 3;

struct RaceHeard {
    int32_t music = -1;
    // Frames of the race from its first frame after the countdown to the finish, and those in
    // which channel 0 played the race's music.
    int frames = 0;
    int musicFrames = 0;
    // Plays of the race's music the queue carried out on channel 0.
    int musicPlays = 0;
};

}

class RaceMusic : public GameSession {
protected:
    void stepWithSound()
    {
        step();
        m_audio->renderMs(kFrameMs);
    }

    // Steps while `state` lasts, tapping (x, y) every second; false when it lasts `limit` frames.
    bool tapThrough(int32_t state, int x, int y, int limit = 2000)
    {
        for (int frame = 0; GameState::gameState == state; ++frame) {
            if (frame >= limit)
                return false;
            if (frame % 20 == 10)
                tap(x, y);
            stepWithSound();
        }
        return true;
    }

    // From the track map through the load and the countdown to the finish, listening to channel 0.
    void rideOneRace(RaceHeard& heard)
    {
        ASSERT_TRUE(tapThrough(GameState::kStateTrackMap, kEventX, kEventY)) << m_states->text();
        ASSERT_TRUE(m_driver->runUntil([] { return GameState::gameState == GameState::kStateLevelLoad; }, 200)) << m_states->text();
        ASSERT_TRUE(tapThrough(GameState::kStateLevelLoad, kReadyX, kReadyY)) << m_states->text();
        ASSERT_TRUE(m_driver->runUntil([] { return GameState::gameState == GameState::kStateRace; }, 400)) << m_states->text();
        heard.music = SoundSettings::musicSoundId;
        m_sounds.commands.clear();
        for (int frame = 0; !RaceStatics::raceOver; ++frame) {
            ASSERT_LT(frame, 3000) << "the race never finished\n" << m_states->text();
            if (GameState::gameState == GameState::kStateRace) {
                heard.frames += 1;
                if (HalvixPlayer::isPlaying(0) && HalvixPlayer::getCurrentSound(0) == heard.music)
                    heard.musicFrames += 1;
            }
            stepWithSound();
        }
        for (const auto& c : m_sounds.commands)
            heard.musicPlays += c.channel == 0 && c.kind == HalvixPlayer::Play && c.sound == heard.music ? 1 : 0;
    }

    // Through the results (the breakdown, the pages and a name entry) and their menu's
    // "Continue" back to the track map.
    void leaveThroughTheResults()
    {
        ASSERT_TRUE(m_driver->runUntil([] { return GameState::gameState == GameState::kStateResults; }, 1200)) << m_states->text();
        for (int frame = 0; GameState::gameState == GameState::kStateResults; ++frame) {
            ASSERT_LT(frame, 3000) << "the results never led on\n" << m_states->text();
            if (frame % 30 == 15) {
                const bool naming = Career::resultsPage == ResultsScreen::kPageHighScores && !Career::highScoreStep;
                if (GameState::subState == kResultsMenuStep)
                    tap(kMenuRowX, kMenuRowY);
                else if (naming)
                    tap(kTickX, kTickY);
                else
                    tap(kContinueX, kContinueY);
            }
            stepWithSound();
        }
        ASSERT_TRUE(m_driver->runUntil([] { return GameState::gameState == GameState::kStateTrackMap; }, 600)) << m_states->text();
    }
};

TEST_F(RaceMusic, PlaysThroughTheSecondAndThirdRaceAsThroughTheFirstWhateverTheTune)
{
    bootToMainMenu();
    tapMenuItem(0);
    ASSERT_TRUE(m_driver->runUntil([] { return GameState::gameState == GameState::kStateTrackMap; }, 200)) << m_states->text();
    const Tune tunes[] = { kRandom, kTrack1, kTrack2 };
    for (int race = 1; race <= 3; ++race) {
        const Tune& tune = tunes[race - 1];
        SCOPED_TRACE("race " + std::to_string(race) + ", " + tune.name);
        // As the options screen's music choice leaves it; the level load chooses from it.
        SaveRecord::musicTrack = tune.choice;
        RaceHeard heard;
        rideOneRace(heard);
        if (HasFatalFailure())
            return;
        EXPECT_GE(heard.music, tune.lowest);
        EXPECT_LE(heard.music, tune.highest);
        // A MIDI tune renders only with a General MIDI soundfont (scripts/deps.sh installs one).
        if (heard.music != kMidiTune || !wince::midiSoundFont().empty()) {
            EXPECT_GE(heard.musicPlays, 1) << "no play of the race music reached channel 0";
            // Between the end of the tune and its restart 8 frames later the channel is silent,
            // so a little less than all of the race.
            EXPECT_GE(heard.musicFrames * 4, heard.frames * 3)
                << "channel 0 played sound " << heard.music << " in " << heard.musicFrames << " of the race's " << heard.frames << " frames";
        }
        leaveThroughTheResults();
        if (HasFatalFailure())
            return;
    }
}
