#include "tests/runtime/RuntimeFixture.h"

#include "classlib/io/ByteArrayOutputStream.h"
#include "classlib/io/ConsoleOutputStream.h"
#include "classlib/io/PrintStream.h"
#include "classlib/util/Hashtable.h"
#include "runtime/Exceptions.h"
#include "runtime/System.h"
#include "runtime/Throwable.h"

#include <string>

using namespace tolv;

namespace {

using SystemLibrary = RuntimeTest;

// Appends what reaches it to a text the test owns (a managed object's C++ members are never
// destroyed, so it keeps no string of its own); raises an exception of a chosen class on every
// write.
class TraceSink : public java_io_OutputStream {
public:
    static TraceSink* create(std::string& text, int32_t raiseClass = 0)
    {
        auto* sink = tolv::allocObject<TraceSink>();
        sink->m_text = &text;
        sink->m_raise = raiseClass;
        return sink;
    }
    using java_io_OutputStream::write;
    void write(int32_t b) override
    {
        *m_text += static_cast<char>(b);
        raise();
    }
    void write(ByteArray* b, int32_t off, int32_t len) override
    {
        for (int32_t i = 0; i < len; ++i)
            *m_text += static_cast<char>(b->get(off + i));
        raise();
    }

private:
    void raise()
    {
        if (m_raise)
            tolv::raiseNew(m_raise);
    }
    std::string* m_text = nullptr;
    int32_t m_raise = 0;
};

// The console stream under System.err is swapped for a sink for the length of a scope.
class ErrRedirect {
public:
    explicit ErrRedirect(java_io_OutputStream* sink)
        : m_saved(java_lang_System::err->out)
    {
        java_lang_System::err->out = sink;
    }
    ~ErrRedirect() { java_lang_System::err->out = m_saved; }

private:
    java_io_OutputStream* m_saved;
};

}

TEST_F(SystemLibrary, OutAndErrAreOnePrintStreamOverTheConsole)
{
    java_io_PrintStream* out = java_lang_System::out;
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->classId, java_io_PrintStream::kClassId);
    EXPECT_EQ(java_lang_System::err.get(), out);
    ASSERT_NE(out->out, nullptr);
    EXPECT_EQ(out->out->classId, java_io_ConsoleOutputStream::kClassId);

    java_util_Hashtable* props = java_lang_System::props;
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->bucketCount(), 11);
    EXPECT_EQ(props->threshold, 8);
    EXPECT_EQ(props->size(), 1);
    EXPECT_EQ(props->get(StaticClass::stringConstant(sc::kPlatformPropertyKey)), StaticClass::stringConstant(sc::kPlatformPropertyValue));

    // Printing to either shows nothing and raises nothing.
    LogCapture capture;
    out->println(newString(u"dropped"));
    java_lang_System::err->print(7);
    EXPECT_EQ(exceptionPending(), nullptr);
    EXPECT_EQ(capture.text(), "");

    objects().collectForTorture();
    EXPECT_EQ(java_lang_System::out.get(), out) << "the statics keep them";
    EXPECT_EQ(props->size(), 1);
}

TEST_F(SystemLibrary, GetPropertyAsksThePropertyTable)
{
    struct Case {
        std::u16string_view key;
        std::u16string_view expected;
    } cases[] = {
        { u"microedition.media.version", u"1.0" },
        { u"microedition", u"1.0" },
        { u"m", u"1.0" }, // any prefix
        { u"", u"1.0" },
        { u"microedition.media.versions", u"PROPERTY VALUE EMPTY" },
        { u"microedition.platform", u"PROPERTY VALUE EMPTY" },
        { u"c372", u"c373" }, // the one entry of the property table
        { u"c37", u"PROPERTY VALUE EMPTY" },
    };
    for (const Case& c : cases) {
        String* value = java_lang_System::getProperty(newString(c.key));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->toU16String(), c.expected) << std::string(c.key.begin(), c.key.end());
    }
    EXPECT_EQ(java_lang_System::getProperty(newString(u"c372")), StaticClass::stringConstant(sc::kPlatformPropertyValue));

    // The answer is the table's: an entry put there later is found too.
    java_lang_System::props->put(newString(u"added.key"), newString(u"added value"));
    EXPECT_EQ(java_lang_System::getProperty(newString(u"added.key"))->toU16String(), u"added value");

    LogCapture capture;
    String* missing = java_lang_System::getProperty(nullptr);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->toU16String(), u"PROPERTY VALUE EMPTY");
    EXPECT_TRUE(capture.contains("NullPointer\n"));
}

TEST_F(SystemLibrary, PrintStackTraceWritesTheTraceAndALineFeedToErr)
{
    pushMethodName("Game::load");
    raiseNew(exc::EOFException);
    java_lang_Throwable* raised = catchPending({ exc::Exception });
    popMethodName();
    ASSERT_NE(raised, nullptr);
    ASSERT_NE(raised->getTrace(), nullptr);
    EXPECT_EQ(raised->getTrace()->toUtf8(), "stacktrace:\nGame::load\n");

    {
        // Through the console stream nothing appears.
        LogCapture capture;
        raised->printStackTrace();
        java_lang_Throwable::create(exc::Exception)->printStackTrace();
        EXPECT_EQ(capture.text(), "") << "System.err's console stream discards the trace";
    }

    std::string written;
    TraceSink* sink = TraceSink::create(written);
    ErrRedirect redirect(sink);
    raised->printStackTrace();
    EXPECT_EQ(written, "stacktrace:\nGame::load\n\n");
    written.clear();
    java_lang_Throwable::create(exc::Exception)->printStackTrace();
    EXPECT_EQ(written, "null\n") << "an exception never raised has no trace";
}

TEST_F(SystemLibrary, PrintStackTraceDropsAnIOException)
{
    // The sink raises on every write. PrintStream drops an IOException of the print itself, so
    // the line feed still goes, and its IOException is dropped here; anything else ends the
    // printing and stays pending.
    struct Case {
        int32_t raised;
        const char* written;
        int32_t leftPending; // 0 for none
    } cases[] = {
        { exc::IOException, "null\n", 0 },
        { exc::EOFException, "null\n", 0 }, // a subclass is an IOException too
        { exc::NullPointerException, "null", exc::NullPointerException },
    };
    java_lang_Throwable* failure = java_lang_Throwable::create(exc::Exception, newString(u"x"));
    for (const Case& c : cases) {
        std::string written;
        TraceSink* sink = TraceSink::create(written, c.raised);
        ErrRedirect redirect(sink);
        failure->printStackTrace();
        EXPECT_EQ(written, c.written) << "class " << c.raised;
        java_lang_Throwable* pending = exceptionPending();
        if (c.leftPending) {
            ASSERT_NE(pending, nullptr);
            EXPECT_EQ(pending->classId, c.leftPending);
            clearPendingException();
        } else {
            EXPECT_EQ(pending, nullptr) << "class " << c.raised;
        }
    }
}
