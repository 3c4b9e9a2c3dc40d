#pragma once
// The share of cGame's statics and static functions that the game-data subsystem declares: cGame
// inherits GameData, so game code writes PackReader::packOpen, TextPack::getString, SerialisedArrays::readArray,
// LzmaDecoder::lzmaDecode and so on.

#include "game/data/LevelLoad.h"
#include "game/data/LoadStatics.h"
#include "game/data/LoadStepMachines.h"
#include "game/data/LzmaDecoder.h"
#include "game/data/PackReader.h"
#include "game/data/RaceUnload.h"
#include "game/data/SerialisedArrays.h"
#include "game/data/SpriteLoading.h"
#include "game/data/StartupLoads.h"
#include "game/data/StreamReaders.h"
#include "game/data/StringTable.h"
#include "game/data/TextPack.h"

struct GameData : PackReader, StreamReaders, SerialisedArrays, TextPack, StringTable, LzmaDecoder, SpriteLoading, StartupLoads,
                  LoadStepMachines, LevelLoad, LoadStatics, RaceUnload { };
