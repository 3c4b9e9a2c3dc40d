/*
 * Holds two process-wide callbacks, a text observer and a layout observer. report, reportLine and
 * reportFrame call them only when they are set, and active and layoutActive let callers skip
 * building a report when nothing listens.
 */
#include "game/sprites/TextProbe.h"

#include <utility>

namespace text_probe {

namespace {

// A function-local static is built on first use, so it exists before any report, whatever the
// order of static initialisation.
Observer& observer()
{
    static Observer o;
    return o;
}

LayoutObserver& layoutObserver()
{
    static LayoutObserver o;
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

void setLayoutObserver(LayoutObserver o) { layoutObserver() = std::move(o); }

bool layoutActive() { return static_cast<bool>(layoutObserver()); }

void reportLine(const PlacedLine& line)
{
    if (LayoutObserver& o = layoutObserver())
        o(&line, nullptr);
}

void reportFrame(const PaintedFrame& frame)
{
    if (LayoutObserver& o = layoutObserver())
        o(nullptr, &frame);
}

}
