/*
 * Clears the version text that the credits append to their version line.
 */
#include "game/frontend/FrontEndStatics.h"

void FrontEndStatics::dropVersionText()
{
    versionChars = nullptr;
}
