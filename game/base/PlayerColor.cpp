/*
 * Builds the four six-entry colour tables at static initialisation and sets the current text
 * colour pair from a kind and an index. Kinds 1 and 2 take the pair at the same index from the A
 * or B tables. Kind 3 takes fixed yellow on black. Every other case falls back to white and
 * yellow: any other kind, an index outside either table, or a table that is missing.
 */
#include "game/base/PlayerColor.h"

#include "runtime/Arrays.h"
#include "runtime/Log.h"
#include "runtime/StaticClass.h"

// Defined here, not inline in the header, so that any code using them links this file and
// with it the static initialiser that sets them.
tolv::Static<int32_t> PlayerColor::primary;
tolv::Static<int32_t> PlayerColor::secondary;
tolv::Static<IntArray*> PlayerColor::primaryA;
tolv::Static<IntArray*> PlayerColor::primaryB;
tolv::Static<IntArray*> PlayerColor::secondaryA;
tolv::Static<IntArray*> PlayerColor::secondaryB;

namespace {

constexpr int32_t kYellow = static_cast<int32_t>(0xFFEDDA01);
constexpr int32_t kBlack = static_cast<int32_t>(0xFF000000);
constexpr int32_t kWhite = static_cast<int32_t>(0xFFFFFFFF);

// Returns null when the array cannot be created; select then treats that kind's tables as absent
// and takes the fallback pair.
IntArray* table(std::initializer_list<uint32_t> colours)
{
    IntArray* array = IntArray::create(static_cast<int32_t>(colours.size()));
    if (!array)
        return nullptr;
    int32_t i = 0;
    for (uint32_t colour : colours)
        array->set(i++, static_cast<int32_t>(colour));
    return array;
}

}

void PlayerColor::staticInit()
{
    primaryA = table({ 0xFF000000, 0xFFF7A500, 0xFFFF009C, 0xFF7F7FFF, 0xFF6DD3E0, 0xFFFF0000 });
    primaryB = table({ 0xFF57D0F0, 0xFF000000, 0xFFFFFF04, 0xFFFFFFFF, 0xFFFF8D13, 0xFFFFFFFF });
    secondaryA = table({ 0xFFA0B0C0, 0xFF431C12, 0xFF4A172C, 0xFF545454, 0xFF383170, 0xFF512020 });
    secondaryB = table({ 0xFF000000, 0xFFA0B0C0, 0xFF431B0E, 0xFF000000, 0xFF50202F, 0xFF000000 });
}

void PlayerColor::select(int32_t kind, int32_t index)
{
    if (kind == 1 || kind == 2) {
        IntArray* primaries = kind == 1 ? primaryA.get() : primaryB.get();
        IntArray* secondaries = kind == 1 ? secondaryA.get() : secondaryB.get();
        // Each table's own count bounds the index, so a pair is taken only when both tables hold
        // that index.
        if (primaries && secondaries && index >= 0 && index < primaries->count() && index < secondaries->count()) {
            primary = primaries->get(index);
            secondary = secondaries->get(index);
            return;
        }
        // After the log line, control falls through to the fallback pair below, the same one any
        // unknown kind gets.
        tolv::log("PlayerColor.select: no colour pair %d of kind %d", index, kind);
    } else if (kind == 3) {
        primary = kYellow;
        secondary = kBlack;
        return;
    }
    primary = kWhite;
    secondary = kYellow;
}
