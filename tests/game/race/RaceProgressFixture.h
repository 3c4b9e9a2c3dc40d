#pragma once
// The race fixture with helpers for entities placed on the track, a text pack and an
// animation-only rider sprite.

#include "game/base/Career.h"
#include "game/data/SceneSelection.h"
#include "game/machine/StateMachine.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceSetup.h"
#include "game/race/RaceStatics.h"
#include "game/race/cEntity.h"
#include "game/sprites/ASprite.h"
#include "tests/game/race/RaceFixture.h"
#include "tests/game/race/TrackTablesBuilder.h"

#include "game/base/TextPack.h"
#include "game/base/GameState.h"

#include <map>
#include <string>
#include <vector>

namespace race_test {
// The segment count of the tracks the progress tests build.
inline constexpr int32_t kN = 64;
}

class RaceProgressTest : public RaceTest {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        GameState::frameTick = race_test::kFrame;
    }

    // The race against opponents of the progress tests: a flat track of kN segments, the player
    // at segment 4, and the field of event 5 of track 0, the event raced against opponents.
    void makeOpponentRace()
    {
        race_test::TrackTablesBuilder(race_test::kN).divisor(1).install();
        makePlayer(4, 0, 0);
        makeField(5, 5);
    }

    // The set-up of the tests that step whole races: the texts, a track of kN segments of the
    // builder's default slope and width, scrolled without a divisor, and the player at segment 4.
    void makeRidingPlayer()
    {
        installTexts();
        track() = race_test::TrackBuilder(race_test::kN, 22, 400);
        buildTrack();
        TrackTables::headingDivisor = 1;
        makePlayer(4, 0, 0);
    }

    static cEntity* opponent(int32_t i) { return static_cast<cEntity*>(static_cast<ObjectArray*>(RaceStatics::opponents)->get(i)); }

    // A text pack of 300 texts: "T<id>" for every id, or the text given.
    static void installTexts(const std::map<int32_t, std::u16string>& texts = {})
    {
        constexpr int32_t kCount = 300;
        ObjectArray* cache = ObjectArray::create(kCount);
        for (int32_t id = 0; id < kCount; ++id) {
            auto it = texts.find(id);
            std::string plain = "T" + std::to_string(id);
            std::u16string text = it != texts.end() ? it->second : std::u16string(plain.begin(), plain.end());
            cache->set(id, tolv::newString(std::u16string_view(text)));
        }
        TextPack::textCache = cache;
        TextPack::textCount = kCount;
    }

    static std::string plain(String* s)
    {
        std::string out;
        for (int32_t k = 0; s && k < s->length(); ++k)
            out.push_back(static_cast<char>(s->charAt(k)));
        return out;
    }

    static std::string plain(CharArray* chars)
    {
        std::string out;
        for (int32_t k = 0; chars && k < chars->count(); ++k)
            out.push_back(static_cast<char>(chars->get(k)));
        return out;
    }

    // An entity of the kind at (lap, segment, subPosition), lateral 0.
    static cEntity* entityAt(int8_t kind, int32_t lap, int32_t segment, int32_t subPosition)
    {
        cEntity* e = cEntity::create(kind);
        e->params = shortArray({ 2048, 0, 4000, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0, 200, 0, 0 });
        e->lap = lap;
        e->segment = segment;
        e->subPosition = subPosition;
        e->prevLap = lap;
        e->prevSegment = segment;
        e->prevSubPosition = subPosition;
        e->active = true;
        return e;
    }

    // The field of a race on track 0, after makePlayer: five opponents made as copies of the
    // player, five track objects, and a career of 24 events {track, index, 0, kind} in which
    // only event `opponentEvent` (-1: none) is a race against opponents (kind 4; the others are
    // kind 2). The event chosen is `selectedEvent`.
    static void makeField(int32_t opponentEvent, int32_t selectedEvent)
    {
        RaceStatics::opponents = ObjectArray::create(5);
        RaceStatics::trackObjects = ObjectArray::create(5);
        for (int32_t i = 0; i < 5; ++i) {
            cEntity* o = cEntity::create(cEntity::kOpponent);
            o->copyFrom(RaceStatics::player);
            static_cast<ObjectArray*>(RaceStatics::opponents)->set(i, o);
            static_cast<ObjectArray*>(RaceStatics::trackObjects)->set(i, cEntity::create(cEntity::kTrackObject));
        }
        Career::events = ObjectArray::create(24);
        for (int32_t e = 0; e < 24; ++e)
            static_cast<ObjectArray*>(Career::events)->set(e, intArray({ e / 6, e % 6, 0, e == opponentEvent ? 4 : 2 }));
        SceneSelection::selectedTrack = 0;
        SceneSelection::selectedEventSlot = selectedEvent;
        RaceSetup::opponentStrength = 1300;
        RaceProgressStatics::menuAttract = 0;
    }
};
