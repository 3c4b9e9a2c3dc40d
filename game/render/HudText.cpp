/*
 * Formats short HUD strings without allocating: units go into a fixed 64-unit buffer, and chars()
 * copies them into the preallocated char array of exactly that length in hudTexts. allocBuffers
 * must therefore run first. Each call for a given length reuses the same array.
 */
#include "game/render/HudText.h"

#include "game/sprites/NumberFormat.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"

void HudText::append(char16_t c)
{
    // Units past kMax are dropped silently, so over-long text is cut short rather than overrunning
    // the buffer.
    if (length < kMax)
        units[length++] = c;
}

void HudText::append(String* s)
{
    if (!s)
        return;
    for (int32_t i = 0; i < s->length(); ++i)
        append(s->units()[i]);
}

void HudText::appendConstant(int32_t constant) { append(StaticClass::stringConstant(constant)); }

void HudText::appendDecimal(int64_t value)
{
    char16_t digits[24];
    int32_t n = 0;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the most negative int64 correct (19 digits), and 24
    // units hold any value.
    uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[n++] = static_cast<char16_t>(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative)
        append(u'-');
    while (n > 0)
        append(digits[--n]);
}

void HudText::appendGrouped(int64_t value)
{
    char16_t digits[24];
    int32_t n = 0;
    uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[n++] = static_cast<char16_t>(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0)
        appendConstant(tolv::sc::kMinusSign);
    const int32_t language = NumberFormat::languageIndex;
    int32_t separator = tolv::sc::kGroupSpace;
    bool grouping = true;
    // Example: 1234567 gives 1, separator, 234, separator, 567; for language indexes 2, 5, 6 and
    // 10 a number of up to four digits, such as 1234, stays ungrouped.
    if (language == 0 || language == 9)
        separator = tolv::sc::kListSeparator;
    else if (language == 1 || language == 4 || language == 8)
        separator = tolv::sc::kSubPackSeparator;
    else if ((language == 2 || language == 5 || language == 6 || language == 10) && n < 5)
        grouping = false;
    for (int32_t i = n - 1; i >= 0; --i) {
        append(digits[i]);
        if (grouping && i > 0 && i % 3 == 0)
            appendConstant(separator);
    }
}

CharArray* HudText::chars() const
{
    ObjectArray* buffers = hudTexts;
    if (!buffers || length >= buffers->count())
        return nullptr;
    // The shared array is overwritten by the next chars() call of the same length.
    auto* out = static_cast<CharArray*>(buffers->get(length));
    for (int32_t i = 0; i < length; ++i)
        out->set(i, units[i]);
    return out;
}

void HudText::allocBuffers()
{
    ObjectArray* buffers = ObjectArray::create(kMax + 1);
    hudTexts = buffers;
    for (int32_t n = 0; n <= kMax && buffers; ++n)
        buffers->set(n, CharArray::create(n));
}
