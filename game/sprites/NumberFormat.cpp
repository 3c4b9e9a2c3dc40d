/*
 * Turns numbers into the screen's texts: grouped digits, signed numbers, m:ss.t times and
 * fixed-point decimals. Every punctuation mark comes from the string constants through text(), and
 * the separators follow languageIndex. formatNumber and formatDecimal pass their whole digits
 * through groupDigits, so both group by the same language rule.
 */
#include "game/sprites/NumberFormat.h"

#include "runtime/Exceptions.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"

#include <algorithm>
#include <cstdint>
#include <string>

tolv::Static<int32_t> NumberFormat::languageIndex;

namespace {

// The string constant's UTF-16 units, or an empty string when the constant gives null.
std::u16string text(int32_t constant)
{
    String* s = StaticClass::stringConstant(constant);
    return s ? std::u16string(s->units(), static_cast<size_t>(s->length())) : std::u16string();
}

std::u16string decimal(int64_t value)
{
    std::string narrow = std::to_string(value);
    return std::u16string(narrow.begin(), narrow.end());
}

String* make(const std::u16string& s) { return tolv::newString(std::u16string_view(s)); }

// Chunks of three digits are taken from the right end and joined with the language's separator:
// "1234567" gives "567", then "234" in front, then "1". Languages 2, 5, 6 and 10 keep texts of up
// to four characters whole and group longer ones with kGroupSpace.
std::u16string grouped(const std::u16string& digits)
{
    const int32_t language = NumberFormat::languageIndex;
    int32_t separator = tolv::sc::kGroupSpace;
    if (language == 0 || language == 9)
        separator = tolv::sc::kListSeparator;
    else if (language == 1 || language == 4 || language == 8)
        separator = tolv::sc::kSubPackSeparator;
    else if ((language == 2 || language == 5 || language == 6 || language == 10) && digits.size() < 5)
        return digits;
    const std::u16string sep = text(separator);
    std::u16string result = text(tolv::sc::kEmptyText);
    const int64_t length = static_cast<int64_t>(digits.size());
    for (int64_t p = length; p > 0; p -= 3) {
        if (p != length)
            result = sep + result;
        const int64_t from = std::max<int64_t>(0, p - 3);
        result = digits.substr(static_cast<size_t>(from), static_cast<size_t>(p - from)) + result;
    }
    return result;
}

}

String* NumberFormat::groupDigits(String* digits)
{
    if (!tolv::nullCheck(digits))
        return nullptr;
    return make(grouped(std::u16string(digits->units(), static_cast<size_t>(digits->length()))));
}

String* NumberFormat::formatNumber(int64_t value)
{
    // The magnitude of the most negative long does not fit a long: its digits are written out.
    std::u16string digits = value == INT64_MIN ? u"9223372036854775808" : decimal(value < 0 ? -value : value);
    String* magnitude = groupDigits(make(digits));
    if (value >= 0 || !magnitude)
        return magnitude;
    return make(text(tolv::sc::kMinusSign) + std::u16string(magnitude->units(), static_cast<size_t>(magnitude->length())));
}

String* NumberFormat::formatTime(int64_t ms)
{
    // For 83450 ms: s = 83, tenths = 4, minutes = 1 and seconds "23", so the parts are 1, 23 and
    // 4; a single seconds digit gets kZeroDigit in front.
    const int64_t s = ms / 1000;
    const int64_t tenths = (ms % 1000) / 100;
    const int64_t minutes = s / 60;
    std::u16string seconds = decimal(s % 60);
    if (seconds.size() == 1)
        seconds = text(tolv::sc::kZeroDigit) + seconds;
    return make(text(tolv::sc::kEmptyText) + decimal(minutes) + text(tolv::sc::kMinuteSeparator) + seconds
                + text(tolv::sc::kSubPackSeparator) + decimal(tenths));
}

String* NumberFormat::formatDecimal(int32_t value, int32_t divisor)
{
    if (divisor == 0)
        return groupDigits(make(u"0"));
    const int32_t language = languageIndex;
    // A divisor of -1 takes the negation with no remainder instead of dividing.
    const int32_t q = divisor == -1 ? -value : value / divisor;
    int32_t r = divisor == -1 ? 0 : value % divisor;
    String* whole = groupDigits(make(decimal(q)));
    if (!whole)
        return nullptr;
    std::u16string result(whole->units(), static_cast<size_t>(whole->length()));
    if (r != 0)
        result += text(language == 0 || language == 9 ? tolv::sc::kSubPackSeparator : tolv::sc::kListSeparator);
    // Each step writes the next digit of the remainder, d running down from divisor / 10, and
    // stops once the remainder is 0, so trailing zeros drop while inner ones stay: 1205 / 100
    // gives 12, then 0 and 5; 1230 / 100 gives 12, then 3.
    for (int32_t d = divisor / 10; d != 0 && r > 0; d /= 10) {
        result += decimal(r / d);
        r %= d;
    }
    return make(result);
}
