#pragma once
// javax.microedition.lcdui.Command: a label, a long label, a type and a priority.

#include "runtime/Object.h"

#include <cstdint>

class String;

class javax_microedition_lcdui_Command : public Object {
public:
    static constexpr int32_t kClassId = 84;

    static constexpr int32_t SCREEN = 1;
    static constexpr int32_t BACK = 2;
    static constexpr int32_t CANCEL = 3;
    static constexpr int32_t OK = 4;
    static constexpr int32_t HELP = 5;
    static constexpr int32_t STOP = 6;
    static constexpr int32_t EXIT = 7;
    static constexpr int32_t ITEM = 8;

    static void listRefs(tolv::RefList& refs)
    {
        refs.add<javax_microedition_lcdui_Command>(&javax_microedition_lcdui_Command::label, &javax_microedition_lcdui_Command::longLabel);
    }

    // new Command(label, commandType, priority) and new Command(label, longLabel, ...). A null
    // label raises NullPointerException, a type outside 1..8 IllegalArgumentException; both
    // leave the exception pending and give null.
    static javax_microedition_lcdui_Command* create(String* label, int32_t commandType, int32_t priority);
    static javax_microedition_lcdui_Command* create(String* label, String* longLabel, int32_t commandType, int32_t priority);

    void initFields();
    void checkLabel(String* shortLabel, String* longText);
    void checkType(int32_t type, int32_t priorityValue);

    // Slot 6.
    virtual int32_t getPriority();

    String* getLabel() { return label; }
    String* getLongLabel() { return longLabel; }
    int32_t getCommandType() { return commandType; }
    int32_t getTag() { return tag; }
    void setTag(int32_t value) { tag = value; }

    String* label;
    String* longLabel;
    int32_t commandType;
    int32_t priority;
    // A value the application may attach to the Command.
    int32_t tag;
};
