// Which subsystems the core's seams reach. A subsystem that is built sets its hooks here, for
// example:
//     SoundSeam::hooks().stopAll = [] { HalvixPlayer::stopAll(); };
// Until then its calls report themselves as not available (Seam.h).

#include "game/core/seams/Seam.h"

void wireSeams()
{
}

namespace {

// The program and every test start wired.
const bool s_wired = (wireSeams(), true);

}
