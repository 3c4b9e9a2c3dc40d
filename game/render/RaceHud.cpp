/*
 * Paints the race HUD over the scene each frame. It draws the letterbox bars, the flying and
 * in-progress trick points with the trick names, the HUD banner, the fork hint, the time and
 * position, the score, the medal gauge, the control icons and the result banner. Along the way it
 * advances the HUD pulse, the direction-change count and several HUD timers. Numbers and labels
 * are built in a stack HudText and drawn through one of its shared char arrays. Each text's font
 * palette is selected just before the text is drawn.
 */
#include "game/race/cEntity.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/ASpriteInstance.h"
#include "game/render/RaceHud.h"

#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/PlayerColor.h"
#include "game/data/SceneSelection.h"
#include "game/race/Objective.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/TrackModel.h"
#include "game/race/TrickScoring.h"
#include "game/render/ForkProjection.h"
#include "game/render/HudText.h"
#include "game/render/LayerEntities.h"
#include "game/render/RaceCamera.h"
#include "game/render/RaceOverlays.h"
#include "game/render/RenderDraw.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "game/render/SceneLayerStatics.h"
#include "game/sprites/CachedFrames.h"
#include "game/sprites/GameText.h"
#include "game/base/GameState.h"
#include "game/base/TableBuilders.h"
#include "game/race/RaceTiming.h"
#include "game/sprites/SoftKeys.h"
#include "game/race/RaceView.h"
#include "platform/lcdui/Graphics.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"

using render::valueAt;
using render::jdiv;
using render::jrem;
using Graphics = javax_microedition_lcdui_Graphics;

namespace {

// Frames a trick's points take to fly from the middle of the screen to the score.
constexpr int32_t kFlySteps = 10;
constexpr int32_t kScoreX = 527;
constexpr int32_t kScoreY = 20;
// A trick's points show centred on x 340 under the top of the screen, then fly to the score.
constexpr int32_t kTrickX = 340;
constexpr int32_t kTrickY = 60;
constexpr int32_t kTrickLandY = kScoreY;
// After this many frames the trick names expire.
constexpr int32_t kTrickNameFrames = 17;
constexpr int32_t kGaugeSprite = 5;
constexpr int32_t kGaugeX = 547;
constexpr int32_t kGaugeY = 45;
constexpr int32_t kForkHintSprite = 22;
constexpr int32_t kResultSprite = 27;
constexpr int32_t kAnchorLeft = 4;
constexpr int32_t kAnchorRight = 8;
constexpr int32_t kAnchorTopCentre = 17;
constexpr int32_t kAnchorBottomCentre = 33;
constexpr int32_t kAnchorBottomLeft = 36;
constexpr int32_t kMedalGoalKind = 3;

Graphics* gfx() { return render::graphics(); }

bool inMenuStates()
{
    const int32_t s = GameState::gameState;
    // The pause and menu states, 52..59. Timers and animations stop there.
    return s >= 52 && s <= 59;
}

void selectPalette(int32_t font, int32_t palette)
{
    if (ASprite* f = render::fontAt(font))
        f->setPalette(palette);
}

// The text in a font at (x, y): the font's text colours for its palette, then the glyphs.
void drawText(const HudText& text, int32_t font, int32_t x, int32_t y, int32_t anchor)
{
    ASprite* f = render::fontAt(font);
    CharArray* chars = text.chars();
    Graphics* g = gfx();
    if (!f || !chars || !tolv::nullCheck(g))
        return;
    // The text colours follow the palette the font currently has, so a caller sets the palette
    // first.
    PlayerColor::select(font, f->getCurrentPalette());
    f->drawText(g, nullptr, chars, x, y, anchor, true);
}

// Width and height of the text in a font (0 without the font).
void measure(const HudText& text, int32_t font, int32_t& w, int32_t& h)
{
    w = h = 0;
    ASprite* f = render::fontAt(font);
    CharArray* chars = text.chars();
    if (!f || !chars)
        return;
    f->measureText(nullptr, chars);
    // measureText leaves its result in ASprite's shared width and height fields; they are read
    // back at once.
    w = ASprite::textWidth;
    h = ASprite::textHeight;
}

void paintSpriteFrame(int32_t slot, int32_t frame, int32_t x, int32_t y)
{
    ASprite* s = render::spriteAt(slot);
    Graphics* g = gfx();
    if (s && tolv::nullCheck(g))
        s->paintFrame(g, frame, x, y, 0, 0, 0);
}

bool isEmpty(String* s) { return !s || s->length() == 0; }

String* trickName(int32_t i)
{
    ObjectArray* names = TrickScoring::trickNames;
    if (!names || i < 0 || i >= names->count())
        return nullptr;
    Object* o = names->get(i);
    // An entry that is not a String counts as no name, so it ends the list of names.
    return o && o->classId == String::kClassId ? static_cast<String*>(o) : nullptr;
}

// n * 100 / d clamped to 0..100; 0 when the thresholds leave no span to divide by.
int32_t percentOf(int32_t n, int32_t d)
{
    if (d <= 0)
        return 0;
    // Computed in 64 bits so that large scores cannot overflow. Example: 30 of 120 gives 25.
    return render::clampInt(static_cast<int32_t>(static_cast<int64_t>(n) * 100 / d), 0, 100);
}

}

int32_t RaceHud::easeOutQuad(int32_t t, int32_t d, int32_t a, int32_t b)
{
    // A negative time shows the start value a.
    t = std::max(t, 0);
    if (t >= d)
        return b;
    // The curve decelerates to b. Example: t = 5, d = 10, a = 0, b = 100 gives 0 - ((5 - 20) x 100
    // x 5) / 100 = 75.
    return a - jdiv((t - 2 * d) * (b - a) * t, d * d);
}

int32_t RaceHud::formatRaceTime(int64_t ms, char16_t* out)
{
    HudText text;
    const int64_t minutes = ms / 1000 / 60;
    const int64_t seconds = (ms / 1000) % 60;
    // Example: 75300 ms gives 1, separator, 15, separator, 3; seconds below 10 get a leading zero,
    // so 65000 gives 1, 05, 0.
    const int64_t tenths = (ms % 1000) / 100;
    text.appendDecimal(minutes);
    text.appendConstant(tolv::sc::kMinuteSeparator);
    if (seconds >= 0 && seconds < 10)
        text.appendConstant(tolv::sc::kZeroDigit);
    text.appendDecimal(seconds);
    text.appendConstant(tolv::sc::kSubPackSeparator);
    text.appendDecimal(tenths);
    // The caller's buffer must hold 40 units; longer text is cut there.
    const int32_t n = std::min<int32_t>(text.length, 40);
    for (int32_t i = 0; i < n; ++i)
        out[i] = text.units[i];
    return n;
}

void RaceHud::drawNumber(int32_t x, int32_t y, int32_t value, int32_t anchor, bool slanted, int32_t font, int32_t palette)
{
    selectPalette(font, palette);
    HudText text;
    text.appendGrouped(value);
    ASprite* f = render::fontAt(font);
    if (!f)
        return;
    // Measured first, which leaves the text's size in ASprite's shared fields before either
    // drawing path runs.
    f->measureText(nullptr, text.chars());
    if (!slanted) {
        drawText(text, font, x, y, anchor);
    } else {
        PlayerColor::select(font, f->getCurrentPalette());
        GameText::drawSlantedText(text.chars(), font, x, y, anchor, -1);
    }
}

void RaceHud::paintHud()
{
    if (GameState::gameState >= GameState::kStateRace)
        updateHudPulse();
    selectPalette(1, 3);
    RaceOverlays::removeTranslation();
    Graphics* g = gfx();
    if (SceneLayerStatics::letterboxBar != 0)
        RaceCamera::setCameraTranslation(0, -RenderStatics::letterboxTop);
    if (RenderStatics::letterboxTop != 0) {
        RaceOverlays::removeTranslation();
        RenderDraw::setClip(g, 0, 0, RenderStatics::kScreenWidth, RenderStatics::kScreenHeight);
        RenderDraw::setColor(g, 0);
        RenderDraw::fillRect(g, 0, 0, RenderStatics::kScreenWidth, SceneLayerStatics::letterboxBar);
        // Black bars at the top (letterboxBar high) and the bottom (letterboxTop high), drawn
        // without translation over the whole screen.
        RenderDraw::fillRect(g, 0, RenderStatics::kScreenHeight - RenderStatics::letterboxTop, RenderStatics::kScreenWidth, RenderStatics::letterboxTop);
    }
    RaceOverlays::resetClip();
    paintTrickScore();
    paintHudBanner();

    cEntity* player = render::playerEntity();
    // A change of facing counts once, and only on the ground; the new facing is recorded even
    // after a fall but not counted.
    if (player && !player->airborne && player->facingLeft != player->facingAtLastChange) {
        player->facingAtLastChange = player->facingLeft;
        if (!player->fallen)
            ++player->directionChanges;
    }
    // The fork hint shows while a second pass is pending and the player is still before the
    // segment of the last fork entry.
    if (ForkProjection::secondPassPending && player && player->segment < valueAt(TrackTables::trackForks.get(), TrackModel::lastForkEntry)) {
        const bool frozen = GameState::gameState >= GameState::kStatePauseMenu && GameState::previousState < GameState::kStateRace;
        // When paused from a state before the race, the hint's clock is held at the race screen's
        // entry frame so that its animation does not run.
        const int32_t clock = frozen ? GameState::raceScreenEntryFrame.get() : GameState::frameCount.get();
        CachedFrames::paintAnim(g, render::spriteAt(kForkHintSprite), 0, clock, 320, 240);
    }
    if (RaceProgressStatics::opponentsEnabled) {
        paintRaceTime();
        paintRacePosition();
    }
    RaceOverlays::resetClip();
    drawNumber(kScoreX, kScoreY, Career::score, kAnchorRight, false, 1, 2);
    paintMedalGauge();
    RaceOverlays::resetClip();
    const int32_t state = GameState::gameState;
    // Control frame 1 shows from race to respawn state until the race ends, and only when
    // SoftKeys::hudSprite is set.
    if (state >= GameState::kStateRace && state <= GameState::kStateRespawn && !RaceStatics::raceOver && SoftKeys::hudSprite)
        paintSpriteFrame(RaceOverlays::kControlsSprite, 1, 0, 45);
    // Control frame 0 is hidden only while the player is airborne without balance control.
    if (!(player && player->airborne && !RaceStatics::balanceActive))
        paintSpriteFrame(RaceOverlays::kControlsSprite, 0, 595, 435);
    paintResultBanner();
}

void RaceHud::paintMedalGauge()
{
    if (!Career::careerMode)
        return;
    // The event's goal row must have the medal kind in entry 0; entries 3..5 hold the thresholds
    // from highest to lowest.
    IntArray* t = game_tables::intRowAt(GameTables::eventGoals, SceneSelection::selectedEvent() * 2);
    if (!t || t->count() < 6 || t->get(0) != kMedalGoalKind)
        return;
    const int32_t s = TrickScoring::displayedScore;
    int32_t k = 3;
    // k is the first threshold reached, or 3 for none.
    for (int32_t i = 0; i < 3; ++i) {
        if (s >= t->get(i + 3)) {
            k = i;
            break;
        }
    }
    int32_t percent = 100, icon = 14;
    // The gauge fills between the threshold just reached and the next one up. Example: thresholds
    // 3000, 2000, 1000 and a score of 1500 give k = 2, 500 of 1000, so 50 percent with icon 15.
    // Above 3000 it is full with icon 14.
    if (k == 1) {
        percent = percentOf(s - t->get(4), t->get(3) - t->get(4));
    } else if (k == 2) {
        percent = percentOf(s - t->get(5), t->get(4) - t->get(5));
        icon = 15;
    } else if (k == 3) {
        percent = percentOf(s, t->get(5));
        icon = 16;
    }
    ASprite* sprite = render::spriteAt(kGaugeSprite);
    Graphics* g = gfx();
    if (sprite && tolv::nullCheck(g)) {
        const int32_t h = jdiv(sprite->getFrameHeight(12) * percent, 100);
        sprite->paintFrame(g, 12, kGaugeX, kGaugeY, 0, 0, 0);
        if (h > 0) {
            // The clip keeps only h pixels above kGaugeY, so the filled frame shows as a bar
            // rising in proportion.
            RenderDraw::setClip(g, kGaugeX, kGaugeY - h, sprite->getFrameWidth(12), h);
            sprite->paintFrame(g, 13, kGaugeX, kGaugeY, 0, 0, 0);
        }
        RaceOverlays::resetClip();
        sprite->paintFrame(g, icon, kGaugeX, kGaugeY, 0, 0, 0);
    }
    // Above the score: the next threshold to reach, which is none when the top one is reached.
    if (k >= 1)
        drawNumber(kScoreX, 0, t->get(k - 1 + 3), kAnchorRight, false, 2, 5);
}

void RaceHud::paintTrickScore()
{
    if (TrickScoring::trickPointsShown) {
        const int32_t points = TrickScoring::trickPoints;
        if (points >= 1) {
            HudText text;
            text.appendGrouped(points);
            int32_t w = 0, h = 0;
            measure(text, 6, w, h);
            const int32_t fly = TrickScoring::trickFlyTime;
            // With right anchoring, starting at kTrickX + w / 2 centres the text on kTrickX; both
            // coordinates ease toward the score over kFlySteps.
            const int32_t x = easeOutQuad(fly, kFlySteps, kTrickX + w / 2, kScoreX);
            const int32_t y = easeOutQuad(fly, kFlySteps, kTrickY, kTrickLandY);
            drawText(text, 6, x, y, kAnchorRight);
            if (TrickScoring::lastComboLength > 1) {
                selectPalette(1, 0);
                HudText times;
                times.appendConstant(tolv::sc::kMultiplierSign);
                times.appendDecimal(TrickScoring::lastComboLength);
                // The combo multiplier sits under the flying points, left-aligned at their x.
                drawText(times, 1, x, y + h, kAnchorBottomLeft);
            }
        }
        // The flight advances only outside the menu states, so a pause freezes the points in the
        // air.
        if (!inMenuStates())
            TrickScoring::stepPointsFlight(kFlySteps);
    }
    if (TrickScoring::trickInProgress) {
        // While a trick runs, the last combination is hidden and the running base plus combo
        // points show at the fixed start position.
        TrickScoring::hideLastCombination();
        const int32_t v = TrickScoring::trickBasePoints + TrickScoring::comboPoints;
        if (v > 0) {
            HudText text;
            text.appendGrouped(v);
            int32_t w = 0, h = 0;
            measure(text, 6, w, h);
            drawText(text, 6, kTrickX + w / 2, kTrickY, kAnchorRight);
        }
    }
    if (!inMenuStates())
        TrickScoring::countTrickNameFrame();
    // Names expire once their timer passes kTrickNameFrames; a negative timer means none show.
    if (TrickScoring::trickNameTime > kTrickNameFrames)
        TrickScoring::expireTrickNames();
    if (TrickScoring::trickNameTime < 0 || isEmpty(trickName(0)))
        return;
    int32_t count = 1;
    // Up to four names, stopping at the first missing or empty one.
    while (count < 4 && !isEmpty(trickName(count)))
        ++count;
    selectPalette(1, TrickScoring::trickNamePalette);
    HudText line;
    auto pair = [&line](int32_t a, int32_t b) {
        line.clear();
        line.append(trickName(a));
        if (b >= 0) {
            line.appendConstant(tolv::sc::kTrickNameSeparator);
            line.append(trickName(b));
        }
    };
    // One name sits alone lower down. Two to four names go in lines of two: names 0 and 1 first,
    // then name 2 alone or with name 3.
    if (count == 1) {
        pair(0, -1);
        drawText(line, 1, 320, 455, kAnchorBottomCentre);
        return;
    }
    pair(0, 1);
    drawText(line, 1, 320, 445, kAnchorBottomCentre);
    if (count == 3) {
        pair(2, -1);
        drawText(line, 1, 320, 465, kAnchorBottomCentre);
    } else if (count == 4) {
        pair(2, 3);
        drawText(line, 1, 320, 465, kAnchorBottomCentre);
    }
}

void RaceHud::paintHudBanner()
{
    ASpriteInstance* banner = RaceView::hudBanner;
    if (!banner || !banner->sprite || RaceStatics::raceOver)
        return;
    // The banner's animation stands still in menu states but is still painted.
    if (!inMenuStates())
        banner->update(GameState::frameTick);
    if (banner->finished)
        return;
    Graphics* g = gfx();
    if (tolv::nullCheck(g))
        banner->paint(g);
    CharArray* text = RaceView::hudBannerText;
    ASprite* font = render::fontAt(RaceView::hudBannerFont);
    if (!text || !font)
        return;
    // The font's palette is switched to 1 only for the banner text and then restored, so other HUD
    // text keeps its colours.
    const int32_t saved = font->getCurrentPalette();
    font->setPalette(1);
    GameText::drawTextWrapped(text, RaceView::hudBannerFont, RaceView::hudBannerX, RaceView::hudBannerY, 320, kAnchorTopCentre);
    font->setPalette(saved);
}

void RaceHud::paintRaceTime()
{
    HudText text;
    // formatRaceTime writes at most 40 units, within the 64 of units.
    text.length = formatRaceTime(RaceTiming::raceTimeMs, text.units);
    selectPalette(1, 3);
    drawText(text, 1, 13, 61, kAnchorLeft);
}

void RaceHud::paintRacePosition()
{
    selectPalette(1, 1);
    HudText text;
    // Both counts leave out the player, so each gets 1 added. Example: 2 ahead of 5 opponents
    // shows 3, separator, 6.
    text.appendDecimal(static_cast<int64_t>(RaceProgressStatics::opponentsAhead) + 1);
    text.appendConstant(tolv::sc::kCounterSeparator);
    text.appendDecimal(static_cast<int64_t>(RaceProgressStatics::opponentCount) + 1);
    drawText(text, 1, 26, 89, kAnchorLeft);
    // The warning only shows when the player is fourth or lower, in the race state itself.
    if (RaceProgressStatics::opponentsAhead > 2 && GameState::gameState == GameState::kStateRace && !RaceStatics::raceOver) {
        ASprite* sprite = render::spriteAt(RaceOverlays::kControlsSprite);
        Graphics* g = gfx();
        const int32_t n = sprite ? sprite->getAFrameCount(1) : 0;
        // An empty warning animation has no frame to loop through.
        if (n > 0 && tolv::nullCheck(g))
            sprite->paintAnimFrame(g, 1, jrem(GameState::frameCount, n), 320, 240, 0, 0, 0);
    }
}

void RaceHud::paintResultBanner()
{
    if (!RaceStatics::raceOver)
        return;
    int32_t anim = 0;
    ObjectArray* objectives = Career::objectives;
    if (objectives) {
        bool anyNew = false, anyFailed = false;
        BoolArray* flags = Career::objectiveNewFlags;
        // Any newly flagged objective plays animation 0. Otherwise any objective not achieved
        // plays 1. With all achieved and none new, nothing is drawn.
        for (int32_t i = 0; flags && i < flags->count(); ++i)
            anyNew = anyNew || flags->get(i);
        for (int32_t i = 0; i < objectives->count(); ++i) {
            Object* o = objectives->get(i);
            if (o && o->classId == Objective::kClassId && !static_cast<Objective*>(o)->achieved)
                anyFailed = true;
        }
        if (anyNew)
            anim = 0;
        else if (anyFailed)
            anim = 1;
        else
            return;
    } else {
        Career::computeScoreBreakdown();
        // Without objectives, a score outside the high-score table plays animation 1 and one
        // inside it plays 0.
        anim = Career::findHighScoreRank(SceneSelection::selectedEvent(), Career::raceScore) < 0 ? 1 : 0;
    }
    ASprite* sprite = render::spriteAt(kResultSprite);
    const int32_t duration = sprite ? CachedFrames::animDuration(sprite, anim) : 0;
    // The time is clamped to the last frame, so the finished banner holds there; an empty
    // animation clamps to 0.
    if (resultBannerTime > duration - 1)
        resultBannerTime = std::max(duration - 1, 0);
    CachedFrames::paintAnim(gfx(), sprite, anim, resultBannerTime, 320, 240);
    const int32_t state = GameState::gameState;
    // The time advances outside the states from kStatePauseMenu up to just below kStateRace, so a
    // pause holds it.
    if (state < GameState::kStatePauseMenu || state >= GameState::kStateRace)
        resultBannerTime = resultBannerTime + 1;
}

void RaceHud::updateHudPulse()
{
    const int32_t phase = hudPulsePhase;
    const int32_t dt = GameState::frameTick;
    // A negative phase means idle: only the start delay counts down.
    if (phase < 0) {
        if (hudPulseDelay >= 1)
            hudPulseDelay -= dt;
        return;
    }
    const int32_t duration = valueAt(hudPulseDurations.get(), phase);
    const int32_t time = hudPulseTime;
    // A phase of no duration shows its end value.
    if (phase == 0)
        hudPulseValue = duration > 0 ? render::kOne / 2 + jdiv((2 * render::kOne - render::kOne / 2) * time, duration) : 2 * render::kOne;
    else if (phase == 1)
        hudPulseValue = render::kOne;
    else
        hudPulseValue = duration > 0 ? render::kOne - jdiv(render::kOne * time, duration) : 0;
    // The value uses the time from before this frame's tick; on reaching the duration the next
    // phase starts from time 0, and after phase 2 the pulse goes idle.
    hudPulseTime = time + dt;
    if (hudPulseTime >= duration) {
        hudPulseTime = 0;
        hudPulsePhase = phase >= 2 ? -1 : phase + 1;
    }
}

void RaceHud::stopHudPulse() { hudPulsePhase = -1; }

void RaceHud::resetRaceHud()
{
    cEntity::endHitEffect();
    // A shake still running at a restart would move the new race's picture after its GO.
    RaceOverlays::stopScreenShake();
    // The result banner plays from its first frame at every finish, not only in the first race of
    // a run: left at the end of the last race's animation, its time would show the banner whole
    // at once.
    resultBannerTime = 0;
    // The sky is re-centred so that the new race starts from the middle of its sky.
    SceneLayerStatics::centreSky();
}
