/*
 * Keeps one snow puff in eight arrays of length 1, which initSprayArrays creates and
 * freeSprayArrays drops. spawnSpray always fills slot 0, because findFreeSpraySlot always returns
 * 0, so a new puff replaces a live one. updateSpray advances that slot once per call until its age
 * reaches its life. spawnSpray does nothing unless every array exists.
 */
#include "game/race/Spray.h"

#include "game/base/CoreMaths.h"
#include "game/race/RaceStatics.h"

#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"

#include <algorithm>

namespace {

constexpr int32_t kOne = 4096;

}

void Spray::initSprayArrays()
{
    RaceStatics::clearSprayFlags();
    CoreMaths::makeEffectsRandom();
    sprayActive = BoolArray::create(1);
    sprayX = ShortArray::create(1);
    sprayY = ShortArray::create(1);
    sprayAge = ByteArray::create(1);
    sprayLife = ByteArray::create(1);
    sprayA = ByteArray::create(1);
    sprayB = ByteArray::create(1);
    spraySpeed = IntArray::create(1);
    // A new level starts with the slot marked inactive.
    clearSpray();
}

void Spray::freeSprayArrays()
{
    sprayActive = nullptr;
    sprayX = nullptr;
    sprayY = nullptr;
    sprayAge = nullptr;
    sprayLife = nullptr;
    sprayA = nullptr;
    sprayB = nullptr;
    spraySpeed = nullptr;
}

void Spray::clearSpray()
{
    if (sprayActive)
        sprayActive->set(0, 0);
}

int32_t Spray::spawnSpray(int32_t x, int32_t y, int32_t a, int32_t b, bool big)
{
    const int32_t slot = findFreeSpraySlot();
    if (!sprayActive || !sprayX || !sprayY || !sprayAge || !sprayLife || !sprayA || !sprayB || !spraySpeed)
        return slot;
    sprayActive->set(slot, 1);
    int32_t life;
    if (big) {
        life = CoreMaths::effectRandomRange(4, 11);
        if (RaceStatics::sprayLong)
            life += 2;
    } else {
        life = CoreMaths::effectRandomRange(4, 7);
    }
    sprayLife->set(slot, static_cast<int8_t>(life));
    sprayAge->set(slot, 0);
    sprayX->set(slot, static_cast<int16_t>(x));
    // The puff starts 12 units below the given point.
    sprayY->set(slot, static_cast<int16_t>(y + 12));
    // The speed is drawn between 4096 x 21 / 100 = 860 and 4096 x 111 / 100 = 4546 in fixed point.
    // updateSpray never reads it.
    spraySpeed->set(slot, CoreMaths::effectRandomRange(tolv::jdiv(kOne * 21, 100), tolv::jdiv(kOne * 111, 100)));
    sprayA->set(slot, static_cast<int8_t>(a));
    sprayB->set(slot, static_cast<int8_t>(b));
    return slot;
}

void Spray::updateSpray()
{
    if (!sprayActive || sprayActive->count() < 1 || !sprayActive->get(0))
        return;
    const int32_t a = sprayA->get(0), b = sprayB->get(0);
    const int32_t age = sprayAge->get(0), life = sprayLife->get(0);
    // The sideways jitter is at most a third of |a|. For example, a = 7 gives a third of 2, while
    // a = 2 gives 0 and so no jitter.
    const int32_t third = tolv::jdiv(a < 0 ? -a : a, 3);
    const int32_t jitter = third == 0 ? 0 : CoreMaths::effectRandomRange(-third, third);
    sprayX->set(0, static_cast<int16_t>(sprayX->get(0) + a + jitter));
    int32_t dy;
    // Without the arc, the fall grows by 6 per step up to a cap of 40: age 3 adds b + 18 and age 7
    // adds b + 40. With the arc, life 8, age 2 and b = -4 give -12 + 4 = -8.
    if (!RaceStatics::sprayArc)
        dy = b + std::min(std::max(age * 6, 0), 40);
    else
        dy = tolv::jdiv(b * (life - age), 2) + age * (RaceStatics::sprayLong ? 0 : 2);
    sprayY->set(0, static_cast<int16_t>(sprayY->get(0) + dy));
    sprayAge->set(0, static_cast<int8_t>(age + 1));
    // The puff ends on the step where age + 1 reaches its life.
    if (age + 1 >= life)
        sprayActive->set(0, 0);
}
