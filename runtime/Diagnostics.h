#pragma once
// The handler for a failed native `new`. The memory diagnostics of the runtime
// (ObjectManager::memorySize, logMemorySummary and dumpMemory) are defined in Diagnostics.cpp.

namespace tolv {

// Makes tolv::newHandler the handler of failed native allocations.
void installNewHandler();

}
