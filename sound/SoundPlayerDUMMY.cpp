/*
 * Builds the silent player under class id 0 and answers its content type with the fixed text
 * "audio/dummy".
 */
#include "sound/SoundPlayerDUMMY.h"

#include "runtime/ObjectManager.h"
#include "runtime/String.h"

SoundPlayerDUMMY* SoundPlayerDUMMY::create()
{
    SoundPlayerDUMMY* player = tolv::allocObject<SoundPlayerDUMMY>(Object::kClassId);
    if (player)
        player->m_state = UNREALIZED;
    return player;
}

String* SoundPlayerDUMMY::getContentType()
{
    return tolv::newString("audio/dummy");
}
