#pragma once
// The share of cGame's statics and static functions that the game-data subsystem declares: cGame
// inherits GameData, so game code writes PackReader::packOpen, TextPack::getString, SerialisedArrays::readArray,
// LzmaDecoder::lzmaDecode and so on.

#include "game/machine/LevelLoad.h"
#include "game/data/LoadStatics.h"
#include "game/machine/LoadStepMachines.h"
#include "game/base/LzmaDecoder.h"
#include "game/base/PackReader.h"
#include "game/machine/RaceUnload.h"
#include "game/base/SerialisedArrays.h"
#include "game/data/SpriteLoading.h"
#include "game/data/StartupLoads.h"
#include "game/base/StreamReaders.h"
#include "game/base/StringTable.h"
#include "game/base/TextPack.h"

struct GameData : PackReader, StreamReaders, SerialisedArrays, TextPack, StringTable, LzmaDecoder, SpriteLoading, StartupLoads,
                  LoadStepMachines, LevelLoad, LoadStatics, RaceUnload { };
