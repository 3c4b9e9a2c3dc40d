#include "platform/lcdui/MIDlet.h"

#include "classlib/io/AppDescriptor.h"
#include "classlib/util/Hashtable.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/String.h"

#include <atomic>

using MIDlet = javax_microedition_midlet_MIDlet;

// The class's reference map, so the collector traces the property table of any MIDlet object,
// not only of the subclasses that register their own.
TOLV_REGISTER_CLASS(javax_microedition_midlet_MIDlet, MIDlet::kClassId);

tolv::Static<MIDlet*> MIDlet::current;
tolv::Static<MIDlet*> MIDlet::midletRoot;

namespace {

std::atomic<MIDlet::DescriptorReader> g_descriptorReader { nullptr };

}

void MIDlet::setDescriptorReader(DescriptorReader reader)
{
    g_descriptorReader.store(reader);
}

void MIDlet::loadProperties(MIDlet* m)
{
    if (!tolv::nullCheck(m))
        return;
    java_util_Hashtable* table = java_util_Hashtable::create();
    m->properties = table;
    if (!table)
        return;
    DescriptorReader reader = g_descriptorReader.load();
    String* text = reader ? reader() : nullptr;
    // A name given twice keeps its later value: put replaces.
    AppDescriptor::parse(text, [m](String* name, String* value) {
        if (m->properties)
            m->properties->put(name, value);
    });
}

void MIDlet::construct()
{
    properties = nullptr;
    loadProperties(this);
    current = this;
}

void MIDlet::startApp() { }
void MIDlet::pauseApp() { }
void MIDlet::destroyApp(bool) { }
