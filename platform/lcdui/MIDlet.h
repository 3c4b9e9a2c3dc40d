#pragma once
// javax.microedition.midlet.MIDlet: the application's entry object. Its constructor loads the
// application properties of "app.jad" into its own Hashtable (the text comes through a reader
// the application layer installs) and records itself as the current MIDlet.

#include "runtime/Object.h"
#include "runtime/Statics.h"

#include <cstdint>

class String;
class java_util_Hashtable;

class javax_microedition_midlet_MIDlet : public Object {
public:
    static constexpr int32_t kClassId = 103;

    static void listRefs(tolv::RefList& refs) { refs.add<javax_microedition_midlet_MIDlet>(&javax_microedition_midlet_MIDlet::properties); }

    // Gives the text of "app.jad" (its bytes widened one to one), or null when there is none.
    using DescriptorReader = String* (*)();
    static void setDescriptorReader(DescriptorReader reader);

    // MIDlet(): loads the properties and records the MIDlet in `current`.
    void construct();
    // Stores a new Hashtable in m's property field and fills it from the descriptor text (none
    // without a reader or a descriptor: the table stays empty).
    static void loadProperties(javax_microedition_midlet_MIDlet* m);

    // The lifecycle the platform drives; the game's MIDlet overrides them.
    virtual void startApp();
    virtual void pauseApp();
    virtual void destroyApp(bool unconditional);

    // The MIDlet the last constructor ran for.
    static tolv::Static<javax_microedition_midlet_MIDlet*> current;
    // The application's MIDlet, as the application created it.
    static tolv::Static<javax_microedition_midlet_MIDlet*> midletRoot;

    // The application properties: a Hashtable of String names to String values; null only when
    // the heap was exhausted.
    java_util_Hashtable* properties;
};
