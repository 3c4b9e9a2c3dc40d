#pragma once
// The MIDlet classes this build holds, by class name. The application creates the game's MIDlet
// through this table, so the platform never depends on the game: the game registers its
// MIDlet, tests register their own under the same name.

#include <string>
#include <string_view>

class javax_microedition_midlet_MIDlet;

class MIDletRegistry {
public:
    // Allocates the MIDlet and runs its constructor; null when the heap is exhausted.
    using Factory = javax_microedition_midlet_MIDlet* (*)();

    // A later registration of the same name replaces the earlier one.
    static void add(std::u16string_view className, Factory factory);
    static void remove(std::u16string_view className);
    static Factory find(std::u16string_view className);
};

namespace tolv {

struct MIDletRegistrar {
    MIDletRegistrar(const char16_t* className, MIDletRegistry::Factory factory) { MIDletRegistry::add(className, factory); }
};

}

// Registers a MIDlet factory at start-up. Put it in the MIDlet's .cpp file, and make sure that
// object file is linked (a static library drops files nothing refers to).
#define QM_REGISTER_MIDLET(className, factory) \
    static const ::tolv::MIDletRegistrar TOLV_MIDLET_CONCAT(s_midletRegistrar_, __COUNTER__) { className, factory }
#define TOLV_MIDLET_CONCAT_INNER(a, b) a##b
#define TOLV_MIDLET_CONCAT(a, b) TOLV_MIDLET_CONCAT_INNER(a, b)
