#include "game/sprites/TextProbe.h"

#include <utility>

namespace text_probe {

namespace {

Observer& observer()
{
    static Observer o;
    return o;
}

}

void setObserver(Observer o) { observer() = std::move(o); }

bool active() { return static_cast<bool>(observer()); }

void report(std::u16string_view line)
{
    if (Observer& o = observer())
        o(line);
}

}
