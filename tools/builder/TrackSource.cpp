/*
 * Turns a readable track source into a TrackEntry line by line, and reports each problem as an
 * issue that carries its source and line. parseTrackSource splits each line into words with
 * trackWords and passes them to Parser::parseLine. parseLine tries header keys first, then
 * race-table keys, then top-level keys, and otherwise hands the line to the open template or route
 * that Parser::context tracks. Route lines collect in RouteDraft objects whose segment references
 * stay unresolved until every line has been read. finishRoute then resolves labels, places
 * elements, forks, joins and edge zones, and appends the route. Any new issue makes the whole
 * parse return nothing.
 */
#include "tools/builder/TrackSource.h"

#include "tools/formats/FormatError.h"
#include "tools/formats/SourceText.h"

#include <map>
#include <set>

namespace tools {

namespace {

// A signed decimal or 0x hexadecimal number within [min, max].
bool parseValue(const std::string& text, int64_t min, int64_t max, int64_t& out)
{
    // The sign is read first and then an optional 0x prefix, so "-0x10" gives -16. The prefix
    // counts only when at least one character follows it, so "0x" alone is read as decimal and
    // fails on the 'x'.
    std::string_view s = text;
    bool negative = false;
    if (!s.empty() && s[0] == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // Ten digits at most keep value well inside int64 for either base (ten hex digits reach
    // 0xFFFFFFFFFF), so the range test at the end sees the true value.
    if (s.empty() || s.size() > 10)
        return false;
    int64_t value = 0;
    for (char c : s) {
        // Any character that is not a hex digit maps to 99, which fails the base test below. Upper
        // and lower case letters are both accepted, and a letter in a decimal number fails because
        // 10..15 is not below 10.
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
        if (digit >= base)
            return false;
        value = value * base + digit;
    }
    // The range is tested only after out is written, so out holds the parsed value even when the
    // function returns false.
    out = negative ? -value : value;
    return out >= min && out <= max;
}

// Exactly '#' followed by six hex digits, parsed through parseValue with a 0x prefix: "#FF8000"
// gives 0xFF8000, while "#FFF" or a seventh digit fails the length test.
bool parseColour(const std::string& text, Rgb& out)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    int64_t value = 0;
    if (!parseValue("0x" + text.substr(1), 0, 0xFFFFFF, value))
        return false;
    out = static_cast<Rgb>(value);
    return true;
}

// The blank-separated words of a line up to a comment. A word of '#' and six hexadecimal digits
// is a colour; any other word starting with '#' starts a comment.
std::vector<std::string> trackWords(std::string_view line)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < line.size()) {
        const size_t start = line.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos)
            break;
        size_t end = line.find_first_of(" \t", start);
        if (end == std::string_view::npos)
            end = line.size();
        std::string word(line.substr(start, end - start));
        Rgb ignored = 0;
        // word is never empty here because start points at a non-blank character. A '#' word that
        // parses as a colour is kept, so "skyColour #102030 # sky" yields two words. A word such
        // as "#note" or a lone "#" ends the line and drops the rest.
        if (word[0] == '#' && !parseColour(word, ignored))
            break;
        out.push_back(std::move(word));
        pos = end;
    }
    return out;
}

// A segment reference: a number, a label, or label+N / label-N; resolved when the route ends.
struct SegmentRef {
    std::string label;
    int64_t offset = 0;
};

// An element whose segment reference waits for finishRoute; line keeps the source line so a late
// error can point back at it.
struct PendingElement {
    int line = 0;
    SegmentRef segment;
    TrackElement element;
};

// A fork or join line: four segment references resolved together in finishRoute, where fork
// chooses which list of the route gets the record.
struct PendingRecord {
    int line = 0;
    bool fork = true;
    std::array<SegmentRef, 4> segments;
};

// A zone line. zone already holds the period, both models and the mirror flags; its route, first
// and last are filled in when the route is finished.
struct PendingZone {
    int line = 0;
    SegmentRef first;
    SegmentRef last;
    EdgeZone zone;
};

// Everything read for one route before its labels can be resolved. labels maps each name to the
// index the next segment had when the label line was read.
struct RouteDraft {
    TrackRoute route;
    std::vector<PendingZone> zones;
    std::map<std::string, int64_t> labels;
    std::vector<PendingElement> elements;
    std::vector<PendingRecord> records;
    // Half-width for segments lines that give no width. Each segments line leaves its width here,
    // so a width carries forward to later segments lines of the same route.
    int32_t width = 20;
    // "route like K [mirror]": the finished route K (mirrored) with this draft's lines added.
    int64_t like = -1;
    bool mirror = false;
};

// The state that every line handler shares: the entry under construction, the current context and
// the route drafts in file order. lettered collects the template ids marked lettered, which
// finishRoute and mirroring consult after all lines are read.
struct Parser {
    std::string source;
    Issues& issues;
    TrackEntry entry;
    // Keys already given, so a repeated header key is reported. Layer keys include their index
    // word, so each layer can be given once.
    std::set<std::string> headerSeen;
    enum class Context { Top, Template, Route } context = Context::Top;
    std::vector<RouteDraft> drafts;
    int line = 0;
    LetteredTemplates lettered;

    // Uses the current line. After the read loop line is 0, so finishRoute reports through issues
    // directly with each pending item's own line.
    void report(const std::string& message) { issues.push_back({ source, line, message }); }

    // what names the value in the message, e.g. curve: "20" is not a number -16..15.
    bool number(const std::string& text, int64_t min, int64_t max, int64_t& out, const char* what)
    {
        if (parseValue(text, min, max, out))
            return true;
        report(std::string(what) + ": \"" + text + "\" is not a number " + std::to_string(min) + ".." + std::to_string(max));
        return false;
    }

    bool colour(const std::string& text, Rgb& out)
    {
        if (parseColour(text, out))
            return true;
        report("\"" + text + "\" is not a colour #RRGGBB");
        return false;
    }

    // A plain number wins first, so "12" is segment 12 with no label. Otherwise the text up to the
    // first '+' or '-' is the label and the rest is the offset: "bend-3" gives label bend, offset
    // -3. A label here may start with a letter or an underscore.
    bool segmentRef(const std::string& text, SegmentRef& out)
    {
        int64_t value = 0;
        if (parseValue(text, 0, 65535, value)) {
            out = { {}, value };
            return true;
        }
        size_t sign = text.find_first_of("+-");
        std::string label = text.substr(0, sign);
        if (label.empty() || !(std::isalpha(static_cast<unsigned char>(label[0])) || label[0] == '_')) {
            report("\"" + text + "\" is neither a segment number nor label, label+N or label-N");
            return false;
        }
        int64_t offset = 0;
        if (sign != std::string::npos) {
            if (!parseValue(text.substr(sign + 1), 0, 65535, offset)) {
                report("\"" + text + "\": the offset after the label is not a number");
                return false;
            }
            if (text[sign] == '-')
                offset = -offset;
        }
        out = { label, offset };
        return true;
    }

    // Returns false only when the key is not a header key. A known key returns true even when its
    // values are bad, so parseLine never tries the line elsewhere. Every header key also closes an
    // open template or route.
    bool header(const std::vector<std::string>& w)
    {
        // The number in each map indexes the matching fields array below, so each map and its
        // array must list the keys in the same order.
        static const std::map<std::string, std::pair<int, int>> words16 = {
            { "backgroundScrollBase", { 0, 0 } }, { "headingDivisor", { 1, 0 } }, { "backgroundScrollRange", { 2, 0 } },
            { "backgroundHeadingFactor", { 3, 0 } }, { "headerValue", { 4, 0 } }, { "borderWidth", { 5, 0 } },
        };
        static const std::map<std::string, int> bytes = {
            { "sceneParam1", 0 }, { "headerByte2", 1 }, { "headerByte3", 2 }, { "flagB", 3 },
        };
        static const std::map<std::string, int> colours = {
            { "skyColour", 0 }, { "skyColour2", 1 }, { "trackTintColour", 2 }, { "trackTintColour2", 3 },
            { "sceneColour3", 4 }, { "sceneColour4", 5 }, { "sceneColour5", 6 }, { "sceneColour6", 7 },
            { "sceneColour7", 8 }, { "sceneColour8", 9 }, { "sceneColour9", 10 },
        };
        const std::string& key = w[0];
        const bool known = words16.count(key) || bytes.count(key) || colours.count(key) || key == "layer" || key == "textureParams"
            || key == "flagA" || key == "bandCount" || key == "bandMask";
        if (!known)
            return false;
        context = Context::Top;
        std::string seenKey = key == "layer" && w.size() > 1 ? key + " " + w[1] : key;
        // A repeat is reported but still applied, and because of the report the parse fails
        // anyway.
        if (!headerSeen.insert(seenKey).second)
            report("\"" + seenKey + "\" is given twice");
        TrackHeader& h = entry.header;
        // True when the key is followed by exactly n values.
        auto want = [&](size_t n) {
            if (w.size() == n + 1)
                return true;
            report("\"" + key + "\" takes " + std::to_string(n) + " value" + (n == 1 ? "" : "s"));
            return false;
        };
        int64_t v = 0;
        if (auto it = words16.find(key); it != words16.end()) {
            // On a bad value the field keeps its old value after the report; returning true still
            // marks the line as handled.
            if (!want(1) || !number(w[1], 0, 65535, v, key.c_str()))
                return true;
            uint16_t* fields[] = { &h.backgroundScrollBase, &h.headingDivisor, &h.backgroundScrollRange,
                                   &h.backgroundHeadingFactor, &h.headerValue, &h.borderWidth };
            *fields[it->second.first] = static_cast<uint16_t>(v);
        } else if (auto b = bytes.find(key); b != bytes.end()) {
            if (!want(1) || !number(w[1], 0, 255, v, key.c_str()))
                return true;
            uint8_t* fields[] = { &h.sceneParam1, &h.headerByte2, &h.headerByte3, &h.flagB };
            *fields[b->second] = static_cast<uint8_t>(v);
        } else if (auto c = colours.find(key); c != colours.end()) {
            Rgb value = 0;
            if (!want(1) || !colour(w[1], value))
                return true;
            Rgb* fields[] = { &h.skyColour, &h.skyColour2, &h.trackTintColour, &h.trackTintColour2,
                              &h.sceneColours[0], &h.sceneColours[1], &h.sceneColours[2], &h.sceneColours[3],
                              &h.sceneColours[4], &h.sceneColours[5], &h.sceneColours[6] };
            *fields[c->second] = value;
        } else if (key == "layer") {
            int64_t k = 0, flag = 0;
            Rgb value = 0;
            if (!want(3) || !number(w[1], 0, 2, k, "layer") || !colour(w[2], value) || !number(w[3], 0, 255, flag, "layer flag"))
                return true;
            // k was limited to 0..2 above, which keeps the index inside layers.
            h.layers[static_cast<size_t>(k)] = { value, static_cast<uint8_t>(flag) };
        } else if (key == "textureParams") {
            if (!want(3))
                return true;
            for (size_t i = 0; i < 3; ++i) {
                if (!number(w[i + 1], 0, 65535, v, "textureParams"))
                    return true;
                h.textureParams[i] = static_cast<uint16_t>(v);
            }
        } else if (key == "flagA") {
            if (want(1) && number(w[1], 0, 1, v, "flagA"))
                h.flagA = v != 0;
        } else if (key == "bandCount") {
            if (want(1) && number(w[1], 0, 7, v, "bandCount"))
                h.bandCount = static_cast<uint8_t>(v);
        } else if (key == "bandMask") {
            if (want(1) && number(w[1], 0, 15, v, "bandMask"))
                h.bandMask = static_cast<uint8_t>(v);
        }
        return true;
    }

    // The race tables are created by the first line that needs them and not before.
    RaceTables& raceTables()
    {
        if (!entry.raceTables)
            entry.raceTables.emplace();
        return *entry.raceTables;
    }

    // A template id or "none" (255) for an edge zone's model.
    bool zoneModel(const std::string& text, uint8_t& out)
    {
        int64_t v = 0;
        if (text == "none") {
            out = 255;
            return true;
        }
        if (!number(text, 0, 254, v, "zone model"))
            return false;
        out = static_cast<uint8_t>(v);
        return true;
    }

    // The lines of the race tables outside a route; false when the line is none of them.
    bool raceTableLine(const std::vector<std::string>& w)
    {
        const std::string& key = w[0];
        int64_t v = 0;
        // Each race-table key closes an open template or route, as the header keys do.
        if (key == "object-kind") {
            context = Context::Top;
            // object-kind WIDTH EFFECT HEIGHT SPRITE [hit SLOT ANIM] [params V...]
            if (w.size() < 5) {
                report("object-kind: expected \"object-kind WIDTH EFFECT HEIGHT SPRITE [hit SLOT ANIM] [params V...]\"");
                return true;
            }
            ObjectKind k;
            int64_t width = 0, effect = 0, height = 0;
            if (!number(w[1], -32768, 32767, width, "object-kind width") || !number(w[2], 0, 255, effect, "object-kind effect")
                || !number(w[3], -32768, 32767, height, "object-kind height"))
                return true;
            k.width = static_cast<int16_t>(width);
            k.effect = static_cast<uint8_t>(effect);
            k.height = static_cast<int16_t>(height);
            if (w[4] == "none")
                k.sprite = 255;
            else if (number(w[4], 0, 254, v, "object-kind sprite"))
                k.sprite = static_cast<uint8_t>(v);
            else
                return true;
            // The optional parts follow SPRITE in a fixed order: hit with two values, then params
            // with any number of values, possibly none.
            size_t i = 5;
            if (i < w.size() && w[i] == "hit") {
                int64_t slot = 0, anim = 0;
                if (i + 2 >= w.size() || !number(w[i + 1], 1, 255, slot, "object-kind hit sprite")
                    || !number(w[i + 2], 0, 255, anim, "object-kind hit animation"))
                    return true;
                k.hitSprite = static_cast<uint8_t>(slot);
                k.hitAnim = static_cast<uint8_t>(anim);
                i += 3;
            }
            if (i < w.size()) {
                if (w[i] != "params") {
                    report("object-kind: \"" + w[i] + "\" is neither \"hit\" nor \"params\"");
                    return true;
                }
                for (++i; i < w.size(); ++i) {
                    if (!number(w[i], -32768, 32767, v, "object-kind parameter"))
                        return true;
                    k.params.push_back(static_cast<int16_t>(v));
                }
            }
            raceTables().objectKinds.push_back(std::move(k));
        } else if (key == "placement") {
            context = Context::Top;
            int64_t x = 0, kind = 0;
            if (w.size() != 3) {
                report("placement: expected \"placement X KIND\"");
                return true;
            }
            if (number(w[1], -32768, 32767, x, "placement x") && number(w[2], 0, 255, kind, "placement kind"))
                raceTables().placements.push_back({ static_cast<int16_t>(x), static_cast<uint8_t>(kind) });
        } else if (key == "object-zoom") {
            context = Context::Top;
            if (w.size() == 2 && number(w[1], 0, 65535, v, "object-zoom"))
                raceTables().objectZoom = static_cast<uint16_t>(v);
            else if (w.size() != 2)
                report("object-zoom: expected \"object-zoom N\"");
        } else if (key == "fog-start") {
            context = Context::Top;
            // "none" stores kNoFogStart; a numeric depth is limited to 0..65534.
            if (w.size() == 2 && w[1] == "none")
                raceTables().fogStart = kNoFogStart;
            else if (w.size() == 2 && number(w[1], 0, 65534, v, "fog-start"))
                raceTables().fogStart = static_cast<uint16_t>(v);
            else if (w.size() != 2)
                report("fog-start: expected \"fog-start DEPTH\" or \"fog-start none\"");
        } else if (key == "drift-grip") {
            context = Context::Top;
            if (w.size() == 2 && number(w[1], 0, 255, v, "drift-grip"))
                raceTables().driftGripPercent = static_cast<uint8_t>(v);
            else if (w.size() != 2)
                report("drift-grip: expected \"drift-grip PERCENT\"");
        } else if (key == "block-style") {
            context = Context::Top;
            // block-style TEXTURE WALL [top COLOUR]
            BlockStyle b;
            // Either three words, or five whose fourth is "top"; flatTop is set only when a top
            // colour is given.
            if (w.size() != 3 && !(w.size() == 5 && w[3] == "top")) {
                report("block-style: expected \"block-style TEXTURE #WALL [top #COLOUR]\"");
                return true;
            }
            if (!number(w[1], 0, 255, v, "block-style texture") || !colour(w[2], b.wallColour))
                return true;
            b.texture = static_cast<uint8_t>(v);
            if (w.size() == 5) {
                if (!colour(w[4], b.topColour))
                    return true;
                b.flatTop = true;
            }
            raceTables().blockStyles.push_back(b);
        } else {
            return false;
        }
        return true;
    }

    // Adds one record to the template opened by the last template line. The type comes either from
    // a name or from "record" or "raw" followed by a number.
    void templateRecord(const std::vector<std::string>& w)
    {
        static const std::map<std::string, int> types = {
            { "colour", 0 }, { "box", 1 }, { "triangle", 2 }, { "line", 3 }, { "frame-triangles", 4 },
            { "frame-colours", 5 }, { "anim6", 6 }, { "anim7", 7 }, { "frames", 8 }, { "record9", 9 },
            { "collision", 10 }, { "hitbox", 11 }, { "sprite", 12 }, { "record13", 13 }, { "wall", 14 },
            { "floor", 15 }, { "frame-quads", 16 },
        };
        TemplateRecord record;
        size_t first = 1;
        if (w[0] == "record" || w[0] == "raw") {
            int64_t t = 0;
            if (w.size() < 2 || !number(w[1], 0, 255, t, "record type"))
                return;
            record.type = static_cast<int32_t>(t);
            first = 2;
        } else if (auto it = types.find(w[0]); it != types.end()) {
            record.type = it->second;
        } else {
            report("\"" + w[0] + "\" is not a template record (colour, box, triangle, line, frames, frame-triangles, "
                   "frame-colours, anim6, anim7, record9, collision, hitbox, sprite, record13, wall, floor, frame-quads, record)");
            return;
        }
        // Only the named colour and frame-colours records take #RRGGBB words, and each word
        // becomes three byte values: "#102030" gives 16, 32, 48. Written as "record 0" or "raw 5",
        // the same types take plain numbers.
        const bool colourRecord = first == 1 && (record.type == 0 || record.type == 5);
        const bool bytes = templateValueIsByte(record.type);
        for (size_t i = first; i < w.size(); ++i) {
            if (colourRecord) {
                Rgb c = 0;
                if (!colour(w[i], c))
                    return;
                record.values.push_back(static_cast<int32_t>(c >> 16 & 0xFF));
                record.values.push_back(static_cast<int32_t>(c >> 8 & 0xFF));
                record.values.push_back(static_cast<int32_t>(c & 0xFF));
                continue;
            }
            int64_t v = 0;
            // Types whose values are bytes accept 0..255; the other types accept -32768..65535.
            if (!number(w[i], bytes ? 0 : -32768, bytes ? 255 : 65535, v, w[0].c_str()))
                return;
            // Values 32768..65535 are 16-bit patterns (depth codes), stored as the signed short.
            record.values.push_back(static_cast<int32_t>(bytes ? v : static_cast<int16_t>(static_cast<uint16_t>(v))));
        }
        // parseLine reaches this only in Template context, and only a template line enters that
        // context after pushing a template, so back() exists.
        ElementTemplate& t = entry.templates.back();
        int32_t frames = 0;
        // The frame count is the first value of the last type-8 record already in this template,
        // so a frames record must come before any record whose length depends on it.
        for (const TemplateRecord& r : t.records) {
            if (r.type == 8 && !r.values.empty())
                frames = r.values[0];
        }
        // A negative count from templateValueCount counts as zero values. A record with the wrong
        // number of values is reported and dropped.
        const int32_t wanted = templateValueCount(static_cast<int8_t>(record.type), frames);
        if (static_cast<int32_t>(record.values.size()) != (wanted < 0 ? 0 : wanted)) {
            report("a type-" + std::to_string(record.type) + " record takes " + std::to_string(wanted < 0 ? 0 : wanted)
                   + " values here (frame count " + std::to_string(frames) + "), not " + std::to_string(record.values.size()));
            return;
        }
        t.records.push_back(std::move(record));
    }

    // segments COUNT [NAME VALUE]...: appends COUNT identical segments to the draft.
    void segments(RouteDraft& d, const std::vector<std::string>& w)
    {
        int64_t count = 0;
        if (w.size() < 2 || !number(w[1], 1, 65535, count, "segments"))
            return;
        // After the count the words must come in name-value pairs, which also guarantees that w[i
        // + 1] exists inside the loop.
        if ((w.size() - 2) % 2 != 0) {
            report("segments: options come as pairs \"name value\"");
            return;
        }
        TrackSegment s;
        s.halfWidth = d.width;
        int64_t surface = 0, kind = 0;
        for (size_t i = 2; i < w.size(); i += 2) {
            const std::string& name = w[i];
            int64_t v = 0;
            // A known name with a bad value is reported by number; only names outside the list
            // reach the last branch.
            if (name == "curve" && number(w[i + 1], -16, 15, v, "curve"))
                s.curve = static_cast<int32_t>(v);
            else if (name == "slope" && number(w[i + 1], -16, 15, v, "slope"))
                s.slope = static_cast<int32_t>(v);
            else if (name == "width" && number(w[i + 1], 0, 63, v, "width"))
                s.halfWidth = static_cast<int32_t>(v);
            else if (name == "flag" && number(w[i + 1], 0, 255, v, "flag"))
                s.flag = static_cast<uint8_t>(v);
            else if (name == "surface" && number(w[i + 1], 0, 255, v, "surface"))
                surface = v;
            else if (name == "kind" && number(w[i + 1], 0, 7, v, "kind"))
                kind = v;
            else if (name != "curve" && name != "slope" && name != "width" && name != "flag" && name != "surface" && name != "kind")
                report("segments: unknown option \"" + name + "\" (curve, slope, width, flag, surface, kind)");
        }
        // kind goes in bits 12 and up and surface in the low bits: kind 2 with surface 5 gives
        // 0x2005.
        s.flags = static_cast<uint16_t>(kind << 12 | surface);
        d.width = s.halfWidth;
        // All COUNT copies of s go in at once; elements are attached to single segments later, in
        // finishRoute.
        d.route.segments.insert(d.route.segments.end(), static_cast<size_t>(count), s);
    }

    // Reads n values starting at w[from] without checking bounds, so each caller checks the word
    // count first.
    bool shorts(const std::vector<std::string>& w, size_t from, size_t n, std::vector<int64_t>& out)
    {
        for (size_t i = from; i < from + n; ++i) {
            int64_t v = 0;
            if (!number(w[i], -32768, 65535, v, w[0].c_str()))
                return false;
            out.push_back(v);
        }
        return true;
    }

    void element(RouteDraft& d, const std::vector<std::string>& w)
    {
        const std::string& key = w[0];
        PendingElement p;
        p.line = line;
        std::vector<int64_t> v;
        // True when the total word count, key included, lies in lo..hi.
        auto want = [&](size_t lo, size_t hi, const char* form) {
            if (w.size() >= lo && w.size() <= hi)
                return true;
            report(key + ": expected \"" + form + "\"");
            return false;
        };
        // A value outside 0..255 is reported and then cast anyway; the report alone makes
        // parseTrackSource return nothing.
        auto byte = [&](int64_t x) {
            if (x < 0 || x > 255)
                report(key + ": " + std::to_string(x) + " is not a byte");
            return static_cast<uint8_t>(x);
        };
        if (key == "model") {
            if (!want(4, 5, "model SEG TEMPLATE LATERAL [mirror]") || !segmentRef(w[1], p.segment) || !shorts(w, 2, 2, v))
                return;
            if (w.size() == 5 && w[4] != "mirror") {
                report("model: the fifth word can only be \"mirror\"");
                return;
            }
            // v[0] is the template and v[1] the lateral position; a fifth word "mirror" sets the
            // mirror flag.
            p.element = TrackElement::model(static_cast<uint16_t>(v[0]), static_cast<int16_t>(v[1]), w.size() == 5);
        } else if (key == "ramp") {
            if (!want(10, 10, "ramp SEG TEMPLATE VALUE LEFT RIGHT A B HIGH LOW") || !segmentRef(w[1], p.segment) || !shorts(w, 2, 8, v))
                return;
            // The eight numbers are TEMPLATE, VALUE, LEFT and RIGHT, then the four bytes A, B,
            // HIGH and LOW.
            p.element = TrackElement::ramp(static_cast<uint16_t>(v[0]), static_cast<int16_t>(v[1]), static_cast<int16_t>(v[2]),
                                           static_cast<int16_t>(v[3]), byte(v[4]), byte(v[5]), byte(v[6]), byte(v[7]));
        } else if (key == "object" || key == "pickup") {
            const bool object = key == "object";
            if (!want(3, object ? 4 : 3, object ? "object SEG PLACEMENT [mirror]" : "pickup SEG PLACEMENT") || !segmentRef(w[1], p.segment))
                return;
            int64_t id = 0;
            if (!number(w[2], 0, 0x7FF, id, key.c_str()))
                return;
            if (w.size() == 4 && w[3] != "mirror") {
                report("object: the fourth word can only be \"mirror\"");
                return;
            }
            // The game draws a placement mirrored when bit 11 is clear.
            const uint16_t mirrorBit = object && w.size() == 4 ? 0 : kElementMirror;
            // The placement id fits in the low 11 bits because the 0x7FF limit above bounds it.
            p.element.type = static_cast<uint16_t>((object ? kElementPlacement : kElementPickup) | mirrorBit | id);
            p.element.value = 0;
        } else if (key == "rail") {
            if (!want(6, 6, "rail SEG TEMPLATE VALUE LEFT RIGHT") || !segmentRef(w[1], p.segment) || !shorts(w, 2, 4, v))
                return;
            p.element = TrackElement::rail(static_cast<uint16_t>(v[0]), static_cast<int16_t>(v[1]), static_cast<int16_t>(v[2]),
                                           static_cast<int16_t>(v[3]));
        } else {
            // A raw element gives TYPE and VALUE, then the extra values its kind needs, so a ramp
            // kind takes eight numbers in all and a rail kind four.
            if (!want(4, 10, "element SEG TYPE VALUE [LEFT RIGHT [A B HIGH LOW]]") || !segmentRef(w[1], p.segment)
                || !shorts(w, 2, w.size() - 2, v))
                return;
            p.element.type = static_cast<uint16_t>(v[0]);
            p.element.value = static_cast<int16_t>(v[1]);
            // With a ramp-kind TYPE and only four numbers, for example, extra is 6 but just 2
            // values follow VALUE, so the line is reported.
            const size_t extra = p.element.kind() == kElementRamp ? 6 : p.element.kind() == kElementRail ? 2 : 0;
            if (v.size() - 2 != extra) {
                report("element: a type word of kind " + std::to_string(p.element.kind() >> 12) + " takes " + std::to_string(extra)
                       + " values after the value");
                return;
            }
            if (extra >= 2) {
                p.element.left = static_cast<int16_t>(v[2]);
                p.element.right = static_cast<int16_t>(v[3]);
            }
            if (extra == 6) {
                p.element.paramA = byte(v[4]);
                p.element.paramB = byte(v[5]);
                p.element.high = byte(v[6]);
                p.element.low = byte(v[7]);
            }
        }
        d.elements.push_back(p);
    }

    void routeLine(RouteDraft& d, const std::vector<std::string>& w)
    {
        const std::string& key = w[0];
        // No label can be defined in a like route, so references in the lines added to it must be
        // plain segment numbers.
        if (d.like >= 0 && (key == "segments" || key == "label")) {
            report("a route made \"like\" another takes its segments; only pairs, elements, forks and joins may be added");
            return;
        }
        if (key == "segments") {
            segments(d, w);
        } else if (key == "pair") {
            int64_t k = 0, v = 0;
            if (w.size() != 3) {
                report("pair: expected \"pair KEY VALUE\"");
                return;
            }
            if (number(w[1], 0, 65535, k, "pair key") && number(w[2], 0, 65535, v, "pair value"))
                d.route.valuePairs.push_back({ static_cast<uint16_t>(k), static_cast<uint16_t>(v) });
        } else if (key == "label") {
            if (w.size() != 2 || !std::isalpha(static_cast<unsigned char>(w[1][0]))) {
                report("label: expected \"label NAME\", NAME starting with a letter");
                return;
            }
            // The label names the index the next segment will get: after "segments 10", "label
            // bend" makes bend 10. The first definition is kept.
            if (!d.labels.emplace(w[1], static_cast<int64_t>(d.route.segments.size())).second)
                report("label \"" + w[1] + "\" is defined twice in this route");
        } else if (key == "model" || key == "ramp" || key == "rail" || key == "element" || key == "object" || key == "pickup") {
            element(d, w);
        } else if (key == "zone") {
            // zone FIRST LAST PERIOD LEFT RIGHT [mirror-left] [mirror-right]
            PendingZone z;
            z.line = line;
            int64_t period = 0;
            if (w.size() < 6 || w.size() > 8) {
                report("zone: expected \"zone FIRST LAST PERIOD LEFT RIGHT [mirror-left] [mirror-right]\"");
                return;
            }
            if (!segmentRef(w[1], z.first) || !segmentRef(w[2], z.last) || !number(w[3], 1, 255, period, "zone period")
                || !zoneModel(w[4], z.zone.leftModel) || !zoneModel(w[5], z.zone.rightModel))
                return;
            z.zone.period = static_cast<uint8_t>(period);
            // mirror-left sets bit 0 and mirror-right sets bit 1; giving either one twice changes
            // nothing.
            for (size_t i = 6; i < w.size(); ++i) {
                if (w[i] == "mirror-left")
                    z.zone.flags |= 1;
                else if (w[i] == "mirror-right")
                    z.zone.flags |= 2;
                else {
                    report("zone: \"" + w[i] + "\" is neither mirror-left nor mirror-right");
                    return;
                }
            }
            d.zones.push_back(z);
        } else if (key == "fork" || key == "join") {
            PendingRecord r;
            r.line = line;
            r.fork = key == "fork";
            if (w.size() != 5) {
                report(key + ": expected four segments");
                return;
            }
            for (size_t i = 0; i < 4; ++i) {
                if (!segmentRef(w[i + 1], r.segments[i]))
                    return;
            }
            d.records.push_back(r);
        } else {
            report("\"" + key + "\" is not a route line (segments, pair, label, model, ramp, rail, element, object, pickup, zone, "
                   "fork, join)");
        }
    }

    // A label reference adds its offset to the label's index, while a plain number has an empty
    // label and base 0. The result must lie in 0..65535, and errors use atLine because parser.line
    // is 0 by this point.
    bool resolve(RouteDraft& d, const SegmentRef& ref, int atLine, int64_t& out)
    {
        int64_t base = 0;
        if (!ref.label.empty()) {
            auto it = d.labels.find(ref.label);
            if (it == d.labels.end()) {
                issues.push_back({ source, atLine, "no label \"" + ref.label + "\" in this route" });
                return false;
            }
            base = it->second;
        }
        out = base + ref.offset;
        if (out < 0 || out > 65535) {
            issues.push_back({ source, atLine, "segment " + std::to_string(out) + " is outside 0..65535" });
            return false;
        }
        return true;
    }

    void finishRoute(RouteDraft& d)
    {
        // The copied route is already in entry.routes: drafts are finished in file order, and like
        // was checked against the number of drafts before this one.
        if (d.like >= 0) {
            const TrackRoute& base = entry.routes[static_cast<size_t>(d.like)];
            // This draft's own pairs are saved because assigning the copied route replaces them;
            // they go after the copied route's pairs.
            std::vector<std::array<uint16_t, 2>> pairs = d.route.valuePairs;
            d.route = d.mirror ? mirroredRoute(base, lettered) : base;
            d.route.valuePairs.insert(d.route.valuePairs.end(), pairs.begin(), pairs.end());
        }
        for (PendingElement& p : d.elements) {
            // A lettered model asked for mirrored stands on the other side, drawn as it is.
            if (p.element.kind() == kElementModel && (p.element.type & kElementMirror) != 0 && lettered.count(p.element.type & 0x7FF) != 0) {
                p.element.type &= static_cast<uint16_t>(~kElementMirror);
                p.element.value = static_cast<int16_t>(-p.element.value);
            }
            int64_t segment = 0;
            if (!resolve(d, p.segment, p.line, segment))
                continue;
            // resolve only checks 0..65535; the route's real length is checked here.
            if (segment >= static_cast<int64_t>(d.route.segments.size())) {
                issues.push_back({ source, p.line, "the element's segment " + std::to_string(segment) + " is beyond the route's "
                                                        + std::to_string(d.route.segments.size()) + " segments" });
                continue;
            }
            d.route.segments[static_cast<size_t>(segment)].elements.push_back(p.element);
        }
        for (const PendingRecord& r : d.records) {
            SegmentRecord record {};
            bool good = true;
            for (size_t i = 0; i < 4; ++i) {
                int64_t segment = 0;
                // resolve runs for all four references before good is combined, so every bad
                // reference is reported and not just the first.
                good = resolve(d, r.segments[i], r.line, segment) && good;
                record[i] = static_cast<uint16_t>(segment);
            }
            if (good)
                (r.fork ? d.route.forks : d.route.joins).push_back(record);
        }
        for (const PendingZone& z : d.zones) {
            int64_t first = 0, last = 0;
            // Zone segments are resolved here but not checked against the route's length.
            if (!resolve(d, z.first, z.line, first) || !resolve(d, z.last, z.line, last))
                continue;
            EdgeZone zone = z.zone;
            // The index this route will take, since it is appended at the end of this method.
            zone.route = static_cast<uint8_t>(entry.routes.size());
            zone.first = static_cast<uint16_t>(first);
            zone.last = static_cast<uint16_t>(last);
            raceTables().zones.push_back(zone);
        }
        entry.routes.push_back(d.route);
    }

    // Header keys are tried first, then race-table keys, then the top-level keys below; any other
    // line goes to the open template or route.
    void parseLine(const std::vector<std::string>& w)
    {
        const std::string& key = w[0];
        if (header(w))
            return;
        if (raceTableLine(w))
            return;
        int64_t v = 0;
        if (key == "sprites") {
            context = Context::Top;
            for (size_t i = 1; i < w.size(); ++i) {
                if (number(w[i], 0, 255, v, "sprites"))
                    entry.spriteUse.push_back(static_cast<uint8_t>(v));
            }
        } else if (key == "slots") {
            context = Context::Top;
            if (w.size() == 2 && number(w[1], 0, 65535, v, "slots"))
                entry.templateSlots = static_cast<uint16_t>(v);
            else if (w.size() != 2)
                report("slots: expected \"slots S\"");
        } else if (key == "template") {
            // The optional third word must be "lettered"; a lettered template id is remembered for
            // mirroring.
            if (w.size() == 3 && w[2] != "lettered") {
                report("template: the third word can only be \"lettered\"");
                return;
            }
            if (w.size() < 2 || w.size() > 3 || !number(w[1], 0, 255, v, "template slot"))
                return;
            if (w.size() == 3)
                lettered.insert(static_cast<uint16_t>(v));
            context = Context::Template;
            // Opens a template: the unkeyed lines that follow are its records until another key
            // closes it.
            entry.templates.push_back({ static_cast<int32_t>(v), {} });
        } else if (key == "surface") {
            context = Context::Top;
            int64_t s0 = 0, s1 = 0, kind = 0;
            SurfaceType s;
            if (w.size() != 6) {
                report("surface: expected \"surface SIDE0 SIDE1 KIND #COLOUR0 #COLOUR1\"");
                return;
            }
            if (number(w[1], -128, 127, s0, "surface side") && number(w[2], -128, 127, s1, "surface side")
                && number(w[3], 0, 255, kind, "surface kind") && colour(w[4], s.colour0) && colour(w[5], s.colour1)) {
                s.side0 = static_cast<int8_t>(s0);
                s.side1 = static_cast<int8_t>(s1);
                s.kind = static_cast<uint8_t>(kind);
                entry.surfaces.push_back(s);
            }
        } else if (key == "scenery") {
            context = Context::Top;
            int64_t sprite = 0, a = 0, b = 0;
            if (w.size() != 4) {
                report("scenery: expected \"scenery SPRITE A B\"");
                return;
            }
            if (number(w[1], 0, 255, sprite, "scenery sprite") && number(w[2], INT32_MIN, INT32_MAX, a, "scenery value")
                && number(w[3], INT32_MIN, INT32_MAX, b, "scenery value"))
                entry.scenery.push_back({ static_cast<uint8_t>(sprite), static_cast<int32_t>(a), static_cast<int32_t>(b) });
        } else if (key == "route-count") {
            context = Context::Top;
            if (w.size() == 2 && number(w[1], 0, 255, v, "route-count"))
                entry.routeCountByte = static_cast<int32_t>(v);
        } else if (key == "route") {
            // Each route line starts a new draft and closes the previous one; later route lines go
            // to drafts.back().
            context = Context::Route;
            RouteDraft d;
            if (w.size() >= 3 && w[1] == "like") {
                int64_t k = 0;
                if (w.size() > 4 || (w.size() == 4 && w[3] != "mirror")) {
                    report("route: expected \"route like K [mirror]\"");
                } else if (number(w[2], 0, 255, k, "route like")) {
                    // k must name an earlier route, and drafts.size() is the number of routes
                    // before this one.
                    if (k >= static_cast<int64_t>(drafts.size())) {
                        report("route like " + std::to_string(k) + ": only routes before this one can be copied");
                    } else {
                        d.like = k;
                        d.mirror = w.size() == 4;
                    }
                }
            } else if (w.size() != 1) {
                report("route: expected \"route\" or \"route like K [mirror]\"");
            }
            // The draft is pushed even when the like part is bad, so later routes keep their
            // numbers; the report makes the parse fail anyway.
            drafts.push_back(std::move(d));
        } else if (context == Context::Template) {
            templateRecord(w);
        } else if (context == Context::Route) {
            routeLine(drafts.back(), w);
        } else {
            report("\"" + key + "\" is not a track line here");
        }
    }
};

}

// Mirrors a route left to right. Curves change sign, and -16 becomes 15 because +16 is outside the
// -16..15 curve range.
TrackRoute mirroredRoute(const TrackRoute& route, const LetteredTemplates& lettered)
{
    TrackRoute out = route;
    for (TrackSegment& s : out.segments) {
        s.curve = s.curve == -16 ? 15 : -s.curve;
        for (TrackElement& e : s.elements) {
            const uint16_t kind = e.kind();
            // The edges swap and change sign: left -3 with right 7 becomes left -7 with right 3.
            if (kind == kElementRamp || kind == kElementRail) {
                const int16_t left = e.left;
                e.left = static_cast<int16_t>(-e.right);
                e.right = static_cast<int16_t>(-left);
            } else if (kind == kElementModel && lettered.count(e.type & 0x7FF) != 0) {
                // Drawn mirrored its letters would read backwards: it moves to the other side by
                // its lateral position alone (one on the centre line stays where it is).
                e.value = static_cast<int16_t>(-e.value);
            } else if (kind == kElementModel) {
                // The game mirrors a flagged model about the track's centre line, lateral
                // position included, so the flag alone moves it to the other side.
                e.type ^= kElementMirror;
            }
        }
    }
    // Each fork swaps its last two segments and each join its first two.
    for (SegmentRecord& f : out.forks)
        std::swap(f[2], f[3]);
    for (SegmentRecord& j : out.joins)
        std::swap(j[0], j[1]);
    return out;
}

std::optional<TrackEntry> parseTrackSource(std::string_view text, const std::string& source, Issues& issues)
{
    // Only the issues this call adds decide the result; issues already in the list are left alone.
    const size_t before = issues.size();
    // The fields are given in declaration order: source, issues, entry, headerSeen, context,
    // drafts, line, lettered.
    Parser parser { source, issues, {}, {}, Parser::Context::Top, {}, 0, {} };
    source::forEachLine(text, [&](int lineNumber, std::string_view line) {
        parser.line = lineNumber;
        auto words = trackWords(line);
        if (!words.empty())
            parser.parseLine(words);
    });
    // Routes are finished in order once every label of each is known.
    parser.line = 0;
    // Finishing waits until all lines are read, so a template marked lettered anywhere in the file
    // counts when routes are mirrored and elements are placed.
    for (RouteDraft& d : parser.drafts)
        parser.finishRoute(d);
    if (issues.size() != before)
        return std::nullopt;
    return parser.entry;
}

}
