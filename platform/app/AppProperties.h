#pragma once
// "app.jad" as the platform read it, once per run: its text, for the MIDlet's constructor, which
// parses it into the MIDlet's own property table. It is kept as C++ text, not as a managed
// object, so nothing here is a root the collector must know about.

#include <mutex>
#include <optional>
#include <string>

class AppProperties {
public:
    // Reads "app.jad" the first time; later calls keep what was read. A missing descriptor
    // leaves no text (logged).
    static void load();
    static bool isLoaded();
    // Forgets the text, so the next load reads the descriptor again (a new session).
    static void clear();

    // The descriptor's text, its bytes widened one to one; nothing when it was not read.
    static std::optional<std::u16string> descriptorText();

private:
    static std::mutex s_mutex;
    static bool s_loaded;
    static std::optional<std::u16string> s_descriptorText;
};
