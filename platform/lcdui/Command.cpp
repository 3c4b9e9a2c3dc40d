/*
 * Builds Command objects in three steps: allocate, clear the fields, then check the label and the
 * type. create returns null as soon as an exception is pending after either check, so a Command
 * that failed a check is never handed out.
 */
#include "platform/lcdui/Command.h"

#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/ObjectManager.h"
#include "runtime/Throwable.h"

using Command = javax_microedition_lcdui_Command;

TOLV_REGISTER_CLASS(javax_microedition_lcdui_Command, 84);

Command* Command::create(String* shortLabel, int32_t type, int32_t priorityValue)
{
    // The short form passes null as the long label.
    return create(shortLabel, nullptr, type, priorityValue);
}

Command* Command::create(String* shortLabel, String* longText, int32_t type, int32_t priorityValue)
{
    Command* command = tolv::allocObject<Command>();
    if (!command)
        return nullptr;
    command->initFields();
    // The label is checked before the type. A null label with a bad type therefore reports
    // NullPointerException. A failing check raises its exception and returns before storing
    // anything.
    command->checkLabel(shortLabel, longText);
    if (tolv::exceptionPending())
        return nullptr;
    command->checkType(type, priorityValue);
    if (tolv::exceptionPending())
        return nullptr;
    return command;
}

void Command::initFields()
{
    label = nullptr;
    longLabel = nullptr;
    commandType = 0;
    priority = 0;
    tag = 0;
}

void Command::checkLabel(String* shortLabel, String* longText)
{
    if (!shortLabel) {
        tolv::raiseException(java_lang_Throwable::create(tolv::exc::NullPointerException));
        return;
    }
    label = shortLabel;
    longLabel = longText;
}

void Command::checkType(int32_t type, int32_t priorityValue)
{
    // Only SCREEN (1) through ITEM (8) pass. The priority is stored as given, with no range check.
    if (type < SCREEN || type > ITEM) {
        tolv::raiseException(java_lang_Throwable::create(tolv::exc::IllegalArgumentException));
        return;
    }
    commandType = type;
    priority = priorityValue;
}

int32_t Command::getPriority()
{
    return priority;
}
