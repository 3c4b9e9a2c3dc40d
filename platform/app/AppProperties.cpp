#include "platform/app/AppProperties.h"

#include "classlib/io/AppDescriptor.h"
#include "platform/lcdui/MIDlet.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/String.h"

std::mutex AppProperties::s_mutex;
bool AppProperties::s_loaded = false;
std::vector<std::pair<std::u16string, std::u16string>> AppProperties::s_properties;
std::string AppProperties::s_descriptorProblem;
std::optional<std::u16string> AppProperties::s_descriptorText;

void AppProperties::load()
{
    if (isLoaded())
        return;
    std::string problem;
    String* descriptor = javax_microedition_midlet_MIDlet::readAppDescriptor(&problem);
    if (!descriptor)
        tolv::log("app.jad: not read (%s); every application property is empty", problem.c_str());
    else
        problem.clear();
    std::optional<std::u16string> text;
    if (descriptor)
        text = descriptor->toU16String();
    std::vector<std::pair<std::u16string, std::u16string>> parsed;
    AppDescriptor::parse(descriptor, [&](String* name, String* value) {
        parsed.emplace_back(name->toU16String(), value->toU16String());
    });
    std::lock_guard lock(s_mutex);
    s_properties.clear();
    s_descriptorProblem = std::move(problem);
    s_descriptorText = std::move(text);
    for (auto& [name, value] : parsed) {
        bool replaced = false;
        for (auto& entry : s_properties) {
            if (entry.first == name) {
                entry.second = value;
                replaced = true;
            }
        }
        if (!replaced)
            s_properties.emplace_back(std::move(name), std::move(value));
    }
    s_loaded = true;
}

bool AppProperties::isLoaded()
{
    std::lock_guard lock(s_mutex);
    return s_loaded;
}

std::optional<std::u16string> AppProperties::get(std::u16string_view name)
{
    std::lock_guard lock(s_mutex);
    for (const auto& entry : s_properties) {
        if (entry.first == name)
            return entry.second;
    }
    return std::nullopt;
}

void AppProperties::clear()
{
    std::lock_guard lock(s_mutex);
    s_properties.clear();
    s_descriptorProblem.clear();
    s_descriptorText.reset();
    s_loaded = false;
}

std::string AppProperties::descriptorProblem()
{
    std::lock_guard lock(s_mutex);
    return s_descriptorProblem;
}

std::optional<std::u16string> AppProperties::descriptorText()
{
    std::lock_guard lock(s_mutex);
    return s_descriptorText;
}
