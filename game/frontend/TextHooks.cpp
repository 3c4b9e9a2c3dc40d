/*
 * Returns the single shared hook table, created on first use.
 */
#include "game/frontend/TextHooks.h"

TextHooks::Hooks& TextHooks::hooks()
{
    static Hooks instance;
    return instance;
}
