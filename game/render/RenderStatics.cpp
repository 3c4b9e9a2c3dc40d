#include "game/render/RenderStatics.h"

#include "runtime/JavaMath.h"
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
    joinRow = -1;
    triangleVertices = IntArray::create(10);
    splitTriangle = IntArray::create(10);
    triangleColour = IntArray::create(10);
    previousTriangle = IntArray::create(10);
}

void RenderStatics::easeGearEffect(int32_t lift, int32_t left, int32_t span)
{
    gearEffect = lift + tolv::jdiv((gearEffect - lift) * left, span);
}
