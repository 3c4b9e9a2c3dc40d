#pragma once
// The Java operand stack of one method invocation as a value stack and a parallel stack of tag
// bytes. Translated methods keep their intermediate values in C++ locals; this stack exists for
// the instruction-level helpers (dups, typed element access, comparisons, multianewarray) and
// for debugging listings.
//
// Slots are 64 bits wide so that a reference fits one slot on this host. A 32-bit value is kept
// zero-extended in its slot; a long or double takes two slots, low half in the lower slot, each
// holding 32 bits. Tags: kTagValue (a 32-bit primitive or a null reference), kTagReference (a
// non-null reference), kTagWide (one half of a long or double).
//
// The value area must lie in a native frame of the thread, 8-byte aligned: the collector finds
// the references held here only through its conservative scan of the thread's stack.
//
// Every push and pop is checked against the area: an overflowing push is logged and dropped, a
// pop of an empty stack is logged and yields 0, so nothing outside the area is touched.

#include "runtime/Exceptions.h"
#include "runtime/Object.h"

#include <bit>
#include <cstddef>
#include <cstdint>

class Array;
class ObjectArray;
class String;

class OperandStack {
public:
    static constexpr uint8_t kTagValue = 0;
    static constexpr uint8_t kTagReference = 1;
    static constexpr uint8_t kTagWide = 2;

    // valueArea and tagArea hold `capacity` slots each and live in the caller's frame.
    void init(uint64_t* valueArea, uint8_t* tagArea, int32_t capacity);

    int32_t size() const { return static_cast<int32_t>(m_valueTop - m_valueBase); }
    // The raw slot and the tag that lie depth slots below the top (0 is the top slot); 0 for a
    // depth outside the stack.
    uint64_t slotAt(int32_t depth) const;
    uint8_t tagAt(int32_t depth) const;

    void pushInt(int32_t value);
    void pushLong(int64_t value);
    void pushRef(Object* reference);
    String* pushStringConstant(int32_t index);
    // `new` by class id: pushes a header-initialised object of a class that has an allocation
    // initialiser (no constructor has run), or null for any other id or an exhausted heap.
    void newInstance(int32_t classId);
    // The `new`/`dup` idiom: the value twice.
    void pushRefDup(Object* reference);
    void pushIntDup(int32_t value);

    int32_t popInt();
    int64_t popLong();
    Object* popRef();

    // dup_x1 (a b -> b a b), dup_x2 (a b c -> c a b c), dup2 (a b -> a b a b) and
    // dup2_x1 (a b c -> b c a b c). The values move; the tags stay where they were, and only
    // the duplicated top slots copy their tags onto the new slots.
    void dupX1();
    void dupX2();
    void dup2();
    void dup2X1();

    // Integer AND of the two top ints; the lower slot keeps its tag.
    void iand();
    // Sum of the two top 64-bit values; the lower operand's slots keep their tags.
    void ladd();

    // The value lying depth slots below the top, without popping it: the whole long when that
    // slot is a half of one (its upper half), the reference for a reference slot, else the 32-bit
    // word sign-extended.
    int64_t peek(int32_t depth) const;

    // Drop a call's n argument slots and push its result.
    void popArgsPushRef(Object* result, int32_t n);
    void popArgsPushInt(int32_t result, int32_t n);
    void popBoolean(int8_t* out);

    // putfield: the value on top, the object below it. A null object logs NullPointer and
    // stores nothing; both slots are popped either way. Int and float fields take 32 bits,
    // reference fields a whole slot, boolean fields 1 or 0.
    template<typename T>
    void putField(int32_t T::*field)
    {
        int32_t value = popInt();
        if (T* object = popReceiver<T>())
            object->*field = value;
    }
    template<typename T>
    void putField(float T::*field)
    {
        int32_t bits = popInt();
        if (T* object = popReceiver<T>())
            object->*field = std::bit_cast<float>(bits);
    }
    template<typename T, typename R>
    void putFieldRef(R* T::*field)
    {
        Object* value = popRef();
        if (T* object = popReceiver<T>())
            object->*field = static_cast<R*>(value);
    }
    template<typename T>
    void putFieldBoolean(int8_t T::*field)
    {
        int32_t value = popInt();
        if (T* object = popReceiver<T>())
            object->*field = value != 0 ? 1 : 0;
    }

    // The branch conditions of if_icmp and if_acmp: pop two slots and compare the lower
    // ("first") with the upper ("second"). Orderings compare signed ints; equality compares
    // whole slots, so it serves references too.
    int32_t testGe();
    int32_t testLe();
    int32_t testLt();
    int32_t testEq();
    int32_t testNe();

    void lcmp();
    // An unordered pair (a NaN) pushes -1.
    void fcmpl();

    // Element access: pop the index and the array (and for stores first the value). A null
    // array logs NullPointer and yields 0 or null; an index outside the array raises
    // ArrayIndexOutOfBoundsException as the pending exception and touches nothing. An array
    // of the wrong kind for the access is logged and treated like a null one.
    void loadRefElement();
    void loadIntElement();   // int[] and float[]
    void loadShortElement();
    void loadByteElement();  // byte[] and boolean[]
    void loadCharElement();
    void storeRefElement();
    void storeIntElement();  // int[] and float[]
    void storeCharElement(); // char[] and short[]
    void storeByteElement(); // byte[] and boolean[]
    void storeWideElement(); // long[] and double[]
    void arrayLength();

    // multianewarray: pops `dims` counts (the innermost on top) and pushes the new outer array.
    void multiANewArray(const char* descriptor, int32_t dims);
    // Fills `array` for the descriptor after its first '[' and the remaining counts: with more
    // than one count left every element becomes a new ObjectArray of the next count, filled the
    // same way; with one left, a new array of the leaf type. Defined with the array allocators.
    static void fillMultiArray(ObjectArray* array, const char* descriptor, const int32_t* counts, size_t remaining);
    void instanceOf(int32_t classId);
    // The reference on top stays; a failed cast is only logged.
    void checkCast(int32_t classId);
    void athrow();

    // "OperandStack dump:" and one line per slot, top first.
    void dump() const;

private:
    bool canPush(int32_t slots) const;
    bool canPop(int32_t slots) const;
    void pushSlot(uint64_t value, uint8_t tag);
    uint64_t popSlot();
    // Pops the object of a field access and checks it for null.
    template<typename T>
    T* popReceiver()
    {
        Object* object = popRef();
        if (!tolv::nullCheck(object))
            return nullptr;
        return static_cast<T*>(object);
    }
    // Pops index and array for an element access of one of the given class ids; null when the
    // access must be skipped (null array, wrong kind or bad index).
    Array* popElementTarget(int32_t& index, int32_t classId, int32_t otherClassId = -1);
    // The operands of a two-slot comparison, popped.
    void popPair(uint64_t& first, uint64_t& second);

    uint64_t* m_valueBase = nullptr;
    uint64_t* m_valueTop = nullptr;
    uint8_t* m_tagBase = nullptr;
    uint8_t* m_tagTop = nullptr;
    int32_t m_capacity = 0;
};

// An operand stack whose areas are part of the object itself, for a local of a native frame.
template<int32_t Depth>
class OperandStackFrame : public OperandStack {
public:
    OperandStackFrame() { init(m_values, m_tags, Depth); }
    OperandStackFrame(const OperandStackFrame&) = delete;
    OperandStackFrame& operator=(const OperandStackFrame&) = delete;

private:
    alignas(8) uint64_t m_values[Depth] {};
    uint8_t m_tags[Depth] {};
};
