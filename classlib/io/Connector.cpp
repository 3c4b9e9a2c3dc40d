/*
 * Sends every Connector open through one function pointer that setNativeOpen installs. The pointer
 * is kept in an atomic, so a store at start-up and loads from other threads cannot tear. The
 * data-stream openers ask for a read-only or write-only connection and view it as the matching
 * interface. When that view fails they raise ConnectionNotFoundException.
 */
#include "classlib/io/Connector.h"

#include "classlib/io/DataInputStream.h"
#include "classlib/io/DataOutputStream.h"
#include "classlib/io/InputConnection.h"
#include "classlib/io/OutputConnection.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

#include <atomic>

namespace {

std::atomic<javax_microedition_io_Connector::NativeOpen> g_nativeOpen { nullptr };

void connectionNotFound(String* name)
{
    // A null name is logged as "null" instead of being dereferenced.
    tolv::log("Connector: no connection for %s", name ? name->toUtf8().c_str() : "null");
    tolv::raiseNew(tolv::exc::ConnectionNotFoundException);
}

}

void javax_microedition_io_Connector::setNativeOpen(NativeOpen opener)
{
    g_nativeOpen.store(opener);
}

Object* javax_microedition_io_Connector::open(String* name)
{
    return open(name, READ_WRITE);
}

Object* javax_microedition_io_Connector::open(String* name, int32_t mode)
{
    return open(name, mode, false);
}

Object* javax_microedition_io_Connector::open(String* name, int32_t mode, bool timeouts)
{
    NativeOpen opener = g_nativeOpen.load();
    // Without an opener the result is null and nothing is raised; openDataInputStream then finds
    // no InputConnection and raises ConnectionNotFoundException.
    if (!opener)
        return nullptr;
    return opener(name, mode, timeouts);
}

java_io_DataInputStream* javax_microedition_io_Connector::openDataInputStream(String* name)
{
    Object* connection = open(name, READ);
    // An exception raised by the opener is passed on unchanged rather than replaced by
    // ConnectionNotFoundException.
    if (tolv::exceptionPending())
        return nullptr;
    auto* input = tolv::asInterface<javax_microedition_io_InputConnection>(connection);
    if (!input) {
        connectionNotFound(name);
        return nullptr;
    }
    return input->openDataInputStream();
}

java_io_DataOutputStream* javax_microedition_io_Connector::openDataOutputStream(String* name)
{
    Object* connection = open(name, WRITE);
    if (tolv::exceptionPending())
        return nullptr;
    auto* output = tolv::asInterface<javax_microedition_io_OutputConnection>(connection);
    if (!output) {
        connectionNotFound(name);
        return nullptr;
    }
    return output->openDataOutputStream();
}

java_io_DataInputStream* javax_microedition_io_Connector::openInputStream(String* name)
{
    // The same call as openDataInputStream, so the stream it returns is a DataInputStream.
    return openDataInputStream(name);
}

java_io_DataOutputStream* javax_microedition_io_Connector::openOutputStream(String* name)
{
    return openDataOutputStream(name);
}
