/*
 * Draws boxes of longer text: help texts whose lines carry icons before an '@', and the objective
 * pages of the event being played. drawIconTextBox splits a text into lines and hands each one to
 * drawIconLine, which draws the icons through IconRows and the rest of the line through GameText.
 * paintTextBoxArrows uses FrontEndStatics::objectivePage to choose between paintEventGoals (page
 * 0) and paintObjectiveRows (later pages). Both start with paintPageHead, whose returned left edge
 * places their rows, and both look objectives up in Career::objectives. loadDescription passes a
 * wrapped description text to GameTables.
 */
#include "game/frontend/TextBoxes.h"

#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/CareerObjective.h"
#include "game/base/Util.h"
#include "game/frontend/IconRows.h"
#include "game/frontend/ScreenFurniture.h"
#include "platform/lcdui/Graphics.h"
#include "game/race/Objective.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/GameText.h"
#include "game/sprites/SpriteSlots.h"
#include "game/base/GameState.h"

#include "runtime/Exceptions.h"
#include "runtime/Interfaces.h"

namespace {

constexpr char16_t kIconMark = u'@';
constexpr int32_t kUnderlineColour = 0xF80098;

bool inHelp()
{
    return GameState::gameState == GameState::kStateHelp;
}

// A null string counts as not containing the character.
bool contains(String* s, char16_t c)
{
    return s && s->indexOf(c, 0) >= 0;
}

// Without a loaded font sprite the string comes back unwrapped, so the text is still drawn, just
// unwrapped.
String* wrapWith(int32_t font, String* s, int32_t width)
{
    ASprite* f = ScreenFurniture::screenFont(font);
    if (!f || !s)
        return s;
    return ASprite::wrapTextToString(f, s, width);
}

// Both lookups read the same Career::objectives entry, once as CareerObjective through the
// interface cast and once as Objective only when the class check passes. Each gives null when the
// index is out of range or the entry is null.
CareerObjective* objectiveAt(int32_t i)
{
    ObjectArray* list = Career::objectives;
    if (!list || i < 0 || i >= list->count())
        return nullptr;
    Object* object = list->get(i);
    return object ? tolv::asInterface<CareerObjective>(object) : nullptr;
}

// Objective i of the event being played, or null when there is none.
Objective* eventObjective(int32_t i)
{
    ObjectArray* list = Career::objectives;
    if (!list || i < 0 || i >= list->count())
        return nullptr;
    Object* o = list->get(i);
    if (!o || !tolv::checkCast(o, Objective::kClassId))
        return nullptr;
    return static_cast<Objective*>(o);
}

}

CharArray* TextBoxes::objectiveName(int32_t i)
{
    Objective* o = eventObjective(i);
    return o ? o->title : nullptr;
}

CharArray* TextBoxes::objectiveGoal(int32_t i)
{
    Objective* o = eventObjective(i);
    return o ? o->shortText : nullptr;
}

int32_t TextBoxes::iconWidth()
{
    ASprite* icons = ScreenFurniture::spriteAt(kButtonSprite);
    return icons && IconRows::kIconSizeFrame < icons->getFrameCount() ? icons->getFrameWidth(IconRows::kIconSizeFrame) : 0;
}

int32_t TextBoxes::iconHeight()
{
    ASprite* icons = ScreenFurniture::spriteAt(kButtonSprite);
    return icons && IconRows::kIconSizeFrame < icons->getFrameCount() ? icons->getFrameHeight(IconRows::kIconSizeFrame) : 0;
}

void TextBoxes::drawIconTextBox(int32_t textId, int32_t y, int32_t width)
{
    String* s = Util::getString(textId);
    if (!s)
        return;
    // '^' separators become line feeds, so the splitting below looks for '\n' alone.
    s = s->replace(u'^', u'\n');
    bool icons = contains(s, kIconMark);
    bool help = inHelp();
    // A help text with icons is not wrapped as a whole; instead each of its lines is wrapped at
    // 600 pixels when it is drawn.
    if (!(icons && help))
        s = wrapWith(ScreenFurniture::kTextFont, s, width);
    int32_t h = iconHeight();
    // Each pass takes the text up to the first line feed, draws it as one icon line and moves down
    // an icon height plus 10. The remainder is kept only while some '@' is still in it. A line
    // without '@' that comes before an '@' line also goes through drawIconLine, which then draws
    // it as plain text.
    while (contains(s, kIconMark)) {
        int32_t n = s->indexOf(u'\n', 0);
        if (n >= 0) {
            String* line = s->substring(0, n);
            if (help)
                line = wrapWith(ScreenFurniture::kTextFont, line, 600);
            drawIconLine(line, ScreenFurniture::kTextFont, 20, y, 20, true);
            s = s->substring(n + 1);
            y += h + 10;
        } else {
            String* line = help ? wrapWith(ScreenFurniture::kTextFont, s, 600) : s;
            drawIconLine(line, ScreenFurniture::kTextFont, 20, y, 20, icons);
            s = nullptr;
        }
    }
    // Text left after the last '@' line holds no icons and is drawn as one block at x 20, raised
    // by half an icon height: with H 20 it starts at y - 10.
    if (s && s->length() > 0) {
        if (help && icons)
            s = wrapWith(ScreenFurniture::kTextFont, s, 600);
        GameText::drawTextFont(s, ScreenFurniture::kTextFont, 20, y - h / 2, 20);
    }
}

void TextBoxes::drawIconLine(String* line, int32_t font, int32_t x, int32_t y, int32_t, bool withIcons)
{
    if (!line)
        return;
    int32_t n = 0;
    int32_t at = line->indexOf(kIconMark, 0);
    // IconRows returns how many icons it drew, and the text after the '@' starts that many icon
    // widths to the right of x.
    if (withIcons && at >= 0)
        n = IconRows::drawIconSequence(line->substring(0, at), x + iconWidth() / 4, y);
    // With no '@', at is -1, so substring(0) draws the whole line and n stays 0.
    GameText::drawTextFont(line->substring(at + 1), font, x + iconWidth() * n, y, 2);
}

void TextBoxes::paintTextBoxArrows()
{
    int32_t p = FrontEndStatics::objectivePage;
    int32_t s = GameState::gameState;
    if (p == 0)
        paintEventGoals(150, 532);
    else
        paintObjectiveRows(150, 532, p != 1);
    // The up arrow shows on page 2 and beyond, and on page 1 only inside the objectives popup.
    if (p >= 2 || (p == 1 && s == GameState::kStateObjectivesPopup))
        ScreenFurniture::paintSpriteAnim(kIconSprite, 12, 320, 205);
    // Page 2 holds objectives 9 to 11, the last of the twelve, and a tap on the down arrow turns
    // no page further (ScreenFurniture::touchPageArrows): the arrow shows only above a page there
    // is, never on the last page, so no arrow is offered that does nothing.
    if ((p == 1 && s != GameState::kStateObjectivesPopup) || ((p == 0 || p == 1) && s == GameState::kStateObjectivesPopup))
        ScreenFurniture::paintSpriteAnim(kIconSprite, 14, 320, 323);
}

int32_t TextBoxes::paintPageHead(int32_t title, int32_t y, int32_t width)
{
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 2);
    String* text = Util::getString(title);
    int32_t tw = 0;
    if (ASprite* font = ScreenFurniture::screenFont(ScreenFurniture::kMenuFont); font && text) {
        font->measureText(text, nullptr);
        tw = ASprite::textWidth;
    }
    // The title is centred at x 320, 3 pixels above y. The underline below it is the measured
    // width plus 10, centred on the screen 18 pixels under y; when nothing was measured it is just
    // 10 pixels.
    GameText::drawTextFont(text, ScreenFurniture::kMenuFont, 320, y - 3, 17);
    if (javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics()) {
        int32_t x = (640 - (tw + 10)) / 2;
        g->setColor(kUnderlineColour);
        g->drawLine(x, y + 18, x + tw + 10, y + 18);
    }
    // The left edge of a box of that width centred on the screen: width 532 gives 54, with the
    // right edge at 586.
    return (640 - width) >> 1;
}

bool TextBoxes::objectiveAchieved(int32_t i)
{
    CareerObjective* objective = objectiveAt(i);
    return objective && objective->isAchieved();
}

int32_t TextBoxes::objectiveCount()
{
    ObjectArray* list = Career::objectives;
    return list ? list->count() : 0;
}

void TextBoxes::paintEventGoals(int32_t y, int32_t width)
{
    int32_t left = paintPageHead(0, y, width);
    int32_t right = left + width;
    int32_t textX = left + 60;
    int32_t textW = width - 60;
    int32_t rowY = y + 33;
    ASprite* font = ScreenFurniture::screenFont(ScreenFurniture::kMenuFont);
    // The menu font's line height, or 0 while that font is not loaded.
    int32_t lineHeight = font ? font->getLineSpacing() + font->getFontHeight() : 0;
    // Two events of three objectives each: the first event is objectives 0..2, the second 3..5.
    for (int32_t e = 0; e < 2; ++e) {
        int32_t first = 3 * e;
        ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 2);
        // The event's name comes from its first objective, wrapped at 180 pixels; its n lines push
        // the goal line down.
        int32_t n = GameText::drawTextWrapped(objectiveName(first), ScreenFurniture::kMenuFont, left, rowY, 180, 20);
        // The stars count the achieved objectives from the last one down to the first open one,
        // which is the goal shown.
        int32_t stars = 3;
        int32_t shown = first;
        if (!objectiveAchieved(first)) {
            stars = 2;
            shown = first;
        }
        if (!objectiveAchieved(first + 1)) {
            stars = 1;
            shown = first + 1;
        }
        if (!objectiveAchieved(first + 2)) {
            stars = 0;
            shown = first + 2;
        }
        // k (0..2) picks icon frame 4 + k for the goal shown. The three stars use frame 0 up to
        // the star count and frame 2 after it, 21 pixels apart: a right edge of 586 puts them at x
        // 533, 554 and 575.
        int32_t k = shown - first;
        for (int32_t j = 0; j < 3; ++j)
            ScreenFurniture::paintSpriteFrame(kIconSprite, j < stars ? 0 : 2, right - 53 + 21 * j, rowY + 5);
        // The goal line starts under the name's lines, and the next event begins 60 pixels below
        // that.
        int32_t rowY2 = rowY + n * lineHeight;
        if (ScreenFurniture::spriteAt(kIconSprite)) {
            ScreenFurniture::paintSpriteFrame(kIconSprite, 4 + k, left, rowY2 + 7);
            ScreenFurniture::paintSpriteFrame(kIconSprite, 10, left + 36, rowY2 + 3);
        }
        ScreenFurniture::selectFontPalette(ScreenFurniture::kTextFont, 0);
        GameText::drawTextWrapped(objectiveGoal(shown), ScreenFurniture::kTextFont, textX, rowY2 + 2, textW, 20);
        rowY = rowY2 + 60;
    }
}

void TextBoxes::paintObjectiveRows(int32_t y, int32_t width, bool later)
{
    int32_t left = paintPageHead(1, y, width);
    int32_t right = left + width;
    int32_t textX = left + 32;
    // The text width mirrors the left margin about x 283: a left edge of 54 gives a width of 458,
    // with the text starting at x 86.
    int32_t textW = (283 - left) * 2;
    int32_t rowY = y + 67;
    // The rows stand close: while they are drawn the text font counts 8 pixels a line, so a row
    // of one line takes 8 pixels and the spacing. A row's text is written to fit one line; the
    // font's own height comes back when the rows are done.
    ASprite* font = ScreenFurniture::screenFont(ScreenFurniture::kTextFont);
    int32_t spacing = font ? font->getLineSpacing() : 0;
    if (font)
        font->fontHeight = 8;
    int32_t first = later ? 9 : 6;
    // Recorded so the first row of the page painted last can be read after painting.
    firstObjectiveRow = first;
    int32_t count = objectiveCount();
    // At most three rows and none past the list's end: objectives 9..11 when later, otherwise
    // 6..8.
    for (int32_t i = first; i < count && i < first + 3; ++i) {
        bool achieved = objectiveAchieved(i);
        ScreenFurniture::paintScrollArrow(achieved, left, rowY);
        ScreenFurniture::selectFontPalette(ScreenFurniture::kTextFont, 0);
        CareerObjective* objective = objectiveAt(i);
        // Bonus objectives have no description of their own: their row shows their short text.
        String* description = objective ? objective->description() : nullptr;
        CharArray* text = description ? description->toCharArray() : objectiveGoal(i);
        // A row with no text counts as one line.
        int32_t n = text ? GameText::drawTextWrapped(text, ScreenFurniture::kTextFont, textX, rowY, textW, 20) : 1;
        ScreenFurniture::paintSpriteFrame(kIconSprite, achieved ? 0 : 2, right - 21, rowY + 5);
        // One line with a spacing of 2 advances the row by 1 × (2 + 8) + 15 = 25.
        rowY += n * (spacing + 8) + 15;
    }
    // Restores the font's own height and spacing after the rows, since every later draw in this
    // font uses the same sprite's metrics.
    if (font) {
        font->initLineSpacing();
        font->initFontHeight();
    }
}

void TextBoxes::loadDescription(int32_t id)
{
    // In race help the text id is id + 46, wrapped at 529; elsewhere it is id + 44, wrapped at 529
    // in help and at 620 otherwise.
    if (GameState::gameState == GameState::kStateRaceHelp) {
        GameTables::showDescription(GameText::wrapForFont(ScreenFurniture::textChars(id + 46), ScreenFurniture::kMenuFont, 529));
        return;
    }
    GameTables::showDescription(GameText::wrapForFont(ScreenFurniture::textChars(id + 44), ScreenFurniture::kMenuFont, inHelp() ? 529 : 620));
}
