/*
 * Accepts and drops every byte: both write overloads have empty bodies, so nothing is buffered and
 * nothing is raised.
 */
#include "classlib/io/ConsoleOutputStream.h"

#include "runtime/Class.h"
#include "runtime/ObjectManager.h"

TOLV_REGISTER_CLASS(java_io_ConsoleOutputStream, 17);

java_io_ConsoleOutputStream* java_io_ConsoleOutputStream::create()
{
    return tolv::allocObject<java_io_ConsoleOutputStream>();
}

void java_io_ConsoleOutputStream::write(int32_t)
{
}

void java_io_ConsoleOutputStream::write(ByteArray*)
{
}
