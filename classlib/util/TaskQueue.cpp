/*
 * Keeps the timer's tasks ordered by next execution time in an array-backed binary heap. add
 * appends at the end and sifts up, removeMin moves the last task to the root and sifts down, and
 * rescheduleMin changes the root's time and sifts down. fixUp and fixDown touch the array only
 * through timeAt and swap.
 */
#include "classlib/util/TaskQueue.h"

#include "classlib/util/TimerTask.h"
#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"

TOLV_REGISTER_CLASS(java_util_TaskQueue, 65);

java_util_TaskQueue* java_util_TaskQueue::create()
{
    auto* taskQueue = tolv::allocObject<java_util_TaskQueue>();
    if (!taskQueue)
        return nullptr;
    ObjectArray* slots = ObjectArray::create(java_util_TimerTask::kClassId, kInitialLength);
    if (!slots)
        return nullptr;
    taskQueue->queue = slots;
    return taskQueue;
}

bool java_util_TaskQueue::add(java_util_TimerTask* task)
{
    int32_t newSize = size + 1;
    // Slot size + 1 must exist: with 4 slots and size 3, newSize 4 is not a valid slot, so the
    // array grows to 8.
    if (newSize >= queue->count()) {
        // Grown before anything changes, so a failed growth leaves the heap as it was.
        ObjectArray* larger = ObjectArray::create(java_util_TimerTask::kClassId, 2 * queue->count());
        if (!larger || larger->count() == 0) {
            tolv::log("TaskQueue: no memory for %d task slots", 2 * queue->count());
            return false;
        }
        // newSize equals the old length here, so the whole old array, slot 0 included, is copied.
        java_lang_System::arraycopy(queue, 0, larger, 0, newSize);
        if (tolv::exceptionPending())
            return false;
        queue = larger;
    }
    size = newSize;
    queue->set(size, task);
    fixUp(size);
    return true;
}

java_util_TimerTask* java_util_TaskQueue::getMin()
{
    return size > 0 ? static_cast<java_util_TimerTask*>(queue->get(1)) : nullptr;
}

void java_util_TaskQueue::removeMin()
{
    if (size == 0)
        return;
    // The last task fills the root, and its old slot is cleared so the array does not keep it
    // reachable.
    queue->set(1, queue->get(size));
    queue->set(size, nullptr);
    --size;
    fixDown(1);
}

void java_util_TaskQueue::rescheduleMin(int64_t newTime)
{
    java_util_TimerTask* first = getMin();
    if (!first)
        return;
    first->nextExecutionTime = newTime;
    // The root has no parent, so only a downward sift is needed to restore order.
    fixDown(1);
}

void java_util_TaskQueue::clear()
{
    for (int32_t slot = 1; slot <= size; ++slot)
        queue->set(slot, nullptr);
    size = 0;
}

int64_t java_util_TaskQueue::timeAt(int32_t slot)
{
    auto* task = static_cast<java_util_TimerTask*>(queue->get(slot));
    // An empty slot reads as time 0.
    return task ? task->nextExecutionTime : 0;
}

void java_util_TaskQueue::swap(int32_t a, int32_t b)
{
    Object* held = queue->get(a);
    queue->set(a, queue->get(b));
    queue->set(b, held);
}

void java_util_TaskQueue::fixUp(int32_t k)
{
    while (k > 1) {
        int32_t parent = k / 2;
        if (timeAt(parent) <= timeAt(k))
            break;
        swap(parent, k);
        k = parent;
    }
}

void java_util_TaskQueue::fixDown(int32_t k)
{
    // child > 0 stops the loop if 2 * k wraps negative; on a tie between children the left one is
    // taken.
    for (int32_t child = 2 * k; child <= size && child > 0; child = 2 * k) {
        if (child < size && timeAt(child) > timeAt(child + 1))
            ++child;
        if (timeAt(k) <= timeAt(child))
            break;
        swap(k, child);
        k = child;
    }
}
