// The builder's tests build the demo archive as bargen does, with the Vorbis encoder installed.

#include "tools/sound/VorbisEncoder.h"

namespace {

const bool s_vorbisEncoder = (tools::useVorbisEncoder(), true);

}
