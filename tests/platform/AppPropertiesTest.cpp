// getAppProperty over the application descriptor, read once from the archive.

#include "AppTestSupport.h"

#include "platform/app/AppProperties.h"
#include "platform/lcdui/MIDlet.h"

#include "runtime/String.h"

using namespace app_test;
using namespace wince;

namespace {

class AppProperty : public PlatformSession {
protected:
    std::u16string property(const char16_t* key)
    {
        String* name = key ? tolv::newString(std::u16string_view(key)) : nullptr;
        String* value = application()->midlet()->getAppProperty(name);
        return value ? value->toU16String() : u"<null>";
    }
};

// A descriptor with CR LF line ends, a repeated name, colons in a value, blanks around names
// and values, a line without a colon, and no line end after the last line.
class WrittenDescriptor : public AppProperty {
protected:
    std::string dataFolder() override
    {
        tools::ArchiveWriter writer;
        writer.add("constants.bin", demoConstants());
        writer.addText("app.jad", "MIDlet-1: Quellmark, , Quorvex\r\n"
                                  "Link :  https://example.org:8443/a?b=c:d  \r\n"
                                  "Repeated: first\r\n"
                                  "no colon on this line\r\n"
                                  "Repeated: second\r\n"
                                  "Last: no line end");
        writeBytes(m_data.path() + "/data.bar", writer.finish());
        return m_data.path();
    }

    TempFolder m_data;
};

}

TEST_F(AppProperty, TheDemoDescriptorAnswersAndAMissingKeyGivesTheEmptyValueText)
{
    EXPECT_EQ(property(u"MIDlet-Name"), u"Quellmark");
    EXPECT_EQ(property(u"MIDlet-Version"), u"1.0.0");
    EXPECT_EQ(property(u"Promo-Link-Template"), u"https://games.example.org/get?id=%ID%");
    EXPECT_EQ(property(u"No-Such-Key"), u"PROPERTY VALUE EMPTY");
    EXPECT_EQ(property(u"midlet-name"), u"PROPERTY VALUE EMPTY") << "names are exact";
    EXPECT_EQ(property(nullptr), u"PROPERTY VALUE EMPTY");
}

// A lookup is no handler: an exception the caller has pending is still pending after it.
TEST_F(AppProperty, AnExceptionAlreadyPendingStaysPending)
{
    for (const char16_t* key : { u"MIDlet-Name", u"No-Such-Key", static_cast<const char16_t*>(nullptr) }) {
        tolv::raiseNew(tolv::exc::IllegalStateException);
        java_lang_Throwable* raised = tolv::exceptionPending();
        ASSERT_NE(raised, nullptr);
        property(key);
        EXPECT_EQ(tolv::exceptionPending(), raised) << (key ? "a key" : "no key");
        tolv::clearPendingException();
    }
}

TEST_F(AppProperty, AMidletWithoutAPropertyTableAnswersTheEmptyValueText)
{
    auto* midlet = application()->midlet();
    ASSERT_NE(midlet, nullptr);
    java_util_Hashtable* table = midlet->properties;
    // What the constructor leaves when the heap has no room for the table.
    midlet->properties = nullptr;
    EXPECT_EQ(property(u"MIDlet-Name"), u"PROPERTY VALUE EMPTY") << "the descriptor the platform read is not the MIDlet's";
    EXPECT_EQ(property(nullptr), u"PROPERTY VALUE EMPTY");
    midlet->properties = table;
    EXPECT_EQ(property(u"MIDlet-Name"), u"Quellmark");
}

TEST_F(WrittenDescriptor, LinesAreParsedOnceWithTheLastValueOfARepeatedName)
{
    EXPECT_EQ(property(u"Link"), u"https://example.org:8443/a?b=c:d");
    EXPECT_EQ(property(u"Repeated"), u"second");
    EXPECT_EQ(property(u"Last"), u"no line end");
    EXPECT_EQ(property(u"no colon on this line"), u"PROPERTY VALUE EMPTY");
    // Read once: a descriptor changed on disk during the run changes nothing.
    tools::ArchiveWriter writer;
    writer.add("constants.bin", demoConstants());
    writer.addText("app.jad", "Repeated: third\n");
    writeBytes(m_data.path() + "/data.bar", writer.finish());
    EXPECT_EQ(property(u"Repeated"), u"second");
}
