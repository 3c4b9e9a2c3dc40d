#pragma once
// The silent player: it only keeps a state, changed by each operation without any check of the
// current one, and plays nothing. The media Manager hands it out for data it cannot play, so a
// sound that cannot be played still behaves as a player. Its objects carry class id 0.

#include "sound/MediaInterfaces.h"

class SoundPlayerDUMMY final : public FullMediaPlayer {
public:
    // A new silent player in state 100, or null when the heap is exhausted.
    static SoundPlayerDUMMY* create();

    void realize() override { m_state = REALIZED; }
    void prefetch() override { m_state = PREFETCHED; }
    void start() override { m_state = STARTED; }
    void stop() override { m_state = PREFETCHED; }
    void deallocate() override { m_state = REALIZED; }
    void close() override { m_state = CLOSED; }
    int64_t setMediaTime(int64_t) override { return -1; }
    int64_t getMediaTime() override { return -1; }
    int32_t getState() override { return m_state; }
    int64_t getDuration() override { return -1; }
    String* getContentType() override;
    void setLoopCount(int32_t) override { }

    int32_t getLevel() override { return -1; }
    bool isMuted() override { return false; }
    int32_t setLevel(int32_t) override { return 0; }
    void setMute(bool) override { }

    int32_t getMinRate() override { return 0; }
    int32_t getMaxRate() override { return 0; }
    int32_t getRate() override { return 0; }
    int32_t setRate(int32_t) override { return 0; }
    int32_t setTempo(int32_t) override { return -1; }
    int32_t getTempo() override { return -1; }

    void release() override { close(); }

private:
    int32_t m_state;
};
