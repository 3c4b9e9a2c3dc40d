/*
 * Number texts are built with std::to_chars, which never consults a locale, and parsing uses
 * either a hand-written digit loop or strtod_l with a "C" locale object created once. The Integer,
 * Long and Double natives null-check their String, convert its narrow bytes with these helpers,
 * and wrap results with newString. Long parsing reuses the 32-bit path.
 */
#include "runtime/Numbers.h"

#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/String.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace tolv {

namespace {

bool isCBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The "C" locale as an object, so parsing can name it without touching the process's or the
// thread's current locale.
locale_t cLocale()
{
    // Created on the first call and kept for the process; a failed newlocale leaves null, which
    // parseFloatingText checks before use.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}

std::string decimalText(int64_t value)
{
    // The longest int64 text, INT64_MIN, is 19 digits plus a sign, so 24 bytes always suffice and
    // the result code is not checked.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void appendDecimal(std::u16string& text, int64_t value)
{
    // to_chars emits only ASCII digits and '-', so widening each byte gives the same UTF-16 text.
    for (char c : decimalText(value))
        text += static_cast<char16_t>(c);
}

std::string hexText(uint32_t bits)
{
    // 32 bits are at most 8 hex digits: 0xFFFFFFFF fills the buffer exactly as "ffffffff".
    char buffer[8];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, bits, 16);
    return std::string(buffer, result.ptr);
}

std::string binaryText(uint32_t bits)
{
    // Likewise 32 binary digits at most, for a pattern with the top bit set.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, bits, 2);
    return std::string(buffer, result.ptr);
}

std::string fixedText(double value)
{
    // std::to_chars prints NaN without the sign glibc's printf shows; spell both out.
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // The largest double has 309 integer digits; with the sign, the point and six decimals
    // that is 317 characters.
    char buffer[330];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    // On error ptr is the buffer's end and the contents are unspecified, so a fixed text is
    // returned instead.
    if (result.ec != std::errc())
        return "0.000000";
    return std::string(buffer, result.ptr);
}

int32_t parseDecimal(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isCBlank(text[i]))
        ++i;
    bool negative = false;
    // Only one sign is taken: "+-5" stops at '-' and reads as 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Past 2^31 the magnitude only has to stay above the range, so accumulation stops there.
    constexpr int64_t kBeyond = int64_t { 1 } << 31;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // For "99999999999" the magnitude passes 2147483648 after ten digits, later digits are
        // skipped, and the result clamps to INT32_MAX; "-2147483648" stops at exactly 2^31 and
        // gives INT32_MIN. The cap also keeps the int64 far from overflow.
        if (magnitude <= kBeyond)
            magnitude = magnitude * 10 + (text[i] - '0');
    }
    int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

double parseFloatingText(const std::string& text)
{
    locale_t locale = cLocale();
    if (!locale)
        return std::strtod(text.c_str(), nullptr);
    // No end pointer is asked for, so trailing text is ignored and text without a number gives
    // 0.0.
    return strtod_l(text.c_str(), nullptr, locale);
}

int32_t IntegerNatives::parseInt(String* s)
{
    if (!nullCheck(s))
        return 0;
    return parseDecimal(s->toNarrowBytes());
}

int32_t IntegerNatives::parseInt(String* s, int32_t radix)
{
    if (radix != 10) {
        log("base == 10");
        printStackTrace();
    }
    return parseInt(s);
}

String* IntegerNatives::toString(int32_t i)
{
    return newString(decimalText(i));
}

String* IntegerNatives::toHexString(int32_t i)
{
    // The cast keeps the two's-complement pattern: -1 gives "ffffffff".
    return newString(hexText(static_cast<uint32_t>(i)));
}

String* IntegerNatives::toBinaryString(int32_t i)
{
    return newString(binaryText(static_cast<uint32_t>(i)));
}

int64_t LongNatives::parseLong(String* s)
{
    // "3000000000" saturates in the 32-bit parse and comes back as 2147483647.
    return IntegerNatives::parseInt(s);
}

int64_t LongNatives::parseLong(String* s, int32_t radix)
{
    return IntegerNatives::parseInt(s, radix);
}

String* LongNatives::toString(int64_t l)
{
    return newString(decimalText(l));
}

double DoubleNatives::parseDouble(String* s)
{
    if (!nullCheck(s))
        return 0.0;
    return parseFloatingText(s->toNarrowBytes());
}

bool DoubleNatives::isNaN(double d)
{
    return std::isnan(d);
}

bool DoubleNatives::isInfinite(double d)
{
    return std::isinf(d);
}

}

int32_t java_lang_Math::abs(int32_t a)
{
    // Negating through unsigned wraps instead of overflowing: INT32_MIN gives 0x80000000, which
    // converts back to INT32_MIN.
    return a < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a;
}

int64_t java_lang_Math::abs(int64_t a)
{
    return a < 0 ? static_cast<int64_t>(0ull - static_cast<uint64_t>(a)) : a;
}

float java_lang_Math::abs(float a)
{
    // NaN compares false, so it comes back negated: still NaN, with its sign bit flipped.
    return a >= 0 ? a : -a;
}

double java_lang_Math::abs(double a)
{
    return a >= 0 ? a : -a;
}

int32_t java_lang_Math::max(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t java_lang_Math::min(int32_t a, int32_t b) { return a < b ? a : b; }
int64_t java_lang_Math::max(int64_t a, int64_t b) { return a > b ? a : b; }
int64_t java_lang_Math::min(int64_t a, int64_t b) { return a < b ? a : b; }
// A NaN makes the comparison false, so the second argument wins: max(NaN, 1) is 1 but max(1, NaN)
// is NaN.
float java_lang_Math::max(float a, float b) { return a > b ? a : b; }
float java_lang_Math::min(float a, float b) { return a < b ? a : b; }
double java_lang_Math::max(double a, double b) { return a > b ? a : b; }
double java_lang_Math::min(double a, double b) { return a < b ? a : b; }

double java_lang_Math::sqrt(double a) { return std::sqrt(a); }
double java_lang_Math::sin(double a) { return std::sin(a); }
double java_lang_Math::cos(double a) { return std::cos(a); }
double java_lang_Math::tan(double a) { return std::tan(a); }
// Outside [-1, 1] std::asin and std::acos give NaN; nothing is raised.
double java_lang_Math::asin(double a) { return std::asin(a); }
double java_lang_Math::acos(double a) { return std::acos(a); }
double java_lang_Math::atan2(double y, double x) { return std::atan2(y, x); }

double java_lang_Math::toRadians(double a)
{
    return a * 0.017453292519943295;
}

// The product with 180 comes first, so values above about 1e306 overflow to infinity before the
// scaling.
double java_lang_Math::toDegrees(double a)
{
    // A product with 1/pi, not a division by pi: its last bit can differ from Java's result.
    return a * 180.0 * 0.3183098861837907;
}
