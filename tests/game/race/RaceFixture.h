#pragma once
// A runtime with an in-memory track and a rider, for the race tests: the track tables are filled
// directly (segments, elements, templates) and the player is made as the level load makes it.
// The rider runs the race's own track position, scoring, animation and spray code.
//
//   RaceTest::track()    the builder of the track the next buildTrack() installs
//   RaceTest::makePlayer()  RaceStatics::player with the demo rider's parameters, reset at (0, seg, sub)
//   RaceTest::step(dt)   one player step with the current key snapshot (keys set with hold())

#include "game/base/Career.h"
#include "game/base/CoreMaths.h"
#include "game/base/GameTables.h"
#include "game/base/KeyInput.h"
#include "game/base/LifecycleStatics.h"
#include "game/machine/StateMachine.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceStatics.h"
#include "game/race/RampProfile.h"
#include "game/race/cEntity.h"
#include "game/sprites/ASprite.h"
#include "runtime/JavaMath.h"
#include "runtime/ObjectManager.h"
#include "tests/game/ManagedArrays.h"
#include "tests/runtime/RuntimeFixture.h"
#include "tools/builder/MathTables.h"

#include "classlib/io/ProductPaths.h"
#include "classlib/util/Random.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace race_test {

using race_units::kmh;
using race_units::ms;

// One frame of 50 ms in fixed seconds.
inline constexpr int32_t kFrame = 204;

// Element type words.
inline constexpr int32_t kRamp = 0xA000;
inline constexpr int32_t kRail = 0xB000;
inline constexpr int32_t kLedge = 0xC000;
inline constexpr int32_t kModel = 0x3000;
inline constexpr int32_t kMirror = 0x0800;

struct TrackElement {
    int32_t type = 0;
    int32_t value = 0;
    int32_t left = 0;
    int32_t right = 0;
    int32_t paramA = 0;
    int32_t paramB = 0;
    int32_t word = 0;
};

struct TrackSegmentSpec {
    int32_t curve = 0;
    int32_t slope = 0;
    int32_t halfWidth = 400;
    int32_t flags = 0;
    std::vector<TrackElement> elements;
};

// The track tables of an in-memory route.
class TrackBuilder {
public:
    explicit TrackBuilder(int32_t segments = 96, int32_t slope = 22, int32_t halfWidth = 400)
    {
        m_segments.resize(static_cast<size_t>(segments));
        for (auto& s : m_segments) {
            s.slope = slope;
            s.halfWidth = halfWidth;
        }
    }

    TrackSegmentSpec& segment(int32_t i) { return m_segments.at(static_cast<size_t>(i)); }
    int32_t count() const { return static_cast<int32_t>(m_segments.size()); }

    // A ramp over left..right rising along the profile from startDeg to endDeg, base value x 4.
    TrackBuilder& ramp(int32_t seg, int32_t left, int32_t right, int32_t startDeg, int32_t endDeg, int32_t baseQuarter = 0, int32_t style = 0)
    {
        TrackElement e;
        e.type = kRamp;
        e.value = baseQuarter;
        e.left = left;
        e.right = right;
        e.paramA = startDeg;
        e.paramB = endDeg;
        e.word = style << 8;
        segment(seg).elements.push_back(e);
        return *this;
    }
    // A rail whose surface lies at base (a multiple of 4, at most 1020) and rises by rise.
    TrackBuilder& rail(int32_t seg, int32_t left, int32_t right, int32_t base, int32_t rise = 0, int32_t subKind = 0)
    {
        TrackElement e;
        e.type = kRail | (subKind << 8);
        e.value = static_cast<int16_t>(((base / 4) << 8) | (rise / 4));
        e.left = left;
        e.right = right;
        segment(seg).elements.push_back(e);
        return *this;
    }
    TrackBuilder& ledge(int32_t seg, int32_t base)
    {
        TrackElement e;
        e.type = kLedge;
        e.value = static_cast<int16_t>((base / 4) << 8);
        segment(seg).elements.push_back(e);
        return *this;
    }
    // A model placement of template id at lateral offset, mirrored on request.
    TrackBuilder& model(int32_t seg, int32_t templateId, int32_t offset, bool mirrored = false)
    {
        TrackElement e;
        e.type = kModel | templateId | (mirrored ? kMirror : 0);
        e.value = offset;
        segment(seg).elements.push_back(e);
        return *this;
    }
    // A template: its records, entry 0 the record kind.
    TrackBuilder& templ(int32_t id, std::vector<std::vector<int16_t>> records, bool boxesOnly = false)
    {
        m_templates[id] = { std::move(records), boxesOnly };
        return *this;
    }

    // Installs the tables as the loader would leave them.
    void install() const;

private:
    struct Template {
        std::vector<std::vector<int16_t>> records;
        bool boxesOnly = false;
    };
    std::vector<TrackSegmentSpec> m_segments;
    std::map<int32_t, Template> m_templates;
};

inline void TrackBuilder::install() const
{
    std::vector<int32_t> curve, slope, width, flags, first;
    std::vector<int32_t> type, value, left, right, paramA, paramB, word;
    for (const auto& s : m_segments) {
        curve.push_back(s.curve);
        slope.push_back(s.slope);
        width.push_back(s.halfWidth);
        flags.push_back(s.flags);
        first.push_back(static_cast<int32_t>(type.size()));
        for (const auto& e : s.elements) {
            type.push_back(static_cast<int16_t>(e.type));
            value.push_back(e.value);
            left.push_back(e.left);
            right.push_back(e.right);
            paramA.push_back(e.paramA);
            paramB.push_back(e.paramB);
            word.push_back(e.word);
        }
    }
    first.push_back(static_cast<int32_t>(type.size()));
    TrackTables::trackSegmentCount = count();
    TrackTables::segmentCurve = intArray(curve);
    TrackTables::segmentSlope = intArray(slope);
    TrackTables::segmentHalfWidth = shortArray(width);
    TrackTables::segmentFlags = intArray(flags);
    TrackTables::segmentFirstElement = shortArray(first);
    TrackTables::elementType = shortArray(type);
    TrackTables::elementValue = shortArray(value);
    TrackTables::elementLeft = shortArray(left);
    TrackTables::elementRight = shortArray(right);
    TrackTables::elementParamA = shortArray(paramA);
    TrackTables::elementParamB = shortArray(paramB);
    TrackTables::elementWord = intArray(word);
    TrackTables::driftGripPercent = TrackTables::kFullGrip;
    TrackTables::trackBorderWidth = 0;
    int32_t slots = m_templates.empty() ? 0 : m_templates.rbegin()->first + 1;
    TrackTables::elementTemplateCount = slots;
    if (slots == 0) {
        TrackTables::elementTemplates = nullptr;
        TrackTables::elementTemplateSizes = nullptr;
        TrackTables::elementTemplateFlagged = nullptr;
        return;
    }
    TrackTables::elementTemplates = ObjectArray::create(slots);
    TrackTables::elementTemplateSizes = ShortArray::create(slots);
    TrackTables::elementTemplateFlagged = BoolArray::create(slots);
    for (const auto& [id, t] : m_templates) {
        ObjectArray* records = ObjectArray::create(static_cast<int32_t>(t.records.size()));
        static_cast<ObjectArray*>(TrackTables::elementTemplates)->set(id, records);
        for (size_t r = 0; r < t.records.size(); ++r) {
            std::vector<int32_t> entries(t.records[r].begin(), t.records[r].end());
            records->set(static_cast<int32_t>(r), shortArray(entries));
        }
        static_cast<ShortArray*>(TrackTables::elementTemplateSizes)->set(id, static_cast<int16_t>(t.records.size()));
        static_cast<BoolArray*>(TrackTables::elementTemplateFlagged)->set(id, t.boxesOnly ? 1 : 0);
    }
}

// The demo rider's half speeds (the rider-parameter record halves its km/h values).
inline int32_t riderSpeed(int32_t kmhValue) { return kmh(kmhValue) >> 1; }

}

class RaceTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        // The options a test changes are saved: into a folder of the test's own, not the user's.
        std::string folder = (std::filesystem::temp_directory_path() / "QmRace-XXXXXX").string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_raceSaveFolder = folder;
        ProductPaths::setSaveFolder(m_raceSaveFolder.string());
        RuntimeTest::SetUp();
        CoreMaths::cosTable = intArray(tools::cosineTable(tools::kMinCosineEntries));
        CoreMaths::random = java_util_Random::create(42);
        Career::raceStats = IntArray::create(15);
        KeyInput::keyState = ByteArray::create(KeyInput::kKeyArrayLength);
        KeyInput::keySnapshot = ByteArray::create(KeyInput::kKeyArrayLength);
        setEntityStartValues();
        tolv::setLogSink([this](const std::string& line) { log.push_back(line); });
    }

    void TearDown() override
    {
        tolv::setLogSink(nullptr);
        RuntimeTest::TearDown();
        ProductPaths::setSaveFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(m_raceSaveFolder, ignored);
    }

    // The start values the entity class gives its statics.
    static void setEntityStartValues()
    {
        cEntity::unitLength = 80;
        cEntity::turnRateStart = 600 * 4096;
        cEntity::maxTurnAngle = 35;
        cEntity::maxTurnAngleWide = 70;
        cEntity::railSpeedCap = 120000;
        cEntity::cameraEaseSteps = 20;
        cEntity::frameTimeUnit = 270;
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

    race_test::TrackBuilder& track() { return m_track; }
    void buildTrack() { m_track.install(); }

    // A rider of the kind with the demo rider's parameters, gears and balance, active, not yet
    // reset onto the track.
    cEntity* riderWithDemoParameters(int8_t kind)
    {
        cEntity* r = cEntity::create(kind);
        r->params = shortArray({ 2048, 0, 4000, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0, 200, 0, 0 });
        IntArray* speeds = r->gearSpeeds;
        const int32_t gears[5] = { 10, 26, 60, 80, 100 };
        for (int32_t i = 0; i < 5; ++i)
            speeds->set(i, race_test::riderSpeed(gears[i]));
        r->speedTable = IntArray::create(1);
        r->coastDecel = 12288;
        r->balanceMax = 200;
        r->balance = 200;
        r->active = true;
        return r;
    }

    // The player as the level load makes it, with the demo rider's parameters, reset at
    // (lap, segment, subPosition).
    cEntity* makePlayer(int32_t segment = 4, int32_t subPosition = 0, int32_t lap = 1)
    {
        cEntity* p = riderWithDemoParameters(cEntity::kPlayer);
        RaceStatics::player = p;
        p->reset(lap, segment, subPosition, 0);
        return p;
    }

    // Sets the snapshot state of a game key (>0 held frames, <0 released this frame, 0 idle).
    void key(int32_t gameKey, int32_t state)
    {
        static_cast<ByteArray*>(KeyInput::keySnapshot)->set(gameKey, static_cast<int8_t>(state));
    }
    void clearKeys()
    {
        for (int32_t k = 0; k < KeyInput::kKeyArrayLength; ++k)
            key(k, 0);
    }

    // Entry i of the running trick combination: {trick id, times awarded in a row}, and the
    // points it holds.
    static std::pair<int32_t, int32_t> comboEntry(int32_t i)
    {
        auto* entry = static_cast<IntArray*>(static_cast<ObjectArray*>(GameTables::comboTricks)->get(i));
        return { entry->get(0), entry->get(1) };
    }
    static int32_t entryPoints(int32_t i) { return static_cast<IntArray*>(GameTables::comboPointsList)->get(i); }

    race_test::TrackBuilder m_track;
    std::vector<std::string> log;
    std::filesystem::path m_raceSaveFolder;
};
