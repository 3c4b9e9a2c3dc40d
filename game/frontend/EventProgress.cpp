/*
 * Reads and writes the career's per-event state bytes and unlock thresholds, folds each track's
 * six states into a status in GameTables::groupStatus, and plays the unlock jingle and the click
 * the map and selection screens use. Events outside the tables read as locked or not reached and
 * writes to them are dropped, so callers can pass any index.
 */
#include "game/frontend/EventProgress.h"

#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/Util.h"
#include "game/base/TableBuilders.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/CachedFrames.h"
#include "game/sprites/SpriteSlots.h"

namespace {

constexpr int32_t kUnlockJingle = 8;

bool validEvent(int32_t event) { return event >= 0 && event < Career::kEventCount; }

}

int32_t EventProgress::eventState(int32_t event)
{
    ByteArray* states = Career::eventStates;
    if (!states || event < 0 || event >= states->count())
        return Career::kEventLocked;
    return states->get(event);
}

void EventProgress::setEventState(int32_t event, int32_t state)
{
    ByteArray* states = Career::eventStates;
    if (states && event >= 0 && event < states->count())
        states->set(event, static_cast<int8_t>(state));
}

bool EventProgress::isThresholdReached(int32_t event)
{
    IntArray* thresholds = Career::unlockThresholds;
    // Both the career's event count and the table's length bound the index; a missing table means
    // no threshold is reached.
    if (!validEvent(event) || !thresholds || event >= thresholds->count())
        return false;
    return thresholds->get(event) <= Career::completedObjectives;
}

bool EventProgress::isEventOpen(int32_t event)
{
    return isThresholdReached(event) && eventState(event) == Career::kEventOpen;
}

bool EventProgress::isEventStateNew(int32_t event)
{
    int32_t state = eventState(event);
    return state == Career::kEventNew || state == kEventAnnounced;
}

bool EventProgress::groupHasNewEvent(int32_t track)
{
    for (int32_t k = 0; k < kEventsPerTrack; ++k) {
        // Events are numbered 6 x track + slot, so track 2 covers events 12 to 17.
        if (isEventStateNew(track * kEventsPerTrack + k))
            return true;
    }
    return false;
}

void EventProgress::replaceEventStateInGroup(int32_t track, int32_t from, int32_t to)
{
    for (int32_t k = 0; k < kEventsPerTrack; ++k) {
        int32_t event = track * kEventsPerTrack + k;
        if (validEvent(event) && eventState(event) == from)
            setEventState(event, to);
    }
}

void EventProgress::updateGroupStatus(int32_t track)
{
    IntArray* status = GameTables::groupStatus;
    if (!status || track < 0 || track >= status->count())
        return;
    // Worked cases: 4 open and 2 locked give open (3); 3 open and 3 new give mixed (2); 2 new and
    // 4 locked give all new (1), as do six new.
    int32_t open = 0;
    int32_t fresh = 0;
    int32_t locked = 0;
    for (int32_t k = 0; k < kEventsPerTrack; ++k) {
        int32_t state = eventState(track * kEventsPerTrack + k);
        // An announced event marks the track mixed and ends the count, but the checks below still
        // run on the slots before it: two new events before it turn the track all new instead.
        if (state == kEventAnnounced) {
            status->set(track, kTrackMixed);
            break;
        }
        if (state == Career::kEventOpen)
            ++open;
        else if (state == Career::kEventNew)
            ++fresh;
        else if (state == Career::kEventLocked)
            ++locked;
    }
    // The counts so far decide; a track that fits none of these keeps its status.
    if (fresh == kEventsPerTrack)
        status->set(track, kTrackAllNew);
    else if (locked == kEventsPerTrack)
        status->set(track, kTrackLocked);
    else if (open >= 1)
        status->set(track, open == kEventsPerTrack || open + locked == kEventsPerTrack ? kTrackOpen : kTrackMixed);
    else if (fresh >= 1)
        status->set(track, kTrackAllNew);
}

int32_t EventProgress::trackStatus(int32_t track)
{
    IntArray* status = GameTables::groupStatus;
    if (!status || track < 0 || track >= status->count())
        return kTrackLocked;
    return status->get(track);
}

int32_t EventProgress::eventKind(int32_t event)
{
    // Column 3 of the event's row in Career::events.
    return game_tables::cellAt(Career::events, event, 3);
}

int32_t EventProgress::unlockAnimLength()
{
    ASprite* sprite = ScreenFurniture::spriteAt(kArrowSprite);
    return sprite ? CachedFrames::animDuration(sprite, ScreenFurniture::kUnlockAnim) : 0;
}

void EventProgress::playUnlockJingle()
{
    // The music channel is stopped before the volume check, so with music off nothing plays but
    // the music still stops.
    HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Stop);
    IntArray* volumes = Util::channelVolume;
    // A missing volume table or a zero first volume counts as music off.
    if (!volumes || volumes->count() < 1 || volumes->get(0) == 0)
        return;
    HalvixPlayer::queueCommand(0, HalvixPlayer::Play, kUnlockJingle, 1, 100, 1);
}

void EventProgress::playClick()
{
    if (!Util::isSoundPlayingGuarded(1))
        ScreenFurniture::playCue(ScreenFurniture::kCueArrow);
}
