// Which subsystems the core's seams reach. Every subsystem that is built sets its hooks here;
// the calls of the others report themselves as not available (Seam.h):
//   - text: the front end's text drawing through the game's text helpers (GameText);
//   - front end: the screens; promotion: the promotion screen;
//   - race: the core's race calls and the objective texts of the event pages.

#include "game/core/seams/Seam.h"

#include "game/core/Career.h"
#include "game/frontend/FrontEndScreens.h"
#include "game/frontend/TextBoxes.h"
#include "game/frontend/TextHooks.h"
#include "game/frontend/promo/PromoScreen.h"
#include "game/race/Objective.h"
#include "game/sprites/GameText.h"

#include "runtime/Exceptions.h"

namespace {

void wireText()
{
    TextHooks::Hooks& h = TextHooks::hooks();
    h.drawTextFont = GameText::drawTextFont;
    h.drawCharsFont = GameText::drawCharsFont;
    h.drawWrappedText = GameText::drawWrappedText;
    h.wrapForFont = GameText::wrapForFont;
    h.countLines = GameText::countLines;
    h.drawTextWrapped = GameText::drawTextWrapped;
    h.wrapTextLines = GameText::wrapTextLines;
    h.drawSlantedText = GameText::drawSlantedText;
    h.drawIconList = GameText::drawIconList;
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

void wireObjectiveTexts()
{
    ObjectiveTexts::Hooks& h = ObjectiveTexts::hooks();
    h.nameText = [](int32_t i) -> CharArray* {
        Objective* o = eventObjective(i);
        return o ? o->title : nullptr;
    };
    h.goalText = [](int32_t i) -> CharArray* {
        Objective* o = eventObjective(i);
        return o ? o->shortText : nullptr;
    };
}

}

void wireSeams()
{
    wireText();
    FrontEndScreens::wireFrontEndSeam();
    wirePromoSeam();
    wireObjectiveTexts();
}

namespace {

// The program and every test start wired.
const bool s_wired = (wireSeams(), true);

}
