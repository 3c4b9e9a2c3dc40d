/*
 * Implements the handset AudioClip over a media player. The byte-array constructor maps the clip
 * type to a content-type constant, copies the given range into a fresh array, and hands a stream
 * over that copy to the media Manager, keeping the player it returns. play, pause, resume and stop
 * reach the player through its Player interface and drop any Exception it raises. Bad arguments
 * raise IllegalArgumentException through raiseBadArgument.
 */
#include "sound/AudioClip.h"

#include "classlib/io/ByteArrayInputStream.h"
#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"
#include "sound/Manager.h"
#include "sound/MediaInterfaces.h"

#include <string>

TOLV_REGISTER_CLASS(com_samsung_util_AudioClip, 13);

namespace {

// Raises IllegalArgumentException with the text of constant `prefix` followed by value.
void raiseBadArgument(int32_t prefix, int32_t value)
{
    // The message is the constant's text followed by the decimal digits of value: for value -3 the
    // digits are "-3". A missing constant leaves only the digits.
    String* head = StaticClass::stringConstant(prefix);
    std::u16string text = head ? head->toU16String() : std::u16string();
    for (char c : std::to_string(value))
        text.push_back(static_cast<char16_t>(c));
    tolv::raiseNew(tolv::exc::IllegalArgumentException, tolv::newString(std::u16string_view(text)));
}

// Drops an Exception the player raised (Errors and other Throwables go on).
void dropPlayerException()
{
    tolv::catchPending({ tolv::exc::Exception });
}

}

com_samsung_util_AudioClip* com_samsung_util_AudioClip::create(int32_t type, ByteArray* data, int32_t offset, int32_t length)
{
    int32_t typeConstant = 0;
    // Types outside 1..3, such as 0 or 4, raise before anything is allocated.
    switch (type) {
    case 1: typeConstant = tolv::sc::kAudioClipWavType; break;
    case 2: typeConstant = tolv::sc::kAudioClipOggType; break;
    case 3: typeConstant = tolv::sc::kAudioClipMidiType; break;
    default:
        raiseBadArgument(tolv::sc::kAudioClipBadType, type);
        return nullptr;
    }
    com_samsung_util_AudioClip* clip = tolv::allocObject<com_samsung_util_AudioClip>();
    if (!clip)
        return nullptr;
    // The copy has exactly length bytes. arraycopy checks offset and length against data, and a
    // bad range leaves an exception pending, which the check below turns into a null result.
    ByteArray* copy = ByteArray::create(length);
    if (!copy)
        return nullptr;
    java_lang_System::arraycopy(data, offset, copy, 0, length);
    if (tolv::exceptionPending())
        return nullptr;
    java_io_ByteArrayInputStream* stream = java_io_ByteArrayInputStream::create(copy);
    if (!stream)
        return nullptr;
    // The type constant picks the player, so the bytes are not judged by their signature. Unlike
    // the locator constructor, this one does not drop a player exception: it returns null with the
    // exception still pending.
    clip->player = javax_microedition_media_Manager::createPlayer(stream, StaticClass::stringConstant(typeConstant));
    if (tolv::exceptionPending())
        return nullptr;
    return clip;
}

com_samsung_util_AudioClip* com_samsung_util_AudioClip::create(String* locator)
{
    com_samsung_util_AudioClip* clip = tolv::allocObject<com_samsung_util_AudioClip>();
    if (!clip)
        return nullptr;
    // The Manager gives null for every locator, so player stays null. play, pause and resume then
    // fail their null check, while stop does nothing.
    clip->player = javax_microedition_media_Manager::createPlayer(locator);
    dropPlayerException();
    return clip;
}

void com_samsung_util_AudioClip::play(int32_t loop, int32_t volume)
{
    // Both ranges are checked before the player is looked at, so loop 256 or volume 6 raises even
    // on a clip without a player.
    if (loop < 0 || loop > 255) {
        raiseBadArgument(tolv::sc::kAudioClipBadLoop, loop);
        return;
    }
    if (volume < 0 || volume > 5) {
        raiseBadArgument(tolv::sc::kAudioClipBadVolume, volume);
        return;
    }
    javax_microedition_media_Player* p = media::asPlayer(player);
    if (!tolv::nullCheck(p))
        return;
    // Loops 0 and 1 leave the loop count unchanged. If setting the count raises, the exception is
    // dropped and the player is not started.
    if (loop > 1) {
        p->setLoopCount(loop);
        if (tolv::exceptionPending()) {
            dropPlayerException();
            return;
        }
    }
    p->start();
    dropPlayerException();
}

void com_samsung_util_AudioClip::pause()
{
    javax_microedition_media_Player* p = media::asPlayer(player);
    if (!tolv::nullCheck(p))
        return;
    // pause stops the player just as stop does; only pause fails the null check on a clip without
    // a player.
    p->stop();
    dropPlayerException();
}

void com_samsung_util_AudioClip::resume()
{
    javax_microedition_media_Player* p = media::asPlayer(player);
    if (!tolv::nullCheck(p))
        return;
    p->start();
    dropPlayerException();
}

void com_samsung_util_AudioClip::stop()
{
    // Only a clip with a player has something to stop.
    if (javax_microedition_media_Player* p = media::asPlayer(player)) {
        p->stop();
        dropPlayerException();
    }
}
