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

    // A rider sprite with only animation tables: animation a has frames[a] frames; every frame
    // lasts `ticks` ticks unless listed in tickOverrides {anim, frame, ticks}; frame ids are
    // anim x 10 + frame.
    static ASprite* animSprite(const std::vector<int32_t>& frames, int32_t ticks,
                               const std::vector<std::vector<int32_t>>& tickOverrides = {})
    {
        ASprite* s = ASprite::create();
        int32_t anims = static_cast<int32_t>(frames.size());
        int32_t total = 0;
        for (int32_t f : frames)
            total += f;
        s->animAFrameCount = ByteArray::create(anims);
        s->animFirstAFrame = ShortArray::create(anims);
        s->aframeFrame = ByteArray::create(total);
        s->aframeTime = ByteArray::create(total);
        s->aframeFlags = ByteArray::create(total);
        s->aframeX = ByteArray::create(total);
        s->aframeY = ByteArray::create(total);
        int32_t first = 0;
        for (int32_t a = 0; a < anims; ++a) {
            s->animAFrameCount->set(a, static_cast<int8_t>(frames[a]));
            s->animFirstAFrame->set(a, static_cast<int16_t>(first));
            for (int32_t f = 0; f < frames[a]; ++f) {
                s->aframeFrame->set(first + f, static_cast<int8_t>((a * 10 + f) & 0x7F));
                s->aframeTime->set(first + f, static_cast<int8_t>(ticks));
            }
            first += frames[a];
        }
        for (const auto& o : tickOverrides)
            s->aframeTime->set(s->animFirstAFrame->get(o[0]) + o[1], static_cast<int8_t>(o[2]));
        return s;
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
