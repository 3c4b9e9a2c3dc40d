#pragma once
// Where the network stand-in's error notices go. The device showed them in message boxes; a
// modal box from the game thread would stop the frame loop, so here they become log lines. The
// managed runtime installs its log; until then they go to standard error.

#include <functional>
#include <string>

namespace wince {

using NetworkReporter = std::function<void(const std::string& caption, const std::string& text)>;

void setNetworkReporter(NetworkReporter reporter);
void reportNetworkError(const std::string& caption, const std::string& text);

}
