// Linked into the runtime tests and the play-throughs of a build configured with
// QM_GC_TORTURE_TESTS=ON: the collector collects and compacts before every allocation, in the
// test program and in the programs it starts, unless QM_GC_TORTURE is set already (=0 turns it
// off for one run). A scripted run of the game keeps the mode to the first 20 frames of each
// state and of what each input starts (app/ScriptedRun.cpp), unless QM_GC_TORTURE_WINDOW is set
// already (=0: every frame; tests/support/GcTorture.h).

#include <cstdlib>

namespace {

const bool g_tortureOn = setenv("QM_GC_TORTURE", "1", 0) == 0 && setenv("QM_GC_TORTURE_WINDOW", "20", 0) == 0;

}
