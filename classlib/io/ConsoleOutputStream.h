#pragma once
// java.io.ConsoleOutputStream: the stream under System.out and System.err. It discards every
// byte; write(byte[],int,int), flush and close are the base class's.

#include "classlib/io/OutputStream.h"

class java_io_ConsoleOutputStream : public java_io_OutputStream {
public:
    static constexpr int32_t kClassId = 17;

    static java_io_ConsoleOutputStream* create();

    using java_io_OutputStream::write;
    void write(int32_t b) override;
    void write(ByteArray* b) override;
};
