/*
 * Builds the one hook table on first use; every ResultsHooks call shares it.
 */
#include "game/core/ResultsHooks.h"

ResultsHooks::Hooks& ResultsHooks::hooks()
{
    static Hooks h;
    return h;
}
