#include "sound/MediaInterfaces.h"

#include "sound/MediaTypes.h"

void* FullMediaPlayer::castInterface(int32_t interfaceId)
{
    switch (interfaceId) {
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
    if (media::sameControlName(name, "VolumeControl") || media::sameControlName(name, "RateControl")
        || media::sameControlName(name, "TempoControl"))
        return this;
    return nullptr;
}
