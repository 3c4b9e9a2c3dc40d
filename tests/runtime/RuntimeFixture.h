#pragma once
// A fresh runtime per test: small heaps, a virtual clock, an in-memory string pool.

#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"
#include "wince/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

// Installs a pool of the given texts (index = constant number) as the runtime's constants.
inline void installPool(const std::vector<std::u16string>& texts)
{
    StaticClass::setPoolLoader([texts] {
        ObjectArray* pool = ObjectArray::create(static_cast<int32_t>(texts.size()));
        if (!pool)
            return false;
        StaticClass::setPool(pool);
        for (size_t i = 0; i < texts.size(); ++i) {
            String* text = tolv::newString(std::u16string_view(texts[i]));
            if (!text)
                return false;
            text->collectable = 0;
            pool->set(static_cast<int32_t>(i), text);
        }
        return true;
    });
}

// A pool of 387 constants "c0".."c386" with constant 26 empty, 370 the index message prefix,
// and the texts Float.toString (374) and Boolean.toString (380, 381) return.
inline std::vector<std::u16string> defaultPoolTexts()
{
    std::vector<std::u16string> texts;
    for (int i = 0; i < tolv::sc::kMinimumPoolSize; ++i) {
        std::string t = "c" + std::to_string(i);
        texts.emplace_back(t.begin(), t.end());
    }
    texts[tolv::sc::kEmptyText] = u"";
    texts[tolv::sc::kIndexMessage] = u"Array index out of range: ";
    texts[tolv::sc::kFloatText] = u"0.0";
    texts[tolv::sc::kTrueText] = u"true";
    texts[tolv::sc::kFalseText] = u"false";
    return texts;
}

}

class RuntimeTest : public ::testing::Test {
protected:
    virtual tolv::RuntimeConfig config()
    {
        tolv::RuntimeConfig c;
        c.objectsHeapSize = 1 << 20;
        c.movableHeapSize = 1 << 20;
        return c;
    }

    void SetUp() override
    {
        wince::setClock(&m_clock);
        testing_support::installPool(testing_support::defaultPoolTexts());
        m_runtime = tolv::Runtime::create(config());
        ASSERT_NE(m_runtime, nullptr);
    }

    void TearDown() override
    {
        // An exception left pending fails the test that left it. It is cleared here either way:
        // the pointer is per thread and outlives the runtime, so the next test of the process
        // would find a freed object pending.
        if (java_lang_Throwable* pending = tolv::exceptionPending()) {
            if (m_runtime)
                ADD_FAILURE() << "the test ends with an exception of class " << pending->classId << " pending";
            else
                ADD_FAILURE() << "the test ends with an exception pending";
            tolv::clearPendingException();
        }
        if (m_runtime)
            m_runtime->close();
        StaticClass::setPoolLoader(nullptr);
        wince::setClock(nullptr);
    }

    ObjectManager& objects() { return m_runtime->objects(); }

    wince::VirtualClock m_clock { 100000, 1'700'000'000'000, true };
    tolv::Runtime* m_runtime = nullptr;
};
