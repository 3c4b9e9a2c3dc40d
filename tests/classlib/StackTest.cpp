/*
 * Exercises java_util_Stack in two tests. The first covers the order of push, peek, pop and
 * search, and checks that pop clears the slot it frees. The second checks that peek and pop on an
 * empty stack answer null, leave an EmptyStackException with the empty-text message pending, and
 * do not keep the stack's monitor. topDown reads the elements from the last index down to 0, so
 * its text lists the top first.
 */
#include "tests/runtime/RuntimeFixture.h"

#include "classlib/util/Stack.h"
#include "runtime/Monitor.h"
#include "runtime/Throwable.h"

namespace {

using Stacks = RuntimeTest;

// Casts every element to String, so it only suits stacks that hold strings.
std::string topDown(java_util_Stack* stack)
{
    std::string text;
    for (int32_t i = stack->size() - 1; i >= 0; --i)
        text += static_cast<String*>(stack->elementAt(i))->toUtf8();
    return text;
}

}

TEST_F(Stacks, PushPeekPopAndSearch)
{
    java_util_Stack* stack = java_util_Stack::create();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->capacity(), 10);
    EXPECT_TRUE(stack->empty());
    String* a = tolv::newString("a");
    String* b = tolv::newString("b");
    String* c = tolv::newString("c");
    EXPECT_EQ(stack->push(a), a);
    stack->push(b);
    stack->push(c);
    EXPECT_EQ(topDown(stack), "cba");

    struct Case {
        const char* text;
        int32_t position;
    } cases[] = { { "c", 1 }, { "b", 2 }, { "a", 3 }, { "d", -1 } };
    for (const Case& k : cases)
        EXPECT_EQ(stack->search(tolv::newString(k.text)), k.position) << k.text;

    EXPECT_EQ(stack->peek(), c);
    EXPECT_EQ(stack->pop(), c);
    EXPECT_EQ(topDown(stack), "ba");
    EXPECT_EQ(stack->peek(), b);
    // Index 2 held c, the third element pushed.
    EXPECT_EQ(stack->elementData->get(2), nullptr) << "the popped slot is cleared";
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

TEST_F(Stacks, PeekAndPopOfAnEmptyStackRaise)
{
    java_util_Stack* stack = java_util_Stack::create();
    ASSERT_NE(stack, nullptr);
    stack->push(tolv::newString("x"));
    stack->pop();
    for (bool pop : { false, true }) {
        SCOPED_TRACE(pop ? "pop" : "peek");
        Object* result = pop ? stack->pop() : stack->peek();
        EXPECT_EQ(result, nullptr);
        java_lang_Throwable* raised = tolv::exceptionPending();
        // Cleared before the ASSERT, so a failing check cannot leave the exception pending into
        // the next round.
        tolv::clearPendingException();
        ASSERT_NE(raised, nullptr);
        EXPECT_EQ(raised->classId, tolv::exc::EmptyStackException);
        EXPECT_EQ(raised->getMessage(), StaticClass::stringConstant(tolv::sc::kEmptyText));
        EXPECT_TRUE(stack->empty());
        EXPECT_EQ(stack->size(), 0);
        tolv::LogCapture log;
        // If the monitor were still held, this exit would succeed silently; the "does not own" log
        // line shows the raising path released it.
        tolv::monitorExit(stack);
        EXPECT_TRUE(log.contains("does not own")) << "the monitor was released";
    }
    EXPECT_EQ(stack->search(tolv::newString("x")), -1);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}
