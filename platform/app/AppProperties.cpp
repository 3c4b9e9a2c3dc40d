/*
 * Keeps the application descriptor's text in statics guarded by one mutex. load reads the text
 * once through the MIDlet's descriptor reader, descriptorText hands out copies, and clear resets
 * the state for the next session.
 */
#include "platform/app/AppProperties.h"

#include "platform/lcdui/MIDlet.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/String.h"

std::mutex AppProperties::s_mutex;
bool AppProperties::s_loaded = false;
std::optional<std::u16string> AppProperties::s_descriptorText;

void AppProperties::load()
{
    if (isLoaded())
        return;
    std::string problem;
    String* descriptor = javax_microedition_midlet_MIDlet::readAppDescriptor(&problem);
    if (!descriptor)
        tolv::log("app.jad: not read (%s); every application property is empty", problem.c_str());
    std::optional<std::u16string> text;
    if (descriptor)
        text = descriptor->toU16String();
    // The lock is taken only to publish the result, so the descriptor is read without holding it.
    std::lock_guard lock(s_mutex);
    s_descriptorText = std::move(text);
    s_loaded = true;
}

bool AppProperties::isLoaded()
{
    std::lock_guard lock(s_mutex);
    return s_loaded;
}

void AppProperties::clear()
{
    std::lock_guard lock(s_mutex);
    s_descriptorText.reset();
    s_loaded = false;
}

std::optional<std::u16string> AppProperties::descriptorText()
{
    std::lock_guard lock(s_mutex);
    // Returns a copy, so a caller's text survives a later clear.
    return s_descriptorText;
}
