#pragma once
// The torture mode of the tests' programs: in a build configured with QM_GC_TORTURE_TESTS
// (CI's sanitizer build), GcTortureOn.cpp sets QM_GC_TORTURE=1 for the test program and the
// programs it starts, so their collector collects and compacts before every allocation.
//
// A missed root shows where the program allocates: the boot, a screen's first paint, a load,
// the first seconds of a race, the results. A play-through that only rides such a path again
// (another ride of the same race, a fresh save record made by booting and leaving) repeats what
// the first one caught, at many times its cost. Such runs start their program inside a
// WithoutGcTorture scope: without the torture mode, still under the sanitizers. Outside that
// build the scope changes nothing the programs do: the mode is off there anyway.

#include <cstdlib>
#include <string>

namespace test_support {

// Within its scope the programs a test starts run without the torture mode.
class WithoutGcTorture {
public:
    WithoutGcTorture()
    {
        if (const char* value = std::getenv(kVariable)) {
            m_had = true;
            m_value = value;
        }
        setenv(kVariable, "0", 1);
    }
    ~WithoutGcTorture()
    {
        if (m_had)
            setenv(kVariable, m_value.c_str(), 1);
        else
            unsetenv(kVariable);
    }
    WithoutGcTorture(const WithoutGcTorture&) = delete;
    WithoutGcTorture& operator=(const WithoutGcTorture&) = delete;

private:
    static constexpr const char* kVariable = "QM_GC_TORTURE";
    bool m_had = false;
    std::string m_value;
};

// Whether the programs a test starts now run under the torture mode.
inline bool gcTortureOn()
{
    const char* value = std::getenv("QM_GC_TORTURE");
    return value && *value && std::string(value) != "0";
}

}
