#include "tools/builder/TextFit.h"

#include "game/base/CareerTables.h"
#include "tools/builder/PackLint.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/ModifiedUtf8.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/SerialisedArray.h"
#include "tools/formats/SpriteReader.h"
#include "tools/formats/TextPack.h"

#include <algorithm>
#include <map>

namespace tools {

namespace {

constexpr char16_t kMarkup = u'\\';
constexpr char16_t kPaletteCode = 1;
constexpr char16_t kFrameCode = 2;

// Font-pack entries of the game's font slots (GameReads.cpp, fontsRead).
constexpr int32_t kMenuFont = 3; // font 1
constexpr int32_t kTextFont = 2; // font 2

// Sprite slot 7: frame 2 is the menu row button (frame 3, the highlighted one, has its size).
constexpr int32_t kButtons = 7;
constexpr int32_t kRowButton = 2;
// The row button is a slanted bar: at the text's height its ends lie 5 pixels inside the
// rectangle, behind a 2-pixel border; the text keeps 3 pixels clear of it.
constexpr int32_t kRowInset = 10;

constexpr int32_t kFrontEnd = 1;
constexpr int32_t kRace = 2;

// A pack's entry by number; null when it is missing or not a format entry.
const PackEntryView* entryOf(const PackContents& pack, int32_t number)
{
    for (const PackEntryView& entry : pack.entries) {
        if (entry.number == number && entry.format)
            return &entry;
    }
    return nullptr;
}

// Entry `number` read as a sprite; nothing when it is missing or damaged (the pack checks and the
// sprite lint report those).
std::optional<sprite::Sprite> spriteEntry(const PackContents& pack, int32_t number)
{
    if (const PackEntryView* entry = entryOf(pack, number)) {
        try {
            return sprite::readSprite(entry->payload);
        } catch (const FormatError&) {
        }
    }
    return std::nullopt;
}

// Text table `number` of the text pack; nothing when it is missing or damaged (checkTextsRead
// reports those).
std::optional<std::vector<TextBytes>> textTable(const PackContents& texts, int32_t number)
{
    if (const PackEntryView* entry = entryOf(texts, number)) {
        try {
            return readTextPack(entry->payload);
        } catch (const FormatError&) {
        }
    }
    return std::nullopt;
}

// The character map every font of the font pack shares (its entry 0); empty when it is missing or
// damaged (checkFontPack reports that).
std::vector<int32_t> fontCharMap(const PackContents& fonts)
{
    if (const PackEntryView* entry = entryOf(fonts, 0)) {
        try {
            size_t at = 0;
            const SerialisedArray map = decodeArray(entry->payload, at);
            if (map.kind == SerialisedArray::Kind::Shorts)
                return map.values;
        } catch (const FormatError&) {
        }
    }
    return {};
}

TextBox row(int32_t table, int32_t text, int32_t offset, const char* where, std::vector<int32_t> suffixes = {})
{
    TextBox box { table, text, std::move(suffixes), kMenuFont };
    box.spriteSlot = kButtons;
    box.frame = kRowButton;
    box.offset = offset;
    box.inset = kRowInset;
    box.where = where;
    return box;
}

// A number as NumberFormat::formatNumber writes it in the demo's language (groups of three digits
// after a comma), and a time in ms as formatTime writes it (minutes, seconds, tenths).
std::string groupedNumber(int64_t value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (int64_t at = static_cast<int64_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return value < 0 ? "-" + digits : digits;
}

std::string clockTime(int64_t ms)
{
    const int64_t s = ms / 1000;
    const std::string seconds = std::to_string(s % 60);
    return std::to_string(s / 60) + ":" + (seconds.size() == 1 ? "0" : "") + seconds + "." + std::to_string((ms % 1000) / 100);
}

TextBox wrapped(int32_t table, int32_t text, int32_t font, int32_t wrapWidth, int32_t maxLines, const char* where, std::string value = "")
{
    TextBox box { table, text, {}, font, TextLayout::Wrapped };
    box.width = wrapWidth;
    box.wrapWidth = wrapWidth;
    box.maxLines = maxLines;
    box.value = std::move(value);
    box.where = where;
    return box;
}

// An objective's text as the game writes it, wrapped to width in font: the value the game writes
// in place of '~' (Objective::getText) is a time for the time kind, a place with its suffix, a
// trick's name, else the number; an item list's value is its item count, at most one digit.
void addObjectiveBox(std::vector<TextBox>& b, int32_t kindRow, int32_t text, int32_t value, int32_t trick, bool items, int32_t font,
                     int32_t width, int32_t lines, const char* where)
{
    namespace ct = career_tables;
    constexpr int32_t kTimeKind = 2;
    constexpr int32_t kRepeatedSetKind = 24;
    if (text <= 0)
        return; // the career text check refuses the row
    TextBox box = wrapped(kFrontEnd, text, font, width, lines, where);
    if (text == ct::kTrickListTemplate) {
        box.valueText = ct::kTrickNames + trick;
    } else if (text == ct::kPlaceTemplate) {
        box.value = groupedNumber(value);
        box.valueText = ct::kPlaceTemplate + value;
    } else if (items) {
        box.value = "8";
    } else {
        const int32_t kind = ct::kObjectiveKinds[kindRow][1];
        // A repeated set counts its repeats in the top half of the row's count.
        const int32_t shown = kind == kRepeatedSetKind ? static_cast<int32_t>(static_cast<uint32_t>(value) >> 16) : value;
        box.value = kind == kTimeKind ? clockTime(shown) : groupedNumber(shown);
    }
    b.push_back(std::move(box));
}

// The race's objective pop-up writes the objective it announces on its card, wrapped to 320 in
// font 1 under the card's title: two lines above the card's rule (ObjectiveSetup.cpp). A goal shows
// the line of the tier it met (its text + 2, with that tier's value); a bonus objective its own
// line. The bonus objectives' rows of the event screen and the pause menu stand 8 pixels a line
// apart (TextBoxes::paintObjectiveRows): each is written in font 2 and wrapped to 458, and a second
// line would be written over the first, so a bonus objective also fits one line of its row.
void objectiveBoxes(std::vector<TextBox>& b)
{
    namespace ct = career_tables;
    const char* popup = "the objective pop-up of the race (ObjectiveSetup.cpp)";
    const char* bonusRow = "a bonus objective's row (TextBoxes::paintObjectiveRows)";
    for (int32_t event = 0; event < ct::kEvents; ++event) {
        for (int32_t j = 0; j < 2; ++j) {
            const int32_t* row = ct::kEventGoals[event * 2 + j];
            const int32_t text = ct::objectiveText(row[0], row[6]);
            if (text <= 0)
                continue;
            for (int32_t tier = 0; tier < 3; ++tier)
                addObjectiveBox(b, row[0], text + 2, row[3 + tier], row[2], row[1] != -1, kMenuFont, 320, 2, popup);
        }
        for (int32_t k = 0; k < 6; ++k) {
            const int32_t* row = ct::kEventObjectives[event * 6 + k];
            const int32_t text = ct::objectiveText(row[0], row[5]);
            addObjectiveBox(b, row[0], text, row[3], row[2], row[1] != -1, kMenuFont, 320, 2, popup);
            addObjectiveBox(b, row[0], text, row[3], row[2], row[1] != -1, kTextFont, 458, 1, bonusRow);
        }
    }
}

}

std::span<const TextBox> textBoxes()
{
    // The main menu and the front end's options paint the row button 3 pixels left of the point
    // their text is centred on (MainMenu.cpp, OptionsScreen.cpp); the others paint both at one point.
    static const std::vector<TextBox> boxes = [] {
        std::vector<TextBox> b;
        for (int32_t text : { 4, 5, 6, 7, 8, 9, 10, 11, 12 })
            b.push_back(row(kFrontEnd, text, 3, "a main menu row (MainMenu.cpp)"));
        const char* options = "an options row (OptionsScreen.cpp)";
        b.push_back(row(kFrontEnd, 19, 3, options, { 24, 28 }));
        b.push_back(row(kFrontEnd, 20, 3, options, { 24, 28 }));
        b.push_back(row(kFrontEnd, 29, 3, options, { 30, 31, 32, 33, 34 }));
        b.push_back(row(kFrontEnd, 23, 3, options));
        for (int32_t text : { 76, 77 })
            b.push_back(row(kFrontEnd, text, 0, "a message box button (MessageBox.cpp)"));
        for (int32_t text : { 3, 18, 6, 5, 4, 7, 8 })
            b.push_back(row(kRace, text, 0, "a pause menu row (RaceMenuStates.cpp)"));
        for (int32_t text : { 11, 12, 20, 21 })
            b.push_back(row(kRace, text, 0, "a race options row (RaceMenuStates.cpp)", { 29, 33 }));
        for (int32_t text : { 40, 42 })
            b.push_back(row(kRace, text, 0, "a message box button in the race (MessageBox.cpp)"));
        for (int32_t text : { 158, 159, 6, 138, 7 })
            b.push_back(row(kRace, text, 0, "a results menu row (ResultsScreen.cpp)"));

        // Questions: wrapped to 590 in the race's box of three lines (MessageBox::paintMessageBox),
        // to 450 on the front end's message screen, whose buttons start 90 pixels below the
        // centre of its lines (MessageBox::paintMessageScreen): two lines.
        for (int32_t text : { 79, 80, 81 })
            b.push_back(wrapped(kFrontEnd, text, kMenuFont, 450, 2, "a question (MessageBox::paintMessageScreen)"));
        for (int32_t text : { 36, 37, 38 })
            b.push_back(wrapped(kRace, text, kMenuFont, 590, 3, "a question in the race (MessageBox::paintMessageBox)"));
        // A quick race's ready screen: its line over the loading panel (frame 2 of sprite 4, painted
        // at the origin), centred at x 320, one line above the icon row at y 160
        // (LoadingScreen::paintTextScreen).
        {
            TextBox ready { kRace, 60, {}, kMenuFont, TextLayout::Page };
            ready.spriteSlot = 4;
            ready.frame = 2;
            ready.offset = 320;
            ready.inset = 12;
            ready.where = "a quick race's ready screen (LoadingScreen.cpp)";
            b.push_back(ready);
        }
        // The event screen's line under a locked event: wrapped to 480 at y 330, one line above
        // the soft keys (SelectionScreen::paintEventInfo). '~' is the count still missing.
        b.push_back(wrapped(kFrontEnd, 43, kMenuFont, 480, 1, "the locked event's missing count (SelectionScreen.cpp)", "288"));
        // The high-score page's message: wrapped to 373 between the fifth row of the table and
        // the name entry's label at y 313 (RewardPages::paintHighScorePage): one line.
        for (int32_t text : { 173, 175 })
            b.push_back(wrapped(kRace, text, kMenuFont, 373, 1, "the high-score page's message (RewardPages.cpp)"));
        // The reward page's texts, wrapped to 420: the upper one above the icons at y 205, the
        // lower one above the soft key (RewardPages::paintRewardPage): two lines each.
        for (int32_t text : { 168, 169 })
            b.push_back(wrapped(kRace, text, kMenuFont, 420, 2, "the reward page (RewardPages.cpp)"));
        // The statistics pages' labels (the rows of Career::initCareerTables), each wrapped to 140
        // in font 2 left of its value; a row is as many lines high as its label takes
        // (StatsPages::paintStatsRows), so a label of two lines pushes the rows under it down the
        // page: each fits one line.
        for (int32_t text : { 140, 141, 142, 143, 144, 146, 147, 148, 149, 150, 152, 153, 154 })
            b.push_back(wrapped(kRace, text, kTextFont, 140, 1, "a statistics label (StatsPages::paintStatsRows)"));
        objectiveBoxes(b);
        return b;
    }();
    return boxes;
}

FontMeasure::FontMeasure(std::vector<int32_t> charMap, sprite::Sprite font)
    : m_map(std::move(charMap))
    , m_layout(readCharMapLayout(static_cast<int32_t>(m_map.size()), [this](int32_t i) { return m_map[static_cast<size_t>(i)]; }))
    , m_font(std::move(font))
{
}

int32_t FontMeasure::glyph(char16_t c) const
{
    // As ASprite::mapChar: the first pair of the character's bucket, then the pairs of its last
    // block; no map (a bucket count below 1), or a bucket the map's end left empty, gives the
    // fallback glyph, frame 1.
    if (!m_layout.fault.empty())
        return 1;
    const int32_t bucket = c % m_layout.buckets;
    if (bucket >= m_layout.firstPairs)
        return 1;
    if (m_map[static_cast<size_t>(1 + 2 * bucket)] == c)
        return m_map[static_cast<size_t>(2 + 2 * bucket)];
    const int32_t block = m_layout.blockAt[static_cast<size_t>(bucket)];
    for (int32_t i = 0; i < m_layout.blockPairs[static_cast<size_t>(bucket)]; ++i) {
        if (m_map[static_cast<size_t>(block + 2 * i)] == c)
            return m_map[static_cast<size_t>(block + 1 + 2 * i)];
    }
    return 1;
}

int32_t FontMeasure::advance(int32_t frame) const
{
    if (frame < 0 || frame >= static_cast<int32_t>(m_font.frames.size()) || m_font.frames[static_cast<size_t>(frame)].parts.empty())
        return 0;
    return m_font.frames[static_cast<size_t>(frame)].parts[0].x;
}

std::optional<std::array<int32_t, 2>> FontMeasure::inkSpan(int32_t frame) const
{
    if (frame < 0 || frame >= static_cast<int32_t>(m_font.frames.size()))
        return std::nullopt;
    std::optional<std::array<int32_t, 2>> span;
    for (const sprite::FrameModule& part : m_font.frames[static_cast<size_t>(frame)].parts) {
        if (part.module < 0 || part.module >= static_cast<int32_t>(m_font.modules.size()))
            continue;
        const sprite::Module& m = m_font.modules[static_cast<size_t>(part.module)];
        if (m.kind != sprite::ModuleKind::Image || m.width <= 0 || m.height <= 0)
            continue;
        const int32_t w = (part.flags & 4) ? m.height : m.width;
        if (!span)
            span = std::array<int32_t, 2> { part.x, part.x + w };
        else
            span = std::array<int32_t, 2> { std::min((*span)[0], part.x), std::max((*span)[1], part.x + w) };
    }
    return span;
}

int32_t FontMeasure::lineWidth(std::u16string_view text) const
{
    int32_t w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == kMarkup || c == kPaletteCode) {
            ++i;
        } else if (c == kFrameCode) {
            if (i + 1 < text.size())
                w += advance(text[i + 1]);
            ++i;
        } else if (c == u' ') {
            w += advance(glyph(u' '));
        } else if (c > 32) {
            w += advance(glyph(c));
        }
    }
    return w;
}

std::vector<std::u16string> FontMeasure::wrap(std::u16string_view text, int32_t width) const
{
    // ASprite::wrapText without the styles: a line breaks at its last space once a glyph takes
    // it past the width, or at a space that takes it past; a space before a '?', '!', ':', ';'
    // or '/' that would not fit keeps the two together.
    std::vector<std::u16string> lines;
    const int32_t space = advance(glyph(u' '));
    const int32_t length = static_cast<int32_t>(text.size());
    size_t start = 0;
    auto record = [&](int32_t end) {
        std::u16string line(text.substr(start, static_cast<size_t>(end) - start));
        if (!line.empty() && line.front() == u'\n')
            line.erase(0, 1);
        lines.push_back(std::move(line));
        start = static_cast<size_t>(end);
    };
    bool hasBreak = false;
    int32_t lastBreak = 0, lineWidth = 0;
    for (int32_t i = 0; i < length;) {
        const char16_t c = text[static_cast<size_t>(i)];
        if (c == u' ') {
            lineWidth += space;
            if (i < length - 1) {
                const char16_t next = text[static_cast<size_t>(i + 1)];
                if ((next == u'?' || next == u'!' || next == u':' || next == u';' || next == u'/')
                    && advance(glyph(next)) + space + lineWidth > width) {
                    ++i;
                    continue;
                }
            }
            hasBreak = true;
            lastBreak = i;
            if (lineWidth <= width) {
                ++i;
                continue;
            }
            hasBreak = false;
            int32_t j = i;
            while (j < length && text[static_cast<size_t>(j)] == u' ')
                ++j;
            record(j);
            lineWidth = 0;
            i = j;
            continue;
        }
        if (c == kMarkup || c == kPaletteCode) {
            i += 2;
            continue;
        }
        if (c == u'\n') {
            record(i);
            lineWidth = 0;
            hasBreak = false;
            ++i;
            continue;
        }
        int32_t g = -1;
        if (c == kFrameCode) {
            g = i + 1 < length ? text[static_cast<size_t>(i + 1)] : 0;
            i += 2;
        } else if (c < 32) {
            ++i;
            continue;
        } else {
            g = glyph(c);
            ++i;
        }
        // wrapText measures a frame beyond the font as frame 0.
        lineWidth += advance(g < static_cast<int32_t>(m_font.frames.size()) ? g : 0);
        if (lineWidth > width && hasBreak) {
            hasBreak = false;
            record(lastBreak + 1);
            lineWidth = 0;
            i = lastBreak + 1;
        }
    }
    record(length);
    return lines;
}

int32_t FontMeasure::lineStep() const
{
    // ASprite::initFontMetrics: the top, the height and the line spacing from frame 0's first
    // three frame modules.
    if (m_font.frames.empty() || m_font.frames[0].parts.size() < 3)
        return 0;
    const auto& p = m_font.frames[0].parts;
    const int32_t height = -p[0].y + p[1].y;
    const int32_t spacing = p[2].y - p[1].y;
    return height + spacing;
}

int32_t FontMeasure::height() const
{
    // ASprite::initFontMetrics: the top offset plus the y of frame 0's second frame module.
    if (m_font.frames.empty() || m_font.frames[0].parts.size() < 3)
        return 0;
    const auto& p = m_font.frames[0].parts;
    return -p[0].y + p[1].y;
}

namespace {

std::u16string trimmed(std::u16string line)
{
    while (!line.empty() && line.back() == u' ')
        line.pop_back();
    return line;
}

std::u16string withValue(std::u16string text, std::u16string_view value)
{
    for (size_t at = text.find(u'~'); at != std::u16string::npos; at = text.find(u'~', at + value.size()))
        text.replace(at, 1, value);
    return text;
}

std::string quotedText(std::u16string_view text)
{
    std::string out = utf16ToUtf8(text);
    for (char& c : out) {
        if (c == '\n')
            c = '|';
    }
    return "\"" + out + "\"";
}

}

Issues checkTextFit(std::span<const TextBox> boxes, const PackFiles& textPack, TextEncoding encoding, const PackFiles& fontPack, const PackFiles& spritePack,
                    const std::string& source)
{
    Issues issues;
    auto texts = decodePack(textPack, source, issues);
    auto fonts = decodePack(fontPack, source, issues);
    auto sprites = decodePack(spritePack, source, issues);
    if (!texts || !fonts || !sprites)
        return issues;

    // Each table, font and sprite is read once; one that cannot be read is reported by the
    // other checks (checkTextsRead, checkFontPack, the sprite lint) and its boxes are skipped.
    std::map<int32_t, std::optional<std::vector<TextBytes>>> tables;
    std::map<int32_t, std::optional<FontMeasure>> measures;
    std::map<int32_t, std::optional<sprite::Sprite>> frames;
    const std::vector<int32_t> charMap = fontCharMap(*fonts);
    auto table = [&](int32_t n) -> const std::vector<TextBytes>* {
        auto [it, fresh] = tables.try_emplace(n);
        if (fresh)
            it->second = textTable(*texts, n);
        return it->second ? &*it->second : nullptr;
    };
    auto spriteAt = [&](std::map<int32_t, std::optional<sprite::Sprite>>& cache, const PackContents& pack, int32_t n) -> const sprite::Sprite* {
        auto [it, fresh] = cache.try_emplace(n);
        if (fresh)
            it->second = spriteEntry(pack, n);
        return it->second ? &*it->second : nullptr;
    };
    std::map<int32_t, std::optional<sprite::Sprite>> fontSprites;
    auto measure = [&](int32_t n) -> const FontMeasure* {
        auto [it, fresh] = measures.try_emplace(n);
        if (fresh) {
            if (const sprite::Sprite* font = spriteAt(fontSprites, *fonts, n))
                it->second.emplace(charMap, *font);
        }
        return it->second ? &*it->second : nullptr;
    };
    auto textOf = [&](const std::vector<TextBytes>& t, int32_t id) -> std::optional<std::u16string> {
        if (id < 0 || static_cast<size_t>(id) >= t.size() || !t[static_cast<size_t>(id)])
            return std::nullopt;
        const auto& bytes = *t[static_cast<size_t>(id)];
        return decodeGameBytes(bytes, encoding);
    };

    for (const TextBox& box : boxes) {
        const std::vector<TextBytes>* t = table(box.table);
        const FontMeasure* font = measure(box.fontEntry);
        if (!t || !font)
            continue;
        const std::optional<std::u16string> base = textOf(*t, box.text);
        if (!base)
            continue; // an absent text is checkTextsRead's finding
        // The box's room: either side of the text's centre for a frame, its width otherwise.
        int32_t leftRoom = 0, rightRoom = 0;
        std::string boxText;
        if (box.spriteSlot >= 0) {
            const sprite::Sprite* art = spriteAt(frames, *sprites, box.spriteSlot);
            if (!art || box.frame >= static_cast<int32_t>(art->frames.size()))
                continue; // the sprite lint reports it
            const auto rect = measureFrame(*art, art->frames[static_cast<size_t>(box.frame)]);
            leftRoom = box.offset - (rect[0] + box.inset);
            rightRoom = rect[2] - box.inset - box.offset;
            boxText = "frame " + std::to_string(box.frame) + " of sprite " + std::to_string(box.spriteSlot) + ", "
                      + std::to_string(rect[2] - rect[0]) + " px wide, " + std::to_string(box.inset) + " px kept clear at each end";
            if (box.offset != 0)
                boxText += ", the text centred " + std::to_string(box.offset) + " px right of its origin";
        } else {
            leftRoom = box.width / 2;
            rightRoom = box.width - leftRoom;
            boxText = box.layout == TextLayout::Wrapped ? "the width the screen wraps it to" : "the width the screen gives it";
        }
        std::vector<std::u16string> variants;
        if (box.suffixes.empty())
            variants.push_back(*base);
        for (int32_t suffix : box.suffixes) {
            if (auto s = textOf(*t, suffix))
                variants.push_back(*base + *s);
        }
        // The widest first; a box reports its first overflow only.
        std::stable_sort(variants.begin(), variants.end(),
                         [&](const std::u16string& a, const std::u16string& b) { return font->lineWidth(a) > font->lineWidth(b); });
        const std::string which = "text table " + std::to_string(box.table) + ", text " + std::to_string(box.text) + ", ";
        const size_t found = issues.size();
        for (const std::u16string& variant : variants) {
            if (issues.size() > found)
                break;
            std::u16string value = utf8ToUtf16(box.value);
            if (box.valueText >= 0) {
                if (auto v = textOf(*t, box.valueText))
                    value += *v;
            }
            const std::u16string shown = withValue(variant, value);
            std::vector<std::u16string> lines;
            if (box.layout == TextLayout::Wrapped) {
                lines = font->wrap(shown, box.wrapWidth);
            } else {
                // drawText ends a line at a line feed; a page also at '^' (GameText::drawWrappedText).
                std::u16string page = shown;
                if (box.layout == TextLayout::Page)
                    std::replace(page.begin(), page.end(), u'^', u'\n');
                size_t from = 0;
                for (size_t at = page.find(u'\n'); at != std::u16string::npos; at = page.find(u'\n', from)) {
                    lines.push_back(page.substr(from, at - from));
                    from = at + 1;
                }
                lines.push_back(page.substr(from));
            }
            if (static_cast<int32_t>(lines.size()) > box.maxLines) {
                const std::string how = box.layout == TextLayout::Wrapped ? " when wrapped to " + std::to_string(box.wrapWidth) + " px" : "";
                issues.push_back({ source, 0, which + quotedText(shown) + " in font entry " + std::to_string(box.fontEntry) + ", " + box.where
                                                  + ": " + std::to_string(lines.size()) + " lines" + how + "; the screen has room for "
                                                  + std::to_string(box.maxLines) });
                continue;
            }
            for (const std::u16string& line : lines) {
                const int32_t w = font->lineWidth(trimmed(line));
                // A centred text: measureText's width, its left half left of the centre.
                const int32_t left = w / 2;
                if (left > leftRoom || w - left > rightRoom) {
                    issues.push_back({ source, 0, which + quotedText(line) + " in font entry " + std::to_string(box.fontEntry) + ", " + box.where
                                                      + ": " + std::to_string(w) + " px wide; its box holds "
                                                      + std::to_string(2 * std::min(leftRoom, rightRoom)) + " px (" + boxText + ")" });
                    break;
                }
            }
        }
    }
    return issues;
}

}

namespace tools {

const TrickLineRoom& trickLineRoom()
{
    // Trick ids 76..90 name the tricks (TrickScoring::trickLine), 82..86 the spins. The controls
    // are frames 29..31 of sprite 7, drawn as rings 64 pixels across around the marker points of
    // frames 32 (the air: pairs 1..6 the left pad, 8..12 the right-hand buttons), 33 and 34 (the
    // ground, pairs 1..4), the points TouchControls.cpp hit-tests.
    static const TrickLineRoom room {
        .firstName = 76,
        .lastName = 90,
        .firstSpin = 82,
        .lastSpin = 86,
        .spinDegrees = 540,
        .repeats = 3,
        .fontEntry = kMenuFont,
        .centreX = 320,
        .lines = { { 445, 2 }, { 465, 2 }, { 455, 1 } },
        .controlsSlot = kButtons,
        .layouts = { { 32, { 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12 }, "the air controls" },
                     { 33, { 1, 2, 3, 4 }, "the ground controls" },
                     { 34, { 1, 2, 3, 4 }, "the other ground layout" } },
        .ringRadius = 32,
    };
    return room;
}

namespace {

// The marker points of a frame as ASprite::getFrameMarkers lists them: its marker frame modules
// in order, less those flagged as no marker point.
std::vector<std::array<int32_t, 2>> framePoints(const sprite::Sprite& s, int32_t frame)
{
    std::vector<std::array<int32_t, 2>> points;
    if (frame < 0 || frame >= static_cast<int32_t>(s.frames.size()))
        return points;
    for (const sprite::FrameModule& part : s.frames[static_cast<size_t>(frame)].parts) {
        if (part.module >= 0 && part.module < static_cast<int32_t>(s.modules.size()) && !(part.flags & 0x10)
            && s.modules[static_cast<size_t>(part.module)].kind == sprite::ModuleKind::Marker)
            points.push_back({ part.x, part.y });
    }
    return points;
}

std::string span(int32_t from, int32_t to) { return std::to_string(from) + ".." + std::to_string(to); }

}

Issues checkTrickLines(const TrickLineRoom& room, std::u16string_view separator, std::u16string_view timesPrefix, const PackFiles& textPack,
                       TextEncoding encoding, const PackFiles& fontPack, const PackFiles& spritePack, const std::string& source)
{
    Issues issues;
    auto texts = decodePack(textPack, source, issues);
    auto fonts = decodePack(fontPack, source, issues);
    auto sprites = decodePack(spritePack, source, issues);
    if (!texts || !fonts || !sprites)
        return issues;
    const std::optional<std::vector<TextBytes>> table = textTable(*texts, kRace);
    const std::vector<int32_t> charMap = fontCharMap(*fonts);
    const std::optional<sprite::Sprite> font = spriteEntry(*fonts, room.fontEntry);
    const std::optional<sprite::Sprite> controls = spriteEntry(*sprites, room.controlsSlot);
    if (!table || !font || !controls)
        return issues; // the text, font and sprite checks report a pack they cannot read
    const FontMeasure measure(charMap, *font);

    // Each name as the HUD writes it at its widest, the widest first.
    std::vector<std::pair<int32_t, std::u16string>> names;
    for (int32_t id = room.firstName; id <= room.lastName; ++id) {
        if (static_cast<size_t>(id) >= table->size() || !(*table)[static_cast<size_t>(id)])
            continue;
        const auto& bytes = *(*table)[static_cast<size_t>(id)];
        std::u16string name = decodeGameBytes(bytes, encoding);
        if (id >= room.firstSpin && id <= room.lastSpin)
            name += utf8ToUtf16(groupedNumber(room.spinDegrees));
        else
            name += std::u16string(timesPrefix) + utf8ToUtf16(std::to_string(room.repeats));
        names.emplace_back(measure.lineWidth(name), std::move(name));
    }
    if (names.empty())
        return issues;
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const std::u16string pair = names[0].second + std::u16string(separator) + names[names.size() > 1 ? 1 : 0].second;

    // drawText with the bottom and h-centre anchors: a line's box ends at its bottom, half its
    // width (rounded down) left of the centre.
    struct Box {
        const std::u16string* text;
        int32_t left, top, right, bottom;
    };
    std::vector<Box> boxes;
    for (const TrickLine& line : room.lines) {
        const std::u16string& text = line.names > 1 ? pair : names[0].second;
        const int32_t w = measure.lineWidth(text);
        const int32_t left = room.centreX - (w >> 1);
        boxes.push_back({ &text, left, line.bottom - measure.height(), left + w, line.bottom });
    }
    const int32_t r = room.ringRadius;
    for (const RingLayout& layout : room.layouts) {
        const auto points = framePoints(*controls, layout.frame);
        for (int32_t p : layout.pairs) {
            if (p < 0 || p >= static_cast<int32_t>(points.size()))
                continue; // the sprite lint reports a frame with fewer points than the controls read
            const auto [x, y] = points[static_cast<size_t>(p)];
            for (const Box& box : boxes) {
                // The point of the line's box nearest the ring's centre.
                const int64_t dx = x - std::clamp(x, box.left, box.right), dy = y - std::clamp(y, box.top, box.bottom);
                if (dx * dx + dy * dy >= int64_t(r) * r)
                    continue;
                issues.push_back({ source, 0, "text table " + std::to_string(kRace) + ", trick names: " + quotedText(*box.text) + " in font entry "
                                                  + std::to_string(room.fontEntry) + " on the line ending at y " + std::to_string(box.bottom)
                                                  + " (RaceHud.cpp) covers x " + span(box.left, box.right) + ", y " + span(box.top, box.bottom)
                                                  + "; the ring of " + layout.where + " at point " + std::to_string(p) + " of sprite "
                                                  + std::to_string(room.controlsSlot) + ", frame " + std::to_string(layout.frame) + " ("
                                                  + std::to_string(x) + ", " + std::to_string(y) + ") reaches into it (x " + span(x - r, x + r)
                                                  + ", y " + span(y - r, y + r) + ")" });
                break;
            }
        }
    }
    return issues;
}

}

namespace tools {

Issues checkPopupCard(const PackFiles& spritePack, const std::string& source)
{
    constexpr int32_t kSlot = 25;
    constexpr int32_t kPlaceX = 200, kPlaceY = 90;
    constexpr int32_t kTextX = 320, kTextY = 162, kTextWidth = 320;
    Issues issues;
    auto sprites = decodePack(spritePack, source, issues);
    if (!sprites)
        return issues;
    const std::optional<sprite::Sprite> card = spriteEntry(*sprites, kSlot);
    if (!card || card->anims.empty())
        return issues; // the sprite lint reports a slot the race cannot play
    const int32_t left = kTextX - kTextWidth / 2 - kPlaceX;
    const int32_t right = kTextX + kTextWidth / 2 - kPlaceX;
    const int32_t top = kTextY - kPlaceY;
    const auto& steps = card->anims[0].frames;
    for (size_t i = 0; i < steps.size(); ++i) {
        const sprite::AnimFrame& step = steps[i];
        if (step.frame < 0 || step.frame >= static_cast<int32_t>(card->frames.size()))
            continue;
        auto rect = measureFrame(*card, card->frames[static_cast<size_t>(step.frame)]);
        rect[0] += step.x;
        rect[2] += step.x;
        rect[1] += step.y;
        if (rect[0] > left || rect[2] < right || rect[1] > top) {
            issues.push_back({ source, 0, "sprite " + std::to_string(kSlot) + ", animation 0, step " + std::to_string(i) + " (frame "
                                              + std::to_string(step.frame) + "): the card covers x " + std::to_string(rect[0]) + ".."
                                              + std::to_string(rect[2]) + " from y " + std::to_string(rect[1])
                                              + " of its placement; the objective's text is written over x " + std::to_string(left) + ".."
                                              + std::to_string(right) + " from y " + std::to_string(top) + " (ObjectiveSetup.cpp)" });
        }
    }
    return issues;
}

std::span<const IconRow> iconRows()
{
    // The unlock page's new rider choices: category icons (sprite 8, frame 2c) with the "new"
    // marker (sprite 15, frame 24) on each, 45 pixels apart (RewardPages.cpp).
    static const std::vector<IconRow> rows { { 8, { 0, 2, 4, 6, 8, 10 }, 15, 24, 45, "the unlock page's new rider choices (RewardPages.cpp)" } };
    return rows;
}

Issues checkIconRows(std::span<const IconRow> rows, const PackFiles& spritePack, const std::string& source)
{
    Issues issues;
    auto sprites = decodePack(spritePack, source, issues);
    if (!sprites)
        return issues;
    std::map<int32_t, std::optional<sprite::Sprite>> read;
    auto spriteAt = [&](int32_t slot) -> const sprite::Sprite* {
        auto [it, fresh] = read.try_emplace(slot);
        if (fresh)
            it->second = spriteEntry(*sprites, slot);
        return it->second ? &*it->second : nullptr;
    };
    auto frameRect = [](const sprite::Sprite& s, int32_t f) -> std::optional<std::array<int32_t, 4>> {
        if (f < 0 || f >= static_cast<int32_t>(s.frames.size()) || s.frames[static_cast<size_t>(f)].parts.empty())
            return std::nullopt;
        return measureFrame(s, s.frames[static_cast<size_t>(f)]);
    };
    for (const IconRow& row : rows) {
        const sprite::Sprite* icons = spriteAt(row.slot);
        if (!icons)
            continue; // the sprite lint reports a slot the screen cannot draw
        std::optional<std::array<int32_t, 4>> marker;
        if (row.markerSlot >= 0) {
            if (const sprite::Sprite* markers = spriteAt(row.markerSlot))
                marker = frameRect(*markers, row.markerFrame);
        }
        for (int32_t f : row.frames) {
            auto rect = frameRect(*icons, f);
            if (!rect)
                continue;
            int32_t left = (*rect)[0], right = (*rect)[2];
            if (marker) {
                left = std::min(left, (*marker)[0]);
                right = std::max(right, (*marker)[2]);
            }
            if (right - left > row.step) {
                issues.push_back({ source, 0, std::string(row.where) + ": sprite " + std::to_string(row.slot) + ", frame " + std::to_string(f)
                                                  + (marker ? " with its marker" : "") + " covers x " + std::to_string(left) + ".."
                                                  + std::to_string(right) + " (" + std::to_string(right - left)
                                                  + " px), wider than the row's step of " + std::to_string(row.step)
                                                  + " px: the next icon is drawn over it" });
            }
        }
    }
    return issues;
}


std::span<const IconList> iconLists()
{
    // The loading screen's description of a race (LoadingScreen.cpp): front-end text 44 + the
    // description the race set-up picks (0 or 1, TextBoxes::loadDescription), its icons the
    // frames of sprite 7 (kButtonSprite, game/sprites/SpriteSlots.h).
    static const std::vector<IconList> lists { { 1, { 44, 45 }, 7, "a race's description on the loading screen (LoadingScreen.cpp)" } };
    return lists;
}

namespace {

// Integer.parseInt of an icon number as GameText reads it: an optional sign and up to nine digits.
std::optional<int32_t> iconNumber(std::u16string_view text)
{
    size_t i = !text.empty() && (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
    if (i == text.size() || text.size() - i > 9)
        return std::nullopt;
    int32_t value = 0;
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < u'0' || text[k] > u'9')
            return std::nullopt;
        value = value * 10 + (text[k] - u'0');
    }
    return text[0] == u'-' ? -value : value;
}

// The icon frames a head names: one number, or two joined by ", "; none for anything else.
std::vector<int32_t> iconFramesOf(std::u16string_view head)
{
    const size_t comma = head.find(u',');
    if (comma == std::u16string_view::npos) {
        auto frame = iconNumber(head);
        return frame ? std::vector<int32_t> { *frame } : std::vector<int32_t> {};
    }
    auto first = iconNumber(head.substr(0, comma));
    auto second = comma + 2 <= head.size() ? iconNumber(head.substr(comma + 2)) : std::nullopt;
    return first && second ? std::vector<int32_t> { *first, *second } : std::vector<int32_t> {};
}

}

Issues checkIconLists(std::span<const IconList> lists, const PackFiles& textPack, TextEncoding encoding, const PackFiles& spritePack, const std::string& source)
{
    Issues issues;
    auto texts = decodePack(textPack, source, issues);
    auto sprites = decodePack(spritePack, source, issues);
    if (!texts || !sprites)
        return issues;
    for (const IconList& list : lists) {
        const std::optional<sprite::Sprite> icons = spriteEntry(*sprites, list.slot);
        const std::vector<TextBytes> table = textTable(*texts, list.table).value_or(std::vector<TextBytes> {});
        for (int32_t id : list.texts) {
            if (id < 0 || static_cast<size_t>(id) >= table.size() || !table[static_cast<size_t>(id)])
                continue; // checkTextsRead reports a text the screens show and nobody wrote
            const auto& bytes = *table[static_cast<size_t>(id)];
            std::u16string text = decodeGameBytes(bytes, encoding);
            std::erase(text, u'\n');
            const std::string what = std::string(list.where) + ": text table " + std::to_string(list.table) + ", text " + std::to_string(id);
            for (size_t from = 0; from <= text.size();) {
                const size_t end = std::min(text.find(u'^', from), text.size());
                const std::u16string_view item = std::u16string_view(text).substr(from, end - from);
                from = end + 1;
                const size_t colon = item.find(u':');
                if (colon == std::u16string_view::npos)
                    continue;
                const std::u16string_view head = item.substr(0, colon);
                const std::vector<int32_t> frames = iconFramesOf(head);
                if (frames.empty()) {
                    issues.push_back({ source, 0, what + ": the entry head " + quotedText(head)
                                                      + " names no icon (one frame number, or two joined by \", \")" });
                    continue;
                }
                if (!icons)
                    continue; // the sprite lint reports a slot the screen cannot draw
                for (int32_t f : frames) {
                    if (f < 0 || f >= static_cast<int32_t>(icons->frames.size()))
                        issues.push_back({ source, 0, what + ": the entry head " + quotedText(head) + " names icon frame " + std::to_string(f)
                                                          + ", which sprite " + std::to_string(list.slot) + " lacks (it has "
                                                          + std::to_string(icons->frames.size()) + " frames)" });
                }
            }
        }
    }
    return issues;
}


Issues checkUnderlines(const PackFiles& textPack, TextEncoding encoding, const PackFiles& fontPack, const std::string& source)
{
    Issues issues;
    auto texts = decodePack(textPack, source, issues);
    auto fonts = decodePack(fontPack, source, issues);
    if (!texts || !fonts)
        return issues;
    const std::vector<int32_t> charMap = fontCharMap(*fonts);
    std::vector<std::pair<int32_t, FontMeasure>> measures;
    if (charMap.empty())
        return issues; // checkFontPack reports it
    for (const PackEntryView& entry : fonts->entries) {
        if (entry.number == 0 || !entry.format)
            continue;
        try {
            measures.emplace_back(entry.number, FontMeasure(charMap, sprite::readSprite(entry.payload)));
        } catch (const FormatError&) {
        }
    }
    for (const PackEntryView& entry : texts->entries) {
        if (!entry.format)
            continue;
        std::vector<TextBytes> table;
        try {
            table = readTextPack(entry.payload);
        } catch (const FormatError&) {
            continue; // checkTextsRead reports it
        }
        for (size_t id = 0; id < table.size(); ++id) {
            if (!table[id])
                continue;
            const auto& bytes = *table[id];
            const std::u16string text = decodeGameBytes(bytes, encoding);
            // The characters drawn while the underline is on.
            std::u16string under;
            bool on = false;
            for (size_t i = 0; i < text.size(); ++i) {
                const char16_t c = text[i];
                if (c == kMarkup || c == kPaletteCode) {
                    if (c == kMarkup && i + 1 < text.size() && text[i + 1] == u'_')
                        on = !on;
                    ++i;
                } else if (on && c >= 32 && c != u'$') {
                    under.push_back(c);
                }
            }
            if (under.empty())
                continue;
            for (const auto& [number, font] : measures) {
                const int32_t bar = font.glyph(u'_');
                const auto ink = font.inkSpan(bar);
                std::u16string gaps;
                for (char16_t c : under) {
                    const int32_t advance = font.advance(font.glyph(c));
                    const int32_t offset = (advance - font.advance(bar)) >> 1;
                    if ((!ink || offset + (*ink)[0] > 0 || offset + (*ink)[1] < advance) && gaps.find(c) == std::u16string::npos)
                        gaps.push_back(c);
                }
                if (!gaps.empty()) {
                    issues.push_back({ source, 0, "text table " + std::to_string(entry.number) + ", text " + std::to_string(id)
                                                      + ": its underline breaks in font entry " + std::to_string(number) + ": the '_' glyph does not cover "
                                                      + quotedText(gaps) + " (ASpriteFont.cpp draws one '_' per character)" });
                    break;
                }
            }
        }
    }
    return issues;
}

}
