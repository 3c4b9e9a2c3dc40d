#pragma once
// The rules a promotion link must pass before an entry shows it or the browser gets it. Links
// are assembled from app.jad values and names in the promotion file, both outside input, so
// besides the screen's own link check every finished link must be a plain web address:
//   - scheme http or https (any case), then a host;
//   - no user information ("user@host"): it can make a link read as another site;
//   - only the characters a URL may hold (RFC 3986), so no control characters, CR, LF, spaces,
//     quotes or anything beyond ASCII;
//   - at most 2,048 characters, and never starting with '-' (it could read as an option).
// Values substituted into a base link are percent-encoded first, so a name holding '&', '#',
// '?' or a space cannot change the link's query or fragment.

#include <cstddef>
#include <string>
#include <string_view>

namespace promo {

constexpr size_t kMaxLinkLength = 2048;

bool isSafeLink(std::u16string_view link);

// Every unit outside RFC 3986's unreserved set (letters, digits, - . _ ~) becomes %XX of its
// UTF-8 bytes.
std::u16string percentEncode(std::u16string_view value);

}
