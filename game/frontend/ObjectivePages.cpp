/*
 * Paints the two kinds of objective page in the race results. Each paint reads
 * Career::pageAnimCounter as the frame t and ends with Career::pageFramePainted. Objectives come
 * from Career::objectives, and the value they are measured by comes from
 * ResultsScreen::objectiveValue. The start frame of each check or stamp animation is kept in a
 * slot of Career::menuValues, written with setMenuValue and read back with stampStart. A page can
 * jump its local frame forward (to 45 or 70) and pass the jumped value on, and it raises
 * ResultsStatics::pageShake for a one-paint jolt.
 */
#include "game/frontend/ObjectivePages.h"

#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/TableBuilders.h"
#include "game/base/Util.h"
#include "game/sprites/NumberFormat.h"
#include "platform/lcdui/Graphics.h"
#include "game/frontend/IconRows.h"
#include "game/sprites/GameText.h"
#include "game/race/Objective.h"
#include "game/race/ObjectiveSetup.h"
#include "game/base/TextPack.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/SpriteSlots.h"
#include "game/base/GameState.h"
#include "game/frontend/ResultsScreen.h"

#include "runtime/Class.h"
#include "runtime/JavaMath.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

#include <algorithm>

namespace {

// Objective kinds treated specially: place and time are lower-is-better, and distance takes its
// own unit text.
constexpr int32_t kKindPlace = 1;
constexpr int32_t kKindTime = 2;
constexpr int32_t kKindDistance = 28;
constexpr int32_t kStampSound = 6;
// At most this many text rows are read from Career::pageTexts and Career::pageRows.
constexpr int32_t kStampRows = 6;

bool lowerIsBetter(int32_t kind)
{
    return kind == kKindPlace || kind == kKindTime;
}

String* charsToString(CharArray* chars)
{
    return chars ? String::create(chars) : nullptr;
}

int32_t unitText(int32_t i)
{
    IntArray* units = GameTables::pageTextIds;
    // Without the table, or out of its range, the id is -1.
    return units && i >= 0 && i < units->count() ? units->get(i) : -1;
}

// The line under the last page: the number of objectives the race completed, written into text
// 137. It is a count whatever the first objective measures, so it is never shown as a time or a
// place the way that objective's own texts show its value.
CharArray* completedSummary(int32_t count)
{
    CharArray* templateChars = ObjectiveSetup::charsOf(TextPack::getString(137));
    return ObjectiveSetup::insertAtTilde(templateChars, ObjectiveSetup::charsOf(NumberFormat::formatNumber(count)));
}

// Shifts the drawing origin by (dx, dy) while `on`.
void shift(bool on, int32_t dx, int32_t dy)
{
    javax_microedition_lcdui_Graphics* g = GameState::currentGraphics;
    if (on && g)
        g->translate(dx, dy);
}

}

Objective* ObjectivePages::pageObjective(int32_t i)
{
    ObjectArray* list = Career::objectives;
    // Null for an index outside Career::objectives or for an entry that is not an Objective, so
    // callers can look up o to o+2 without range checks.
    if (!list || i < 0 || i >= list->count())
        return nullptr;
    Object* o = list->get(i);
    if (!o || !tolv::instanceOf(o, Objective::kClassId))
        return nullptr;
    return static_cast<Objective*>(o);
}

int32_t ObjectivePages::stampStart(int32_t slot)
{
    IntArray* starts = Career::menuValues;
    // -1 for a missing table or slot, the same value as a slot not yet started.
    return starts && slot >= 0 && slot < starts->count() ? starts->get(slot) : -1;
}

void ObjectivePages::paintObjectivePage()
{
    int32_t t = Career::pageAnimCounter;
    const int32_t o = Career::pageFirstObjective;
    Objective* first = pageObjective(o);
    const int32_t kind = first ? first->kind : 0;
    const bool lower = lowerIsBetter(kind);
    // Horizontal slide-in offset of the title line, derived from frames 0 to 4 of t.
    const int32_t dx = ScreenFurniture::slideOffset(200, 0, 4, t);
    const bool shaking = ResultsStatics::pageShake != 0;

    ResultsScreen::paintPageTitle(133, t);
    // Each shift pair must stay balanced, or the origin would stay moved for everything painted
    // after it.
    shift(shaking, -5, -5);
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 2);
    GameText::drawCharsFont(first ? first->title : nullptr, ScreenFurniture::kMenuFont, dx + 315, 120, 17);
    shift(shaking, 5, 5);
    // Until frame 5 only the title shows, but the page frame still advances.
    if (t < 5) {
        ScreenFurniture::paintSoftKey();
        Career::pageFramePainted(t);
        return;
    }

    // The medal slots, left to right, hold objectives o+2, o+1 and o: frame 30 for an objective
    // achieved in an earlier race, frame 31 otherwise.
    for (int32_t s = 0; s < 3; ++s)
        ResultsScreen::paintIcon(kIconSprite, Career::isObjectiveAchievedBefore(o + 2 - s) ? 30 : 31, 252 + 67 * s, 330);

    // The value reached, counted up from frame 5 to frame 45.
    const int32_t value = ResultsScreen::objectiveValue;
    // Example: value 1000 at t = 25 gives (25-5)*1000/40 = 500, and the count reaches 1000 from t
    // = 45. Lower-is-better kinds show value + 1 from the first frame.
    const int32_t v = lower ? value + 1 : tolv::jdiv((std::min(t, 45) - 5) * value, 40);
    String* number = kind == kKindTime ? NumberFormat::formatTime(v) : NumberFormat::formatNumber(v);
    if (kind == kKindPlace && number) {
        // The value, capped at 3, picks one of the texts 107 to 110 to follow the number.
        String* suffix = Util::getString(107 + std::min(value, 3));
        if (suffix)
            number = number->concat(suffix);
    }
    // Palette 5 marks a negative value.
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, v < 0 ? 5 : 4);
    GameText::drawTextFont(number, ScreenFurniture::kMenuFont, 400, 150, 24);
    if (!lower) {
        String* unit = kind == kKindDistance ? Util::getString(unitText(3))
                                             : ResultsScreen::withConstant(tolv::sc::kGroupSpace, Util::getString(unitText(0)));
        GameText::drawTextFont(unit, ScreenFurniture::kMenuFont, 400, 150, 20);
    }

    // Width of the widest of the three short texts; it places the icons on both sides of the
    // centred texts of lower-is-better kinds.
    int32_t widest = 0;
    for (int32_t k = o; k < o + 3; ++k) {
        Objective* objective = pageObjective(k);
        if (objective && objective->shortText)
            widest = std::max(widest, ResultsScreen::textWidth(String::create(objective->shortText), ScreenFurniture::kTextFont));
    }

    // The three targets, easiest (o + 2) at the top.
    int32_t previous = 0;
    for (int32_t j = 0; j < 3; ++j) {
        const int32_t k = o + 2 - j;
        const int32_t s = 2 - j;
        const int32_t y = 195 + 40 * j;
        Objective* objective = pageObjective(k);
        const int32_t target = objective ? objective->target : 0;
        const bool before = Career::isObjectiveAchievedBefore(k);
        // For higher-is-better kinds, a row not achieved before is listed only once the counted
        // value reaches the target of the row above it, so targets appear one at a time as v
        // climbs. Example: with a top target of 100, the second row shows from v = 100.
        if (!lower && !before && v < previous)
            break;
        if (lower) {
            ScreenFurniture::selectFontPalette(ScreenFurniture::kTextFont, 0);
            GameText::drawCharsFont(objective ? objective->shortText : nullptr, ScreenFurniture::kTextFont, 320, y, 3);
        } else {
            GameText::drawGaugeNumber(previous, target, v, 400, y, s + 2);
        }
        shift(shaking, -5, -5);
        // A target counts as reached by the shown value or by an achievement in an earlier race.
        const bool reached = (lower ? v <= target : v >= target) || before;
        if (reached) {
            // The first reached frame is kept in slot s, and the check animates from it; an
            // earlier achievement is drawn at its finished time, 100.
            Career::setMenuValue(s, t);
            ResultsScreen::paintIconAnimOnce(kIconSprite, 3, before ? 100 : t - stampStart(s), lower ? tolv::jdiv(widest, 2) + 335 : 421, y);
        }
        ResultsScreen::paintIconAnimOnce(kIconSprite, s, t - stampStart(s), lower ? 282 - tolv::jdiv(widest, 2) : 160, y);
        shift(shaking, 5, 5);
        previous = target;
        // Once the count reaches the full value, the local frame jumps to 45, and the rest of this
        // paint and pageFramePainted use that frame. Lower-is-better kinds, whose v is already
        // value + 1, jump at frame 5.
        if (v >= value && t < 45)
            t = 45;
    }

    // The objectives achieved in this race join the badge, one every 8 frames from frame 70.
    if (t >= 70 && tolv::jrem(t - 70, 8) == 0) {
        BoolArray* flags = Career::objectiveNewFlags;
        for (int32_t k = o; k < o + 3; ++k) {
            Objective* objective = pageObjective(k);
            if (!objective || !flags || k < 0 || k >= flags->count() || !flags->get(k) || objective->shown <= 0)
                continue;
            objective->shown = 0;
            Career::addToTally();
            break;
        }
    }
    ResultsScreen::paintTotalBadge(507, 390);
    // Cleared before the stamp loop, which may raise it again, so a jolt lasts one paint.
    ResultsStatics::shakePage(false);

    if (t >= 55) {
        bool any = false;
        for (int32_t k = o; k < o + 3; ++k)
            any = any || Career::isObjectiveNewThisRace(k);
        // With nothing new in this race the page skips straight to frame 70; otherwise the stamp
        // sound plays once, at frame 55.
        if (!any) {
            if (t < 70)
                t = 70;
        } else if (t == 55) {
            Util::playSound(kStampSound, 0, 1);
        }
    }
    // The medal stamps, one column every 5 frames from frame 55.
    for (int32_t c = 0; c < 3; ++c) {
        // Column c stamps objective o+2-c from frame 55 + 5c. Its start goes to slot 5 - c, apart
        // from slots 0 to 2 used by the checks.
        if (t < 55 + 5 * c || !Career::isObjectiveNewThisRace(o + 2 - c))
            continue;
        const int32_t slot = 5 - c;
        Career::setMenuValue(slot, t);
        const int32_t d = t - stampStart(slot);
        ResultsScreen::paintIconAnimOnce(kIconSprite, 4, d, 252 + 67 * c, 330);
        // The page jolts two frames into each stamp.
        if (d == 2)
            ResultsStatics::shakePage(true);
    }
    ScreenFurniture::paintSoftKey();
    Career::pageFramePainted(t);
}

void ObjectivePages::paintObjectiveStampPage()
{
    const int32_t t = Career::pageAnimCounter;
    ResultsScreen::paintPageTitle(136, t);
    ObjectArray* texts = Career::pageTexts;
    ObjectArray* rows = Career::pageRows;
    const int32_t rowStep = ResultsScreen::lineHeight(ScreenFurniture::kTextFont);
    javax_microedition_lcdui_Graphics* g = GameState::currentGraphics;
    bool handled = false;
    int32_t y = 105;
    // Row r appears from frame 2r and slides in over frames 2r to 2r+5.
    for (int32_t r = 0; r < kStampRows; ++r) {
        if (t < 2 * r)
            break;
        const int32_t dx = ScreenFurniture::slideOffset(200, 2 * r, 2 * r + 5, t);
        Object* text = texts && r < texts->count() ? texts->get(r) : nullptr;
        IntArray* row = rows && r < rows->count() ? game_tables::rowOf(rows, r) : nullptr;
        // A row needs both values: element 0 is -1 while its stamp is due and 2 once it is made,
        // and element 1 goes to the stamp painter.
        if (!row || row->count() < 2)
            continue;
        if (!text || !tolv::instanceOf(text, String::kClassId)) {
            // A row without text (a bonus objective has no description) is not drawn, but the
            // objective it stands for still joins the badge: its stamp is made, unseen, when stamps
            // come due, and is counted with the others.
            if (t >= 18 && row->get(0) == -1) {
                row->set(0, 2);
                Career::stampMade();
            }
            continue;
        }
        int32_t ox = 0;
        int32_t oy = 0;
        bool animating = false;
        // handled limits the stamp animation to the first due row that has text. Later due rows
        // wait until it is stamped and slot 0 is freed.
        if (!handled && t >= 18 && row->get(0) == -1) {
            handled = true;
            animating = true;
            Career::setMenuValue(0, t);
            const int32_t d = t - stampStart(0);
            // For the first 20 frames the text moves 800 px right on odd frames, off the screen,
            // so it blinks.
            if (d < 20 && (d & 1) != 0)
                ox = 800;
            if (d == 28) {
                ox = -4;
                oy = 4;
            } else if (d == 29) {
                oy = 8;
            } else if (d == 30) {
                ox = 4;
                oy = 4;
            }
            // Frame 30 completes the stamp. Clearing slot 0 lets the next due row start its own
            // clock on a later paint.
            if (d == 30) {
                Career::stampMade();
                row->set(0, 2);
                if (IntArray* starts = Career::menuValues)
                    starts->set(0, -1);
            }
            if (d >= 21)
                ResultsScreen::paintIconAnimOnce(kIconSprite, 8, d - 20, 592, y + 5);
        }
        ScreenFurniture::selectFontPalette(ScreenFurniture::kTextFont, 0);
        const int32_t lines =
            GameText::drawTextWrapped(static_cast<String*>(text)->toCharArray(), ScreenFurniture::kTextFont, ox - dx + 26, oy + y, 480, 20);
        // Rows that are not animating show their stamp state once slid in; a made stamp whose
        // element 1 is 1 is drawn finished, at time 100.
        if (!animating && t >= 2 * r + 5) {
            if (row->get(0) == 2 && row->get(1) == 1)
                ResultsScreen::paintIconAnimOnce(kIconSprite, 8, 100, 592, y + 7);
            else
                IconRows::paintStampRow(row->get(1), row->get(0), 613, y, t - (2 * r + 5));
        }
        // The next row starts below the wrapped text plus 15, after a white separator line and 20
        // more.
        y += rowStep * lines + 15;
        if (g) {
            g->setColor(0xFFFFFF);
            g->drawLine(dx + 182, y, dx + 448, y);
        }
        y += 20;
    }

    // Once no row is stamping after frame 17, slot 2 starts the tally clock. On the last stamp
    // page with no stamps pending, the completed count blinks, shown 7 of every 8 frames.
    if (!handled && t > 17) {
        Career::setMenuValue(2, t);
        if (Career::resultsPage == ResultsScreen::kPageStampsLast && Career::pendingStamps == 0 && tolv::jrem(t, 8) < 7) {
            CharArray* summary = pageObjective(0) ? completedSummary(Career::completedObjectives - Career::tallyBase) : nullptr;
            ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 1);
            GameText::drawWrappedText(charsToString(summary), ScreenFurniture::kMenuFont, 480, 345, 40);
            ResultsScreen::paintIcon(kIconSprite, 0, 495, 338);
        }
    }
    // The stamps made join the badge, one every 8 frames.
    const int32_t start = stampStart(2);
    if (start != -1) {
        const int32_t d = t - start;
        // Every 8 frames after the start, one pending stamp joins the tally; the first of them (d
        // = 8) comes with the stamp sound.
        if (d > 0 && tolv::jrem(d, 8) == 0 && Career::pendingStamps > 0) {
            if (d == 8)
                Util::playSound(kStampSound, 0, 1);
            Career::stampJoinsTally();
        }
    }
    ResultsScreen::paintTotalBadge(507, 390);
    Career::pageFramePainted(t);
    ScreenFurniture::paintSoftKey();
}
