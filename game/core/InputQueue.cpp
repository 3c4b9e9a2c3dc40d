/*
 * One process-wide queue, reached through game(). Other threads post input to it under a mutex,
 * and the game thread drains it once per frame. Once kCapacity events wait, new ones are dropped
 * and logged only once, until a drain frees room.
 */
#include "game/core/InputQueue.h"

#include "runtime/Log.h"

InputQueue& InputQueue::game()
{
    static InputQueue queue;
    return queue;
}

bool InputQueue::post(const InputEvent& event)
{
    std::lock_guard lock(m_mutex);
    if (m_events.size() >= kCapacity) {
        if (!m_reportedFull)
            tolv::log("InputQueue: %zu events wait for the game thread; further input is dropped", m_events.size());
        m_reportedFull = true;
        return false;
    }
    m_events.push_back(event);
    return true;
}

void InputQueue::takeForFrame(std::vector<InputEvent>& out)
{
    out.clear();
    std::lock_guard lock(m_mutex);
    bool transitionTaken = false;
    while (!m_events.empty()) {
        const InputEvent& next = m_events.front();
        // A frame takes at most one pointer transition. The next transition and every event behind
        // it wait for the following frame, so their order is kept.
        if (next.isPointerTransition()) {
            if (transitionTaken)
                break;
            transitionTaken = true;
        }
        out.push_back(next);
        m_events.pop_front();
    }
    if (m_events.size() < kCapacity)
        m_reportedFull = false;
}

void InputQueue::clear()
{
    std::lock_guard lock(m_mutex);
    m_events.clear();
    m_reportedFull = false;
}

size_t InputQueue::size() const
{
    std::lock_guard lock(m_mutex);
    return m_events.size();
}
