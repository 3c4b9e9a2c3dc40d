#pragma once
// Immutable UTF-16 text. Texts of at most 14 units live in the inline buffer (with their
// terminating 0 unit); longer ones in a movable body owned by `chars`. `storedLength` counts the
// terminator, so it is the number of characters plus one.

#include "runtime/Object.h"

#include <cstdint>
#include <string>
#include <string_view>

class String final : public Object {
public:
    static constexpr int32_t kClassId = 2;
    static constexpr int32_t kInlineUnits = 16;

    // A new String holding a copy of the units (never a pointer into a managed body).
    static String* create(std::u16string_view units);

    void release() override;
    bool equals(Object* other) override;
    String* toString() override { return this; }
    int32_t hashCode() override;

    int32_t length() const { return storedLength > 0 ? storedLength - 1 : 0; }
    bool isInline() const { return chars == inlineBuffer; }
    char16_t charAt(int32_t index);
    const char16_t* units() const { return chars; }

    // Whether the C text begins with this String's characters (no case folding; an empty
    // String matches any text).
    bool equalsNarrow(const char* text) const;
    // The same with ASCII letters compared without regard to case.
    bool equalsIgnoreCaseNarrow(const char* text) const;
    String* replace(char16_t oldChar, char16_t newChar);

    std::u16string toU16String() const;
    // UTF-8 of the text (for logs, paths and host calls).
    std::string toUtf8() const;
    // Low bytes of the units.
    std::string toNarrowBytes() const;

    // Sets the text of a fresh String: inline when it fits, else a movable body. May allocate,
    // so `units` must not point into a managed body.
    void initFromUnits(const char16_t* units, int32_t count);

    char16_t inlineBuffer[kInlineUnits];
    char16_t* chars;
    int32_t storedLength;
};

namespace tolv {

String* newString(std::u16string_view units);
// ISO-8859-1: every byte becomes one unit.
String* newString(std::string_view latin1);
String* newString(const char* latin1);

}
