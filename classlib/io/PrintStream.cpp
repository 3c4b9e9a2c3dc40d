/*
 * Formats values as text and writes them to the wrapped stream out, one byte per UTF-16 unit. Each
 * call checks out for null, forwards to out, then clears a pending IOException so the caller never
 * sees it. Strings and numbers go through printText, which builds one byte array and writes it in
 * a single call. Char arrays go unit by unit, and each println is its print followed by write(10).
 */
#include "classlib/io/PrintStream.h"

#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Numbers.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"

#include <string>

TOLV_REGISTER_CLASS(java_io_PrintStream, 24);

namespace {

// Base-ten text of value through tolv::appendDecimal, shared by the int and long overloads.
std::u16string decimal(int64_t value)
{
    std::u16string text;
    tolv::appendDecimal(text, value);
    return text;
}

}

java_io_PrintStream* java_io_PrintStream::create(java_io_OutputStream* out)
{
    // On a failed allocation nothing is returned but null; out may itself be null, which the
    // nullCheck in each later call meets.
    auto* stream = tolv::allocObject<java_io_PrintStream>();
    if (!stream)
        return nullptr;
    stream->out = out;
    return stream;
}

void java_io_PrintStream::dropIOException()
{
    // Only IOException is cleared; any other pending exception stays for the caller.
    tolv::catchPending({ tolv::exc::IOException });
}

void java_io_PrintStream::close()
{
    if (!tolv::nullCheck(out))
        return;
    out->close();
    dropIOException();
}

void java_io_PrintStream::flush()
{
    if (!tolv::nullCheck(out))
        return;
    out->flush();
    dropIOException();
}

void java_io_PrintStream::write(int32_t b)
{
    if (!tolv::nullCheck(out))
        return;
    out->write(b);
    dropIOException();
}

void java_io_PrintStream::write(ByteArray* b, int32_t off, int32_t len)
{
    if (!tolv::nullCheck(out))
        return;
    out->write(b, off, len);
    dropIOException();
}

void java_io_PrintStream::printText(const std::u16string& text)
{
    if (!tolv::nullCheck(out))
        return;
    // Each UTF-16 unit is narrowed to int8_t: 'A' (0x41) stays 0x41, U+00E9 gives 0xE9 and U+20AC
    // gives 0xAC.
    ByteArray* bytes = ByteArray::create(static_cast<int32_t>(text.size()));
    if (!bytes)
        return;
    for (size_t i = 0; i < text.size(); ++i)
        bytes->set(static_cast<int32_t>(i), static_cast<int8_t>(text[i]));
    out->write(bytes);
    dropIOException();
}

void java_io_PrintStream::print(char16_t c)
{
    write(static_cast<int32_t>(c));
}

void java_io_PrintStream::print(CharArray* s)
{
    if (!tolv::nullCheck(s) || !tolv::nullCheck(out))
        return;
    // Unlike printText, each unit is its own out->write(int) call, and an IOException after one
    // unit is dropped before the next unit is tried.
    for (int32_t i = 0; i < s->count(); ++i) {
        char16_t c = s->get(i);
        out->write(static_cast<int32_t>(c));
        dropIOException();
    }
}

void java_io_PrintStream::print(String* s)
{
    printText(s ? s->toU16String() : u"null");
}

void java_io_PrintStream::print(Object* obj)
{
    if (!obj) {
        printText(u"null");
        return;
    }
    // toString's result goes to print(String*), so a null result prints "null" too.
    print(obj->toString());
}

void java_io_PrintStream::print(bool b)
{
    print(StaticClass::stringConstant(b ? tolv::sc::kTrueText : tolv::sc::kFalseText));
}

void java_io_PrintStream::print(int32_t i)
{
    printText(decimal(i));
}

void java_io_PrintStream::print(int64_t l)
{
    printText(decimal(l));
}

void java_io_PrintStream::println()
{
    // Goes through this class's write, so the null check on out and the IOException drop apply
    // here as well.
    write(10);
}

void java_io_PrintStream::println(bool b)
{
    print(b);
    println();
}

void java_io_PrintStream::println(char16_t c)
{
    print(c);
    println();
}

void java_io_PrintStream::println(int32_t i)
{
    print(i);
    println();
}

void java_io_PrintStream::println(String* s)
{
    print(s);
    println();
}

void java_io_PrintStream::println(Object* obj)
{
    print(obj);
    println();
}
