#pragma once
// Makes every global operator new of the calling thread fail (throw std::bad_alloc, or give null
// in its nothrow form) while a FailingNew lives, so a test can show that a path survives a C++
// heap that is full. It sets the allocation hook of tests/platform/NewCounter.cpp; other
// threads allocate as usual.

namespace sound_test {

class FailingNew {
public:
    FailingNew();
    ~FailingNew();
    FailingNew(const FailingNew&) = delete;
    FailingNew& operator=(const FailingNew&) = delete;
};

}
