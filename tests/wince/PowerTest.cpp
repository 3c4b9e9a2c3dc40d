/*
 * Tests power notifications delivered through message queues. SetUp creates a readable queue of at
 * most four 536-byte messages and registers it for PBT_TRANSITION. PowerManager::transition then
 * puts one POWER_BROADCAST into the queue for each state change. drain() reads with a zero timeout
 * until the queue is empty. TearDown stops the request before closing the queue. Further tests
 * cover a full queue, a short buffer, stopped requests, a closed queue, a timed read on a virtual
 * clock, and malformed options.
 */
#include "wince/Clock.h"
#include "wince/Kernel.h"
#include "wince/PowerManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace wince::test {

class PowerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MSGQUEUEOPTIONS options { sizeof(MSGQUEUEOPTIONS), MSGQUEUE_NOPRECOMMIT, 4, 536, TRUE };
        m_queue = CreateMsgQueue(nullptr, &options);
        ASSERT_NE(m_queue, nullptr);
        m_request = RequestPowerNotifications(m_queue, PBT_TRANSITION);
        ASSERT_NE(m_request, nullptr);
    }
    void TearDown() override
    {
        StopPowerNotifications(m_request);
        CloseMsgQueue(m_queue);
    }

    // The flags of every waiting notification, read as the run loop does: without blocking.
    std::vector<DWORD> drain()
    {
        std::vector<DWORD> flags;
        alignas(POWER_BROADCAST) uint8_t buffer[536];
        DWORD bytes = 0, readFlags = 0;
        while (ReadMsgQueue(m_queue, buffer, sizeof buffer, &bytes, 0, &readFlags)) {
            auto* broadcast = reinterpret_cast<POWER_BROADCAST*>(buffer);
            EXPECT_EQ(broadcast->Message, PBT_TRANSITION);
            // Each message is exactly one POWER_BROADCAST with nothing after it.
            EXPECT_EQ(bytes, sizeof(POWER_BROADCAST));
            flags.push_back(broadcast->Flags);
        }
        // An empty queue ends a zero-timeout read with ERROR_TIMEOUT instead of blocking.
        EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
        return flags;
    }

    HANDLE m_queue = nullptr;
    HANDLE m_request = nullptr;
};

TEST_F(PowerTest, TransitionsArriveInOrderAndAnEmptyQueueDoesNotBlock)
{
    EXPECT_TRUE(drain().empty());
    PowerManager::instance().transition(POWER_STATE_IDLE);
    PowerManager::instance().transition(POWER_STATE_ON);
    EXPECT_EQ(drain(), (std::vector<DWORD> { POWER_STATE_IDLE, POWER_STATE_ON }));
}

TEST_F(PowerTest, AFullQueueKeepsTheOldestMessages)
{
    // Five transitions go into a queue that holds four, and the fifth (IDLE) is dropped instead of
    // pushing out the oldest.
    const DWORD states[] = { POWER_STATE_IDLE, POWER_STATE_SUSPEND, POWER_STATE_UNATTENDED, POWER_STATE_ON, POWER_STATE_IDLE };
    for (DWORD state : states)
        PowerManager::instance().transition(state);
    EXPECT_EQ(drain(), (std::vector<DWORD> { POWER_STATE_IDLE, POWER_STATE_SUSPEND, POWER_STATE_UNATTENDED, POWER_STATE_ON }));
}

TEST_F(PowerTest, ATooSmallBufferLeavesTheMessageQueued)
{
    PowerManager::instance().transition(POWER_STATE_SUSPEND);
    uint8_t small[8];
    DWORD bytes = 0, flags = 0;
    // The buffer is too small for the message, so the read fails and consumes nothing; drain still
    // finds the message afterwards.
    EXPECT_FALSE(ReadMsgQueue(m_queue, small, sizeof small, &bytes, 0, &flags));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(drain(), (std::vector<DWORD> { POWER_STATE_SUSPEND }));
}

TEST_F(PowerTest, StoppedOrClosedRequestsReceiveNothing)
{
    ASSERT_EQ(StopPowerNotifications(m_request), ERROR_SUCCESS);
    // A handle that has already been stopped is invalid the second time.
    EXPECT_EQ(StopPowerNotifications(m_request), ERROR_INVALID_HANDLE);
    PowerManager::instance().transition(POWER_STATE_IDLE);
    EXPECT_TRUE(drain().empty());

    // Closing the queue first leaves the request harmless until it is stopped.
    m_request = RequestPowerNotifications(m_queue, PBT_TRANSITION);
    // Once the queue is closed its handle is dead: a transition delivers nothing, and a read, a
    // second close and a new request all fail.
    ASSERT_TRUE(CloseMsgQueue(m_queue));
    PowerManager::instance().transition(POWER_STATE_ON);
    DWORD bytes, flags;
    uint8_t buffer[536];
    EXPECT_FALSE(ReadMsgQueue(m_queue, buffer, sizeof buffer, &bytes, 0, &flags));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseMsgQueue(m_queue));
    EXPECT_EQ(RequestPowerNotifications(m_queue, PBT_TRANSITION), nullptr);
}

TEST_F(PowerTest, ARequestWithoutTransitionsHearsNoTransitions)
{
    StopPowerNotifications(m_request);
    // A flag mask of 0 is accepted but subscribes to no transitions.
    m_request = RequestPowerNotifications(m_queue, 0);
    ASSERT_NE(m_request, nullptr);
    PowerManager::instance().transition(POWER_STATE_IDLE);
    EXPECT_TRUE(drain().empty());
}

TEST_F(PowerTest, ATimedReadWaitsOnTheInjectedClock)
{
    VirtualClock clock(5000, 0, true);
    ScopedClock scoped(clock);
    uint8_t buffer[536];
    DWORD bytes = 0, flags = 0;
    // On an auto-advancing clock at 5000, a 100 ms read on the empty queue moves the clock to 5100
    // instead of waiting in real time.
    EXPECT_FALSE(ReadMsgQueue(m_queue, buffer, sizeof buffer, &bytes, 100, &flags));
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_EQ(clock.tickMs(), 5100u);
}

TEST(PowerQueueOptionsTest, MalformedOptionsAreRefused)
{
    MSGQUEUEOPTIONS good { sizeof(MSGQUEUEOPTIONS), MSGQUEUE_NOPRECOMMIT, 4, 536, TRUE };
    MSGQUEUEOPTIONS wrongSize = good;
    wrongSize.dwSize = 16;
    MSGQUEUEOPTIONS noMessages = good;
    noMessages.dwMaxMessages = 0;
    EXPECT_EQ(CreateMsgQueue(nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateMsgQueue(nullptr, &wrongSize), nullptr);
    EXPECT_EQ(CreateMsgQueue(nullptr, &noMessages), nullptr);
    // Named queues are refused even when the options are valid.
    EXPECT_EQ(CreateMsgQueue(u"named", &good), nullptr);
    // Five 4-byte fields make 20 bytes, the only dwSize that is accepted.
    EXPECT_EQ(sizeof(MSGQUEUEOPTIONS), 20u);

    MSGQUEUEOPTIONS writeOnly = good;
    writeOnly.bReadAccess = FALSE;
    HANDLE queue = CreateMsgQueue(nullptr, &writeOnly);
    ASSERT_NE(queue, nullptr);
    uint8_t buffer[536];
    DWORD bytes, flags;
    // A queue created without read access cannot be read, but it can still be closed.
    EXPECT_FALSE(ReadMsgQueue(queue, buffer, sizeof buffer, &bytes, 0, &flags));
    EXPECT_TRUE(CloseMsgQueue(queue));
}

}
