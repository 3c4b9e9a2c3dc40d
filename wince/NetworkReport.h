#pragma once
// Where the network stand-in's error notices go (only while a client's show-errors switch is
// on). The network layer installs a reporter that logs them and shows them in a message box, as
// the device did; until then they go to standard error.

#include <functional>
#include <string>

namespace wince {

using NetworkReporter = std::function<void(const std::string& caption, const std::string& text)>;

void setNetworkReporter(NetworkReporter reporter);
void reportNetworkError(const std::string& caption, const std::string& text);

}
