/*
 * Plays sounds on a fixed number of channels through media Players, with requests passed as
 * five-int commands through one ring buffer per channel. Request methods queue commands under one
 * recursive lock. update, run every 40 ms by run or called directly, pops each channel's commands
 * in order and drives that channel's Player through prepare, play, stop, pause, resume and free.
 * The channels share per-slot sound state: the bytes and media type of each slot, and kept players
 * that either channel can reuse. staticInit must set channelCount before init sizes the arrays,
 * and queued requests do nothing unless init succeeded.
 */
#include "game/base/HalvixPlayer.h"

#include "classlib/io/ByteArrayInputStream.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/StringTable.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/Runtime.h"
#include "runtime/StaticClass.h"
#include "runtime/System.h"
#include "runtime/Thread.h"
#include "runtime/ThreadTable.h"
#include "runtime/Throwable.h"
#include "sound/Manager.h"
#include "sound/MediaInterfaces.h"

#include <mutex>

tolv::Static<bool> HalvixPlayer::enabled;
tolv::Static<int32_t> HalvixPlayer::channelCount;
tolv::Static<int32_t> HalvixPlayer::masterVolume;
tolv::Static<int32_t> HalvixPlayer::soundCount;
tolv::Static<ObjectArray*> HalvixPlayer::soundData;
tolv::Static<IntArray*> HalvixPlayer::soundTypes;
tolv::Static<ObjectArray*> HalvixPlayer::players;
// Per-channel arrays, indexed by channel: currentSound is -1 when the channel has no sound, and
// channelState holds one of the Channel states.
tolv::Static<IntArray*> HalvixPlayer::currentSound;
tolv::Static<IntArray*> HalvixPlayer::channelPriority;
tolv::Static<IntArray*> HalvixPlayer::channelState;
tolv::Static<IntArray*> HalvixPlayer::channelVolume;
tolv::Static<IntArray*> HalvixPlayer::channelLoops;
// Indexed by sound slot, not by channel.
tolv::Static<ObjectArray*> HalvixPlayer::keptPlayers;
// All channels' rings lie back to back in commands. ringHead gives each ring's oldest slot, and
// ringCount gives its number of entries, cancelled ones included.
tolv::Static<IntArray*> HalvixPlayer::commands;
tolv::Static<IntArray*> HalvixPlayer::ringHead;
tolv::Static<IntArray*> HalvixPlayer::ringCount;
// update's output buffer: ints 0 to 4 receive a popped command, and int 5 receives the ring count
// before that pop.
tolv::Static<IntArray*> HalvixPlayer::scratch;
tolv::Static<bool> HalvixPlayer::runFlag;

namespace {

// Recursive because methods called while the lock is held take it again: update calls popCommand
// and isPlaying, and stopAll calls queueCommand and update.
std::recursive_mutex& queueMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// commandObserver sees each command as update runs it; queueObserver sees each one as it is
// queued.
HalvixPlayer::CommandObserver& commandObserver()
{
    static HalvixPlayer::CommandObserver o;
    return o;
}

HalvixPlayer::CommandObserver& queueObserver()
{
    static HalvixPlayer::CommandObserver o;
    return o;
}

// Holds the queue's lock for a scope. Waiting for it is a blocking wait of a runtime thread,
// so it happens in a safe region: the holder may be collecting meanwhile.
class QueueLock {
public:
    QueueLock()
    {
        // An uncontended lock, or one this thread already holds, is taken at once without entering
        // a safe region.
        if (queueMutex().try_lock())
            return;
        tolv::Runtime* runtime = tolv::Runtime::current();
        if (runtime)
            runtime->threads().safeRegion([] { queueMutex().lock(); });
        else
            queueMutex().lock();
    }
    ~QueueLock() { queueMutex().unlock(); }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;
};

// Returns null when allocation fails; init turns that into enabled being false.
IntArray* newFilled(int32_t count, int32_t value)
{
    IntArray* array = IntArray::create(count);
    if (!array)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        array->set(i, value);
    return array;
}

// Slot s of channel c starts at (c * kRingSlots + s) * kCommandInts, because each ring is
// kRingSlots commands of kCommandInts ints and the rings of successive channels follow each other.
int32_t ringBase(int32_t channel, int32_t slot)
{
    return (channel * HalvixPlayer::kRingSlots + slot) * HalvixPlayer::kCommandInts;
}

// The channel's Player interface, or null.
javax_microedition_media_Player* playerOf(int32_t channel)
{
    ObjectArray* table = HalvixPlayer::players;
    if (!tolv::nullCheck(table))
        return nullptr;
    return media::asPlayer(table->get(channel));
}

// Returns 0 when there is no state array.
int32_t stateOf(int32_t channel)
{
    IntArray* states = HalvixPlayer::channelState;
    return tolv::nullCheck(states) ? states->get(channel) : 0;
}

void setState(int32_t channel, int32_t state)
{
    IntArray* states = HalvixPlayer::channelState;
    if (tolv::nullCheck(states))
        states->set(channel, state);
}

// Squeezes the cancelled commands out of a full ring; when none was cancelled the oldest
// command is dropped, so the new one always finds a slot and nothing runs twice.
void makeRoom(int32_t channel)
{
    IntArray* ring = HalvixPlayer::commands;
    const int32_t head = HalvixPlayer::ringHead->get(channel);
    const int32_t count = HalvixPlayer::ringCount->get(channel);
    int32_t kept[HalvixPlayer::kRingSlots][HalvixPlayer::kCommandInts];
    int32_t keptCount = 0;
    // Walks from head in queue order, so kept stays oldest first.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t base = ringBase(channel, (head + i) % HalvixPlayer::kRingSlots);
        if (ring->get(base) == HalvixPlayer::Cancelled)
            continue;
        for (int32_t k = 0; k < HalvixPlayer::kCommandInts; ++k)
            kept[keptCount][k] = ring->get(base + k);
        ++keptCount;
    }
    int32_t first = 0;
    // Only when every slot holds a live command; first = 1 then skips kept[0], the oldest.
    if (keptCount == HalvixPlayer::kRingSlots) {
        tolv::log("HalvixPlayer: channel %d holds %d commands; the oldest (kind %d) is dropped", channel, keptCount, kept[0][0]);
        first = 1;
    }
    // Survivors are rewritten from slot 0 and head is reset to 0, so the ring is no longer
    // wrapped. For example, a full ring with two cancelled commands keeps kRingSlots - 2 of them,
    // in slots 0 onward.
    for (int32_t i = first; i < keptCount; ++i) {
        const int32_t base = ringBase(channel, i - first);
        for (int32_t k = 0; k < HalvixPlayer::kCommandInts; ++k)
            ring->set(base + k, kept[i][k]);
    }
    HalvixPlayer::ringHead->set(channel, 0);
    HalvixPlayer::ringCount->set(channel, keptCount - first);
}

// Drops an Exception a player raised, with the command that raised it.
bool dropException()
{
    // Returns whether a pending Exception was caught and cleared.
    return tolv::catchPending({ tolv::exc::Exception }) != nullptr;
}

// A new player of the slot's sound, made by the media Manager from a stream over its bytes and
// its media type; null when the slot has no bytes.
Object* makePlayer(int32_t soundId)
{
    ByteArray* bytes = static_cast<ByteArray*>(HalvixPlayer::soundData->get(soundId));
    if (tolv::exceptionPending() || !bytes)
        return nullptr;
    const int32_t type = HalvixPlayer::soundTypes->get(soundId);
    java_io_ByteArrayInputStream* stream = java_io_ByteArrayInputStream::create(bytes);
    if (!stream)
        return nullptr;
    // The slot's type is a resource string id, and that string is the media type given to
    // createPlayer.
    String* mediaType = StringTable::getResourceString(type);
    return javax_microedition_media_Manager::createPlayer(stream, mediaType);
}

Object* keptPlayerOf(int32_t slot)
{
    ObjectArray* kept = HalvixPlayer::keptPlayers;
    // An out-of-range slot or a missing table gives null.
    return kept && slot >= 0 && slot < kept->count() ? kept->get(slot) : nullptr;
}

bool isKept(Object* player)
{
    ObjectArray* kept = HalvixPlayer::keptPlayers;
    for (int32_t i = 0; player && kept && i < kept->count(); ++i)
        if (kept->get(i) == player)
            return true;
    return false;
}

// The channel that holds player, or -1.
int32_t channelHolding(Object* player)
{
    // Compares by identity against each channel's player.
    for (int32_t ch = 0; player && ch < HalvixPlayer::channelCount; ++ch)
        if (HalvixPlayer::players->get(ch) == player)
            return ch;
    return -1;
}

// Forgets the slot's kept player. One that a channel still holds is closed when the channel
// frees it; any other is closed now.
void dropKeptPlayer(int32_t slot)
{
    Object* player = keptPlayerOf(slot);
    if (!player)
        return;
    // Removing the player from keptPlayers first means that a channel still holding it later takes
    // free's closing branch, since isKept then fails.
    HalvixPlayer::keptPlayers->set(slot, nullptr);
    if (channelHolding(player) >= 0)
        return;
    if (javax_microedition_media_Player* p = media::asPlayer(player)) {
        p->close();
        dropException();
    }
}

}

void HalvixPlayer::staticInit()
{
    // Must run before init, which sizes every per-channel array by this count.
    channelCount = 2;
}

void HalvixPlayer::setCommandObserver(CommandObserver o)
{
    QueueLock lock;
    commandObserver() = std::move(o);
}

void HalvixPlayer::setQueueObserver(CommandObserver o)
{
    QueueLock lock;
    queueObserver() = std::move(o);
}

// Every array starts empty: channels are Free with no sound (-1), rings are empty, and there are
// no kept players or sound bytes.
void HalvixPlayer::init(int32_t count)
{
    QueueLock lock;
    const int32_t channels = channelCount;
    players = ObjectArray::create(channels);
    currentSound = newFilled(channels, -1);
    channelPriority = newFilled(channels, 0);
    channelState = newFilled(channels, ChannelFree);
    channelVolume = newFilled(channels, 0);
    channelLoops = newFilled(channels, 0);
    ringHead = newFilled(channels, 0);
    ringCount = newFilled(channels, 0);
    commands = newFilled(kRingSlots * kCommandInts * channels, 0);
    scratch = newFilled(6, 0);
    soundCount = count;
    soundData = ObjectArray::create(ByteArray::kClassId, count);
    soundTypes = newFilled(count, 0);
    keptPlayers = ObjectArray::create(count);
    masterVolume = 100;
    // Only true when every allocation succeeded; while it is false, queueCommand, setSoundData,
    // keepPlayer and the other guarded methods return at once.
    enabled = players.get() && currentSound.get() && channelPriority.get() && channelState.get() && channelVolume.get()
        && channelLoops.get() && ringHead.get() && ringCount.get() && commands.get() && scratch.get() && soundData.get()
        && soundTypes.get() && keptPlayers.get();
}

void HalvixPlayer::setMasterVolume(int32_t volume)
{
    if (enabled)
        masterVolume = volume;
}

// The fourth argument is ignored. New bytes make the slot's kept player stale, so that player is
// dropped after the bytes and type are stored.
void HalvixPlayer::setSoundData(ByteArray* data, int32_t type, int32_t slot, int32_t)
{
    if (!enabled)
        return;
    QueueLock lock;
    soundData->set(slot, data);
    if (tolv::exceptionPending())
        return;
    soundTypes->set(slot, type);
    dropKeptPlayer(slot);
}

void HalvixPlayer::freeSoundData(int32_t slot)
{
    if (!enabled || slot < 0)
        return;
    {
        QueueLock lock;
        soundData->set(slot, nullptr);
        if (tolv::exceptionPending())
            return;
        dropKeptPlayer(slot);
    }
    // gc runs after the lock's scope ends, so other threads can use the queue during the
    // collection.
    java_lang_System::gc();
}

void HalvixPlayer::keepPlayer(int32_t slot)
{
    if (!enabled || slot < 0 || slot >= soundCount)
        return;
    QueueLock lock;
    // A slot keeps at most one player; asking again does nothing.
    if (keptPlayerOf(slot))
        return;
    Object* player = makePlayer(slot);
    if (dropException() || !player)
        return;
    // The player is stored as kept even if realizing or prefetching it then fails.
    keptPlayers->set(slot, player);
    javax_microedition_media_Player* p = media::asPlayer(player);
    if (!p)
        return;
    // Prefetched once and given back: the output device readies the sound's samples for playing
    // when it is first prefetched and keeps them, so the first play in the race readies nothing.
    // The player is left realized, as the effects channel leaves a kept player it frees.
    p->realize();
    if (dropException())
        return;
    p->prefetch();
    if (dropException())
        return;
    p->deallocate();
    dropException();
}

void HalvixPlayer::queueCommand(int32_t channel, int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d)
{
    if (!enabled)
        return;
    // An out-of-range channel raises ArrayIndexOutOfBounds with the channel as the index, and
    // nothing is queued.
    if (channel < 0 || channel >= channelCount) {
        tolv::raiseArrayIndexOutOfBounds(channel);
        return;
    }
    QueueLock lock;
    // A full ring is compacted first, so the slot computed next is free.
    if (ringCount->get(channel) == kRingSlots)
        makeRoom(channel);
    const int32_t head = ringHead->get(channel);
    const int32_t count = ringCount->get(channel);
    // The new command goes right after the last queued one, wrapping at kRingSlots.
    const int32_t slot = (head + count) % kRingSlots;
    // Newest first: a pending command of the same kind is cancelled, unless it prepares or plays
    // a more important sound.
    for (int32_t i = 1; i <= count; ++i) {
        const int32_t base = ringBase(channel, (slot - i + kRingSlots) % kRingSlots);
        if (commands->get(base) != kind)
            continue;
        // Lower priority numbers win. A pending Play of priority 1 survives a new one of priority
        // 3 because 1 < 3, while a pending one of priority 5 or 3 is cancelled. Cancelled commands
        // stay in the ring and count until they are popped or squeezed out by makeRoom.
        if ((kind == Prepare || kind == Play) && commands->get(base + 2) < b)
            continue;
        commands->set(base, Cancelled);
    }
    const int32_t base = ringBase(channel, slot);
    // Layout is kind, then a, b, c, d. For Play these are sound, priority, volume and loops; for
    // Prepare they are sound and priority.
    commands->set(base, kind);
    commands->set(base + 1, a);
    commands->set(base + 2, b);
    commands->set(base + 3, c);
    commands->set(base + 4, d);
    ringCount->set(channel, count + 1);
    // The observer gets a copy, after the ring is updated and while the lock is still held.
    if (queueObserver()) {
        const int32_t command[kCommandInts] = { kind, a, b, c, d };
        queueObserver()(channel, command);
    }
}

void HalvixPlayer::sendCommand(int32_t channel, int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d)
{
    queueCommand(channel, kind, a, b, c, d);
}

void HalvixPlayer::postCommand(int32_t channel, int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d)
{
    queueCommand(channel, kind, a, b, c, d);
}

// Free, Stop, Pause and Resume carry no data, so all four fields are -1.
void HalvixPlayer::queueSimpleCommand(int32_t channel, int32_t kind)
{
    queueCommand(channel, kind, -1, -1, -1, -1);
}

void HalvixPlayer::requestPrepare(int32_t channel, int32_t soundId, int32_t priority)
{
    // A negative sound id queues nothing.
    if (soundId >= 0)
        queueCommand(channel, Prepare, soundId, priority, -1, -1);
}

void HalvixPlayer::requestPlay(int32_t channel, int32_t soundId, int32_t loops, int32_t volume, int32_t priority)
{
    // Volume 0 queues nothing, so a sound already on the channel keeps playing.
    if (soundId >= 0 && volume != 0)
        queueCommand(channel, Play, soundId, priority, volume, loops);
}

void HalvixPlayer::requestFree(int32_t channel) { queueSimpleCommand(channel, Free); }
void HalvixPlayer::requestStop(int32_t channel) { queueSimpleCommand(channel, Stop); }
void HalvixPlayer::requestPause(int32_t channel) { queueSimpleCommand(channel, Pause); }
void HalvixPlayer::requestResume(int32_t channel) { queueSimpleCommand(channel, Resume); }

// out must hold six ints. On an empty ring only out[5] is written (as 0), and ints 0 to 4 keep the
// previous command.
void HalvixPlayer::popCommand(int32_t channel, IntArray* out)
{
    if (!tolv::nullCheck(out))
        return;
    QueueLock lock;
    const int32_t count = ringCount->get(channel);
    out->set(5, count);
    if (count <= 0)
        return;
    const int32_t head = ringHead->get(channel);
    const int32_t base = ringBase(channel, head);
    for (int32_t k = 0; k < kCommandInts; ++k)
        out->set(k, commands->get(base + k));
    // A popped slot is cleared, so a stale copy can never be read as pending again.
    commands->set(base, Cancelled);
    // The head advances modulo kRingSlots.
    ringHead->set(channel, (head + 1) % kRingSlots);
    ringCount->set(channel, count - 1);
}

void HalvixPlayer::fetchCommand(int32_t channel, IntArray* out) { popCommand(channel, out); }
void HalvixPlayer::takeCommand(int32_t channel, IntArray* out) { popCommand(channel, out); }

void HalvixPlayer::update()
{
    if (!enabled)
        return;
    QueueLock lock;
    IntArray* out = scratch;
    // Each channel's ring is drained fully before the next channel's.
    for (int32_t ch = 0; ch < channelCount; ++ch) {
        popCommand(ch, out);
        if (out->get(5) <= 0)
            continue;
        // A sound that ended on its own still reads Playing. Checking the Player first, and
        // treating an exception as stopped, lets prepare's priority gate and pause see the true
        // state.
        if (stateOf(ch) == ChannelPlaying) {
            const bool playing = isPlaying(ch);
            if (dropException() || !playing)
                setState(ch, ChannelStopped);
        }
        // out[5] counts the command just popped, so the loop runs that command and pops again
        // until a pop finds the ring empty. Cancelled commands fall to the default case and do
        // nothing.
        while (out->get(5) > 0) {
            const int32_t command[kCommandInts] = { out->get(0), out->get(1), out->get(2), out->get(3), out->get(4) };
            if (commandObserver() && command[0] != Cancelled)
                commandObserver()(ch, command);
            switch (command[0]) {
            case Prepare: prepare(ch, command[1], command[2]); break;
            case Free: free(ch); break;
            // The command holds volume at 3 and loops at 4, while play takes loops before volume,
            // so the indices are swapped here.
            case Play: play(ch, command[1], command[2], command[4], command[3]); break;
            case Stop: stop(ch); break;
            case Pause: pause(ch); break;
            case Resume: resume(ch); break;
            default: break;
            }
            // An exception from one command is dropped so the rest of the queue still runs.
            dropException();
            popCommand(ch, out);
        }
    }
}

void HalvixPlayer::updateNow() { update(); }

// Each Stop goes behind any pending commands and cancels an older pending Stop on that channel;
// update then runs at once, so earlier commands execute before the stops.
void HalvixPlayer::stopAll()
{
    QueueLock lock;
    for (int32_t ch = 0; ch < channelCount; ++ch)
        queueCommand(ch, Stop, -1, -1, -1, -1);
    update();
}

void HalvixPlayer::stopAllNow() { stopAll(); }
void HalvixPlayer::stopAllSounds() { stopAll(); }

void HalvixPlayer::prepare(int32_t channel, int32_t soundId, int32_t priority)
{
    // A sound already playing with a lower priority number keeps the channel; for example, a
    // request of priority 3 cannot displace one playing at 1.
    if (stateOf(channel) == ChannelPlaying && channelPriority->get(channel) < priority)
        return;
    // Nothing is needed when the same sound is already prepared or playing.
    if (currentSound->get(channel) == soundId && stateOf(channel) != ChannelFree)
        return;
    free(channel);
    if (tolv::exceptionPending())
        return;
    if (!players->get(channel)) {
        // Either channel takes the slot's kept player, unless the other one holds it; only the
        // effects channel keeps the players it makes.
        const bool keeps = channel == kEffectsChannel;
        Object* player = keptPlayerOf(soundId);
        if (channelHolding(player) >= 0)
            player = nullptr;
        if (!player) {
            player = makePlayer(soundId);
            if (tolv::exceptionPending() || !player)
                return;
            // When the effects channel makes a new player because the other channel holds the kept
            // one, the new player replaces the kept entry. The old player is then no longer kept,
            // so it is closed when that channel frees it.
            if (keeps)
                keptPlayers->set(soundId, player);
        }
        players->set(channel, player);
    }
    javax_microedition_media_Player* player = playerOf(channel);
    if (!player)
        return;
    player->realize();
    if (tolv::exceptionPending())
        return;
    player->prefetch();
    if (tolv::exceptionPending())
        return;
    // Stopped with the sound recorded is the state that play requires before starting.
    setState(channel, ChannelStopped);
    currentSound->set(channel, soundId);
}

void HalvixPlayer::play(int32_t channel, int32_t soundId, int32_t priority, int32_t loops, int32_t volume)
{
    // Nothing starts while the lifecycle is paused, and the check repeats after prepare.
    if (LifecycleStatics::isPaused())
        return;
    prepare(channel, soundId, priority);
    if (tolv::exceptionPending() || LifecycleStatics::isPaused())
        return;
    javax_microedition_media_Player* player = playerOf(channel);
    // Only a freshly prepared or stopped channel starts. Replaying the sound that is already
    // playing leaves it running, because prepare returns early and the state stays Playing.
    if (stateOf(channel) != ChannelStopped || !player)
        return;
    // loops 0 becomes -1, which a media Player takes as looping without end; any other count
    // passes through unchanged.
    player->setLoopCount(loops != 0 ? loops : -1);
    if (tolv::exceptionPending())
        return;
    player->start();
    if (tolv::exceptionPending())
        return;
    setState(channel, ChannelPlaying);
    // Volume, loops and priority are recorded only after start succeeds, so prepare's priority
    // gate sees only sounds that actually started.
    channelVolume->set(channel, volume);
    channelLoops->set(channel, loops);
    channelPriority->set(channel, priority);
    currentSound->set(channel, soundId);
}

void HalvixPlayer::stop(int32_t channel)
{
    javax_microedition_media_Player* player = playerOf(channel);
    if (!player)
        return;
    // Sets Stopped whether the channel was Playing or Paused, so a later resume does nothing.
    player->stop();
    if (tolv::exceptionPending())
        return;
    setState(channel, ChannelStopped);
}

void HalvixPlayer::pause(int32_t channel)
{
    javax_microedition_media_Player* player = playerOf(channel);
    // Acts only on a Playing channel; resume below acts only on a Paused one.
    if (stateOf(channel) != ChannelPlaying || !player)
        return;
    player->stop();
    if (tolv::exceptionPending())
        return;
    setState(channel, ChannelPaused);
}

void HalvixPlayer::resume(int32_t channel)
{
    javax_microedition_media_Player* player = playerOf(channel);
    if (stateOf(channel) != ChannelPaused || !player)
        return;
    player->start();
    if (tolv::exceptionPending())
        return;
    setState(channel, ChannelPlaying);
}

void HalvixPlayer::free(int32_t channel)
{
    if (!enabled)
        return;
    // A channel without a player is still marked Free below.
    if (javax_microedition_media_Player* player = playerOf(channel)) {
        player->stop();
        if (tolv::exceptionPending())
            return;
        player->deallocate();
        if (tolv::exceptionPending())
            return;
        // A kept player stays realized for its sound's next play; nothing became garbage. It
        // goes back to the start of its sound, as a new player would be: a graph player stopped
        // in the middle would otherwise go on from there at its next start.
        if (isKept(players->get(channel))) {
            player->setMediaTime(0);
            if (tolv::exceptionPending())
                return;
            players->set(channel, nullptr);
        } else {
            player->close();
            if (tolv::exceptionPending())
                return;
            players->set(channel, nullptr);
            // Runs only after a close, when the old player can become garbage.
            java_lang_System::gc();
        }
    }
    // If an exception happens midway, the method returns before these lines and the channel keeps
    // its old state.
    setState(channel, ChannelFree);
    currentSound->set(channel, -1);
}

bool HalvixPlayer::isPlaying(int32_t channel)
{
    // Channels at or above channelCount report false.
    if (!enabled || channel >= channelCount)
        return false;
    QueueLock lock;
    javax_microedition_media_Player* player = playerOf(channel);
    if (!player)
        return false;
    // Playing means the Player is in its STARTED state.
    return player->getState() == javax_microedition_media_Player::STARTED;
}

int32_t HalvixPlayer::getCurrentSound(int32_t channel)
{
    // Returns -1 when disabled or before init has built the array.
    if (!enabled || !currentSound.get())
        return -1;
    return currentSound->get(channel);
}

void HalvixPlayer::run()
{
    // runFlag is read once per pass, so clearing it ends the loop after at most one more update
    // and sleep.
    while (runFlag) {
        update();
        java_lang_Thread::sleep(40);
        // Clears any Exception left pending, such as one from the sleep, so the loop goes on.
        tolv::catchPending({ tolv::exc::Exception });
    }
}

void* HalvixPlayer::castInterface(int32_t interfaceId)
{
    // Runnable is the only interface offered, which lets a Thread run this object.
    if (interfaceId == java_lang_Runnable::kInterfaceId)
        return static_cast<java_lang_Runnable*>(this);
    return nullptr;
}
