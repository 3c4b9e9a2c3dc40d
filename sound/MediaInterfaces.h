#pragma once
// The interfaces of the media API that the players implement. Each is a secondary base of a
// player class, so its method-table pointer is the interface word inside the player; the
// player's castInterface answers with it. Slots are in the order the interfaces define.
//
// getControl returns the player object itself as the Control; the caller casts it with
// castInterface. getControls returns null on every player.

#include "runtime/Object.h"

#include <cstdint>

class ObjectArray;
class String;

class javax_microedition_media_Controllable {
public:
    static constexpr int32_t kInterfaceId = 94;
    virtual Object* getControl(String* name) = 0;
    virtual ObjectArray* getControls() = 0;
};

class javax_microedition_media_Player {
public:
    static constexpr int32_t kInterfaceId = 97;
    // States as players store and report them.
    static constexpr int32_t CLOSED = 0;
    static constexpr int32_t UNREALIZED = 100;
    static constexpr int32_t REALIZED = 200;
    static constexpr int32_t PREFETCHED = 300;
    static constexpr int32_t STARTED = 400;

    virtual Object* getControl(String* name) = 0;
    virtual ObjectArray* getControls() = 0;
    virtual void realize() = 0;
    virtual void prefetch() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void deallocate() = 0;
    virtual void close() = 0;
    virtual int64_t setMediaTime(int64_t now) = 0;
    virtual int64_t getMediaTime() = 0;
    virtual int32_t getState() = 0;
    virtual int64_t getDuration() = 0;
    virtual String* getContentType() = 0;
    virtual void setLoopCount(int32_t count) = 0;
};

class javax_microedition_media_control_VolumeControl {
public:
    static constexpr int32_t kInterfaceId = 102;
    virtual int32_t getLevel() = 0;
    virtual bool isMuted() = 0;
    virtual int32_t setLevel(int32_t level) = 0;
    virtual void setMute(bool mute) = 0;
};

class javax_microedition_media_control_RateControl {
public:
    static constexpr int32_t kInterfaceId = 100;
    virtual int32_t getMinRate() = 0;
    virtual int32_t getMaxRate() = 0;
    virtual int32_t getRate() = 0;
    virtual int32_t setRate(int32_t rate) = 0;
};

class javax_microedition_media_control_TempoControl {
public:
    static constexpr int32_t kInterfaceId = 101;
    virtual int32_t getMinRate() = 0;
    virtual int32_t getMaxRate() = 0;
    virtual int32_t getRate() = 0;
    virtual int32_t setRate(int32_t rate) = 0;
    virtual int32_t setTempo(int32_t tempo) = 0;
    virtual int32_t getTempo() = 0;
};

// The five interfaces of the WAVE, Ogg and silent players, as one base: Player (which also
// serves as Controllable's getControl and getControls), VolumeControl, RateControl and
// TempoControl. castInterface maps the interface ids to these subobjects.
class FullMediaPlayer : public Object,
                        public javax_microedition_media_Player,
                        public javax_microedition_media_Controllable,
                        public javax_microedition_media_control_VolumeControl,
                        public javax_microedition_media_control_TempoControl,
                        public javax_microedition_media_control_RateControl {
public:
    void* castInterface(int32_t interfaceId) override;
    // The player itself for a name that begins "VolumeControl", "RateControl" or "TempoControl"
    // (ASCII case ignored: "Volume" and "" name a control too); null for a null or other name.
    Object* getControl(String* name) override;
    ObjectArray* getControls() override { return nullptr; }
};

namespace media {

// The Player interface of a player object (interface id 97), or null.
inline javax_microedition_media_Player* asPlayer(Object* object)
{
    return tolv::asInterface<javax_microedition_media_Player>(object);
}

}
