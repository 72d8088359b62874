// The product's update check: the request it sends, the event a reply turns into, and the texts
// and numbers it is built from.
#include "LoopbackHttpServer.h"
#include "UpdateTestSupport.h"

#include "AEHostContext.h"
#include "AppWebserviceInspector.h"
#include "PluginVersion.h"
#include "QKAppWebservice.h"
#include "QKStringTable.h"
#include "WSUpdateCheckReceivedEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

using namespace updatetest;

namespace
{
    // Keeps a copy of every event in order of arrival, so a test can let the messages run first
    // and then check how many came and what they held.
    struct EventRecorder : QKStaticEventListener<WSUpdateCheckReceivedEvent>
    {
        void onEvent (const WSUpdateCheckReceivedEvent& e) override { events.push_back (e); }
        std::vector<WSUpdateCheckReceivedEvent> events;
    };

    // The service is one instance shared by the whole test program, and the host version and
    // service address are global too. The fixture therefore sets them up before each test and puts
    // the service back afterwards.
    struct UpdateCheckTest : ::testing::Test
    {
        void SetUp() override
        {
            // Together these give the "13.5" that the request test expects as aev.
            hostMajorVersion = 13;
            hostMinorVersion = 5;
            // Each test is a fresh load of the module, whichever ran before it.
            QKAppWebserviceInspector::rearmStartupCheck();
        }

        void TearDown() override
        {
            // The service is stopped before its address is reset, so no request of this test is
            // still under way when the address changes. This runs before the recorder and JUCE are
            // destroyed.
            QKAppWebservice::instance().shutdown();
            QKAppWebserviceInspector::setServiceAddress ({});
        }

        /** Waits until the service has nothing left to do and every reply has been handled. */
        void settle()
        {
            // The drain comes second so that messages still queued when the count reaches zero are
            // handled before a test looks at the recorder. The 20000 ms only bound a check that
            // hangs.
            dispatchUntil ([] { return QKAppWebservice::instance().getNumPendingRequests() == 0; }, 20000);
            drainMessages();
        }

        // Declared before the recorder on purpose of order: members are built from top to bottom
        // and destroyed in reverse, so JUCE is running for the recorder's whole life.
        juce::ScopedJuceInitialiser_GUI juce;
        EventRecorder recorder;
    };

    // The operating-system number ("ost") of the machine the tests run on: 0 off Windows; the
    // Windows build's tests run under Wine, which presents itself as Windows 10.
   #ifdef _WIN32
    constexpr int thisMachineOst = 16650;
   #else
    constexpr int thisMachineOst = 0;
   #endif

    // Two literals that the compiler joins. In a raw string the \n stays a backslash and an n,
    // which is JSON's own escape; the parser turns it into the line break that the tests expect.
    const std::string goodReply = R"({"success":true,"result":{"plugin":{"updateRequired":true,"newVersion":"1.2.0",)"
                                  R"("url":"https://updates.glanceway.example/download/1.2.0","releaseNotes":"Faster previews.\nFixes."}}})";

    // For tests that hand a reply straight to onUpdateCheckResponse, without a server. The
    // transfer result keeps its default, and a test for a failed transfer overwrites it.
    QKHttpResponse okResponse (const std::string& body)
    {
        QKHttpResponse r;
        r.statusCode = 200;
        r.body = juce::MemoryBlock (body.data(), body.size());
        r.headers.set ("Content-Type", "application/json");
        return r;
    }
}

TEST_F (UpdateCheckTest, RequestIsAFormPostWithItsParametersInOrder)
{
    LoopbackHttpServer server ([] (auto&, int) { return LoopbackHttpServer::reply (goodReply); });
    // The server has chosen its port by now, and the address has to be in place before the check
    // starts.
    QKAppWebserviceInspector::setServiceAddress (server.url ("/api/v1/update-check"));

    QKAppWebservice::instance().checkForUpdate (true);
    // Ends the test if no request arrived, since there would be nothing to inspect below.
    ASSERT_TRUE (server.waitForRequests (1, 10000));
    settle();

    auto request = server.getRequests().at (0);
    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.path, "/api/v1/update-check");
    EXPECT_EQ (request.headers["content-type"], "application/x-www-form-urlencoded");
    // Compared as one string, which fixes the order of the parameters as well as their values; ost
    // depends on the machine, the rest does not.
    EXPECT_EQ (request.body, "v=1.1.0&product=glanceway-ae&os=win&ost=" + std::to_string (thisMachineOst) + "&aev=13.5");
    // The length is counted in bytes of the body as received.
    EXPECT_EQ (request.headers["content-length"], std::to_string (request.body.size()));
}

// No address is set here, so the built-in one applies. The request is only built and never sent,
// which keeps the test off the network.
TEST_F (UpdateCheckTest, ByDefaultTheRequestGoesToTheUpdateServiceOverHttps)
{
    const auto request = QKAppWebservice::instance().makeUpdateCheckRequest();

    // The false leaves the parameters out of the text; their names and order are checked
    // separately below.
    EXPECT_EQ (request.address.toString (false), "https://updates.glanceway.example/api/v1/update-check");
    EXPECT_TRUE (request.usePost);
    EXPECT_TRUE (request.targetFile.isEmpty());
    EXPECT_EQ (request.address.getParameterNames().joinIntoString (","), "v,product,os,ost,aev");
}

TEST_F (UpdateCheckTest, GoodReplySendsOneEvent)
{
    // The flag isn't part of the reply. It has to travel from the call through the transfer to the
    // event, so both values are tried.
    for (bool userInitiated : { true, false })
    {
        SCOPED_TRACE (userInitiated);
        // The recorder lives for the whole test, so the event of the first pass must go before the
        // second is counted.
        recorder.events.clear();
        LoopbackHttpServer server ([] (auto&, int) { return LoopbackHttpServer::reply (goodReply); });
        QKAppWebserviceInspector::setServiceAddress (server.url ("/check"));

        QKAppWebservice::instance().checkForUpdate (userInitiated);
        // Has to come before the end of the pass, where this pass's server is destroyed.
        settle();

        // The line after it reads the first element, which must exist.
        ASSERT_EQ (recorder.events.size(), 1u);
        const auto& e = recorder.events[0];
        EXPECT_TRUE (e.updateRequired);
        EXPECT_EQ (e.newVersion, "1.2.0");
        EXPECT_EQ (e.url, "https://updates.glanceway.example/download/1.2.0");
        EXPECT_EQ (e.releaseNotes, "Faster previews.\nFixes.");
        EXPECT_EQ (e.userInitiated, userInitiated);
        EXPECT_EQ (server.numRequests(), 1);
    }
}

TEST_F (UpdateCheckTest, RepliesWithAByteOrderMarkAreRead)
{
    // Text outside ASCII shows whether the encoding was recognised: C3 B6 is the UTF-8 form of
    // U+00F6, and E2 86 92 that of U+2192.
    const auto notes = juce::String::fromUTF8 ("Sch\xc3\xb6ner \xe2\x86\x92 schneller");
    const auto json = juce::String (R"({"success":true,"result":{"plugin":{"updateRequired":true,"newVersion":"2.0","releaseNotes":")")
                      + notes + "\"}}}";

    // FF FE is the byte order mark of little-endian UTF-16.
    std::string utf16 = "\xff\xfe";
    // Low byte first: U+2192 becomes 92 21 and U+00F6 becomes F6 00. One 16-bit unit per character
    // is enough for this text, which has nothing above U+FFFF.
    for (auto p = json.toUTF16(); ! p.isEmpty(); ++p)
        utf16 += std::string { (char) ((juce::uint16) *p & 0xff), (char) ((juce::uint16) *p >> 8) };

    // EF BB BF is the mark in UTF-8. The UTF-16 body is full of zero bytes, so it must be passed
    // as a std::string with its length and not as a C string.
    for (const auto& body : { "\xef\xbb\xbf" + std::string (json.toRawUTF8()), utf16 })
    {
        recorder.events.clear();
        LoopbackHttpServer server ([&] (auto&, int) { return LoopbackHttpServer::reply (body); });
        QKAppWebserviceInspector::setServiceAddress (server.url ("/check"));

        QKAppWebservice::instance().checkForUpdate (false);
        settle();

        ASSERT_EQ (recorder.events.size(), 1u);
        // Equal only if the mark was removed and the rest decoded in the right encoding.
        EXPECT_EQ (recorder.events[0].releaseNotes, notes);
    }
}

TEST_F (UpdateCheckTest, BadRepliesSendNothingAndAreNotRetried)
{
    // The first row isn't JSON and the second is an error from the service. The others have a
    // readable envelope or record of the wrong shape; two of them hold a proper plugin record
    // inside an array, where it must not be found.
    const std::pair<const char*, std::string> cases[] {
        { "not JSON",             "<html>maintenance</html>" },
        { "success false",        R"({"success":false,"error":{"message":"no","code":500}})" },
        { "no plugin record",     R"({"success":true,"result":{}})" },
        { "top-level array",      R"([{"success":true,"result":{"plugin":{"updateRequired":true}}}])" },
        { "plugin false",         R"({"success":true,"result":{"plugin":false}})" },
        { "plugin 0",             R"({"success":true,"result":{"plugin":0}})" },
        { "result not an object", R"({"success":true,"result":[{"plugin":{"updateRequired":true}}]})" },
    };

    for (const auto& [name, body] : cases)
    {
        SCOPED_TRACE (name);
        LoopbackHttpServer server ([&] (auto&, int) { return LoopbackHttpServer::reply (body); });
        QKAppWebserviceInspector::setServiceAddress (server.url ("/check"));

        QKAppWebservice::instance().checkForUpdate (true);
        // Shows that the request did reach the server; otherwise an empty recorder would prove
        // nothing.
        ASSERT_TRUE (server.waitForRequests (1, 10000));
        settle();

        EXPECT_TRUE (recorder.events.empty());
        // Counted after settling, when a retry would already have been made.
        EXPECT_EQ (server.numRequests(), 1);
    }
}

TEST_F (UpdateCheckTest, NoConnectionSendsNothing)
{
    // Nothing listens on this port, so the connection fails instead of getting a bad reply.
    QKAppWebserviceInspector::setServiceAddress ("http://127.0.0.1:" + juce::String (LoopbackHttpServer::unusedPort()) + "/check");

    QKAppWebservice::instance().checkForUpdate (true);
    // The request counts as pending straight after the call, which shows that a check was started
    // before its failure is examined.
    ASSERT_EQ (QKAppWebservice::instance().getNumPendingRequests(), 1);
    settle();

    EXPECT_EQ (QKAppWebservice::instance().getNumPendingRequests(), 0);
    EXPECT_TRUE (recorder.events.empty());
}

TEST_F (UpdateCheckTest, PluginRecordFieldsAndTheirDefaults)
{
    auto& service = QKAppWebservice::instance();

    // The reply is handed over directly, and the event is already in the recorder when the call
    // returns, so no settling is needed.
    service.onUpdateCheckResponse (true, okResponse (R"({"success":true,"result":{"plugin":{"newVersion":"3.0"}}})"));
    ASSERT_EQ (recorder.events.size(), 1u);
    EXPECT_FALSE (recorder.events[0].updateRequired);   // a user-asked check then shows the no-update message
    EXPECT_EQ (recorder.events[0].newVersion, "3.0");
    EXPECT_TRUE (recorder.events[0].url.isEmpty());
    EXPECT_TRUE (recorder.events[0].releaseNotes.isEmpty());
    EXPECT_TRUE (recorder.events[0].userInitiated);

    // The text "yes" counts as true, and a record without a version still sends an event.
    service.onUpdateCheckResponse (false, okResponse (R"({"success":true,"result":{"plugin":{"updateRequired":"yes"}}})"));
    ASSERT_EQ (recorder.events.size(), 2u);
    EXPECT_TRUE (recorder.events[1].updateRequired);
    EXPECT_FALSE (recorder.events[1].userInitiated);

    // The body is a good one; only the transfer result differs. The count staying at 2 shows that
    // a timed-out transfer sends nothing.
    QKHttpResponse failed = okResponse (goodReply);
    failed.result = QKHttpResult::timedOut;
    service.onUpdateCheckResponse (true, failed);
    EXPECT_EQ (recorder.events.size(), 2u);
}

TEST_F (UpdateCheckTest, StartupCheckRunsOncePerLoadWhenEnabled)
{
    LoopbackHttpServer server ([] (auto&, int) { return LoopbackHttpServer::reply (goodReply); });
    QKAppWebserviceInspector::setServiceAddress (server.url ("/check"));
    auto& service = QKAppWebservice::instance();

    // The return value tells whether this call started a check. The second call finds the one
    // check of this load already used and starts nothing.
    EXPECT_TRUE (service.checkForUpdateAtStartup (true));
    EXPECT_FALSE (service.checkForUpdateAtStartup (true));
    settle();

    EXPECT_EQ (server.numRequests(), 1);
    ASSERT_EQ (recorder.events.size(), 1u);
    // A check at startup is marked as not asked for by the user.
    EXPECT_FALSE (recorder.events[0].userInitiated);
}

// The first call uses up the load's one chance even when it is disabled, so enabling the check
// later in the same load has no effect until the next one.
TEST_F (UpdateCheckTest, StartupCheckDisabledAtFirstNeverRunsLater)
{
    auto& service = QKAppWebservice::instance();

    EXPECT_FALSE (service.checkForUpdateAtStartup (false));
    EXPECT_FALSE (service.checkForUpdateAtStartup (true));
    EXPECT_EQ (service.getNumPendingRequests(), 0);
}

TEST (UpdateCheckOperatingSystem, OldWindowsNumbersAndZeroForTheRest)
{
    using OS = juce::SystemStats;
    // Windows 8.1 and later share 16650, and each older version listed is one lower, down to 16645
    // for Windows 2000. A Windows of unknown version gives 0, like the other systems.
    const std::pair<OS::OperatingSystemType, int> cases[] {
        { OS::Windows11, 16650 }, { OS::Windows10, 16650 }, { OS::Windows8_1, 16650 },
        { OS::Windows8_0, 16649 }, { OS::Windows7, 16648 }, { OS::WinVista, 16647 },
        { OS::WinXP, 16646 }, { OS::Win2000, 16645 }, { OS::Windows, 0 },
        { OS::Linux, 0 }, { OS::MacOS_13, 0 }, { OS::UnknownOS, 0 },
    };

    for (const auto& [type, number] : cases)
        EXPECT_EQ (QKAppWebservice::getOperatingSystemNumber (type), number) << "type " << (int) type;

    // Ties the table to the real machine, whose number the request test relies on.
    EXPECT_EQ (QKAppWebservice::getOperatingSystemNumber (OS::getOperatingSystemType()), thisMachineOst);
}

TEST (PluginVersionText, StagesAndBuilds)
{
    // The fourth field is the stage and the fifth the build. Beta 12 adds "b12" and development 7
    // adds ".0.7". With the unknown stage 9, build 5 follows the 3 directly, which gives
    // "2.10.35".
    const std::pair<PluginVersion, const char*> cases[] {
        { { 1, 1, 0, stageRelease, 0 },     "1.1.0" },
        { { 1, 1, 0, stageRelease, 99 },    "1.1.0" },   // a release never shows its build
        { { 1, 1, 0, stageAlpha, 4 },       "1.1.0a4" },
        { { 1, 1, 0, stageBeta, 12 },       "1.1.0b12" },
        { { 1, 1, 0, stageDevelopment, 7 }, "1.1.0.0.7" },
        { { 2, 10, 3, 9, 5 },               "2.10.35" },  // an unknown stage: no suffix, the build
    };

    for (const auto& [version, text] : cases)
        EXPECT_EQ (version.toString(), text);

    EXPECT_EQ (getPluginVersionString(), "1.1.0");
    EXPECT_EQ (getPlatformName(), "win");

    // These globals are not restored here; the fixture's SetUp sets them again before each of its
    // tests, so the order of the tests does not matter.
    hostMajorVersion = 118;
    hostMinorVersion = 0;
    EXPECT_EQ (getHostVersionString(), "118.0");
}

TEST (RunTimeStringTable, TextsAreDecipheredAndNotStoredInPlain)
{
    for (int i = 0; i < QKStringTable::numEntries; ++i)
        EXPECT_TRUE (QKStringTable::get ((QKStringTable::Id) i).isNotEmpty()) << i;

    EXPECT_TRUE (QKStringTable::get (QKStringTable::noUpdateMessage).contains ("@VERSION@"));
    EXPECT_TRUE (QKStringTable::get (QKStringTable::serviceBaseAddress).startsWith ("https://"));
    EXPECT_TRUE (QKStringTable::get (QKStringTable::numEntries).isEmpty());

    // The module carries each text's enciphered bytes, never the text.
    juce::MemoryBlock library;
    ASSERT_TRUE (juce::File (GLANCEWAY_MODULE_FILE).loadFileAsData (library));
    const std::string bytes ((const char*) library.getData(), library.getSize());

    // (The About texts "About Glanceway", "Glanceway" and "Version:" are left out of the first
    // check: the same words are menu entries and names elsewhere in the library.)
    for (auto id : { QKStringTable::serviceBaseAddress, QKStringTable::updateCheckPath,
                     QKStringTable::requestParameterValue, QKStringTable::noUpdateMessage,
                     QKStringTable::panelHintText, QKStringTable::aboutNote })
        EXPECT_EQ (bytes.find (QKStringTable::get (id).toRawUTF8()), std::string::npos) << QKStringTable::get (id);

    for (int i = 0; i < QKStringTable::numEntries; ++i)
    {
        const auto id = (QKStringTable::Id) i;
        const std::string plain (QKStringTable::get (id).toRawUTF8());
        const auto stored = QKStringTable::getStoredBytes (id);

        EXPECT_NE (bytes.find (std::string ((const char*) stored.getData(), stored.getSize())), std::string::npos) << plain;
        EXPECT_NE (std::string ((const char*) stored.getData(), stored.getSize()), plain);
    }
}
