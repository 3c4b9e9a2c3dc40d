/*
 * Gives the WAVE, Ogg and silent players their interface and control lookup. castInterface turns
 * an interface id into a pointer to the matching base subobject. getControl hands back the player
 * itself for the three control names it implements.
 */
#include "sound/MediaInterfaces.h"

#include "runtime/String.h"

void* FullMediaPlayer::castInterface(int32_t interfaceId)
{
    switch (interfaceId) {
    // Each cast adjusts this to that interface's subobject, so one object yields a different
    // pointer for each id. Ids not listed give null, which media::asPlayer passes on.
    case javax_microedition_media_Controllable::kInterfaceId:
        return static_cast<javax_microedition_media_Controllable*>(this);
    case javax_microedition_media_Player::kInterfaceId:
        return static_cast<javax_microedition_media_Player*>(this);
    case javax_microedition_media_control_RateControl::kInterfaceId:
        return static_cast<javax_microedition_media_control_RateControl*>(this);
    case javax_microedition_media_control_TempoControl::kInterfaceId:
        return static_cast<javax_microedition_media_control_TempoControl*>(this);
    case javax_microedition_media_control_VolumeControl::kInterfaceId:
        return static_cast<javax_microedition_media_control_VolumeControl*>(this);
    default:
        return nullptr;
    }
}

Object* FullMediaPlayer::getControl(String* name)
{
    // The caller casts the result with castInterface: for example, "volumecontrol" returns this,
    // which id 102 then casts to the VolumeControl subobject.
    if (name
        && (name->equalsIgnoreCaseNarrow("VolumeControl") || name->equalsIgnoreCaseNarrow("RateControl")
            || name->equalsIgnoreCaseNarrow("TempoControl")))
        return this;
    return nullptr;
}
