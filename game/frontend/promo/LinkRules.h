#pragma once
// The check every promotion link passes before an entry shows it or the browser gets it. Links
// are assembled from app.jad values and names in the promotion file, both outside input, so
// besides the screen's own link check every finished link must be a web address: scheme http
// or https (any case), no control characters, at most 2,048 characters.

#include <cstddef>
#include <string_view>

namespace promo {

constexpr size_t kMaxLinkLength = 2048;

bool isSafeLink(std::u16string_view link);

}
