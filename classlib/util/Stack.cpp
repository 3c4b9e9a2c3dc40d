/*
 * Adds stack operations to the Vector it extends: push appends, peek and pop read or remove the
 * last element, and search counts from the top. peek, pop and search hold the stack's monitor
 * across the size check and the access, so the size they test is the size they use.
 */
#include "classlib/util/Stack.h"

#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Monitor.h"
#include "runtime/ObjectManager.h"
#include "runtime/Throwable.h"

TOLV_REGISTER_CLASS(java_util_Stack, 64);

java_util_Stack* java_util_Stack::create()
{
    auto* stack = tolv::allocObject<java_util_Stack>();
    if (!stack || !stack->init(10, 0))
        return nullptr;
    return stack;
}

Object* java_util_Stack::push(Object* o)
{
    addElement(o);
    return o;
}

Object* java_util_Stack::peek()
{
    tolv::Synchronized lock(this);
    int32_t n = size();
    if (n == 0) {
        tolv::raiseNew(tolv::exc::EmptyStackException);
        return nullptr;
    }
    return elementAt(n - 1);
}

Object* java_util_Stack::pop()
{
    tolv::Synchronized lock(this);
    if (size() == 0) {
        tolv::raiseNew(tolv::exc::EmptyStackException);
        return nullptr;
    }
    Object* top = peek();
    // The element is read before it is removed, and the size is re-read under the same monitor.
    removeElementAt(size() - 1);
    return top;
}

bool java_util_Stack::empty()
{
    return size() == 0;
}

int32_t java_util_Stack::search(Object* o)
{
    tolv::Synchronized lock(this);
    int32_t i = lastIndexOf(o, elementCount - 1);
    // The top element, at index size - 1, gives 1; an element found at index 0 of three gives 3.
    return i >= 0 ? size() - i : -1;
}
