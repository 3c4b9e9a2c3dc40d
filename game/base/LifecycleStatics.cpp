#include "game/base/LifecycleStatics.h"

void LifecycleStatics::dropArgbBuffer()
{
    argbBuffer = nullptr;
}
