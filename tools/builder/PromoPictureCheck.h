#pragma once
// The promotion file's pictures as the promotion screen loads them (game/frontend/promo/
// PromoFile.h and its loading steps): each one decoded as the game decodes it (GamePicture.h),
// and each the game would show blank, unfinished or not at all is a finding naming its section,
// its place there and what it pictures, with the decoder's reason.
//
// The pictures read are those of the header's counts: the font picture (section 2), the 14
// interface pictures (3), one per game entry (4), the featured entry's and one per context (5),
// list A's and list B's names but the last (6, 7), the catalogue's (8), then the overlay when a
// context is one of overlayContexts and bytes follow it, and the extra entry's (9) when option
// flag 0 is set. A picture whose block runs past its section ends the pictures there. A step the
// screen never runs (it runs entry count + 4 of them, from -1) reads nothing, and a file without
// its section table, its header or a context is never loaded: no findings.

#include "tools/formats/Issue.h"

#include <cstdint>
#include <span>
#include <string>

namespace tools {

Issues checkPromoPictures(std::span<const uint8_t> file, std::span<const std::u16string> overlayContexts, const std::string& source);

}
