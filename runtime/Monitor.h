#pragma once
// Object monitors. The monitor of an object is found through the index in its header.

class Object;

namespace tolv {

// Frees the monitor an object holds, if any; the collector calls it for every swept object.
void freeMonitorOf(Object* object);

}
