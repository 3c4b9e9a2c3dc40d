/*
 * Holds the single Runtime object created in start-up step 10. Its memory queries go to the
 * Windows CE GlobalMemoryStatus call, and exit and gc do nothing.
 */
#include "classlib/lang/Runtime.h"

#include "runtime/Class.h"
#include "runtime/StaticClass.h"
#include "wince/System.h"

TOLV_REGISTER_CLASS(java_lang_Runtime, 47);

tolv::Static<java_lang_Runtime*> java_lang_Runtime::currentRuntime;

namespace {

// Step 10 of start-up runs java_lang_Runtime, then Entity.
const tolv::StaticInitializerRegistrar s_initializer(10, 0, &java_lang_Runtime::initStatics);

}

void java_lang_Runtime::initStatics()
{
    // Allocated without any init step; the class has no fields of its own.
    currentRuntime = tolv::allocObject<java_lang_Runtime>();
}

java_lang_Runtime* java_lang_Runtime::getRuntime()
{
    return currentRuntime;
}

void java_lang_Runtime::exit(int32_t)
{
}

void java_lang_Runtime::gc()
{
}

int64_t java_lang_Runtime::freeMemory()
{
    wince::MEMORYSTATUS status {};
    wince::GlobalMemoryStatus(&status);
    // The figure is read fresh on every call, so successive calls can differ.
    return static_cast<int64_t>(status.dwAvailPhys);
}

int64_t java_lang_Runtime::totalMemory()
{
    wince::MEMORYSTATUS status {};
    wince::GlobalMemoryStatus(&status);
    return static_cast<int64_t>(status.dwTotalPhys);
}
