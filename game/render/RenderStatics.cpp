#include "game/render/RenderStatics.h"

#include "game/render/ForkProjection.h"
#include "runtime/StaticClass.h"

void RenderStatics::initRenderStatics()
{
    curveLookAhead = 5;
    steerDelay = 0;
    steerHistory = IntArray::create(1);
    pullBackStartSpeed = 150;
    pullBackAccel = -90;
    speedPullBack = 1;
    terrainEnabled = 1;
    ForkProjection::forgetJoin();
    triangleVertices = IntArray::create(10);
    splitTriangle = IntArray::create(10);
    triangleColour = IntArray::create(10);
    previousTriangle = IntArray::create(10);
}
