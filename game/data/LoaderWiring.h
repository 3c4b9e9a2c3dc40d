#pragma once
// Connects the game core's loader seam (game/core/seams/LoaderSeam.h) to the loaders here.
// wireSeams calls it; tests that fake single hooks call it again to restore the real ones.

void wireLoaderSeam();
