/*
 * Keeps events in a fixed ring of kCapacity slots under one mutex. post writes at (head + count)
 * mod kCapacity, and takeForFrame removes from the head. A full queue drops events and logs once
 * until space frees.
 */
#include "game/machine/InputQueue.h"

#include "runtime/Log.h"

InputQueue& InputQueue::game()
{
    static InputQueue queue;
    return queue;
}

bool InputQueue::post(const InputEvent& event)
{
    std::lock_guard lock(m_mutex);
    if (m_count >= kCapacity) {
        if (!m_reportedFull)
            tolv::log("InputQueue: %zu events wait for the game thread; further input is dropped", m_count);
        m_reportedFull = true;
        return false;
    }
    m_events[(m_head + m_count) % kCapacity] = event;
    ++m_count;
    return true;
}

void InputQueue::takeForFrame(std::vector<InputEvent>& out)
{
    out.clear();
    std::lock_guard lock(m_mutex);
    bool transitionTaken = false;
    while (m_count > 0) {
        const InputEvent& next = m_events[m_head];
        // A second press or release ends the take and stays at the head for the next frame.
        if (next.isPointerTransition()) {
            if (transitionTaken)
                break;
            transitionTaken = true;
        }
        out.push_back(next);
        m_head = (m_head + 1) % kCapacity;
        --m_count;
    }
    if (m_count < kCapacity)
        m_reportedFull = false;
}

void InputQueue::clear()
{
    std::lock_guard lock(m_mutex);
    m_head = 0;
    m_count = 0;
    m_reportedFull = false;
}

size_t InputQueue::size() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}
