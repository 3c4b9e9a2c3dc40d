// The media Manager's choice of player, the players' interfaces and controls, and the silent
// player.

#include "tests/sound/SoundFixture.h"

#include "classlib/io/ByteArrayInputStream.h"
#include "sound/Manager.h"
#include "sound/MediaTypePlayers.h"
#include "sound/SoundPlayerDSHOW.h"
#include "sound/SoundPlayerDUMMY.h"
#include "sound/SoundPlayerOGG.h"
#include "sound/SoundPlayerWAVE.h"

using namespace sound_test;

namespace {

// The kind of player a case expects; Null would stand for no player object at all, while Silent is
// the SoundPlayerDUMMY the Manager falls back to.
enum class Expect { Null, Wave, Ogg, Graph, Silent };

// Copies the bytes one at a time into a runtime ByteArray, narrowing each to a signed byte, and
// wraps it in the stream form that createPlayer reads; an empty vector gives a zero-length array,
// which is what the "nothing available" case needs.
java_io_ByteArrayInputStream* streamOf(const std::vector<uint8_t>& bytes)
{
    ByteArray* array = ByteArray::create(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        array->set(static_cast<int32_t>(i), static_cast<int8_t>(bytes[i]));
    return java_io_ByteArrayInputStream::create(array);
}

// Ogg is tried before WAVE because an Ogg player also converts to SoundPlayerWAVE (the memory test
// keeps one in a SoundPlayerWAVE* field), so the WAVE cast would claim it first. Anything that is
// none of the three must be the silent player, the only one expected to carry classId 0.
Expect kindOf(Object* player)
{
    if (!player)
        return Expect::Null;
    if (dynamic_cast<SoundPlayerOGG*>(player)) {
        EXPECT_EQ(player->classId, 97);
        return Expect::Ogg;
    }
    if (dynamic_cast<SoundPlayerWAVE*>(player)) {
        EXPECT_EQ(player->classId, 97);
        return Expect::Wave;
    }
    if (dynamic_cast<SoundPlayerDSHOW*>(player)) {
        EXPECT_EQ(player->classId, 97);
        return Expect::Graph;
    }
    EXPECT_NE(dynamic_cast<SoundPlayerDUMMY*>(player), nullptr);
    EXPECT_EQ(player->classId, 0);
    return Expect::Silent;
}

}

// The table shows the Manager's rule: a type names a player when, case aside, it is a prefix of
// one of the known names, and the first name it matches wins. A type that matches beats the
// signature, as "audio/" with Ogg bytes still gives WAVE. A type that matches nothing gives the
// silent player even for good WAVE bytes. Only a missing type lets the first bytes decide.
TEST_F(SoundTest, TheTypeOrTheSignatureChoosesThePlayer)
{
    const std::vector<uint8_t> wave = waveFile(stereoRamp(10), 2, 16, 44100);
    // The Ogg and MIDI inputs are bare signatures, not playable streams: choosing a player reads
    // only their leading bytes, and each player here is checked unrealized and closed without a
    // realize.
    const std::vector<uint8_t> ogg = { 'O', 'g', 'g', 'S', 0, 2, 0, 0 };
    const std::vector<uint8_t> midi = { 'M', 'T', 'h', 'd', 0, 0, 0, 6 };
    struct Case {
        const char* type; // "-" for no type
        const std::vector<uint8_t>* data;
        Expect expected;
        const char* graphType = nullptr; // the content type a graph player reports
    };
    const std::vector<uint8_t> threeBytes = { 'R', 'I', 'F' };
    const std::vector<uint8_t> empty;
    const Case cases[] = {
        { "audio/x-wav", &wave, Expect::Wave },
        { "AUDIO/X-WAV", &wave, Expect::Wave },
        { "audio/x-wav; codec=1", &wave, Expect::Silent }, // longer than any name
        { " audio/x-wav", &wave, Expect::Silent },
        { "audio/x-wa", &wave, Expect::Wave },     // a type that begins a name names it
        { "audio/x-wave", &wave, Expect::Silent },
        { "", &midi, Expect::Wave },               // the empty type begins every name: the first
        { "audio/", &ogg, Expect::Wave },
        { "audio/mpeg", &wave, Expect::Silent },
        { "audio/ogg", &ogg, Expect::Ogg },
        { "Audio/O", &ogg, Expect::Ogg },
        { "audio/midi", &midi, Expect::Graph, "audio/midi" },
        { "AUDIO/MID", &midi, Expect::Graph, "audio/midi" },
        { "audio/m", &midi, Expect::Graph, "audio/midi" },
        { "audio/amr", &midi, Expect::Graph, "audio/amr" },
        { "audio/a", &midi, Expect::Graph, "audio/amr" },
        { "-", &wave, Expect::Wave },
        { "-", &ogg, Expect::Ogg },
        { "-", &midi, Expect::Graph },
        { "-", &threeBytes, Expect::Silent },      // too short for a signature
        { "audio/x-wav", &empty, Expect::Silent }, // nothing available
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // "-" becomes a null type String, the only way to reach the signature check.
        String* type = std::string(c.type) == "-" ? nullptr : tolv::newString(c.type);
        Object* player = javax_microedition_media_Manager::createPlayer(streamOf(*c.data), type);
        EXPECT_EQ(kindOf(player), c.expected);
        EXPECT_FALSE(tolv::exceptionPending());
        if (c.graphType) {
            // Graph players are told apart only by the content type they report, e.g. "audio/a"
            // resolves to "audio/amr".
            EXPECT_EQ(media::asPlayer(player)->getContentType()->toUtf8(), c.graphType);
        }
        if (auto* p = media::asPlayer(player)) {
            // The graph player reports 0 below 200.
            EXPECT_EQ(p->getState(), c.expected == Expect::Graph ? 0 : 100);
            p->close();
        }
    }
    // A null stream and a locator string both return null rather than a player, even though "file"
    // is the one protocol reported below.
    EXPECT_EQ(javax_microedition_media_Manager::createPlayer(nullptr, tolv::newString("audio/x-wav")), nullptr);
    EXPECT_EQ(javax_microedition_media_Manager::createPlayer(tolv::newString("file://a.wav")), nullptr);
}

// The same WAVE bytes go with every type, so the signature never decides and any disagreement
// comes from the type rule alone.
TEST_F(SoundTest, TheTypeRuleOnPlainTextChoosesAsTheManagerDoes)
{
    // The archive check judges the demo's sounds by the rule on plain text; the Manager asks the
    // type's String. Both must give every type the same player.
    const std::vector<uint8_t> wave = waveFile(stereoRamp(10), 2, 16, 44100);
    // Trailing spaces, parameters and names one character too long probe both rules with the same
    // near misses.
    const char* types[] = {
        "audio/x-wav", "AUDIO/X-WAV", "audio/x-wav; rate=8000", " audio/x-wav", "audio/x-wa", "audio/x-wave",
        "", "a", "audio/", "audio/mpeg", "audio/ogg", "Audio/O", "audio/oggx", "audio/midi",
        "audio/mid", "AUDIO/MIDI", "audio/midi ", "audio/m", "audio/amr", "audio/a", "audio/amr-wb", "b",
    };
    for (const char* text : types) {
        SCOPED_TRACE(text);
        // playerFor takes the raw bytes and the type directly, with no stream in between.
        Object* player = javax_microedition_media_Manager::playerFor(wave.data(), static_cast<int32_t>(wave.size()),
                                                                     tolv::newString(text));
        // Starts at Silent, so a player outside the four known classes still yields a value to
        // compare after the EXPECT_NE flags it.
        MediaPlayerKind manager = MediaPlayerKind::Silent;
        if (dynamic_cast<SoundPlayerOGG*>(player))
            manager = MediaPlayerKind::Ogg;
        else if (dynamic_cast<SoundPlayerWAVE*>(player))
            manager = MediaPlayerKind::Wave;
        else if (dynamic_cast<SoundPlayerDSHOW*>(player))
            manager = media::asPlayer(player)->getContentType()->toUtf8() == "audio/amr" ? MediaPlayerKind::Amr : MediaPlayerKind::Midi;
        else
            EXPECT_NE(dynamic_cast<SoundPlayerDUMMY*>(player), nullptr);
        EXPECT_EQ(mediaTypePlayer(std::string_view(text)), manager);
        if (auto* p = media::asPlayer(player))
            p->close();
    }
}

// A null protocol asks for every content type: exactly three, in this order. audio/ogg is served
// only through "file".
TEST_F(SoundTest, SupportedTypesAndProtocols)
{
    ObjectArray* types = javax_microedition_media_Manager::getSupportedContentTypes(nullptr);
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->length, 3);
    EXPECT_EQ(static_cast<String*>(types->get(0))->toUtf8(), "audio/x-wav");
    EXPECT_EQ(static_cast<String*>(types->get(1))->toUtf8(), "audio/ogg");
    EXPECT_EQ(static_cast<String*>(types->get(2))->toUtf8(), "audio/midi");
    ObjectArray* protocols = javax_microedition_media_Manager::getSupportedProtocols(tolv::newString("audio/ogg"));
    ASSERT_EQ(protocols->length, 1);
    EXPECT_EQ(static_cast<String*>(protocols->get(0))->toUtf8(), "file");
}

TEST_F(SoundTest, InterfacesAndControlsOfTheWaveAndTheSilentPlayer)
{
    // A WAVE player created from no bytes is enough here, because interfaces and controls don't
    // depend on the file.
    Object* players[] = { SoundPlayerWAVE::create(nullptr, 0), SoundPlayerDUMMY::create() };
    for (Object* player : players) {
        for (int32_t id : { 94, 97, 100, 101, 102 })
            EXPECT_NE(player->castInterface(id), nullptr) << id;
        for (int32_t id : { 0, 46, 93, 98 })
            EXPECT_EQ(player->castInterface(id), nullptr) << id;
        // objectOf undoes asInterface: the VolumeControl view leads back to the very same object.
        EXPECT_EQ(tolv::objectOf(tolv::asInterface<javax_microedition_media_control_VolumeControl>(player)), player);
        auto* controls = tolv::asInterface<javax_microedition_media_Controllable>(player);
        struct Name {
            const char* name;
            bool found;
        };
        // A name that begins a control's name, case aside, names it.
        const Name names[] = { { "VolumeControl", true }, { "volumecontrol", true }, { "RateControl", true },
                               { "TempoControl", true },  { "Volume", true },        { "rate", true },
                               { "", true },              { "MIDIControl", false },  { "VolumeControls", false },
                               { "Control", false } };
        // Each control that is found resolves to the player object itself, since the player
        // implements its controls directly.
        for (const Name& n : names)
            EXPECT_EQ(controls->getControl(tolv::newString(n.name)), n.found ? player : nullptr) << n.name;
        // A null name finds nothing, while the empty name matches the first control.
        EXPECT_EQ(controls->getControl(nullptr), nullptr);
        // getControls gives null rather than an array.
        EXPECT_EQ(controls->getControls(), nullptr);
        media::asPlayer(player)->close();
    }
}

// Each step calls a Player method through a member pointer and checks the state the silent player
// then reports.
TEST_F(SoundTest, TheSilentPlayerOnlyKeepsAState)
{
    SoundPlayerDUMMY* silent = SoundPlayerDUMMY::create();
    javax_microedition_media_Player* p = media::asPlayer(silent);
    EXPECT_EQ(p->getState(), 100);
    struct Step {
        void (javax_microedition_media_Player::*operation)();
        int32_t state;
    };
    // The states show that each operation simply writes its own state: realize from prefetched
    // drops the player to 200, and a start after close reaches 400 again.
    const Step steps[] = {
        { &javax_microedition_media_Player::start, 400 },   { &javax_microedition_media_Player::stop, 300 },
        { &javax_microedition_media_Player::deallocate, 200 }, { &javax_microedition_media_Player::prefetch, 300 },
        { &javax_microedition_media_Player::realize, 200 }, { &javax_microedition_media_Player::close, 0 },
        { &javax_microedition_media_Player::start, 400 }, // no state is checked, not even closed
    };
    for (const Step& s : steps) {
        (p->*s.operation)();
        EXPECT_EQ(p->getState(), s.state);
    }
    // Every getter that would need sound answers -1; the setters answer 0 or -1 whatever their
    // argument.
    EXPECT_EQ(p->getDuration(), -1);
    EXPECT_EQ(p->getMediaTime(), -1);
    EXPECT_EQ(p->setMediaTime(10), -1);
    EXPECT_EQ(p->getContentType()->toUtf8(), "audio/dummy");
    // The silent player's controls answer the same way: levels and tempo read -1, and setting them
    // returns 0.
    auto* volume = tolv::asInterface<javax_microedition_media_control_VolumeControl>(silent);
    EXPECT_EQ(volume->getLevel(), -1);
    EXPECT_EQ(volume->setLevel(50), 0);
    EXPECT_FALSE(volume->isMuted());
    auto* tempo = tolv::asInterface<javax_microedition_media_control_TempoControl>(silent);
    EXPECT_EQ(tempo->getTempo(), -1);
    EXPECT_EQ(tempo->setRate(100000), 0);
}
