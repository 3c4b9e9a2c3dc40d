#pragma once
// javax.microedition.midlet.MIDlet: the application's entry object. Its constructor loads the
// application properties of "app.jad" into its own Hashtable (the text comes through a reader
// the application layer installs) and records itself as the current MIDlet.

#include "runtime/Object.h"
#include "runtime/Statics.h"

#include <cstdint>
#include <string>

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

    // The text of the resource "app.jad", its bytes widened one to one; null when it cannot be
    // read, and then `why` (when given) says what happened to it, for the start-up message.
    // This and the three below are platform services, defined in platform/app/MIDletNatives.cpp;
    // the constructor reaches this one through the installed DescriptorReader.
    static String* readAppDescriptor(std::string* why = nullptr);

    // Slot 6: the property's value, or "PROPERTY VALUE EMPTY" when app.jad does not define it
    // (never null unless the heap is exhausted). A MIDlet without a property table (the heap was
    // exhausted when it was made) has nothing stored, so every key answers the empty-value text.
    virtual String* getAppProperty(String* key);

    // The lifecycle the platform drives; the game's MIDlet overrides them.
    virtual void startApp();
    virtual void pauseApp();
    virtual void destroyApp(bool unconditional);

    // Asks the user (localized message 8) and, on yes, opens the link in the browser. Only
    // http and https links of at most 2,048 plain characters are handed over; any other is
    // refused, logged and never asked about. True only when the browser was started, so the
    // game quits only then; when it could not be started that is logged and the game's window
    // comes back.
    bool platformRequest(String* url);
    // Ends the run loop; the shutdown that follows calls destroyApp(true).
    void notifyDestroyed();

    static constexpr const char16_t* kPropertyValueEmpty = u"PROPERTY VALUE EMPTY";

    // The MIDlet the last constructor ran for.
    static tolv::Static<javax_microedition_midlet_MIDlet*> current;
    // The application's MIDlet, as the application created it.
    static tolv::Static<javax_microedition_midlet_MIDlet*> midletRoot;

    // The application properties: a Hashtable of String names to String values; null only when
    // the heap was exhausted.
    java_util_Hashtable* properties;
};
