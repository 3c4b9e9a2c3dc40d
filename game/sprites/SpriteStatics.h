#pragma once
// Everything the sprites-and-text subsystem adds to cGame: the scratch block and fill tile, the
// cached frames, the 2D helpers and timed animations, the text helpers and the number formats.
// cGame inherits SpriteStatics, so game code writes GameText::drawTextFont, NumberFormat::formatNumber,
// SpriteBlocks::scratchPixels and so on.

#include "game/sprites/GameDrawing.h"
#include "game/sprites/GameText.h"
#include "game/sprites/NumberFormat.h"

struct SpriteStatics : GameDrawing, GameText, NumberFormat { };
