#pragma once
// javax.microedition.io.OutputConnection: the interface word of a connection that has an output
// side (connection objects answer castInterface(79) with it).

#include <cstdint>

class java_io_DataOutputStream;
class java_io_OutputStream;

class javax_microedition_io_OutputConnection {
public:
    static constexpr int32_t kInterfaceId = 79;
    virtual void close() = 0;
    virtual java_io_OutputStream* openOutputStream() = 0;
    virtual java_io_DataOutputStream* openDataOutputStream() = 0;
};
