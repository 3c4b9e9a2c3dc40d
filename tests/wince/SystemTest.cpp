/*
 * Checks the emulated system queries. These cover the language id taken from locale names and from
 * the locale variables, and memory figures capped to fit a Java int or fixed for a scope. They
 * also cover the platform type string, a library loader that loads nothing, the stored waveOut
 * volume word, a tick count on the injected clock that wraps in 32 bits, and per-thread ids and
 * last errors.
 */
#include "wince/Clock.h"
#include "wince/Kernel.h"
#include "wince/System.h"
#include "wince/WaveOut.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace wince::test {

TEST(SystemTest, LocaleNamesGiveTheLanguagesTheProgramHasTextsFor)
{
    struct Case {
        const char* locale;
        LANGID id;
    } const cases[] = {
        { "cs_CZ.UTF-8", 0x0405 }, { "de_DE.UTF-8", 0x0407 }, { "DE_at", 0x0407 }, { "es", 0x040A }, { "fr_CA@euro", 0x040C },
        { "pt_BR", 0x0416 }, { "en_GB.UTF-8", 0x0409 }, { "it_IT", 0x0409 }, { "C", 0x0409 }, { "POSIX", 0x0409 },
        { "", 0x0409 }, { "desktop", 0x0409 }, { "frisian", 0x0409 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(languageOfLocale(c.locale), c.id);
    }
    EXPECT_EQ(PRIMARYLANGID(languageOfLocale("de")), LANG_GERMAN);
}

// Saves LC_ALL, LC_MESSAGES and LANG on construction and restores or unsets each one on
// destruction, so the cases do not leak into other tests.
class LocaleEnvironment {
public:
    LocaleEnvironment()
    {
        for (const char* name : names)
            m_saved.push_back(std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
    }
    ~LocaleEnvironment()
    {
        for (size_t i = 0; i < m_saved.size(); ++i)
            set(names[i], m_saved[i] ? m_saved[i]->c_str() : nullptr);
    }
    static void set(const char* name, const char* value)
    {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    static constexpr const char* names[] = { "LC_ALL", "LC_MESSAGES", "LANG" };

private:
    std::vector<std::optional<std::string>> m_saved;
};

TEST(SystemTest, TheUserLanguageFollowsTheLocaleVariablesInOrder)
{
    LocaleEnvironment restore;
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        LANGID id;
    } const cases[] = {
        { "fr_FR", "pt_PT", "de_DE", 0x040C },
        { "", "pt_PT", "de_DE", 0x0416 },
        { nullptr, nullptr, "de_DE", 0x0407 },
        { nullptr, "", "es_ES", 0x040A },
        { nullptr, nullptr, nullptr, 0x0409 },
    };
    for (const Case& c : cases) {
        LocaleEnvironment::set("LC_ALL", c.all);
        LocaleEnvironment::set("LC_MESSAGES", c.messages);
        LocaleEnvironment::set("LANG", c.lang);
        EXPECT_EQ(GetUserDefaultUILanguage(), c.id);
    }
}

TEST(SystemTest, MemoryFiguresArePlausibleAndFitAJavaInt)
{
    MEMORYSTATUS status;
    GlobalMemoryStatus(&status);
    EXPECT_EQ(status.dwLength, sizeof(MEMORYSTATUS));
    EXPECT_GT(status.dwTotalPhys, 0u);
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
    // The cap keeps the figure within a signed 32-bit int.
    EXPECT_LE(status.dwTotalPhys, 0x7FFFFFFFu);
    EXPECT_LE(status.dwMemoryLoad, 100u);
}

TEST(SystemTest, FixedMemoryFiguresHoldForTheirScope)
{
    MEMORYSTATUS host;
    GlobalMemoryStatus(&host);
    MEMORYSTATUS figures {};
    // These are 64 MiB and 20 MiB. dwLength is left zero here, yet GlobalMemoryStatus still fills
    // it in.
    figures.dwTotalPhys = 64u << 20;
    figures.dwAvailPhys = 20u << 20;
    {
        ScopedMemoryStatus fixed(figures);
        MEMORYSTATUS status;
        GlobalMemoryStatus(&status);
        EXPECT_EQ(status.dwLength, sizeof(MEMORYSTATUS));
        EXPECT_EQ(status.dwTotalPhys, 64u << 20);
        EXPECT_EQ(status.dwAvailPhys, 20u << 20);
    }
    MEMORYSTATUS after;
    GlobalMemoryStatus(&after);
    EXPECT_EQ(after.dwTotalPhys, host.dwTotalPhys) << "the host's figures again";
}

TEST(SystemTest, ThePlatformTypeIsLinux)
{
    char16_t buffer[40];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // The size is in bytes, so 40 char16_t are 80. The tiny buffer's 3 characters cannot hold
    // "Linux" and its terminator, so the call fails and writes nothing.
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof buffer, buffer, 0));
    EXPECT_EQ(std::u16string(buffer), u"Linux");
    char16_t tiny[3] = { u'#', u'#', u'#' };
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof tiny, tiny, 0));
    EXPECT_EQ(tiny[0], u'#');
}

TEST(SystemTest, NoDeviceLibraryCanBeLoaded)
{
    // Every load fails with ERROR_MOD_NOT_FOUND, and no procedure can be looked up without a
    // module.
    EXPECT_EQ(LoadLibraryW(u"ddraw.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(GetProcAddressW(nullptr, u"DirectDrawCreate"), nullptr);
}

TEST(SystemTest, TheVolumeWordIsStoredAsSet)
{
    DWORD volume = 0;
    ASSERT_EQ(waveOutGetVolume(nullptr, &volume), MMSYSERR_NOERROR);
    // The volume starts at full, 0xFFFFFFFF.
    EXPECT_EQ(volume, 0xFFFFFFFFu);
    EXPECT_EQ(waveOutSetVolume(nullptr, 0x19992666), MMSYSERR_NOERROR);
    waveOutGetVolume(nullptr, &volume);
    EXPECT_EQ(volume, 0x19992666u);
    EXPECT_EQ(waveOutGetVolume(nullptr, nullptr), MMSYSERR_INVALPARAM);
    // Setting full volume again leaves the stored word at its default for later tests.
    waveOutSetVolume(nullptr, 0xFFFFFFFF);
}

TEST(SystemTest, TickAndSleepRunOnTheInjectedClock)
{
    // 0xFFFFFF00 + 0x200 is 0x1_0000_0100, which wraps to 0x100 in 32 bits.
    VirtualClock clock(0xFFFFFF00u, 0, true);
    ScopedClock scoped(clock);
    EXPECT_EQ(GetTickCount(), 0xFFFFFF00u);
    Sleep(0x200);
    EXPECT_EQ(GetTickCount(), 0x100u); // wraps like the device's tick
}

TEST(SystemTest, EachThreadHasItsOwnIdAndLastError)
{
    DWORD mine = GetCurrentThreadId();
    EXPECT_EQ(GetCurrentThreadId(), mine);
    // A new thread starts at ERROR_SUCCESS whatever this thread set, and this thread keeps its 5.
    SetLastError(5);
    DWORD theirs = 0, theirError = 1;
    std::thread([&] {
        theirs = GetCurrentThreadId();
        theirError = GetLastError();
    }).join();
    EXPECT_NE(theirs, mine);
    EXPECT_NE(theirs, 0u);
    EXPECT_EQ(theirError, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), 5u);
}

}
