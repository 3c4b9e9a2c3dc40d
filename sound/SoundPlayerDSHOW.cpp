/*
 * Drives a media graph built from an in-memory copy of the sound. create copies the bytes and the
 * content type, and buildGraph renders them with an extension taken from the subtype. The state
 * methods keep a stored state beside the graph's own and mostly consult the graph for answers. A
 * loop thread, owned through m_loop, shares the graph pointer and a cancel flag with the player.
 * endLoopThread is the one place that thread is cancelled and joined, and close calls it before
 * deleting the graph.
 */
#include "sound/SoundPlayerDSHOW.h"

#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"
#include "wince/MediaGraph.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

using namespace wince;

namespace {

// The play count a negative loop count stands for; runLoop rewinds at most one fewer times than
// this.
constexpr int32_t kEndlessPlays = 100000;
// How long one getEvent wait lasts before the loop thread looks at its cancel flag again.
constexpr uint32_t kEventWaitMs = 100;

// Level to hundredths of a decibel, clamped to -10,000..0: 50 gives 2000 x log10(0.5) = -602, 10
// gives -2,000 and 1 gives -4,000.
long levelToVolume(int32_t level)
{
    if (level <= 0)
        return -10000;
    if (level >= 100)
        return 0;
    return std::lround(2000.0 * std::log10(level / 100.0));
}

// Inverse of levelToVolume, rounded: -602 gives 100 x 10^(-0.301), about 50, and 0 gives 100;
// anything at or below -10,000 is level 0.
int32_t volumeToLevel(long volume)
{
    if (volume <= -10000)
        return 0;
    return static_cast<int32_t>(std::lround(100.0 * std::pow(10.0, volume / 2000.0)));
}

// Whole-string match with case folded by std::tolower; a prefix alone fails because both strings
// must end together, so "x-wa" does not match "x-wav".
bool equalsIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

}

// The loop thread and what it shares with the player. The player owns it and joins the thread
// before it is destroyed.
struct SoundPlayerDSHOW::LoopThread {
    std::thread thread;
    // Set by endLoopThread; runLoop checks it each turn and passes it to getEvent so a wait can
    // end early.
    std::atomic<bool> cancel { false };
    // Set by runLoop as its last step, after default handling is given back, so a true value means
    // the thread only needs joining.
    std::atomic<bool> finished { false };
};

// Raised by create only; nothing here lowers it.
std::atomic<int32_t> SoundPlayerDSHOW::s_fileCounter { 0 };

SoundPlayerDSHOW* SoundPlayerDSHOW::create(const uint8_t* bytes, int32_t size, const char* contentType)
{
    SoundPlayerDSHOW* player = tolv::allocObject<SoundPlayerDSHOW>(javax_microedition_media_Player::kInterfaceId);
    if (!player)
        return nullptr;
    player->m_state = UNREALIZED;
    // The level is the last one setLevel was given; none yet. The graph itself starts at full
    // volume and keeps it until a level or mute is put to it.
    player->m_level = 0;
    // Counted before any allocation, so a player whose copies fail still counts.
    ++s_fileCounter;
    const char* type = contentType ? contentType : "";
    player->m_contentType = static_cast<char*>(std::malloc(std::strlen(type) + 1));
    // When this copy fails the type stays null and getContentType answers an empty string.
    if (player->m_contentType)
        std::strcpy(player->m_contentType, type);
    player->m_fileExtension = extensionFor(type);
    // The bytes stay in memory for the graph; nothing is written to a file.
    if (size > 0 && bytes) {
        player->m_bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
        if (player->m_bytes) {
            std::memcpy(player->m_bytes, bytes, static_cast<size_t>(size));
            player->m_size = static_cast<uint32_t>(size);
        }
    }
    return player;
}

int32_t SoundPlayerDSHOW::fileCounter()
{
    return s_fileCounter.load();
}

const char* SoundPlayerDSHOW::extensionFor(const char* contentType)
{
    // The subtype is the text after the first slash, or the whole type when there is none:
    // "audio/MIDI" gives "MIDI", which matches "midi" and yields "mid"; "audio/x-wav; rate=8000"
    // matches no row and yields "NULL".
    const char* slash = std::strchr(contentType, '/');
    const char* subtype = slash ? slash + 1 : contentType;
    static const char* const kTable[][2] = { { "x-wav", "wav" }, { "midi", "mid" }, { "amr", "amr" }, { "mpeg", "mp3" }, { "aac", "aac" } };
    for (const auto& row : kTable) {
        if (equalsIgnoringCase(subtype, row[0]))
            return row[1];
    }
    return "NULL";
}

int32_t SoundPlayerDSHOW::buildGraph()
{
    // An existing graph is reused, so a second call renders into the same graph.
    if (!m_graph)
        m_graph = new (std::nothrow) MediaGraph;
    // The extension tells the graph which format the in-memory bytes hold.
    if (!m_graph || m_graph->renderBytes(m_bytes, m_size, m_fileExtension) != S_OK) {
        tolv::log("ERROR - Could not construct a filter graph that will play the specified file.\n");
        return 0;
    }
    return 1;
}

void* SoundPlayerDSHOW::castInterface(int32_t interfaceId)
{
    // Controllable and Player both resolve to the Player base; any other id gets null.
    switch (interfaceId) {
    case javax_microedition_media_Controllable::kInterfaceId:
    case javax_microedition_media_Player::kInterfaceId:
        return static_cast<javax_microedition_media_Player*>(this);
    case javax_microedition_media_control_VolumeControl::kInterfaceId:
        return static_cast<javax_microedition_media_control_VolumeControl*>(this);
    default:
        return nullptr;
    }
}

Object* SoundPlayerDSHOW::getControl(String* name)
{
    // A name that begins "VolumeControl", case aside ("Volume" too).
    return name && name->equalsIgnoreCaseNarrow("VolumeControl") ? this : nullptr;
}

bool SoundPlayerDSHOW::loopThreadRunning() const
{
    // A thread that has set finished counts as not running even before it is joined.
    return m_loop && !m_loop->finished.load();
}

void SoundPlayerDSHOW::endLoopThread()
{
    if (!m_loop)
        return;
    // The flag is set before the wake, so the woken thread finds it set and leaves its loop.
    m_loop->cancel = true;
    if (m_graph)
        m_graph->wakeWaiters();
    // Joined before the LoopThread is deleted, since the thread still reads its flags until it
    // returns.
    if (m_loop->thread.joinable())
        m_loop->thread.join();
    delete m_loop;
    m_loop = nullptr;
}

void SoundPlayerDSHOW::realize()
{
    // Only the stored state changes; the graph is built by buildGraph, not here.
    m_state = REALIZED;
}

void SoundPlayerDSHOW::prefetch()
{
    // Any state other than 200, 300 included, passes through realize first, so prefetch always
    // ends at 300.
    if (m_state != REALIZED)
        realize();
    m_state = PREFETCHED;
}

void SoundPlayerDSHOW::start()
{
    // From 500 or 600 this goes through prefetch, so a paused or stopped player resumes through
    // start.
    if (m_state != PREFETCHED)
        prefetch();
    const int64_t position = getMediaTime();
    const int64_t duration = getDuration();
    // A stream at or past its end is rewound first: position 5,000,000 with duration 5,000,000
    // restarts from 0.
    if (position >= duration)
        setMediaTime(0);
    if (!m_graph || m_graph->run() != S_OK) {
        tolv::log("ERROR - Could not switch filter graph to running state.\n");
        return;
    }
    m_state = STARTED;
}

void SoundPlayerDSHOW::stop()
{
    // Only 300 and 400 can stop; from 500 or 600 nothing happens, the loop thread included.
    if (m_state != PREFETCHED && m_state != STARTED)
        return;
    // The loop thread ends first, so it cannot run the graph again after the stop.
    endLoopThread();
    if (!m_graph || m_graph->stop() != S_OK) {
        tolv::log("ERROR - Could not switch filter graph to stopped state.\n");
        return;
    }
    // The loop thread stays ended even when the graph refuses to stop and the state is kept.
    m_state = kStopped;
}

void SoundPlayerDSHOW::pause()
{
    if (m_state != PREFETCHED && m_state != STARTED)
        return;
    // The loop thread is left running here.
    if (!m_graph || m_graph->pause() != S_OK) {
        tolv::log("ERROR - Could not pause all the filters in the filter graph.\n");
        return;
    }
    m_state = kPaused;
}

void SoundPlayerDSHOW::close()
{
    // A second close does nothing.
    if (m_state == CLOSED)
        return;
    // The thread holds the graph pointer, so it is joined before the graph is deleted.
    endLoopThread();
    delete m_graph;
    m_graph = nullptr;
    std::free(m_bytes);
    m_bytes = nullptr;
    m_size = 0;
    // The content type stays: getContentType answers in every state, closed included.
    m_state = CLOSED;
}

void SoundPlayerDSHOW::release()
{
    // close returns early for a closed player, so a release after close only frees the type.
    close();
    std::free(m_contentType);
    m_contentType = nullptr;
}

int64_t SoundPlayerDSHOW::setMediaTime(int64_t now)
{
    // Below 200, closed (0) included, no graph is asked.
    if (m_state < REALIZED)
        return -1;
    int64_t stopAt = 0;
    // The graph is paused first and its stop position kept, so only the start of the range moves;
    // the first failing step leaves the rest undone.
    if (!m_graph || m_graph->pause() != S_OK || m_graph->getStopPosition(stopAt) != S_OK || m_graph->setPositions(now, stopAt) != S_OK) {
        tolv::log("ERROR - Could not set needed position of the media stream.\n");
        return -1;
    }
    // The graph's answer is the end of the range it now plays, not the position asked for.
    return stopAt;
}

int64_t SoundPlayerDSHOW::getMediaTime()
{
    if (m_state < REALIZED)
        return 0;
    int64_t position = 0;
    if (!m_graph || m_graph->getCurrentPosition(position) != S_OK) {
        tolv::log("ERROR - Could not return current position of the media stream.\n");
        return 0;
    }
    return position;
}

int32_t SoundPlayerDSHOW::getState()
{
    if (m_state < REALIZED)
        return 0;
    FilterState state = FilterState::Stopped;
    if (!m_graph || m_graph->getState(state) != S_OK)
        return 0;
    // A paused or stopped graph reports 0 whatever the stored state, so 500 and 600 are never
    // reported.
    if (state != FilterState::Running)
        return 0;
    const int64_t position = getMediaTime();
    const int64_t duration = getDuration();
    // A graph still running at the end of the stream also reports 0: position 3,000 with duration
    // 3,000 gives 0.
    return position < duration ? m_state : 0;
}

int64_t SoundPlayerDSHOW::getDuration()
{
    if (m_state < REALIZED)
        return 0;
    int64_t duration = 0;
    if (!m_graph || m_graph->getDuration(duration) != S_OK) {
        tolv::log("ERROR - Could not return stream duration.\n");
        return 0;
    }
    return duration;
}

String* SoundPlayerDSHOW::getContentType()
{
    return tolv::newString(m_contentType ? m_contentType : "");
}

void SoundPlayerDSHOW::setLoopCount(int32_t count)
{
    // 0 and 1 start no thread; one play is what start alone gives.
    if (count == 0 || count == 1)
        return;
    // -1 gives 100,000 plays; 3 gives 3.
    const int32_t plays = count < 0 ? kEndlessPlays : count;
    // Puts the stored state to 200 whatever it was.
    realize();
    // The result is ignored: with no graph, or with a loop thread already running, the count has
    // no effect.
    startLoopThread(m_graph, plays);
}

bool SoundPlayerDSHOW::isTransitionAllowed(int32_t target) const
{
    switch (target) {
    case PREFETCHED:
        return m_state == REALIZED;
    case STARTED:
        return m_state == PREFETCHED;
    case kPaused:
    case kStopped:
        return m_state == PREFETCHED || m_state == STARTED;
    default:
        return false;
    }
}

int32_t SoundPlayerDSHOW::getFilterState()
{
    if (m_state < REALIZED)
        return 0;
    FilterState state = FilterState::Stopped;
    if (!m_graph || m_graph->getState(state) != S_OK)
        return 0;
    return static_cast<int32_t>(state);
}

bool SoundPlayerDSHOW::startLoopThread(MediaGraph* graph, int32_t plays)
{
    // A thread that has run out is joined before a new one starts.
    if (m_loop && m_loop->finished)
        endLoopThread();
    // A thread still running keeps its own count and the new one is refused.
    if (m_loop || !graph)
        return false;
    auto* loop = new (std::nothrow) LoopThread;
    if (!loop)
        return false;
    try {
        // The thread gets raw pointers to the graph and the LoopThread; endLoopThread joins it
        // before the LoopThread is deleted, and close calls endLoopThread before deleting the
        // graph.
        loop->thread = std::thread([graph, loop, plays] { runLoop(graph, loop, plays); });
    } catch (const std::exception&) {
        // No thread (no memory or no thread left): the stream plays once.
        tolv::log("SoundPlayerDSHOW: the loop thread cannot be started; the sound plays once");
        delete loop;
        return false;
    }
    m_loop = loop;
    return true;
}

void SoundPlayerDSHOW::runLoop(MediaGraph* graph, LoopThread* loop, int32_t plays)
{
    int32_t remaining = plays;
    // EC_COMPLETE is taken from the graph's default handling while the thread runs, so each end of
    // stream reaches getEvent; it is given back on every way out of the loop.
    graph->cancelDefaultHandling(EC_COMPLETE);
    // The first play is the one start began, so plays - 1 rewinds happen: 3 plays rewind twice.
    while (remaining > 1 && !loop->cancel) {
        long code = 0;
        const HRESULT hr = graph->getEvent(code, kEventWaitMs, &loop->cancel);
        // The wait was cut short through the cancel flag.
        if (hr == E_ABORT)
            break;
        // No event within 100 ms; the loop condition checks the flag again.
        if (hr == VFW_E_TIMEOUT)
            continue;
        if (hr != S_OK) {
            // A short pause keeps a failing getEvent from spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            tolv::log("ERROR - Could not get event.\n");
            continue;
        }
        if (code != EC_COMPLETE)
            continue;
        int64_t stopAt = 0;
        if (graph->pause() != S_OK || graph->getStopPosition(stopAt) != S_OK || graph->setPositions(0, stopAt) != S_OK) {
            tolv::log("ERROR - Could not rewind the stream.\n");
            break;
        }
        // A cancel that came during the rewind stops the loop before the graph runs again.
        if (loop->cancel)
            break;
        graph->run();
        --remaining;
    }
    graph->restoreDefaultHandling(EC_COMPLETE);
    loop->finished = true;
}

int32_t SoundPlayerDSHOW::getLevel()
{
    // The level comes from the graph's volume, not from m_level: before any setLevel the graph is
    // at 0 and this answers 100.
    if (m_state < REALIZED)
        return 0;
    long volume = 0;
    if (!m_graph || m_graph->getVolume(volume) != S_OK) {
        tolv::log("ERROR - Could not retrieve volume level.\n");
        return 0;
    }
    return volumeToLevel(volume);
}

bool SoundPlayerDSHOW::isMuted()
{
    if (m_state < REALIZED)
        return false;
    long volume = 0;
    // Any volume at or below -10,000 counts as muted, so after setLevel(0) this also answers true.
    return m_graph && m_graph->getVolume(volume) == S_OK && volume <= -10000;
}

int32_t SoundPlayerDSHOW::setLevel(int32_t level)
{
    if (m_state < REALIZED)
        return -1;
    const int32_t before = m_level;
    // The level is stored before the graph is asked, so it stays stored even when putVolume fails;
    // values outside 0..100 are stored as given and clamped only in the volume.
    m_level = level;
    if (!m_graph || m_graph->putVolume(levelToVolume(level)) != S_OK) {
        tolv::log("ERROR - Could not set volume level.\n");
        return -1;
    }
    // The answer is the previously stored level, 0 before the first call, not the graph's current
    // volume.
    return before;
}

void SoundPlayerDSHOW::setMute(bool mute)
{
    if (m_state < REALIZED)
        return;
    if (!m_graph || m_graph->putVolume(mute ? -10000 : levelToVolume(m_level)) != S_OK)
        tolv::log("ERROR - Could not set volume level.\n");
}
