#include "platform/lcdui/MIDlet.h"

#include <atomic>

using MIDlet = javax_microedition_midlet_MIDlet;

tolv::Static<MIDlet*> MIDlet::current;

namespace {

std::atomic<MIDlet::PropertiesLoader> g_propertiesLoader { nullptr };

}

void MIDlet::setPropertiesLoader(PropertiesLoader loader)
{
    g_propertiesLoader.store(loader);
}

void MIDlet::construct()
{
    properties = nullptr;
    if (PropertiesLoader loader = g_propertiesLoader.load())
        properties = loader();
    current = this;
}

void MIDlet::startApp() { }
void MIDlet::pauseApp() { }
void MIDlet::destroyApp(bool) { }
