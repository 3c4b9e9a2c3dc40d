#pragma once
// javax.microedition.io.Connector: thin wrappers over the network's connection opener. The
// opener lives in the network subsystem, above this library, so it installs itself here at
// start-up; until then every open gives null.

#include <cstdint>

class Object;
class String;
class java_io_DataInputStream;
class java_io_DataOutputStream;

class javax_microedition_io_Connector {
public:
    static constexpr int32_t kClassId = 74;
    static constexpr int32_t READ = 1;
    static constexpr int32_t WRITE = 2;
    static constexpr int32_t READ_WRITE = 3;

    // The network's open(url, mode, timeouts): a connection object, or null for a URL it does
    // not serve.
    using NativeOpen = Object* (*)(String* url, int32_t mode, bool timeouts);
    static void setNativeOpen(NativeOpen opener);

    // open(name, 3).
    static Object* open(String* name);
    // The native open(name, mode, false).
    static Object* open(String* name, int32_t mode);
    static Object* open(String* name, int32_t mode, bool timeouts);

    // open(name, READ) seen as an InputConnection, then its openDataInputStream(). A URL that
    // open answers with null, or a connection without that side, raises
    // ConnectionNotFoundException.
    static java_io_DataInputStream* openDataInputStream(String* name);
    static java_io_DataOutputStream* openDataOutputStream(String* name);
    // The data-stream forms.
    static java_io_DataInputStream* openInputStream(String* name);
    static java_io_DataOutputStream* openOutputStream(String* name);
};
