// The results tally: step 6 of the results screen, called once a frame, and the page turn it
// makes (setResultsPage). A tap turns the page: the objective pages 0 to 3 (the badge total
// follows the new objectives shown so far), the unlocked events (page 4, skipped when the race
// unlocked none), the unlocked choice items (page 5, skipped when there are none) and, after a
// quick race, the high scores (page 7), where the entered name is confirmed first. The end of the
// sequence moves the results screen to the end-of-career message (step 7) when this race
// completed the career and its credits are unseen, else to the results menu (step 8).
//
// An empty unlock or choice page is skipped in the update that would turn to it, before it is
// painted: the screen paints before it updates, so a page skipped one update later would still
// show for a frame.
//
// The name of a first place is confirmed only by the confirm soft key (zone 13); the name of a
// lower place by any tap on the page.

#include "game/frontend/ResultsScreen.h"

#include "game/base/Career.h"
#include "game/base/HalvixPlayer.h"
#include "game/race/ObjectiveSetup.h"
#include "game/base/SaveRecord.h"
#include "game/base/TouchInput.h"
#include "game/base/Util.h"
#include "game/base/SoundSettings.h"
#include "game/data/SceneSelection.h"
#include "game/base/GameState.h"

namespace {

constexpr int32_t kTallySound = 9;
constexpr int32_t kObjectiveCount = 12;

void playTallyEffect()
{
    IntArray* volumes = Util::channelVolume;
    if (!volumes || volumes->count() < 2 || volumes->get(1) == 0)
        return;
    int32_t priority = SoundSettings::musicSoundId == kTallySound ? 1 : 2;
    HalvixPlayer::queueCommand(1, HalvixPlayer::Play, kTallySound, priority, 100, 1);
}

// The music stops and the effect plays.
void playTallySound()
{
    HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Stop);
    playTallyEffect();
}

void clearNewFlags()
{
    BoolArray* flags = Career::objectiveNewFlags;
    for (int32_t i = 0; flags && i < flags->count() && i < kObjectiveCount; ++i)
        flags->set(i, 0);
}

void endSequence(bool withEffect)
{
    bool credits = !SaveRecord::screen17Shown && Career::isCareerCompletedNow();
    GameState::setSubState(GameState::subState + (credits ? 1 : 2));
    Career::closeResultsPanel();
    if (withEffect)
        playTallyEffect();
}

}

void ResultsScreen::setResultsPage(int32_t page)
{
    switch (page) {
    case 0:
        setObjectiveCounter(0);
        break;
    case 1:
        setObjectiveCounter(3);
        break;
    case 2:
        Career::prepareObjectivePage(6);
        break;
    case 3:
        Career::prepareObjectivePage(9);
        Career::restartPageAnim();
        break;
    default:
        Career::restartPageAndStamps();
        if (page == 7)
            Career::placeRaceScore(ObjectiveSetup::currentEventIndex());
        break;
    }
    Career::showResultsPage(page);
}

void ResultsScreen::advanceResultsTally()
{
    // One tap turns one page.
    bool released = TouchInput::pointerReleasedFlag != 0;
    const int32_t event = SceneSelection::selectedEvent();
    int32_t page = Career::resultsPage;

    if (released && page >= 0 && page <= 3) {
        int32_t last = page == 0 ? 2 : (page == 1 ? 5 : Career::pageFirstObjective + 2);
        Career::tallyNewObjectivesTo(last);
        setResultsPage(page + 1);
        playTallySound();
        if (page + 1 == 3)
            clearNewFlags();
        if (page + 1 != 4 || Career::countUnlocksBetween(Career::tallyBase, Career::completedObjectives) >= 1)
            return;
        // No event unlocked: straight on to the choice items.
        Career::unlockItems(event, true);
        setResultsPage(5);
        if (Career::newItemCategories == 0)
            endSequence(true);
        return;
    }

    if (page == 4 && released) {
        setResultsPage(5);
        Career::unlockItems(event, true);
        playTallyEffect();
        Career::restartPageAnim();
        if (Career::newItemCategories == 0)
            endSequence(false);
        return;
    }
    if (page == 4 && Career::countUnlocksBetween(Career::tallyBase, Career::completedObjectives) < 1) {
        Career::unlockItems(event, true);
        setResultsPage(5);
        page = 5;
    }
    if (page == 5) {
        if (Career::newItemCategories == 0 || released)
            endSequence(true);
        return;
    }
    if (page == 6 && released) {
        setResultsPage(7);
        Career::restartPageAnim();
        return;
    }
    if (page == 7 && released) {
        SaveRecord::saveLoad(true, true);
        if (Career::highScoreStep == 0 && Career::highScoreRank != -1) {
            if (Career::highScoreRank > 0 || TouchInput::isPointerInZone(13))
                Career::confirmHighScoreName();
            return;
        }
        endSequence(false);
    }
}
