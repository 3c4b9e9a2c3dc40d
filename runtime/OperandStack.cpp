/*
 * Implements a bytecode operand stack as two parallel caller-supplied areas: a 64-bit value per
 * slot and a one-byte tag marking it as a plain value, one half of a long or double, or a non-null
 * reference. Every push and pop first checks room or depth with canPush or canPop, which log and
 * print the stack trace on failure; the push is then dropped or the pop yields 0. Ints are stored
 * zero-extended and read back from their low 32 bits, while a long takes two slots with the low
 * half below the high half. The array, cast and throw operations pop operands in Java order and
 * leave null, cast, index and exception handling to the runtime's nullCheck, checkCast, checkIndex
 * and raiseException.
 */
#include "runtime/OperandStack.h"

#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/JavaMath.h"
#include "runtime/Log.h"
#include "runtime/MemoryManager.h"
#include "runtime/Runtime.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

#include <array>
#include <cinttypes>
#include <cstring>
#include <utility>

namespace {

// Upper bound on multiANewArray's dimensions; it sizes both the builder table and the counts
// buffer.
constexpr int32_t kMaxDimensions = 10;

// Zero-extends, so -1 becomes 0x00000000FFFFFFFF; equal ints therefore always give equal slots,
// which lets testEq compare whole slots.
uint64_t intSlot(int32_t value)
{
    return static_cast<uint32_t>(value);
}

uint64_t refSlot(Object* reference)
{
    return reinterpret_cast<uintptr_t>(reference);
}

void reportUnderflow()
{
    tolv::log("OperandStack underflow");
    tolv::printStackTrace();
}

void reportOverflow()
{
    tolv::log("OperandStack overflow");
    tolv::printStackTrace();
}

// newMultiArray takes its counts as an initializer list; this table expands a count array of
// each length into one.
template<size_t... I>
ObjectArray* multiArrayOf(const char* descriptor, const int32_t* counts, std::index_sequence<I...>)
{
    return tolv::newMultiArray(descriptor, { counts[I]... });
}

// One captureless lambda per dimension count, each converting to a plain function pointer; entry N
// expands counts[0..N], so entry dims-1 passes exactly dims counts.
template<size_t... N>
constexpr auto multiArrayTable(std::index_sequence<N...>)
{
    using Builder = ObjectArray* (*)(const char*, const int32_t*);
    return std::array<Builder, sizeof...(N)> { [](const char* descriptor, const int32_t* counts) {
        return multiArrayOf(descriptor, counts, std::make_index_sequence<N + 1> {});
    }... };
}

constexpr auto kMultiArrayBuilders = multiArrayTable(std::make_index_sequence<kMaxDimensions> {});

// Stops at the first character that is not '[', so the descriptor must end in some other
// character, such as its terminator.
int32_t leadingBrackets(const char* descriptor)
{
    int32_t n = 0;
    while (descriptor[n] == '[')
        ++n;
    return n;
}

// Whether a slot tagged as a reference really holds an object this listing may read: tags are
// not rotated by the dup forms, so a reference tag can sit on a primitive.
const char* nameOfListedObject(uint64_t value)
{
    tolv::Runtime* runtime = tolv::Runtime::current();
    auto* candidate = reinterpret_cast<const void*>(static_cast<uintptr_t>(value));
    // findUsedBody returns the candidate only when it is the exact start of a used block of the
    // objects heap, and every such block is a registered object, so only then is classId read.
    if (!runtime || runtime->objectsHeap().findUsedBody(candidate) != candidate)
        return "?";
    Class* record = StaticClass::classById(static_cast<const Object*>(candidate)->classId);
    return record ? record->name() : "?";
}

}

void OperandStack::init(uint64_t* valueArea, uint8_t* tagArea, int32_t capacity)
{
    m_valueBase = m_valueTop = valueArea;
    m_tagBase = m_tagTop = tagArea;
    // A negative capacity becomes 0, so every later push reports overflow.
    m_capacity = capacity > 0 ? capacity : 0;
}

bool OperandStack::canPush(int32_t slots) const
{
    if (size() + slots <= m_capacity)
        return true;
    reportOverflow();
    return false;
}

bool OperandStack::canPop(int32_t slots) const
{
    if (size() >= slots)
        return true;
    reportUnderflow();
    return false;
}

uint64_t OperandStack::slotAt(int32_t depth) const
{
    // Out of range gives 0 without a report, unlike peek.
    if (depth < 0 || depth >= size())
        return 0;
    return m_valueTop[-1 - depth];
}

uint8_t OperandStack::tagAt(int32_t depth) const
{
    if (depth < 0 || depth >= size())
        return kTagValue;
    return m_tagTop[-1 - depth];
}

void OperandStack::pushSlot(uint64_t value, uint8_t tag)
{
    if (!canPush(1))
        return;
    *m_valueTop++ = value;
    *m_tagTop++ = tag;
}

uint64_t OperandStack::popSlot()
{
    // On underflow nothing moves and 0 comes back, which popInt reads as 0 and popRef as null.
    if (!canPop(1))
        return 0;
    --m_tagTop;
    return *--m_valueTop;
}

void OperandStack::pushInt(int32_t value)
{
    pushSlot(intSlot(value), kTagValue);
}

void OperandStack::pushLong(int64_t value)
{
    // Both slots are checked first so a nearly full stack never receives half a long. The low word
    // goes below the high one: 0x0000000100000002 pushes 2, then 1 on top, both tagged wide.
    if (!canPush(2))
        return;
    auto bits = static_cast<uint64_t>(value);
    pushSlot(bits & 0xFFFFFFFFu, kTagWide);
    pushSlot(bits >> 32, kTagWide);
}

void OperandStack::pushRef(Object* reference)
{
    // Null is tagged as a plain value, so only non-null slots carry kTagReference.
    pushSlot(refSlot(reference), reference ? kTagReference : kTagValue);
}

String* OperandStack::pushStringConstant(int32_t index)
{
    String* constant = StaticClass::stringConstant(index);
    pushRef(constant);
    return constant;
}

void OperandStack::pushRefDup(Object* reference)
{
    // Checked up front so either both copies go on or neither does.
    if (!canPush(2))
        return;
    pushRef(reference);
    pushRef(reference);
}

void OperandStack::pushIntDup(int32_t value)
{
    if (!canPush(2))
        return;
    pushInt(value);
    pushInt(value);
}

int32_t OperandStack::popInt()
{
    return static_cast<int32_t>(static_cast<uint32_t>(popSlot()));
}

int64_t OperandStack::popLong()
{
    if (!canPop(2))
        return 0;
    // The high half is on top, so it comes off first; each half is masked to 32 bits before they
    // are joined.
    uint64_t high = popSlot() & 0xFFFFFFFFu;
    uint64_t low = popSlot() & 0xFFFFFFFFu;
    return static_cast<int64_t>(high << 32 | low);
}

Object* OperandStack::popRef()
{
    return reinterpret_cast<Object*>(static_cast<uintptr_t>(popSlot()));
}

void OperandStack::dupX1()
{
    // ... a b becomes ... b a b. Only the values rotate; the tag area keeps its order, and the
    // pushed copy takes the tag at the old top, which is b's.
    if (!canPop(2) || !canPush(1))
        return;
    uint64_t* v = m_valueTop;
    uint64_t a = v[-2], b = v[-1];
    v[-2] = b;
    v[-1] = a;
    pushSlot(b, m_tagTop[-1]);
}

void OperandStack::dupX2()
{
    // ... a b c becomes ... c a b c, with tags handled as in dupX1.
    if (!canPop(3) || !canPush(1))
        return;
    uint64_t* v = m_valueTop;
    uint64_t a = v[-3], b = v[-2], c = v[-1];
    v[-3] = c;
    v[-2] = a;
    v[-1] = b;
    pushSlot(c, m_tagTop[-1]);
}

void OperandStack::dup2()
{
    // ... a b becomes ... a b a b, each copy carrying its own tag.
    if (!canPop(2) || !canPush(2))
        return;
    uint64_t a = m_valueTop[-2], b = m_valueTop[-1];
    uint8_t tagA = m_tagTop[-2], tagB = m_tagTop[-1];
    pushSlot(a, tagA);
    pushSlot(b, tagB);
}

void OperandStack::dup2X1()
{
    // ... a b c becomes ... b c a b c; the values rotate in place while the two pushed copies take
    // b's and c's tags.
    if (!canPop(3) || !canPush(2))
        return;
    uint64_t* v = m_valueTop;
    uint64_t a = v[-3], b = v[-2], c = v[-1];
    uint8_t tagB = m_tagTop[-2], tagC = m_tagTop[-1];
    v[-3] = b;
    v[-2] = c;
    v[-1] = a;
    pushSlot(b, tagB);
    pushSlot(c, tagC);
}

void OperandStack::iand()
{
    if (!canPop(2))
        return;
    // The second operand comes off; the first stays in its slot and receives the result, masked
    // back to a zero-extended int.
    uint64_t second = popSlot();
    m_valueTop[-1] = (m_valueTop[-1] & second) & 0xFFFFFFFFu;
}

void OperandStack::ladd()
{
    // Two longs take four slots. The second is popped whole; the first is read and rewritten in
    // place, keeping its wide tags. Unsigned addition wraps: low 0xFFFFFFFF, high 0 plus 1 gives
    // low 0, high 1.
    if (!canPop(4))
        return;
    int64_t second = popLong();
    uint64_t first = (m_valueTop[-1] & 0xFFFFFFFFu) << 32 | (m_valueTop[-2] & 0xFFFFFFFFu);
    uint64_t sum = first + static_cast<uint64_t>(second);
    m_valueTop[-2] = sum & 0xFFFFFFFFu;
    m_valueTop[-1] = sum >> 32;
}

int64_t OperandStack::peek(int32_t depth) const
{
    if (depth < 0 || depth >= size()) {
        reportUnderflow();
        return 0;
    }
    int32_t slot = size() - 1 - depth;
    uint64_t value = m_valueBase[slot];
    switch (m_tagBase[slot]) {
    // A wide slot is taken as the high half with the low half beneath it, so depth should name the
    // upper half of a long; a wide slot at the base has no lower half and reports underflow.
    case kTagWide:
        if (slot == 0) {
            reportUnderflow();
            return 0;
        }
        return static_cast<int64_t>((value & 0xFFFFFFFFu) << 32 | (m_valueBase[slot - 1] & 0xFFFFFFFFu));
    case kTagReference:
        // References come back as their full address; plain values are sign-extended from their
        // low 32 bits.
        return static_cast<int64_t>(value);
    default:
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    }
}

void OperandStack::popArgsPushRef(Object* result, int32_t n)
{
    // Drops n argument slots and pushes the result in their place; n of 0 only pushes. A negative
    // n or too few slots leaves the stack untouched.
    if (n < 0 || !canPop(n))
        return;
    m_valueTop -= n;
    m_tagTop -= n;
    pushRef(result);
}

void OperandStack::popArgsPushInt(int32_t result, int32_t n)
{
    if (n < 0 || !canPop(n))
        return;
    m_valueTop -= n;
    m_tagTop -= n;
    pushInt(result);
}

void OperandStack::popBoolean(int8_t* out)
{
    // Any non-zero int is stored as 1; the target is written only when nullCheck passes.
    int32_t value = popInt();
    if (tolv::nullCheck(out))
        *out = value != 0 ? 1 : 0;
}

void OperandStack::popPair(uint64_t& first, uint64_t& second)
{
    // The second operand is on top, so it is popped first.
    second = popSlot();
    first = popSlot();
}

int32_t OperandStack::testGe()
{
    uint64_t first, second;
    popPair(first, second);
    // The relational tests compare the low 32 bits as signed ints, while testEq and testNe compare
    // whole slots, which also covers references.
    return static_cast<int32_t>(first) >= static_cast<int32_t>(second) ? 1 : 0;
}

int32_t OperandStack::testLe()
{
    uint64_t first, second;
    popPair(first, second);
    return static_cast<int32_t>(first) <= static_cast<int32_t>(second) ? 1 : 0;
}

int32_t OperandStack::testLt()
{
    uint64_t first, second;
    popPair(first, second);
    return static_cast<int32_t>(first) < static_cast<int32_t>(second) ? 1 : 0;
}

int32_t OperandStack::testEq()
{
    uint64_t first, second;
    popPair(first, second);
    return first == second ? 1 : 0;
}

int32_t OperandStack::testNe()
{
    uint64_t first, second;
    popPair(first, second);
    return first != second ? 1 : 0;
}

void OperandStack::lcmp()
{
    int64_t second = popLong();
    int64_t first = popLong();
    pushInt(tolv::lcmp(first, second));
}

void OperandStack::fcmpl()
{
    // The float travels as its raw bits in an int slot; bit_cast restores it without numeric
    // conversion.
    float second = std::bit_cast<float>(popInt());
    float first = std::bit_cast<float>(popInt());
    pushInt(tolv::fcmpl(first, second));
}

Array* OperandStack::popElementTarget(int32_t& index, int32_t classId, int32_t otherClassId)
{
    // The index lies above the array reference, so it comes off first; a store's value, above
    // both, is popped by the caller beforehand.
    index = popInt();
    Object* object = popRef();
    // A null array, or one of neither accepted class, goes through nullCheck or checkCast and
    // yields null, so the caller neither reads nor writes; an index checkIndex rejects also yields
    // null.
    if (!tolv::nullCheck(object))
        return nullptr;
    if (object->classId != classId && object->classId != otherClassId) {
        tolv::checkCast(object, classId);
        return nullptr;
    }
    auto* array = static_cast<Array*>(object);
    return array->checkIndex(index) ? array : nullptr;
}

void OperandStack::loadRefElement()
{
    int32_t index;
    auto* array = static_cast<ObjectArray*>(popElementTarget(index, ObjectArray::kClassId));
    pushRef(array ? array->elements()[index] : nullptr);
}

void OperandStack::loadIntElement()
{
    int32_t index;
    // Int and float arrays share 4-byte elements; memcpy moves the bits without reading the body
    // through the wrong type.
    Array* array = popElementTarget(index, IntArray::kClassId, FloatArray::kClassId);
    int32_t value = 0;
    if (array)
        std::memcpy(&value, static_cast<const uint8_t*>(array->data) + static_cast<size_t>(index) * 4, 4);
    pushInt(value);
}

void OperandStack::loadShortElement()
{
    int32_t index;
    auto* array = static_cast<ShortArray*>(popElementTarget(index, ShortArray::kClassId));
    pushInt(array ? array->elements()[index] : 0);
}

void OperandStack::loadByteElement()
{
    int32_t index;
    Array* array = popElementTarget(index, ByteArray::kClassId, BoolArray::kClassId);
    // Byte and boolean arrays share 1-byte elements, read signed: 0xFF pushes -1.
    pushInt(array ? static_cast<const int8_t*>(array->data)[index] : 0);
}

void OperandStack::loadCharElement()
{
    int32_t index;
    auto* array = static_cast<CharArray*>(popElementTarget(index, CharArray::kClassId));
    pushInt(array ? array->elements()[index] : 0);
}

void OperandStack::storeRefElement()
{
    // The value is above index and array, so it is popped before popElementTarget runs.
    Object* value = popRef();
    int32_t index;
    if (auto* array = static_cast<ObjectArray*>(popElementTarget(index, ObjectArray::kClassId)))
        array->elements()[index] = value;
}

void OperandStack::storeIntElement()
{
    int32_t value = popInt();
    int32_t index;
    if (Array* array = popElementTarget(index, IntArray::kClassId, FloatArray::kClassId))
        std::memcpy(static_cast<uint8_t*>(array->data) + static_cast<size_t>(index) * 4, &value, 4);
}

void OperandStack::storeCharElement()
{
    int32_t value = popInt();
    int32_t index;
    // Char and short arrays both hold 16-bit elements; the int is truncated, so 0x12345 stores
    // 0x2345.
    if (Array* array = popElementTarget(index, CharArray::kClassId, ShortArray::kClassId))
        static_cast<uint16_t*>(array->data)[index] = static_cast<uint16_t>(value);
}

void OperandStack::storeByteElement()
{
    int32_t value = popInt();
    int32_t index;
    if (Array* array = popElementTarget(index, ByteArray::kClassId, BoolArray::kClassId))
        static_cast<int8_t*>(array->data)[index] = tolv::i2b(value);
}

void OperandStack::storeWideElement()
{
    // A long or double is popped as one 64-bit value and its 8 bytes are copied into place
    // unchanged.
    int64_t value = popLong();
    int32_t index;
    if (Array* array = popElementTarget(index, Long64Array::kClassId, DoubleArray::kClassId))
        std::memcpy(static_cast<uint8_t*>(array->data) + static_cast<size_t>(index) * 8, &value, 8);
}

void OperandStack::arrayLength()
{
    Object* object = popRef();
    if (!tolv::nullCheck(object)) {
        pushInt(0);
        return;
    }
    // Array classes are taken as the contiguous id range ObjectArray to DoubleArray; anything else
    // fails a cast to ObjectArray, and 0 is still pushed so the stack keeps its shape.
    if (object->classId < ObjectArray::kClassId || object->classId > DoubleArray::kClassId) {
        tolv::checkCast(object, ObjectArray::kClassId);
        pushInt(0);
        return;
    }
    pushInt(static_cast<Array*>(object)->length);
}

void OperandStack::multiANewArray(const char* descriptor, int32_t dims)
{
    // A bad request pops as many counts as are present, up to dims, and pushes null in their
    // place; with dims below 1 there is nothing to drop and null is only pushed.
    if (dims < 1 || dims > kMaxDimensions || !descriptor || leadingBrackets(descriptor) < dims) {
        tolv::log("multiANewArray: %d dimensions for %s", dims, descriptor ? descriptor : "(null)");
        if (dims > 0)
            popArgsPushRef(nullptr, dims < size() ? dims : size());
        else
            pushRef(nullptr);
        return;
    }
    int32_t counts[kMaxDimensions];
    // Counts come off last dimension first: for dims 2 with ... 3 4 on the stack, counts becomes
    // {3, 4}.
    for (int32_t i = dims; i-- > 0;)
        counts[i] = popInt();
    pushRef(kMultiArrayBuilders[static_cast<size_t>(dims - 1)](descriptor, counts));
}

void OperandStack::newInstance(int32_t classId)
{
    pushRef(tolv::newInstanceById(classId));
}

void OperandStack::instanceOf(int32_t classId)
{
    Object* object = popRef();
    pushInt(tolv::instanceOf(object, classId) ? 1 : 0);
}

void OperandStack::checkCast(int32_t classId)
{
    if (!canPop(1))
        return;
    // The reference is checked where it lies, not popped, so the stack is left as it was.
    tolv::checkCast(reinterpret_cast<Object*>(static_cast<uintptr_t>(m_valueTop[-1])), classId);
}

void OperandStack::athrow()
{
    Object* object = popRef();
    // Only a non-null Throwable is raised; any other operand is left to nullCheck or checkCast and
    // stays popped.
    if (!tolv::nullCheck(object) || !tolv::checkCast(object, java_lang_Throwable::kClassId))
        return;
    tolv::raiseException(static_cast<java_lang_Throwable*>(object));
}

void OperandStack::dump() const
{
    tolv::log("OperandStack dump:");
    // Each line shows where the slot lies in the frame, so a listing can be matched against a
    // stack scan; what it holds shows only as the class of a referenced object.
    for (int32_t depth = 0; depth < size(); ++depth) {
        // Depth 0 prints as -1, the top slot, and the address printed is the slot's own, not its
        // contents.
        int32_t slot = size() - 1 - depth;
        uint64_t value = m_valueBase[slot];
        const char* name = m_tagBase[slot] == kTagReference && value ? nameOfListedObject(value) : "?";
        tolv::log("\t%d value=0x%" PRIxPTR " class=%s", -1 - depth, reinterpret_cast<uintptr_t>(&m_valueBase[slot]), name);
    }
}
