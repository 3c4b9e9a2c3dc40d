#pragma once
// The lint of the application descriptor, checked against a complete pool: the format rules of
// checkAppJadFormat; every key the game reads present with a value (the version key and the
// promotion screen's keys, plus MIDlet-Name, MIDlet-Vendor, MIDlet-Version and MIDlet-1 naming
// the MIDlet class); MIDlet-1 and MIDlet-Version in their usual shapes; link values valid demo
// links; and every link inside any value on an example domain.

#include "tools/formats/Issue.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tools {

Issues lintAppJad(std::span<const uint8_t> bytes, const std::vector<std::u16string>& pool, const std::string& source);

}
