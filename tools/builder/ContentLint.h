#pragma once
// The lint of the readable sources: it refuses content that breaks a constraint the code relies
// on. Each check names the constant or line and says what to change.

#include "tools/formats/ConstantPool.h"
#include "tools/formats/Issue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The constant table:
// - complete from 0 to its highest number, with at least kMinimumPoolSize constants;
// - the empty-text constant empty, every other constant non-empty;
// - texts distinct, except constants declared "!same" (their roles fix one value);
// - fixed roles: the zero digit "0", the line separator a line feed, the text encoding a
//   supported name, the missing-property text, the template separator one character, the
//   sub-pack separator non-empty;
// - resource names (packs, the string table, the promotion file) valid archive names, distinct
//   ignoring ASCII case, not ending in ".bar", and never equal to another name's sub-pack name;
// - record-store names usable as file-name parts; app.jad keys usable as keys.
Issues lintConstants(const ConstantTable& table);

// Empty when a stored archive name is fit for the demo (stricter than the format): printable
// ASCII without blanks or any of \ : * ? " < > |, not starting with '/', not ending in ".bar"
// (Class::getResourceAsStream would try a loose file of that name first).
std::string checkDemoEntryName(std::u16string_view stored);

}
