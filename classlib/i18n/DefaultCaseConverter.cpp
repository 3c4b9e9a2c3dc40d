/*
 * Classifies and converts ASCII and Latin-1 characters by fixed code ranges. toLowerCase and
 * toUpperCase test with isUpperCase and isLowerCase, and digit tests with all three, so moving a
 * range also changes the conversions and the digit values.
 */
#include "classlib/i18n/DefaultCaseConverter.h"

namespace {

constexpr char16_t kSharpS = 223;
constexpr char16_t kYDiaeresis = 255;

}

void com_sun_cldc_i18n_uclc_DefaultCaseConverter::initFields()
{
}

void com_sun_cldc_i18n_uclc_DefaultCaseConverter::init()
{
}

bool com_sun_cldc_i18n_uclc_DefaultCaseConverter::isLowerCase(char16_t ch)
{
    // Code 247 is left out between the two Latin-1 ranges, as 215 is in isUpperCase.
    return (ch >= u'a' && ch <= u'z') || (ch >= 223 && ch <= 246) || (ch >= 248 && ch <= 255);
}

bool com_sun_cldc_i18n_uclc_DefaultCaseConverter::isUpperCase(char16_t ch)
{
    return (ch >= u'A' && ch <= u'Z') || (ch >= 192 && ch <= 214) || (ch >= 216 && ch <= 222);
}

char16_t com_sun_cldc_i18n_uclc_DefaultCaseConverter::toLowerCase(char16_t ch)
{
    // Partners lie 32 apart in every range, e.g. 'A' (65) gives 'a' (97) and 192 gives 224.
    return isUpperCase(ch) ? static_cast<char16_t>(ch + 32) : ch;
}

char16_t com_sun_cldc_i18n_uclc_DefaultCaseConverter::toUpperCase(char16_t ch)
{
    if (ch == kSharpS || ch == kYDiaeresis)
        return ch;
    return isLowerCase(ch) ? static_cast<char16_t>(ch - 32) : ch;
}

bool com_sun_cldc_i18n_uclc_DefaultCaseConverter::isDigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}

int32_t com_sun_cldc_i18n_uclc_DefaultCaseConverter::digit(char16_t ch, int32_t radix)
{
    if (radix < 2 || radix > 36)
        return -1;
    int32_t value = -1;
    if (isDigit(ch))
        value = ch - u'0';
    else if (isUpperCase(ch) || isLowerCase(ch))
        value = (ch & 31) + 9;
    // For 'z' (122), 122 & 31 is 26 and 26 + 9 is 35; in radix 16 that is not below 16, so the
    // result is -1.
    return value < radix ? value : -1;
}
