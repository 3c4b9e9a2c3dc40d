#pragma once
// java.util.Stack: a Vector used from its end.

#include "classlib/util/Vector.h"

class java_util_Stack final : public java_util_Vector {
public:
    static constexpr int32_t kClassId = 64;

    // new Stack(): capacity 10, doubling.
    static java_util_Stack* create();

    Object* push(Object* o);
    // On an empty stack both raise EmptyStackException and change nothing.
    Object* peek();
    Object* pop();
    bool empty();
    // 1 for the top element, -1 when absent.
    int32_t search(Object* o);

    static void listRefs(tolv::RefList& refs) { java_util_Vector::listRefs(refs); }
};
