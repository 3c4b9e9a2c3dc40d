/*
 * Paints three results pages: the events this race unlocked (page 4), the new choice categories
 * (page 5) and the event's high-score table with name entry (page 7). Each page reads its frame
 * from Career::pageAnimCounter, slides its parts in by that frame and ends with
 * Career::pageFramePainted. The helpers read per-event career tables and check null, range and
 * element type, so a short or missing row paints nothing rather than failing. On the high-score
 * page, paintNameEntry draws the three letters, takeNameTouch edits Career::lastName and
 * ResultsStatics::nameCursor on a release, and the letters are copied into the table slot at the
 * race's rank.
 */
#include "game/frontend/RewardPages.h"

#include "game/base/Career.h"
#include "game/base/TableBuilders.h"
#include "game/base/Util.h"
#include "game/base/TouchInput.h"
#include "game/frontend/ScreenFurniture.h"
#include "game/sprites/NumberFormat.h"
#include "platform/lcdui/Graphics.h"
#include "game/sprites/GameText.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/SpriteSlots.h"

#include "runtime/Class.h"
#include "runtime/JavaMath.h"
#include "runtime/Log.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

namespace {

constexpr int32_t kNewMarkerFrame = 24;
constexpr int32_t kTitle = 165;
constexpr int8_t kBlank = '?';

int32_t threshold(int32_t e)
{
    IntArray* thresholds = Career::unlockThresholds;
    // A missing table or an out-of-range event gives threshold 0.
    return thresholds && e >= 0 && e < thresholds->count() ? thresholds->get(e) : 0;
}

bool unlockedByRace(int32_t e)
{
    int32_t t = threshold(e);
    // An event counts as unlocked by this race when its threshold lies in (tallyBase,
    // completedObjectives]; with tallyBase 10 and 14 completed, thresholds 11 to 14 qualify and 10
    // does not. A threshold of 0 never qualifies unless tallyBase is negative.
    return Career::tallyBase < t && t <= Career::completedObjectives;
}

void paintHeadTexts(int32_t dx, int32_t upper, int32_t lower)
{
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 2);
    // The upper text moves with dx and the lower one against it (613 - dx), so the two slide in
    // from opposite sides.
    GameText::drawTextWrapped(ScreenFurniture::textChars(upper), ScreenFurniture::kMenuFont, 320 + dx, 120, 420, 17);
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 4);
    GameText::drawTextWrapped(ScreenFurniture::textChars(lower), ScreenFurniture::kMenuFont, 613 - dx, 345, 420, 24);
}

// The event's row of a per-event table, or null.
Object* eventRow(ObjectArray* table, int32_t event)
{
    if (!table || event < 0 || event >= table->count())
        return nullptr;
    return table->get(event);
}

ByteArray* nameSlot(int32_t event, int32_t slot)
{
    Object* names = eventRow(Career::highScoreNames, event);
    // A row that is not an object array, or a slot that is not a byte array, gives null, and
    // nameText then gives null too.
    if (!names || !tolv::instanceOf(names, ObjectArray::kClassId))
        return nullptr;
    auto* list = static_cast<ObjectArray*>(names);
    if (slot < 0 || slot >= list->count())
        return nullptr;
    Object* name = list->get(slot);
    return name && tolv::instanceOf(name, ByteArray::kClassId) ? static_cast<ByteArray*>(name) : nullptr;
}

// The name's bytes read as ISO-8859-1.
String* nameText(ByteArray* name)
{
    if (!name)
        return nullptr;
    std::u16string text;
    // Masking with 0xFF maps negative Java bytes to 128..255 instead of letting them sign-extend.
    for (int32_t i = 0; i < name->count(); ++i)
        text.push_back(static_cast<char16_t>(name->get(i) & 0xFF));
    return tolv::newString(std::u16string_view(text));
}

}

int32_t RewardPages::eventKindOrNone(int32_t event)
{
    return game_tables::cellAt(Career::events, event, 3, -1);
}

int32_t RewardPages::sameKindIndex(int32_t event)
{
    const int32_t kind = eventKindOrNone(event);
    if (kind == -1)
        return -1;
    // The six events from 6·(event/6) form one track's block. For example, if events 6..11 have
    // kinds a,b,a,c,a,d, then event 8 finds three of kind a with one before it and returns 1,
    // which the unlock page shows as "2".
    const int32_t first = 6 * tolv::jdiv(event, 6);
    int32_t same = 0;
    int32_t before = 0;
    for (int32_t e = first; e < first + 6; ++e) {
        if (eventKindOrNone(e) != kind)
            continue;
        same += 1;
        if (e < event)
            before += 1;
    }
    // A kind that appears only once in the block returns -1, so its name gets no number.
    return same < 2 ? -1 : before;
}

int8_t RewardPages::cycleLetter(int8_t letter, bool down)
{
    if (letter == kBlank)
        return down ? 'A' : 'Z';
    // Only the steps off the ends of the alphabet wrap; any other byte (a name that was never
    // typed here) just steps on, the byte wrapping as a Java byte does.
    int32_t next = letter + (down ? 1 : -1);
    if (next == 'A' - 1)
        next = 'Z';
    if (next == 'Z' + 1)
        next = 'A';
    return static_cast<int8_t>(next);
}

void RewardPages::paintUnlockPage()
{
    const int32_t t = Career::pageAnimCounter;
    const int32_t dx = ScreenFurniture::slideOffset(200, 0, 4, t);
    ResultsScreen::paintPageTitle(kTitle, t);
    paintHeadTexts(dx, 166, 167);
    const int32_t n = Career::countUnlocksBetween(Career::tallyBase, Career::completedObjectives);
    // Frames 0..5 show only the title and head texts. From frame 6, each unlocked event gets a
    // 24-frame block in which the strip scrolls 640 pixels to bring the next entry in.
    if (t >= 6) {
        const int32_t u = t - 6;
        // k is the index of the entry currently sliding in.
        const int32_t k = tolv::jdiv(u, 24);
        int32_t scroll = ScreenFurniture::slideOffset(640, 0, 4, u - 24 * k) - 640 * k;
        if (u >= 24 * n)
            scroll = 645 - 640 * n;
        ASprite* icons = ScreenFurniture::spriteAt(kEventSprite);
        int32_t cx = 224 - scroll;
        for (int32_t e = 0; e < Career::kEventCount; ++e) {
            if (!unlockedByRace(e))
                continue;
            const int32_t kind = eventKindOrNone(e);
            // The event icon frame is twice the kind; a kind of -1 gives frame -2, which paintIcon
            // skips.
            ResultsScreen::paintIcon(kEventSprite, 2 * kind, cx - 61, 219);
            if (icons)
                icons->setPalette(0);
            ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 1);
            // Text 117 plus e/6 is chosen by the event's track, since an event is its index plus 6
            // times the track.
            GameText::drawCharsFont(ScreenFurniture::textChars(117 + tolv::jdiv(e, 6)), ScreenFurniture::kMenuFont, cx - 11, 219, 20);
            String* name = Util::getString(121 + kind);
            const int32_t index = sameKindIndex(e);
            if (index != -1 && name) {
                String* separator = StaticClass::stringConstant(tolv::sc::kSameKindSeparator);
                if (separator)
                    name = name->concat(separator);
                name = name->concat(String::valueOf(index + 1));
            }
            ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 3);
            GameText::drawTextWrapped(name ? name->toCharArray() : nullptr, ScreenFurniture::kMenuFont, cx - 11, 242, 373, 20);
            ResultsScreen::paintIcon(kIconSprite, 0, cx, 205);
            ScreenFurniture::selectFontPalette(ScreenFurniture::kTextFont, 0);
            // The threshold that unlocked the event is drawn beside the badge icon.
            GameText::drawTextFont(ResultsScreen::withConstant(tolv::sc::kEmptyText, String::valueOf(threshold(e))), ScreenFurniture::kTextFont, cx + 18, 199, 20);
            cx -= 640;
        }
    }
    ScreenFurniture::paintSoftKey();
    Career::pageFramePainted(t);
}

void RewardPages::paintRewardPage()
{
    const int32_t t = Career::pageAnimCounter;
    const int32_t dx = ScreenFurniture::slideOffset(200, 0, 4, t);
    ResultsScreen::paintPageTitle(kTitle, t);
    paintHeadTexts(dx, 168, 169);
    // The icons are centred: with 2 new categories, x starts at (650 - 90)/2 = 280, and they are
    // drawn at 280 and 325.
    int32_t x = tolv::jdiv(650 - 45 * Career::newItemCategories, 2);
    BoolArray* flags = Career::newItemFlags;
    ASprite* categories = ScreenFurniture::spriteAt(kCategorySprite);
    // Only the first six category flags are read; each set flag gets its category icon with the
    // new marker over it.
    for (int32_t c = 0; flags && c < 6 && c < flags->count(); ++c) {
        if (!flags->get(c))
            continue;
        if (categories)
            categories->setPalette(1);
        ResultsScreen::paintIcon(kCategorySprite, 2 * c, x, 205);
        ResultsScreen::paintIcon(kEventSprite, kNewMarkerFrame, x, 205);
        x += 45;
    }
    ScreenFurniture::paintSoftKey();
    Career::pageFramePainted(t);
}

void RewardPages::paintHighScorePage()
{
    const int32_t t = Career::pageAnimCounter;
    const int32_t dx = ScreenFurniture::slideOffset(200, 0, 4, t);
    const int32_t rank = Career::highScoreRank;
    const bool placed = rank != -1;
    const bool confirmed = Career::highScoreStep != 0;
    const int32_t event = ResultsScreen::resultsEvent();
    ResultsScreen::paintPageTitle(placed ? 171 : 170, t);

    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 3);
    GameText::drawCharsFont(ScreenFurniture::textChars(172), ScreenFurniture::kMenuFont, 320 + dx, 90, 17);
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 1);
    GameText::drawTextFont(NumberFormat::formatNumber(Career::raceScore), ScreenFurniture::kMenuFont, 320 + dx, 106, 17);

    ScreenFurniture::selectFontPalette(ScreenFurniture::kTextFont, 2);
    const int32_t w = ResultsScreen::textWidth(Util::getString(170), ScreenFurniture::kTextFont);
    // Anchor 24 is right-and-top. The header ends at 400 + dx, and the underline runs from 5
    // pixels before its measured start to 4 pixels past its end.
    GameText::drawCharsFont(ScreenFurniture::textChars(170), ScreenFurniture::kTextFont, 400 + dx, 135, 24);
    if (javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics()) {
        g->setColor(0xEFEF00);
        g->drawLine(395 + dx - w, 150, 404 + dx, 150);
    }

    IntArray* scores = game_tables::intRowAt(Career::highScores, event);
    int32_t y = 157;
    for (int32_t i = 0; scores && i < Career::kHighScoreSlots && i < scores->count(); ++i) {
        // Row i appears at frame 2i and slides in over frames 2i..2i+6. Scores slide from one side
        // and names from the other, so the rows arrive one after another.
        if (t < 2 * i)
            break;
        const int32_t dxi = ScreenFurniture::slideOffset(200, 2 * i, 2 * i + 6, t);
        // The race's own row, if it placed, is drawn in palette 2 in both fonts.
        const bool ours = placed && i == rank;
        ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, ours ? 2 : 1);
        GameText::drawTextFont(NumberFormat::formatNumber(scores->get(i)), ScreenFurniture::kMenuFont, 400 + dxi, y, 24);
        ScreenFurniture::selectFontPalette(ScreenFurniture::kTextFont, ours ? 2 : 3);
        GameText::drawTextFont(nameText(nameSlot(event, i)), ScreenFurniture::kTextFont, 260 - dxi, y, 24);
        y += ResultsScreen::lineHeight(ScreenFurniture::kMenuFont) - 4;
    }

    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, placed ? 1 : 3);
    // While a name is still to be entered, the text sits 30 pixels higher to leave room for the
    // entry box below it.
    GameText::drawTextWrapped(ScreenFurniture::textChars(placed ? 173 : 175), ScreenFurniture::kMenuFont, 328 - dx, confirmed || !placed ? 288 : 258, 373, 17);
    // Name entry shows only from frame 5, and only for a placed score whose name is not yet
    // confirmed.
    if (t < 5 || !placed || confirmed) {
        ScreenFurniture::paintSoftKey();
        Career::pageFramePainted(t);
        return;
    }
    paintNameEntry(t);
    takeNameTouch();
    // The name as it stands goes into the table at the race's place.
    ByteArray* letters = Career::lastName;
    ByteArray* entry = nameSlot(event, rank);
    // The table rows above were painted before this copy, so a letter changed by this frame's
    // touch shows in the table on the next frame.
    for (int32_t i = 0; letters && entry && i < 3 && i < letters->count() && i < entry->count(); ++i)
        entry->set(i, letters->get(i));
    ScreenFurniture::paintSoftKeys(1, -1, false);
    Career::pageFramePainted(t);
}

void RewardPages::paintNameEntry(int32_t t)
{
    javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics();
    ScreenFurniture::selectFontPalette(ScreenFurniture::kTextFont, 3);
    GameText::drawCharsFont(ScreenFurniture::textChars(176), ScreenFurniture::kTextFont, 323, 313, 17);
    if (g) {
        g->setColor(0x00EFEF);
        g->fillRect(270, 392, 106, 34);
    }
    ByteArray* letters = Career::lastName;
    // The three letter cells are 30 pixels apart, and the cell at the cursor gets a darker fill
    // and an animated frame.
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t x = 282 + 30 * i;
        const bool editing = i == ResultsStatics::nameCursor;
        if (editing && g) {
            g->setColor(0x00AFAF);
            g->fillRect(x, 398, 21, 22);
        }
        String* letter = letters && i < letters->count() ? String::valueOf(static_cast<char16_t>(letters->get(i) & 0xFF)) : nullptr;
        ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 1);
        GameText::drawTextFont(letter, ScreenFurniture::kMenuFont, x + 11, 400, 17);
        if (editing)
            ResultsScreen::paintIconAnim(kIconSprite, 15, t, x, 398);
    }
    ResultsScreen::paintIconAnim(kIconSprite, 12, t, 323, 375);
    ResultsScreen::paintIconAnim(kIconSprite, 14, t, 323, 443);
    // The left and right arrows are hidden at the first and last letter, matching the limits
    // takeNameTouch keeps on the cursor.
    if (ResultsStatics::nameCursor > 0)
        ResultsScreen::paintIconAnim(kIconSprite, 11, t, 244, 409);
    if (ResultsStatics::nameCursor < 2)
        ResultsScreen::paintIconAnim(kIconSprite, 13, t, 402, 409);
}

void RewardPages::takeNameTouch()
{
    if (!TouchInput::pointerReleasedFlag)
        return;
    ByteArray* letters = Career::lastName;
    const int32_t cursor = ResultsStatics::nameCursor;
    // The four 68×68 hit boxes surround the drawn arrows; the side arrows are tested first, and
    // the cursor stays within 0..2.
    if (TouchInput::isPointerInRect(376, 375, 68, 68)) {
        if (cursor < 2)
            ResultsStatics::moveNameCursor(cursor + 1);
    } else if (TouchInput::isPointerInRect(202, 375, 68, 68)) {
        if (cursor > 0)
            ResultsStatics::moveNameCursor(cursor - 1);
    } else if (letters && cursor >= 0 && cursor < letters->count()) {
        // The upper arrow steps to the previous letter, and the lower one to the next letter.
        if (TouchInput::isPointerInRect(291, 324, 68, 68))
            letters->set(cursor, cycleLetter(letters->get(cursor), false));
        else if (TouchInput::isPointerInRect(291, 426, 68, 68))
            letters->set(cursor, cycleLetter(letters->get(cursor), true));
    }
}
