#pragma once
// The built-in kinds of manifest entry:
//   constants  the constant table, linted, written as constants.bin
//   jad        the descriptor, linted against the pool, stored as it is
//   file       any file, stored as it is
//   respack    a resource pack built from a pack definition (PackDefinition.h); its sub-pack
//              files follow it in the archive, named name + the sub-pack separator + i
//   strings    the media-type string table, one string per line
// Texts of text packs and string tables are written in the encoding the pool names.

#include "tools/builder/DemoBuild.h"

namespace tools {

void addConstantsEntry(DemoBuild& build, const DemoEntry& entry);
void addJadEntry(DemoBuild& build, const DemoEntry& entry);
void addFileEntry(DemoBuild& build, const DemoEntry& entry);
void addResourcePackEntry(DemoBuild& build, const DemoEntry& entry);
void addStringTableEntry(DemoBuild& build, const DemoEntry& entry);

}
