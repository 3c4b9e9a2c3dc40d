#pragma once
// The texts of the career: every event's name and every objective's texts that the career
// tables (game/base/CareerTables.h) name must be written in the text table the screen reads them
// from: neither absent nor the builder's placeholder "TAG#id".
//
//   - a track's name: text 95 + track of the front-end table (the track map) and 117 + track of
//     the race table (the loading screen and the unlock page), the same in both;
//   - an event's name: text 104 + kind of the front-end table (the event screen) and 121 + kind of
//     the race table (the loading screen and the unlock page);
//   - a goal's short line, title and tier line (its text, + 1, + 2), with the place suffixes
//     (193 + place) of a finishing-place goal;
//   - a bonus objective's line, and for a list of tricks (text 225) each trick's name
//     (191 + trick id); such a list must name tricks, not a trick category;
//   - an objective row's kind must be one of the objective kinds, and its text one the row or
//     its kind gives.
// The objectives are built from the front-end table when the player picks an event, and every
// later screen shows those texts, so the objective texts are checked there; a copy of one in the
// race table must say the same.

#include "tools/formats/Issue.h"
#include "tools/formats/PackWriter.h"

#include <cstdint>
#include <string>

namespace tools {

// A placeholder goes to warnings when there is a list (the game shows it as written).
Issues checkCareerTexts(const PackFiles& textPack, const std::string& source, Issues* warnings = nullptr);

// "event N (KIND)": how the findings about the career name an event.
std::string describeEvent(int32_t event);

}
