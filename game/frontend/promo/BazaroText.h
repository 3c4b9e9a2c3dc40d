#pragma once
// Small text helpers of the promotion screen: pool constants, Java trim and upper case, and
// the step between managed Strings and C++ text (work on texts is done on copies, so nothing
// holds a String body across an allocation).

#include <string>
#include <string_view>

class String;

namespace promo {

// String constant n of the pool, as C++ text ("" when missing).
std::u16string constant(int32_t n);
String* constantString(int32_t n);
std::u16string textOf(String* s);
// A new managed String (null when the heap is exhausted).
String* stringOf(std::u16string_view text);
// Java's trim: leading and trailing units <= 32 removed.
std::u16string trimmed(std::u16string_view s);
// Java's toUpperCase for the texts the screen compares (Latin letters and Latin-1).
std::u16string upper(std::u16string_view s);

}
