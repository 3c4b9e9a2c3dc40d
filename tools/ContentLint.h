#pragma once
// The lint of the readable sources: it refuses content that breaks a constraint the code relies
// on. Each check names the constant or line and says what to change.

#include "tools/ConstantPool.h"
#include "tools/Issue.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tools {

// The constant table:
// - complete from 0 to its highest number, with at least 387 constants;
// - constant 26 empty, every other constant non-empty;
// - texts distinct, except constants declared "!same" (their roles fix one value);
// - fixed roles: 38 "0", 71 a line feed, 72 a supported encoding name, 37 the missing-property
//   text, 39 one character, 291 non-empty;
// - resource names (packs, the string table, the promotion file) valid archive names, distinct
//   ignoring ASCII case, not ending in ".bar", and never equal to another name's sub-pack name;
// - record-store names usable as file-name parts; app.jad keys usable as keys.
Issues lintConstants(const ConstantTable& table);

// The descriptor, checked against a complete pool: the format rules of checkAppJadFormat, every
// key the game reads present with a value (the texts of constants 304, 46, 53, 55, 56, 57, 60, 61
// and 70, plus MIDlet-Name, MIDlet-Vendor, MIDlet-Version and MIDlet-1 naming class Quorvex), link
// values valid demo links, and every link inside any value on an example domain.
Issues lintAppJad(std::span<const uint8_t> bytes, const std::vector<std::u16string>& pool, const std::string& source);

// Empty when a stored archive name is fit for the demo (stricter than the format): printable
// ASCII without blanks or any of \ : * ? " < > |, not starting with '/', not ending in ".bar"
// (Class::getResourceAsStream would try a loose file of that name first).
std::string checkDemoEntryName(std::u16string_view stored);

}
