#pragma once
// javax.microedition.midlet.MIDlet: the application's entry object. Its constructor reads the
// application properties (through a loader the application layer installs) and records itself
// as the current MIDlet.

#include "runtime/Object.h"
#include "runtime/Statics.h"

#include <cstdint>

class javax_microedition_midlet_MIDlet : public Object {
public:
    static constexpr int32_t kClassId = 103;

    static void listRefs(tolv::RefList& refs) { refs.add<javax_microedition_midlet_MIDlet>(&javax_microedition_midlet_MIDlet::properties); }

    // Makes the properties table of "app.jad"; may return null.
    using PropertiesLoader = Object* (*)();
    static void setPropertiesLoader(PropertiesLoader loader);

    // MIDlet(): loads the properties and records the MIDlet in `current`.
    void construct();

    // The lifecycle the platform drives; the game's MIDlet overrides them.
    virtual void startApp();
    virtual void pauseApp();
    virtual void destroyApp(bool unconditional);

    static tolv::Static<javax_microedition_midlet_MIDlet*> current;

    // The application properties (a Hashtable of Strings), or null.
    Object* properties;
};
