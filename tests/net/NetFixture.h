#pragma once
// A fresh runtime per test with the network's opener installed, loopback-only settings (no
// proxy, short waits) and helpers for Strings and pending exceptions.

#include "tests/net/LoopbackServer.h"
#include "tests/runtime/RuntimeFixture.h"

#include "net/ConnectorNatives.h"
#include "runtime/Exceptions.h"
#include "runtime/Throwable.h"
#include "wince/NetworkSettings.h"

namespace net_test {

inline wince::NetworkSettings loopbackSettings()
{
    wince::NetworkSettings settings;
    settings.proxyMode = wince::ProxyMode::None;
    settings.connectTimeoutMs = 1000;
    settings.transferTimeoutMs = 1000;
    return settings;
}

inline String* text(std::u16string_view units)
{
    return tolv::newString(units);
}

inline std::u16string textOf(String* s)
{
    return s ? s->toU16String() : u"(null)";
}

// The class id of the pending exception (0 when none), which is cleared.
inline int32_t takePending()
{
    java_lang_Throwable* pending = tolv::exceptionPending();
    tolv::clearPendingException();
    return pending ? pending->classId : 0;
}

}

class NetTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        net::installConnector();
    }

    wince::ScopedNetworkSettings m_settings { net_test::loopbackSettings() };
};
