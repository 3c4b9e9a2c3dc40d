#pragma once
// The native halves of java.lang.Integer, Long, Double and Math, and the number texts every
// native uses. Texts and parsing never depend on the process or thread locale: a program that
// switches LC_NUMERIC still prints "1.500000" and reads "1.5" as one and a half.
//
// The wrapper classes of the class library (java_lang_Integer, java_lang_Long, java_lang_Double)
// derive from the natives classes below, so translated code writes `java_lang_Integer::parseInt`
// as Java does, while the runtime itself needs no class-library type.

#include <cstdint>
#include <string>
#include <string_view>

class String;

namespace tolv {

// "%d" and "%lld": the decimal text of a value.
std::string decimalText(int64_t value);
// The same digits appended to UTF-16 text.
void appendDecimal(std::u16string& text, int64_t value);
// "%x": lower-case hexadecimal of the 32-bit pattern.
std::string hexText(uint32_t bits);
// The binary digits of the 32-bit pattern without leading zeros ("0" for 0).
std::string binaryText(uint32_t bits);
// "%f" in the "C" locale: six decimals, "inf", "-inf", "nan" and "-nan" as glibc prints them.
std::string fixedText(double value);

// atoi of 8-bit text: leading white space, an optional sign, then the digits up to the first
// other byte; 0 without digits. Values beyond the int range saturate to INT32_MIN or INT32_MAX
// (the C library leaves overflow undefined; saturating keeps a huge number huge).
int32_t parseDecimal(std::string_view text);
// atof of 8-bit text in the "C" locale (decimal and hexadecimal forms, "inf" and "nan").
double parseFloatingText(const std::string& text);

// java.lang.Integer's natives.
class IntegerNatives {
public:
    // atoi of the String's low bytes; never raises. A null String logs NullPointer and gives 0.
    static int32_t parseInt(String* s);
    // Only decimal is supported: another radix logs "base == 10" and the stack trace, and the
    // text is read as decimal anyway.
    static int32_t parseInt(String* s, int32_t radix);
    static String* toString(int32_t i);
    static String* toHexString(int32_t i);
    static String* toBinaryString(int32_t i);
};

// java.lang.Long's natives. Parsing goes through the 32-bit conversion of parseInt, sign
// extended: texts beyond the int range do not read as their 64-bit value.
class LongNatives {
public:
    static int64_t parseLong(String* s);
    static int64_t parseLong(String* s, int32_t radix);
    static String* toString(int64_t l);
};

// java.lang.Double's natives.
class DoubleNatives {
public:
    // atof of the String's low bytes. A null String logs NullPointer and gives 0.0.
    static double parseDouble(String* s);
    static bool isNaN(double d);
    // True exactly for the two infinities.
    static bool isInfinite(double d);
};

}

class java_lang_Math {
public:
    static constexpr int32_t kClassId = 43;

    // The most negative value stays as it is, as Java's does.
    static int32_t abs(int32_t a);
    static int64_t abs(int64_t a);
    // The value when it compares >= 0, else its negation: -0.0 compares equal to 0 and stays.
    static float abs(float a);
    static double abs(double a);

    static int32_t max(int32_t a, int32_t b);
    static int32_t min(int32_t a, int32_t b);
    static int64_t max(int64_t a, int64_t b);
    static int64_t min(int64_t a, int64_t b);
    // The first when it compares greater (less), else the second.
    static float max(float a, float b);
    static float min(float a, float b);
    static double max(double a, double b);
    static double min(double a, double b);

    static double sqrt(double a);
    static double sin(double a);
    static double cos(double a);
    static double tan(double a);
    static double asin(double a);
    static double acos(double a);
    static double atan2(double y, double x);
    static double toRadians(double a);
    static double toDegrees(double a);
};
