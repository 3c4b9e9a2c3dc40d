#pragma once
// Memory diagnostics of the runtime (nothing in the game calls them) and the handler for a
// failed native `new`.
//
// The diagnostics walk both heaps block by block. Every used block of the objects heap is a
// registered object (the collector's allocation is the only one that heap serves), so the walk
// sees exactly the listed objects, in address order. The walk takes no lock: call these while
// no other runtime thread runs managed code.

#include <cstdint>
#include <filesystem>

namespace tolv {

class Runtime;

// The sum over all objects of the object header plus its body's contents: a String's
// characters (not bytes), a StringBuffer's count, and for arrays of class ids 4 to 10 the
// element bytes.
int64_t memorySize(Runtime& runtime);

// Logs "Memory allocation:", one "\t%s: %d (%d)" line (class name, bytes, objects) per class
// that has objects, counting each object's block in the objects heap plus the body amount of
// memorySize, then "\tStaticClass: %d" with the size of all registered statics and
// "\tTOTAL: %d (%d)".
void logMemorySummary(Runtime& runtime);

// Writes "memdump.dat" into folder (the save folder, never the program's own): the header
// 1, 0, 0, 0, the class names, a record per object and the free blocks of both heaps. Counts
// are big-endian, records little-endian 32-bit words. The layout keeps its 32-bit address
// words, so an address is written as its low 32 bits: inside one heap's arena those keep every
// difference between addresses. A body outside the movable heap has its address and the block
// length -1. Block lengths are whole blocks, this host's block headers included. Returns false,
// after logging, when the file could not be written.
bool dumpMemory(Runtime& runtime, const std::filesystem::path& folder);

// Makes tolv::newHandler the handler of failed native allocations.
void installNewHandler();

}
