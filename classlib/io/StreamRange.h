#pragma once
// The (offset, length) checks every stream method that touches a caller's array makes before it
// reads or writes anything. Arithmetic is 64-bit, so offset + length cannot wrap.

#include <cstdint>

class ByteArray;

namespace tolv {

// True when b is non-null and [off, off + len) lies inside it. A null array logs NullPointer; a
// bad range raises exceptionClassId (IndexOutOfBoundsException unless the caller says otherwise)
// as the pending exception. Either way nothing has been touched.
bool checkStreamRange(ByteArray* b, int32_t off, int32_t len, int32_t exceptionClassId);
bool checkStreamRange(ByteArray* b, int32_t off, int32_t len);

}
