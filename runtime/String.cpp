#include "runtime/String.h"

#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/Throwable.h"

#include <cstring>

TOLV_REGISTER_CLASS(String, 2);

String* String::create(std::u16string_view units)
{
    String* string = tolv::allocObject<String>();
    if (!string)
        return nullptr;
    string->initFromUnits(units.data(), static_cast<int32_t>(units.size()));
    return string;
}

void String::initFromUnits(const char16_t* source, int32_t count)
{
    if (count < 0)
        count = 0;
    storedLength = count + 1;
    if (storedLength < kInlineUnits) {
        chars = inlineBuffer;
    } else {
        auto* body = static_cast<char16_t*>(tolv::allocMovable(static_cast<size_t>(storedLength) * sizeof(char16_t)));
        if (!body) {
            tolv::log("String: no memory for %d units", count);
            storedLength = 1;
            chars = inlineBuffer;
            chars[0] = 0;
            return;
        }
        chars = body;
        tolv::setBodyOwner(chars, &chars);
    }
    if (count > 0)
        std::memcpy(chars, source, static_cast<size_t>(count) * sizeof(char16_t));
    chars[count] = 0;
}

void String::release()
{
    if (chars && !isInline())
        tolv::freeMovable(chars);
    chars = nullptr;
}

bool String::equals(Object* other)
{
    if (other == this)
        return true;
    if (!other || other->classId != kClassId)
        return false;
    auto* text = static_cast<String*>(other);
    if (text->storedLength != storedLength)
        return false;
    return std::memcmp(chars, text->chars, static_cast<size_t>(length()) * sizeof(char16_t)) == 0;
}

int32_t String::hashCode()
{
    // The terminating 0 unit takes part, which makes every hash 31 times the usual one.
    int32_t hash = 0;
    for (int32_t i = 0; i < storedLength; ++i)
        hash = 31 * hash + (i < length() ? chars[i] : 0);
    return hash;
}

char16_t String::charAt(int32_t index)
{
    if (index < 0 || index >= length()) {
        tolv::log("charAt OOB");
        tolv::raiseNew(tolv::exc::IndexOutOfBoundsException);
        return 0;
    }
    return chars[index];
}

bool String::equalsNarrow(const char* text) const
{
    if (!text)
        return false;
    for (int32_t i = 0; i < length(); ++i) {
        if (text[i] == 0 || static_cast<char16_t>(static_cast<uint8_t>(text[i])) != chars[i])
            return false;
    }
    return true;
}

bool String::equalsIgnoreCaseNarrow(const char* text) const
{
    if (!text)
        return false;
    auto lower = [](char16_t c) -> char16_t { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    for (int32_t i = 0; i < length(); ++i) {
        if (text[i] == 0 || lower(static_cast<char16_t>(static_cast<uint8_t>(text[i]))) != lower(chars[i]))
            return false;
    }
    return true;
}

String* String::replace(char16_t oldChar, char16_t newChar)
{
    std::u16string copy = toU16String();
    for (char16_t& c : copy) {
        if (c == oldChar)
            c = newChar;
    }
    return tolv::newString(std::u16string_view(copy));
}

std::u16string String::toU16String() const
{
    return std::u16string(chars, chars + length());
}

std::string String::toUtf8() const
{
    std::string out;
    for (int32_t i = 0; i < length(); ++i) {
        uint32_t c = chars[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length() && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string String::toNarrowBytes() const
{
    std::string out;
    out.reserve(static_cast<size_t>(length()));
    for (int32_t i = 0; i < length(); ++i)
        out += static_cast<char>(static_cast<uint8_t>(chars[i]));
    return out;
}

namespace tolv {

String* newString(std::u16string_view units)
{
    return String::create(units);
}

String* newString(std::string_view latin1)
{
    std::u16string units;
    units.reserve(latin1.size());
    for (char c : latin1)
        units += static_cast<char16_t>(static_cast<uint8_t>(c));
    return String::create(units);
}

String* newString(const char* latin1)
{
    return newString(std::string_view(latin1 ? latin1 : ""));
}

}
