#pragma once
// The Timer's tasks in a binary min-heap on their next execution time. The heap occupies
// slots 1 .. size of `queue` (slot 0 stays empty), so the parent of slot k is slot k / 2; the
// array doubles when it fills. Every caller holds the queue's monitor.

#include "runtime/Object.h"

#include <cstdint>

class ObjectArray;
class java_util_TimerTask;

class java_util_TaskQueue final : public Object {
public:
    static constexpr int32_t kClassId = 65;
    static constexpr int32_t kInitialLength = 4;

    static java_util_TaskQueue* create();

    // False (nothing added) when the array could not grow.
    bool add(java_util_TimerTask* task);
    // The task due first; null when the queue is empty.
    java_util_TimerTask* getMin();
    void removeMin();
    // Gives the first task a new time and moves it to its place.
    void rescheduleMin(int64_t newTime);

    // Slot 6.
    virtual bool isEmpty() { return size == 0; }
    // Slot 7: drops every task; the array keeps its length.
    virtual void clear();

    static void listRefs(tolv::RefList& refs) { refs.add<java_util_TaskQueue>(&java_util_TaskQueue::queue); }

    ObjectArray* queue;
    int32_t size;

private:
    int64_t timeAt(int32_t slot);
    void swap(int32_t a, int32_t b);
    // Equal times never swap, so tasks due together keep their order of arrival up the heap.
    void fixUp(int32_t k);
    void fixDown(int32_t k);
};
