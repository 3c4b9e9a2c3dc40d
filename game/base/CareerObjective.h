#pragma once
// What the career and the results pages read of one objective of the event being played. The
// race's Objective class (class id 129) answers this interface for its own id, so the career
// code reads objectives without depending on the race.

#include <cstdint>

class String;

class CareerObjective {
public:
    static constexpr int32_t kInterfaceId = 129;

    // Achieved in any race so far (the saved result included).
    virtual bool isAchieved() = 0;
    // 1 when the objective was achieved in the race just run, else 0.
    virtual int32_t completionValue() = 0;
    virtual String* description() = 0;
    virtual String* sectionTitle() = 0;
};
