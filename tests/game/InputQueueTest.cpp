// The hand-over of input from the main thread to the game thread: order, one pointer
// transition per frame, other threads, the bound.

#include "game/machine/InputQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using Kind = InputEvent::Kind;

std::vector<Kind> kinds(const std::vector<InputEvent>& events)
{
    std::vector<Kind> out;
    for (const InputEvent& e : events)
        out.push_back(e.kind);
    return out;
}

}

TEST(InputQueueTest, AFrameTakesAtMostOnePointerTransition)
{
    InputQueue queue;
    for (Kind k : { Kind::PointerPressed, Kind::PointerDragged, Kind::KeyPressed, Kind::PointerReleased, Kind::PointerPressed,
                    Kind::KeyReleased, Kind::PointerReleased })
        ASSERT_TRUE(queue.post({ k }));
    std::vector<InputEvent> frame;
    queue.takeForFrame(frame);
    EXPECT_EQ(kinds(frame), (std::vector<Kind> { Kind::PointerPressed, Kind::PointerDragged, Kind::KeyPressed }));
    // A tap that came whole between two frames: its release waits for the next one.
    queue.takeForFrame(frame);
    EXPECT_EQ(kinds(frame), (std::vector<Kind> { Kind::PointerReleased }));
    queue.takeForFrame(frame);
    EXPECT_EQ(kinds(frame), (std::vector<Kind> { Kind::PointerPressed, Kind::KeyReleased }));
    queue.takeForFrame(frame);
    EXPECT_EQ(kinds(frame), (std::vector<Kind> { Kind::PointerReleased }));
    queue.takeForFrame(frame);
    EXPECT_TRUE(frame.empty());
}

TEST(InputQueueTest, EventsPostedOnAnotherThreadArriveInOrderAtTheNextFrame)
{
    InputQueue queue;
    std::thread mainThread([&queue] {
        for (int32_t i = 0; i < 300; ++i)
            queue.post({ i % 2 ? Kind::KeyReleased : Kind::KeyPressed, i });
    });
    std::vector<InputEvent> frame;
    std::vector<int32_t> seen;
    // Frames taken while the other thread posts see a prefix of its events, never a reordering.
    while (seen.size() < 300) {
        queue.takeForFrame(frame);
        for (const InputEvent& e : frame)
            seen.push_back(e.a);
        if (frame.empty())
            std::this_thread::yield();
    }
    mainThread.join();
    for (int32_t i = 0; i < 300; ++i)
        ASSERT_EQ(seen[static_cast<size_t>(i)], i);
}

TEST(InputQueueTest, AFullQueueDropsNewEventsInsteadOfGrowing)
{
    InputQueue queue;
    for (size_t i = 0; i < InputQueue::kCapacity; ++i)
        ASSERT_TRUE(queue.post({ Kind::KeyPressed }));
    EXPECT_FALSE(queue.post({ Kind::KeyReleased }));
    EXPECT_EQ(queue.size(), InputQueue::kCapacity);
    std::vector<InputEvent> frame;
    queue.takeForFrame(frame);
    EXPECT_EQ(frame.size(), InputQueue::kCapacity);
    EXPECT_TRUE(queue.post({ Kind::KeyReleased }));
}
