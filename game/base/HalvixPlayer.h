#pragma once
// HalvixPlayer: the sound command queue between the game and the media players. Game code
// queues small commands per channel (0 music, 1 effects); once per frame, at the end of the
// state machine's step, update() carries them out. Each channel owns at most one player at a
// time, made from a numbered sound slot's bytes when the channel prepares that sound. All state
// is static.
//
// Commands are five ints {kind, a, b, c, d}:
//   0 cancelled   1 prepare {sound, priority}   2 free   3 play {sound, priority, volume, loops}
//   4 stop        5 pause                       6 resume
// A smaller priority number is more important. Queueing a command cancels the pending ones of
// the same kind on that channel, except an older prepare or play of a more important sound.
//
// The effects channel keeps the player it makes for a sound slot, as a device game keeps its
// effects ready: freeing the channel stops and deallocates that player and puts it back to the
// start of its sound, but does not close it, and the next prepare of the sound takes it again
// (from its beginning, as a new player would play it), so an effect that starts during a race
// allocates nothing. keepPlayer makes a slot's player ahead of its first play (the level load
// does so for the race's effects and for the finish music); the music channel takes a slot's
// kept player too, and leaves it kept when it frees it. New bytes for the slot, or none, drop
// its kept player.
//
// Channel states: 0 free (no player), 1 stopped (prepared or ended), 2 playing, 3 paused. The
// queue learns that a sound ended only by asking its player, on a frame in which the channel
// has a command pending.
//
// Each channel's ring holds 16 pending commands. When a 17th arrives the cancelled entries are
// squeezed out first; if all 16 are live the oldest is dropped (and logged). No command is ever
// carried out twice.
//
// Threads: the game thread queues and updates; stopAll also comes from the main thread when the
// program is paused. One recursive lock guards the rings, the channel tables and every player
// call made from here, so the two never interleave; a thread that must wait for it waits in a
// safe region, so a collection started by the lock's holder can proceed. Lock order: this lock,
// then the players' own (the mixer's). Player callbacks never take it.

#include "runtime/Arrays.h"
#include "runtime/Interfaces.h"
#include "runtime/Object.h"
#include "runtime/Statics.h"

#include <cstdint>
#include <functional>

class HalvixPlayer final : public Object, public java_lang_Runnable {
public:
    static constexpr int32_t kClassId = 124;
    static constexpr int32_t kRingSlots = 16;
    static constexpr int32_t kCommandInts = 5;
    static constexpr int32_t kEffectsChannel = 1;

    enum Kind : int32_t { Cancelled = 0, Prepare = 1, Free = 2, Play = 3, Stop = 4, Pause = 5, Resume = 6 };
    enum ChannelState : int32_t { ChannelFree = 0, ChannelStopped = 1, ChannelPlaying = 2, ChannelPaused = 3 };

    static tolv::Static<bool> enabled;
    static tolv::Static<int32_t> channelCount;
    static tolv::Static<int32_t> masterVolume;
    static tolv::Static<int32_t> soundCount;
    // byte[] per sound slot, and the index of each sound's media type in the string table.
    static tolv::Static<ObjectArray*> soundData;
    static tolv::Static<IntArray*> soundTypes;
    // Per channel.
    static tolv::Static<ObjectArray*> players;
    static tolv::Static<IntArray*> currentSound;
    static tolv::Static<IntArray*> channelPriority;
    static tolv::Static<IntArray*> channelState;
    static tolv::Static<IntArray*> channelVolume;
    static tolv::Static<IntArray*> channelLoops;
    // Per sound slot: the kept player of that sound, or null.
    static tolv::Static<ObjectArray*> keptPlayers;
    // kRingSlots commands of kCommandInts per channel; slot s of channel ch at
    // (ch * kRingSlots + s) * kCommandInts.
    static tolv::Static<IntArray*> commands;
    static tolv::Static<IntArray*> ringHead;
    static tolv::Static<IntArray*> ringCount;
    // A popped command in 0..4 and, in 5, the channel's pending count before the pop.
    static tolv::Static<IntArray*> scratch;
    static tolv::Static<bool> runFlag;

    // The class's static initialiser: two channels.
    static void staticInit();

    static void init(int32_t soundCount);
    static void setMasterVolume(int32_t volume);
    static void setSoundData(ByteArray* data, int32_t type, int32_t slot, int32_t unused);
    static void freeSoundData(int32_t slot);
    // Makes the slot's kept player now, unless it has one or the slot has no bytes: realized,
    // and prefetched once so that its first start readies nothing.
    static void keepPlayer(int32_t slot);

    static void queueCommand(int32_t channel, int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d);
    static void sendCommand(int32_t channel, int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d);
    static void postCommand(int32_t channel, int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d);
    static void queueSimpleCommand(int32_t channel, int32_t kind);
    static void requestPrepare(int32_t channel, int32_t soundId, int32_t priority);
    static void requestPlay(int32_t channel, int32_t soundId, int32_t loops, int32_t volume, int32_t priority);
    static void requestFree(int32_t channel);
    static void requestStop(int32_t channel);
    static void requestPause(int32_t channel);
    static void requestResume(int32_t channel);

    static void update();
    static void updateNow();
    // A stop on every channel, carried out at once (on the calling thread).
    static void stopAll();
    static void stopAllNow();
    static void stopAllSounds();
    static void popCommand(int32_t channel, IntArray* out);
    static void fetchCommand(int32_t channel, IntArray* out);
    static void takeCommand(int32_t channel, IntArray* out);

    // The command bodies; update() calls them (and play calls prepare).
    static void prepare(int32_t channel, int32_t soundId, int32_t priority);
    static void play(int32_t channel, int32_t soundId, int32_t priority, int32_t loops, int32_t volume);
    static void stop(int32_t channel);
    static void pause(int32_t channel);
    static void resume(int32_t channel);
    static void free(int32_t channel);

    static bool isPlaying(int32_t channel);
    static int32_t getCurrentSound(int32_t channel);

    // Repeats update() every 40 ms while runFlag is set (nothing sets it).
    void run() override;
    void* castInterface(int32_t interfaceId) override;

    // A probe for tests and diagnostics: sees every command update() carries out (channel and
    // the five ints), before it runs. Not a Java value; set it only while nothing plays. Only
    // tests set it; the game never does.
    using CommandObserver = std::function<void(int32_t channel, const int32_t* command)>;
    static void setCommandObserver(CommandObserver observer);
    // The same probe for queueCommand: sees every command as it enters its channel's ring, also
    // those that a later command cancels or that a paused game never carries out.
    static void setQueueObserver(CommandObserver observer);
};
