#include "game/data/SpriteLoading.h"
#include "game/data/TrackTemplates.h"

#include "game/data/SceneSelection.h"
#include "game/data/TrackReading.h"
#include "game/data/TrackTables.h"
#include "runtime/JavaMath.h"

using namespace track_reading;

namespace {

constexpr int32_t kLightingVariants = 4;
constexpr int32_t kSpriteRecord = 12;
constexpr int32_t kFlaggingRecord = 11;
constexpr int32_t kFrameCountRecord = 8;

ShortArray* newRecord(int32_t type, int32_t length)
{
    ShortArray* record = ShortArray::create(length);
    if (!record || !record->data) {
        refuse("no memory for a template record of shorts", length);
        return nullptr;
    }
    record->set(0, tolv::i2s(type));
    return record;
}

// Reads count values with `read` into record[first + k * stride], k = 0 .. count - 1.
template<typename Read>
bool fill(ShortArray* record, int32_t first, int32_t count, Read read)
{
    for (int32_t k = 0; k < count; ++k) {
        const int32_t v = read();
        if (failed())
            return false;
        record->set(first + k, tolv::i2s(v));
    }
    return true;
}

// One record of template `slot`; null for a type outside the table (only the type byte read).
// frames is the template's n, updated by type-8 records. A slot outside the tables (-1) flags
// nothing.
ShortArray* readRecord(int32_t slot, int32_t& frames)
{
    const int32_t type = s8();
    if (failed())
        return nullptr;
    ShortArray* record = nullptr;
    switch (type) {
    case 0: {
        record = newRecord(type, 4);
        if (!record)
            return nullptr;
        const int32_t variant = SceneSelection::trackVariant;
        for (int32_t v = 0; v < kLightingVariants; ++v) {
            const int32_t r = u8();
            const int32_t g = u8();
            const int32_t b = u8();
            if (failed())
                return nullptr;
            if (v == variant) {
                record->set(1, tolv::i2s(r));
                record->set(2, tolv::i2s(g));
                record->set(3, tolv::i2s(b));
            }
        }
        return record;
    }
    case 1:
    case 3:
    case kFlaggingRecord:
        record = newRecord(type, 5);
        if (!record || !fill(record, 1, 4, s16))
            return nullptr;
        if (type == kFlaggingRecord && slot >= 0)
            TrackTables::elementTemplateFlagged->set(slot, 1);
        return record;
    case 2:
        record = newRecord(type, 11);
        return record && fill(record, 1, 10, s16) ? record : nullptr;
    case 4:
        record = newRecord(type, 6 * frames + 2);
        return record && fill(record, 1, 6 * frames, s16) ? record : nullptr;
    case 5:
        record = newRecord(type, 3 * frames + 2);
        return record && fill(record, 1, 3 * frames, u8) ? record : nullptr;
    case 6:
    case 7: {
        record = newRecord(type, 7);
        if (!record)
            return nullptr;
        const int32_t at[] = { 1, 3, 4, 6 };
        for (int32_t index : at) {
            const int32_t v = s16();
            if (failed())
                return nullptr;
            record->set(index, tolv::i2s(v));
        }
        return record;
    }
    case kFrameCountRecord: {
        record = newRecord(type, 5);
        if (!record)
            return nullptr;
        const int32_t count = u8();
        const int32_t mode = u8();
        if (failed())
            return nullptr;
        record->set(1, tolv::i2s(count));
        record->set(4, tolv::i2s(mode));
        frames = count;
        return record;
    }
    case 9:
    case 10:
        record = newRecord(type, 2);
        return record && fill(record, 1, 1, u8) ? record : nullptr;
    case kSpriteRecord:
        record = newRecord(type, 2);
        return record && fill(record, 1, 1, s16) ? record : nullptr;
    case 13:
        record = newRecord(type, 6);
        return record && fill(record, 1, 5, s16) ? record : nullptr;
    case 14:
    case 15:
        record = newRecord(type, 10);
        return record && fill(record, 1, 9, s16) ? record : nullptr;
    case 16:
        record = newRecord(type, 8 * frames + 2);
        return record && fill(record, 1, 8 * frames, s16) ? record : nullptr;
    default:
        return nullptr;
    }
}

}

void TrackTemplates::readElementTemplates()
{
    const int32_t slots = u16();
    const int32_t templates = u16();
    if (failed())
        return;
    if (templates == 0) {
        TrackTables::keepElementTemplates(0, nullptr, nullptr, nullptr, nullptr);
        return;
    }
    // Every template takes at least 3 bytes, every slot at most a few dozen bytes of tables.
    if (!countFits("more templates than the entry has bytes for", templates, 3))
        return;

    ShortArray* sizes = ShortArray::create(slots);
    ObjectArray* table = ObjectArray::create(slots);
    BoolArray* flagged = BoolArray::create(slots);
    IntArray* used = IntArray::create(slots);
    if (!sizes || !table || !flagged || !used || (slots > 0 && (!sizes->data || !table->data || !flagged->data || !used->data))) {
        refuse("no memory for the template tables, slots", slots);
        return;
    }
    for (int32_t i = 0; i < slots; ++i)
        used->set(i, -1);
    TrackTables::keepElementTemplates(templates, sizes, table, flagged, used);

    for (int32_t t = 0; t < templates; ++t) {
        const int32_t slot = u8();
        const int32_t count = tolv::i2s(u16());
        if (failed())
            return;
        if (count < 0) {
            refuse("a template's record count is above 32767", count & 0xFFFF);
            return;
        }
        // Every record takes at least its type byte.
        if (!countFits("a template has more records than the entry has bytes for", count, 1))
            return;
        // A slot beyond the tables has nowhere to go: its records are read past, and the rest of
        // the entry loads.
        const bool kept = slot < slots;
        if (!kept)
            setAside("a template's slot is beyond the slot count; its records are passed over", slot);
        ObjectArray* records = ObjectArray::create(count);
        if (!records || (count > 0 && !records->data)) {
            refuse("no memory for a template's records", count);
            return;
        }
        if (kept) {
            TrackTables::elementTemplateSizes->set(slot, tolv::i2s(count));
            TrackTables::elementTemplates->set(slot, records);
        }
        int32_t frames = 0;
        for (int32_t r = 0; r < count; ++r) {
            ShortArray* record = readRecord(kept ? slot : -1, frames);
            if (failed())
                return;
            records->set(r, record);
        }
    }
}

void TrackTemplates::recordElementTemplate(int32_t id)
{
    IntArray* used = TrackTables::usedElementTemplates;
    if (!used)
        return;
    // Every element with a type word names an id, but only models use it as a template: a ramp's
    // low bits are its texture, a block's its style, a placement's its placement. An id at or
    // beyond the slots can never keep a template from the pruning, so it is not kept, and the
    // list then always has room for the ids that can.
    const int32_t slots = used->count();
    if (id < 0 || id >= slots)
        return;
    for (int32_t i = 0; i < slots; ++i) {
        const int32_t entry = used->get(i);
        if (entry == id)
            return;
        if (entry == -1) {
            TrackTables::noteUsedTemplate(id);
            return;
        }
    }
}

void TrackTemplates::pruneElementTemplates()
{
    ObjectArray* table = TrackTables::elementTemplates;
    IntArray* used = TrackTables::usedElementTemplates;
    if (!table || !used)
        return;
    const int32_t slots = table->count();
    for (int32_t i = 0; i < slots; ++i) {
        auto* records = static_cast<ObjectArray*>(table->get(i));
        if (!records)
            continue;
        bool named = false;
        for (int32_t k = 0; k < used->count() && !named; ++k)
            named = used->get(k) == i;
        if (named) {
            for (int32_t r = 0; r < records->count(); ++r) {
                auto* record = static_cast<ShortArray*>(records->get(r));
                if (!record || record->get(0) != kSpriteRecord)
                    continue;
                const int32_t sprite = record->get(1) & 0xFF;
                if (sprite < TrackTables::kTrackSpriteCount)
                    SpriteLoading::markTrackSpriteUsed(sprite);
            }
        } else {
            for (int32_t r = 0; r < records->count(); ++r)
                records->set(r, nullptr);
            table->set(i, nullptr);
        }
    }
}
