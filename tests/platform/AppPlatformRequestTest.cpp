// platformRequest: the question, the answer, the link rules and the browser launch.

#include "AppTestSupport.h"

#include "platform/app/LocalizedMessages.h"
#include "platform/lcdui/MIDlet.h"

#include "runtime/String.h"
#include "wince/Launcher.h"
#include "wince/User.h"
#include "wince/Window.h"

#include <cerrno>
#include <chrono>
#include <thread>

using namespace app_test;
using namespace wince;

namespace {

// The launcher records each opened link; ScopedLauncher installs it for the test and is declared
// after it, so it is built after it and destroyed before it.
class PlatformRequest : public PlatformSession {
protected:
    // Wraps the link in a runtime String and asks the current MIDlet; the result is the value
    // platformRequest returns.
    bool request(std::u16string_view url)
    {
        String* link = tolv::newString(url);
        return application()->midlet()->platformRequest(link);
    }

    RecordingLauncher m_launcher;
    ScopedLauncher m_scopedLauncher { m_launcher };
};

// A runtime thread that asks, as the game's promotion screen does from the game thread.
class Requester final : public Object, public java_lang_Runnable {
public:
    static constexpr int32_t kClassId = 120;
    void* castInterface(int32_t id) override
    {
        // Only the Runnable interface id is answered; any other id gives null.
        return id == java_lang_Runnable::kInterfaceId ? static_cast<java_lang_Runnable*>(this) : nullptr;
    }
    void run() override
    {
        String* link = tolv::newString(std::u16string_view(u"https://example.org/offer"));
        bool launched = javax_microedition_midlet_MIDlet::current->platformRequest(link);
        // s_result stays -1 until run finishes, then holds 1 or 0; the polling loop in the test
        // waits on it.
        s_result = launched ? 1 : 0;
    }
    static inline std::atomic<int> s_result { -1 };
};

// The binding registers Requester under class id 120 when the program starts.
const tolv::ClassRegistrar kRequesterBinding = tolv::ClassRegistrar::forClass<Requester>({ Requester::kClassId });

}

TEST_F(PlatformRequest, NoLaunchesNothingAndBringsTheGameBack)
{
    // The answer is scripted before asking; the passes let the pause for the question end.
    m_backend->scriptAnswer(IDNO);
    EXPECT_FALSE(request(u"https://example.org/"));
    passes();

    ASSERT_EQ(m_backend->questions().size(), 1u);
    const HeadlessBackend::Question q = m_backend->questions()[0];
    EXPECT_EQ(q.text, std::u16string(LocalizedMessages::get(LocalizedMessages::kConnectToInternet)));
    EXPECT_EQ(q.caption, u"Quellmark");
    // One yes/no question with a question icon, the connection text and the caption u"Quellmark".
    EXPECT_EQ(q.type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_TRUE(m_launcher.opened().empty());
    EXPECT_EQ(GetForegroundWindow(), g_hWnd);
    EXPECT_FALSE(application()->isPaused()) << "the pause for the question is over";
}

TEST_F(PlatformRequest, YesHandsTheLinkAsTheOneArgumentAndTheGameMayQuit)
{
    m_backend->scriptAnswer(IDYES);
    // A link with a query and a "%20" escape reaches the launcher unchanged, as one argument.
    EXPECT_TRUE(request(u"https://example.org/get?id=101&x=%20"));
    EXPECT_EQ(m_launcher.opened(), std::vector<std::string> { "https://example.org/get?id=101&x=%20" });
    EXPECT_TRUE(m_backend->hostWindow()->minimized()) << "the game stays down while the browser runs";
}

TEST_F(PlatformRequest, ABrowserThatCannotStartIsOnlyLoggedAndTheGameComesBack)
{
    // A launcher that fails with ENOENT, which is 2 here, shown at the end of the logged line.
    RecordingLauncher failing(false, ENOENT);
    ScopedLauncher scoped(failing);
    m_backend->scriptAnswer(IDYES);
    EXPECT_FALSE(request(u"http://example.org/"));
    EXPECT_NE(m_log->text().find("\njavax_microedition_midlet_MIDlet::platformRequest: g_CallBrowser() Error: 2"), std::string::npos);
    // The question is the only box the player sees: no notice follows it.
    EXPECT_EQ(m_backend->questions().size(), 1u);
    passes();
    EXPECT_EQ(GetForegroundWindow(), g_hWnd);
    EXPECT_FALSE(application()->isPaused()) << "the game is live again";
}

TEST_F(PlatformRequest, LinksThatAreNoPlainWebAddressesAreRefusedWithoutAsking)
{
    // 20 characters of prefix plus 2980 "a"s make a 3000-character link.
    std::u16string longLink = u"https://example.org/" + std::u16string(3000 - 20, u'a');
    const std::vector<std::u16string> refused {
        u"file:///etc/passwd", longLink,          u"https://example.org/a\u0001b", u"https://example.org/a\nb",
        u"javascript:alert(1)", u"https://exa mple.org/", u"https://example.org/\"x\"", u"",
    };
    // YES is scripted but never used: no refused link reaches the question.
    m_backend->scriptAnswer(IDYES);
    for (const std::u16string& link : refused) {
        SCOPED_TRACE(link.size());
        // The log is cleared each round, so the "refused" found belongs to this link.
        m_log->clear();
        EXPECT_FALSE(request(link));
        EXPECT_NE(m_log->text().find("refused"), std::string::npos);
    }
    EXPECT_TRUE(m_backend->questions().empty());
    EXPECT_TRUE(m_launcher.opened().empty());
    EXPECT_FALSE(m_backend->hostWindow()->minimized());
}

TEST_F(PlatformRequest, AQuestionFromTheGameThreadIsAnsweredOnTheMainThreadWhileCollectionsGoOn)
{
    Requester::s_result = -1;
    m_backend->scriptAnswer(IDYES);
    // The Requester lives on the runtime heap and runs on its own runtime thread; each round
    // forces a collection and runs the main thread's passes, for at most 20000 rounds of 100 µs
    // until s_result is set.
    Requester* requester = tolv::allocObject<Requester>();
    java_lang_Thread* thread = java_lang_Thread::create(requester);
    ASSERT_NE(thread, nullptr);
    thread->start();
    ObjectManager& objects = application()->runtime()->objects();
    // The asking thread waits parked: a collection must not wait for it.
    for (int round = 0; round < 20000 && Requester::s_result.load() < 0; ++round) {
        objects.gc(ObjectManager::kFlagForce);
        passes();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    EXPECT_EQ(Requester::s_result.load(), 1);
    EXPECT_EQ(m_launcher.opened(), std::vector<std::string> { "https://example.org/offer" });
    ASSERT_EQ(m_backend->questions().size(), 1u);
    // The asking thread is still on its way out after it stored the answer; the session ends
    // only once it has.
    java_lang_Thread::join(thread);
}
