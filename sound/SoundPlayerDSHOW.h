#pragma once
// The media-graph player: MIDI and AMR sounds (and whatever else the graph can render) played by
// a media graph (wince/MediaGraph.h) built from the sound's bytes, with its own thread for
// looping. Its states are 0, 100, 200, 300, 400, 500 (paused) and 600 (stopped); what getState
// reports is 0 below 200 and whenever the graph is not running or has reached the end of the
// stream.
//
// Looping: setLoopCount(n) with n > 1 (or n < 0: 100,000 plays) starts a loop thread that waits
// for the end of the stream, rewinds and runs the graph again until the count is spent. The
// thread waits with a time-out and a cancel flag; stop and close set the flag, wake it and join
// it before they touch the graph, so no run can follow a stop.
//
// Volume: levels 0..100 map to hundredths of a decibel, 2,000 x log10(level / 100), 0 being
// silence (-10,000); mute is silence and unmute puts back the stored level. The stored level
// is the last one setLevel was given, 0 before the first; the graph plays at full volume until
// setLevel or setMute puts a volume to it, so a player never given a level is not silent (an
// unmute before any setLevel puts back level 0, silence).
//
// A graph that cannot be built (an unknown format, a MIDI file without a soundfont) leaves a
// usable, silent player.

#include "sound/MediaInterfaces.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace wince {
class MediaGraph;
}

class SoundPlayerDSHOW final : public Object,
                               public javax_microedition_media_Player,
                               public javax_microedition_media_control_VolumeControl {
public:
    static constexpr int32_t kPaused = 500;
    static constexpr int32_t kStopped = 600;

    // A new player for the bytes of the content type (class id 97), its graph not yet built; null
    // when the heap is exhausted.
    static SoundPlayerDSHOW* create(const uint8_t* bytes, int32_t size, const char* contentType);
    // Players made so far (one up per construction, never down).
    static int32_t fileCounter();
    // The file extension the graph renders the content type's subtype as.
    static const char* extensionFor(const char* contentType);

    // Builds the graph from the bytes; 1, or 0 after the log line of the failing step.
    int32_t buildGraph();

    void* castInterface(int32_t interfaceId) override;
    // Closes the player, then frees what close keeps (the content type).
    void release() override;

    Object* getControl(String* name) override;
    ObjectArray* getControls() override { return nullptr; }
    void realize() override;
    void prefetch() override;
    void start() override;
    void stop() override;
    void deallocate() override { }
    void close() override;
    int64_t setMediaTime(int64_t now) override;
    int64_t getMediaTime() override;
    int32_t getState() override;
    int64_t getDuration() override;
    String* getContentType() override;
    void setLoopCount(int32_t count) override;

    int32_t getLevel() override;
    bool isMuted() override;
    int32_t setLevel(int32_t level) override;
    void setMute(bool mute) override;

    // Offered, not called by the game.
    void pause();
    // Whether the player may go from its stored state to `target`: 300 from 200, 400 from 300,
    // 500 and 600 from 300 or 400; any other target is refused.
    bool isTransitionAllowed(int32_t target) const;
    // The graph's own state (0 stopped, 1 paused, 2 running), asked with a 100 ms time-out;
    // 0 below 200 or when the graph cannot say.
    int32_t getFilterState();
    // Starts a loop thread over `graph` that plays the stream `plays` times in all, when none
    // runs; false when one runs already, there is no graph or the thread cannot be made.
    bool startLoopThread(wince::MediaGraph* graph, int32_t plays);
    // Ends a running loop thread and waits for it; nothing when none runs.
    void endLoopThread();

    // For tests: the stored state, and whether a loop thread runs.
    int32_t storedState() const { return m_state; }
    bool loopThreadRunning() const;
    wince::MediaGraph* graph() const { return m_graph; }

private:
    struct LoopThread;
    // The loop thread's body: waits for each end of the stream, rewinds and runs the graph
    // again until `plays` plays are done or the thread is cancelled.
    static void runLoop(wince::MediaGraph* graph, LoopThread* loop, int32_t plays);

    uint8_t* m_bytes;
    uint32_t m_size;
    char* m_contentType;
    const char* m_fileExtension;
    int32_t m_state;
    int32_t m_level;
    wince::MediaGraph* m_graph;
    LoopThread* m_loop;
};
