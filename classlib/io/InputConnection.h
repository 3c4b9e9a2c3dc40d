#pragma once
// javax.microedition.io.InputConnection: the interface word of a connection that has an input
// side (connection objects answer castInterface(78) with it).

#include <cstdint>

class java_io_DataInputStream;
class java_io_InputStream;

class javax_microedition_io_InputConnection {
public:
    static constexpr int32_t kInterfaceId = 78;
    virtual void close() = 0;
    virtual java_io_InputStream* openInputStream() = 0;
    virtual java_io_DataInputStream* openDataInputStream() = 0;
};
