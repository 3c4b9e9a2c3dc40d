// System's class-library side: the console PrintStream behind System.out and System.err, the
// system-property table, getProperty's lookup in it, and Throwable's printStackTrace, which
// prints on System.err.

#include "runtime/System.h"

#include "classlib/io/ConsoleOutputStream.h"
#include "classlib/io/PrintStream.h"
#include "classlib/util/Hashtable.h"
#include "runtime/Exceptions.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"

tolv::Static<java_io_PrintStream*> java_lang_System::out;
tolv::Static<java_io_PrintStream*> java_lang_System::err;
tolv::Static<java_util_Hashtable*> java_lang_System::props;

namespace {

// Step 7 of start-up: Game, Util's two tables, Vantor, then System, Boolean and Bazaro.
const tolv::StaticInitializerRegistrar s_systemStatics(7, 5, &java_lang_System::initStatics);

}

void java_lang_System::initStatics()
{
    java_io_PrintStream* stream = java_io_PrintStream::create(nullptr);
    java_io_ConsoleOutputStream* console = java_io_ConsoleOutputStream::create();
    if (stream)
        stream->out = console;
    out = stream;
    err = stream;
    props = java_util_Hashtable::create();
    if (java_util_Hashtable* table = props) {
        table->put(StaticClass::stringConstant(tolv::sc::kPlatformPropertyKey),
            StaticClass::stringConstant(tolv::sc::kPlatformPropertyValue));
    }
}

String* java_lang_System::getProperty(String* key)
{
    if (!tolv::nullCheck(key))
        return tolv::newString("PROPERTY VALUE EMPTY");
    if (key->equalsNarrow("microedition.media.version"))
        return tolv::newString("1.0");
    java_util_Hashtable* table = props;
    if (tolv::nullCheck(table)) {
        Object* value = table->get(key);
        if (value && tolv::checkCast(value, String::kClassId))
            return static_cast<String*>(value);
    }
    return tolv::newString("PROPERTY VALUE EMPTY");
}

void java_lang_Throwable::printStackTrace()
{
    java_io_PrintStream* stream = java_lang_System::err;
    if (!tolv::nullCheck(stream))
        return;
    // One try block: whatever raises ends it, and only an IOException is dropped.
    stream->print(trace);
    if (!tolv::exceptionPending()) {
        java_io_OutputStream* under = stream->out;
        if (tolv::nullCheck(under))
            under->write(10);
    }
    tolv::catchPending({ tolv::exc::IOException });
}
