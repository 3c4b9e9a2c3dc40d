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
//
// The scripted runs of the game keep the mode to the first frames of each state and of what each
// input starts (QM_GC_TORTURE_WINDOW, set by GcTortureOn.cpp; app/ScriptedRun.cpp): the frames
// after those repeat the same allocations. The play-throughs that are to follow every frame of a
// path once under the whole mode (the boot and the front end's loads, each track's level load and
// race, the race against riders, a career race's results and unlock pages, the reload after a
// race, damaged data) start their program inside a WithWholeGcTorture scope.

#include <cstdlib>
#include <string>

namespace test_support {

// Sets an environment variable for a scope, and puts back what it was.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value)
        : m_name(name)
    {
        if (const char* was = std::getenv(name)) {
            m_had = true;
            m_value = was;
        }
        setenv(name, value, 1);
    }
    ~ScopedVariable()
    {
        if (m_had)
            setenv(m_name, m_value.c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    bool m_had = false;
    std::string m_value;
};

// Within its scope the programs a test starts keep the torture mode, when the build has it, on
// every frame.
class WithWholeGcTorture {
public:
    WithWholeGcTorture()
        : m_window("QM_GC_TORTURE_WINDOW", "0")
    {
    }

private:
    ScopedVariable m_window;
};

// Within its scope the programs a test starts run without the torture mode.
class WithoutGcTorture {
public:
    WithoutGcTorture()
        : m_torture("QM_GC_TORTURE", "0")
    {
    }

private:
    ScopedVariable m_torture;
};

// Whether the programs a test starts now run under the torture mode.
inline bool gcTortureOn()
{
    const char* value = std::getenv("QM_GC_TORTURE");
    return value && *value && std::string(value) != "0";
}

}
