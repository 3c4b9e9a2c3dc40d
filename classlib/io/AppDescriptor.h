#pragma once
// The parser of the application descriptor "app.jad" (MIDlet.loadProperties fills the MIDlet's
// property table with it). The text is the entry's bytes widened one to one. Each line is
// name ':' value and ends with LF, optionally after CR; the last line may lack its LF. Name and
// value are trimmed of every character up to U+0020, further colons belong to the value, and
// the colon is looked for on its own line only: a line without one is skipped with a log line.

#include <functional>

class String;

class AppDescriptor {
public:
    // Receives each property in text order, so a table that keeps the last put of a name answers
    // with its later value.
    using Put = std::function<void(String* name, String* value)>;

    // Nothing happens for a null or empty text. Stops early when a String cannot be allocated.
    static void parse(String* text, const Put& put);
};
