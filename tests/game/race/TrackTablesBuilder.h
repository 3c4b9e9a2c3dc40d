/*
 * Chained setters record forks, tags, flags, slopes, curves, widths, elements and scenery models
 * in vectors and a map; nothing reaches TrackTables until install(). install() builds fresh
 * runtime arrays and assigns every TrackTables field it covers, so a later install replaces what
 * an earlier one wrote. Optional parts that were never added become null tables, not empty ones.
 * Elements are regrouped by segment behind a first-index table, and models become a template array
 * indexed by model id.
 */
#pragma once
// Builds the loader's track tables in memory for race tests: n plain segments (curve 0, slope
// 0, half-width 400, no elements), with forks, tags, flags, slopes, elements and models added by
// the test. install() writes them into TrackTables.

#include "game/data/TrackTables.h"
#include "runtime/Arrays.h"
#include "tests/runtime/RuntimeFixture.h"

#include <map>
#include <vector>

namespace race_test {

// One track element. segment picks its bucket in install(); the other six values are narrowed to
// 16 bits there.
struct Element {
    int32_t segment;
    int32_t type;
    int32_t value;
    int32_t left;
    int32_t right;
    int32_t paramA;
    int32_t paramB;
};

class TrackTablesBuilder {
public:
    // Every per-segment vector has n entries. The setters index them with operator[], so a segment
    // must lie in 0..n-1.
    explicit TrackTablesBuilder(int32_t n)
        : m_n(n)
        , m_curve(n, 0)
        , m_slope(n, 0)
        , m_halfWidth(n, 400)
        , m_flags(n, 0)
    {
    }

    // Appends one four-value fork entry and its matching join entry. The k-th call's entry starts
    // at 4 × k in both flat tables; the second call lands at 4, which is the index the searches
    // return.
    TrackTablesBuilder& fork(int32_t f0, int32_t f1, int32_t f2, int32_t f3, int32_t j0, int32_t j1, int32_t j2, int32_t j3)
    {
        m_forks.insert(m_forks.end(), { f0, f1, f2, f3 });
        m_joins.insert(m_joins.end(), { j0, j1, j2, j3 });
        return *this;
    }
    // Pairs are kept in call order, including repeats for the same segment; each becomes its own
    // two-value IntArray.
    TrackTablesBuilder& tag(int32_t segment, int32_t value)
    {
        m_tags.push_back({ segment, value });
        return *this;
    }
    // Replaces the whole flag word of the segment; it does not add bits to what was there.
    TrackTablesBuilder& flags(int32_t segment, int32_t word)
    {
        m_flags[segment] = word;
        return *this;
    }
    TrackTablesBuilder& slope(int32_t segment, int32_t value)
    {
        m_slope[segment] = value;
        return *this;
    }
    TrackTablesBuilder& curve(int32_t segment, int32_t value)
    {
        m_curve[segment] = value;
        return *this;
    }
    TrackTablesBuilder& halfWidth(int32_t segment, int32_t value)
    {
        m_halfWidth[segment] = value;
        return *this;
    }
    // Elements for the same segment keep the order of these calls.
    TrackTablesBuilder& element(const Element& e)
    {
        m_elements.push_back(e);
        return *this;
    }
    // The records of model (template) id m.
    TrackTablesBuilder& model(int32_t m, const std::vector<std::vector<int16_t>>& records)
    {
        m_models[m] = records;
        return *this;
    }
    // Default 1. Tests can zero headingDivisor after install to get a track without a divisor.
    TrackTablesBuilder& divisor(int32_t d)
    {
        m_divisor = d;
        return *this;
    }

    // Each call creates new arrays, so tables installed earlier are not altered, only replaced.
    void install() const
    {
        TrackTables::trackSegmentCount = m_n;
        TrackTables::segmentCurve = ints(m_curve);
        TrackTables::segmentSlope = ints(m_slope);
        ShortArray* widths = ShortArray::create(m_n);
        for (int32_t s = 0; s < m_n; ++s)
            widths->set(s, static_cast<int16_t>(m_halfWidth[s]));
        TrackTables::segmentHalfWidth = widths;
        TrackTables::segmentMarked = BoolArray::create(m_n);
        TrackTables::segmentFlags = ints(m_flags);
        // An empty fork list installs null, which the searches read as a track without forks.
        TrackTables::trackForks = m_forks.empty() ? nullptr : ints(m_forks);
        TrackTables::trackJoins = m_joins.empty() ? nullptr : ints(m_joins);
        TrackTables::headingDivisor = m_divisor;
        if (m_tags.empty()) {
            TrackTables::segmentValuePairs = nullptr;
        } else {
            ObjectArray* tags = ObjectArray::create(static_cast<int32_t>(m_tags.size()));
            for (size_t i = 0; i < m_tags.size(); ++i)
                tags->set(static_cast<int32_t>(i), ints(m_tags[i]));
            TrackTables::segmentValuePairs = tags;
        }
        // Elements, sorted by segment in the order given.
        std::vector<Element> sorted;
        // Has n + 1 entries, so segment s owns elements first[s] to first[s+1] - 1. For example,
        // with n = 6 and elements on segments 2, 2 and 5, first is {0, 0, 0, 2, 2, 2, 3}.
        ShortArray* first = ShortArray::create(m_n + 1);
        for (int32_t s = 0; s < m_n; ++s) {
            first->set(s, static_cast<int16_t>(sorted.size()));
            // Rescans all elements for each segment, which groups them by segment while keeping
            // their given order within each.
            for (const Element& e : m_elements)
                if (e.segment == s)
                    sorted.push_back(e);
        }
        first->set(m_n, static_cast<int16_t>(sorted.size()));
        TrackTables::segmentFirstElement = first;
        int32_t count = static_cast<int32_t>(sorted.size());
        TrackTables::elementType = ShortArray::create(count);
        TrackTables::elementValue = ShortArray::create(count);
        TrackTables::elementLeft = ShortArray::create(count);
        TrackTables::elementRight = ShortArray::create(count);
        TrackTables::elementParamA = ShortArray::create(count);
        TrackTables::elementParamB = ShortArray::create(count);
        TrackTables::elementWord = IntArray::create(count);
        for (int32_t i = 0; i < count; ++i) {
            const Element& e = sorted[i];
            TrackTables::elementType->set(i, static_cast<int16_t>(e.type));
            TrackTables::elementValue->set(i, static_cast<int16_t>(e.value));
            TrackTables::elementLeft->set(i, static_cast<int16_t>(e.left));
            TrackTables::elementRight->set(i, static_cast<int16_t>(e.right));
            TrackTables::elementParamA->set(i, static_cast<int16_t>(e.paramA));
            TrackTables::elementParamB->set(i, static_cast<int16_t>(e.paramB));
        }
        if (m_models.empty()) {
            TrackTables::elementTemplates = nullptr;
            TrackTables::elementTemplateSizes = nullptr;
            TrackTables::elementTemplateCount = 0;
        } else {
            // The map is ordered, so the last key is the highest id, and the table gets id + 1
            // slots. Slots between ids are never set.
            int32_t slots = m_models.rbegin()->first + 1;
            ObjectArray* templates = ObjectArray::create(slots);
            ShortArray* sizes = ShortArray::create(slots);
            // Each model becomes an ObjectArray of its records, and its record count goes into the
            // sizes table at the same slot.
            for (const auto& [m, records] : m_models) {
                ObjectArray* list = ObjectArray::create(static_cast<int32_t>(records.size()));
                for (size_t r = 0; r < records.size(); ++r) {
                    ShortArray* record = ShortArray::create(static_cast<int32_t>(records[r].size()));
                    for (size_t k = 0; k < records[r].size(); ++k)
                        record->set(static_cast<int32_t>(k), records[r][k]);
                    list->set(static_cast<int32_t>(r), record);
                }
                templates->set(m, list);
                sizes->set(m, static_cast<int16_t>(records.size()));
            }
            TrackTables::elementTemplates = templates;
            TrackTables::elementTemplateSizes = sizes;
            TrackTables::elementTemplateCount = slots;
        }
    }

    // Copies the values into a new IntArray of the same length.
    static IntArray* ints(const std::vector<int32_t>& values)
    {
        IntArray* a = IntArray::create(static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            a->set(static_cast<int32_t>(i), values[i]);
        return a;
    }

private:
    int32_t m_n;
    std::vector<int32_t> m_curve;
    std::vector<int32_t> m_slope;
    std::vector<int32_t> m_halfWidth;
    std::vector<int32_t> m_flags;
    // Flat, four values per entry. m_forks and m_joins always grow together, so entry k of one
    // matches entry k of the other.
    std::vector<int32_t> m_forks;
    std::vector<int32_t> m_joins;
    // Each tag is a {segment, value} pair.
    std::vector<std::vector<int32_t>> m_tags;
    std::vector<Element> m_elements;
    // Keyed by model id; the highest key sets the template table's size.
    std::map<int32_t, std::vector<std::vector<int16_t>>> m_models;
    int32_t m_divisor = 1;
};

}
