#pragma once
// java.io.PrintStream: text onto another stream, one byte per character (its low 8 bits). Every
// IOException of out is dropped: a PrintStream never throws one and keeps no error state.
// println writes a bare line feed.

#include "classlib/io/OutputStream.h"

#include <string>

class ByteArray;
class CharArray;
class String;

class java_io_PrintStream : public java_io_OutputStream {
public:
    static constexpr int32_t kClassId = 24;

    static java_io_PrintStream* create(java_io_OutputStream* out);

    // Passed to out.
    void close() override;
    void flush() override;
    using java_io_OutputStream::write;
    void write(int32_t b) override;
    void write(ByteArray* b, int32_t off, int32_t len) override;

    void print(char16_t c);
    void print(CharArray* s);
    // The text's bytes (low 8 bits of each character) in one write; null prints "null".
    void print(String* s);
    // print(obj.toString()); null prints "null".
    void print(Object* obj);
    // The string constants sc::kTrueText and sc::kFalseText.
    void print(bool b);
    void print(int32_t i);
    void print(int64_t l);

    void println();
    void println(bool b);
    void println(char16_t c);
    void println(int32_t i);
    void println(String* s);
    void println(Object* obj);

    bool checkError() { return false; }
    void setError() { }

    static void listRefs(tolv::RefList& refs) { refs.add<java_io_PrintStream>(&java_io_PrintStream::out); }

    java_io_OutputStream* out;

private:
    void printText(const std::u16string& text);
    // Drops an IOException that a call to out left pending.
    static void dropIOException();
};
