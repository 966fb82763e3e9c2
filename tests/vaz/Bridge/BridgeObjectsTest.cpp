/*
 * Drives a launched client through query strings such as object=vizo.log&method=log and checks the
 * reply, the texts posted to an attached connection, the log, and what the fake host and stub
 * server recorded. A send() returns its Response directly, but several registration methods finish
 * later on another thread, so those tests wait for an event or log line before they look at
 * results. Texts pile up in one shared connection, which is why tests clear it before counting or
 * comparing whole lists. Tests that restart the client call stop() before launch(). Secrets are
 * checked from the negative side too: pins, passwords, cookies and codes must be absent from the
 * log or the posted texts.
 */
#include "vaz/app/zud/DzObject.h"
#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/ZUD.h"
#include "vaz/app/zud/UrlEncoder.h"
#include "vaz/app/zud/bridge/PingThread.h"
#include "vaz/vurozu-core/src/Base/TraceAreas.h"
#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Configuration/DeviceAccounts.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/RODO/RodoCryptoFactory.h"
#include "vaz/vurozu-core/src/Utilities/StringCompressor.h"

#include "tests/vaz/support/BridgeFixture.h"
#include "tests/vaz/support/ManualTime.h"

#include <gtest/gtest.h>

#include <curl/curl.h>
#include <expat.h>
#include <openssl/crypto.h>
#include <zlib.h>

#include <random>

using namespace duzuraz;
using duzuraz::zud::Response;
using duzuraz::zud::ZUD;

namespace {

// Adds substring searches over the two recorders of the base fixture: connection for posted texts
// and sink for log lines. Both searches look at what has been recorded so far and do not wait, so
// an asynchronous result needs a waitFor or waitForLog first.
class BridgeObjects : public vaztest::BridgeFixture {
protected:
    // The client has to be running before the connection is attached. Clearing last drops whatever
    // was posted during start, so a test can compare the complete list of texts with its own
    // expectations.
    void SetUp() override {
        ASSERT_TRUE(launch());
        attach();
        connection.clear();
    }
    static std::shared_ptr<config::SystemData> systemData() { return config::SystemDataRegistry::instance().get(); }
    // Matches anywhere inside a text, so a false result also rules out a secret embedded in a
    // longer JSON value.
    bool anyText(const std::string& needle) {
        for (const std::string& text : connection.texts())
            if (text.find(needle) != std::string::npos) return true;
        return false;
    }
    bool anyLog(const std::string& needle) {
        for (const std::string& line : sink.texts())
            if (line.find(needle) != std::string::npos) return true;
        return false;
    }
    // The texts that hold `needle`, in order.
    std::vector<std::string> textsWith(const std::string& needle) {
        std::vector<std::string> out;
        for (const std::string& text : connection.texts())
            if (text.find(needle) != std::string::npos) out.push_back(text);
        return out;
    }
};

// A text whose stored (deflated, Base64) form is exactly `size` bytes.
std::string textOfEncodedSize(size_t size) {
    // The fixed seed makes each run build the same text, so a size that can be reached once is
    // reached on each run with the same compressor. Random characters compress badly, which keeps
    // the encoded size growing along with the text.
    std::mt19937 random(7);
    std::string text;
    std::string encoded;
    while (true) {
        (void)util::StringCompressor::deflateB64(encoded, text);
        if (encoded.size() >= size) break;
        // Base64 turns 3 bytes into 4 characters, so this estimates the deflated bytes still to
        // come. The break above guarantees size is larger here, so the unsigned subtraction cannot
        // wrap.
        const size_t missing = (size - encoded.size()) * 3 / 4;
        // Adds half of the estimate to approach the target without jumping past it: 100 missing
        // characters give 75 bytes and 37 new characters, while 4 missing give 3 bytes and 1
        // character. The minimum of one keeps the loop moving when the estimate rounds to zero.
        // The characters run from space to '}'.
        for (size_t i = 0; i < std::max<size_t>(1, missing / 2); ++i) text += static_cast<char>(' ' + random() % 94);
    }
    // An empty result means the loop stepped over the size, for instance when asked for one that
    // is no multiple of four. Callers assert on it before they use the text.
    return encoded.size() == size ? text : std::string();
}

}  // namespace

TEST_F(BridgeObjects, SystemKeepsItsSuffixHeaderSafe) {
    const std::string suffix = send("object=vizo.system&property=userAgentSuffix").value().string();
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(suffix.rfind("Duzuraz/3.1sm (DEVTYPE=", 0), 0u) << suffix;
    EXPECT_NE(suffix.find("; CERTVER="), std::string::npos) << suffix;

    // The values are percent-encoded, so the object sees a real CR LF pair, a tab and a DEL
    // character. Any of them must refuse the whole value; nothing is stripped and kept.
    for (const char* refused : {"a%0D%0AX-Injected: 1", "tab%09", "del%7F"}) {
        EXPECT_TRUE(send(std::string("object=vizo.system&property=userAgentSuffix&value=") + refused).isError()) << refused;
    }
    EXPECT_EQ(send("object=vizo.system&property=userAgentSuffix").value().string(), suffix) << "the old value stays";
    EXPECT_TRUE(connection.texts().empty());

    EXPECT_EQ(send("object=vizo.system&property=userAgentSuffix&value=Duzuraz/4%20(x)").type(), ZUD::SetProperty);
    // One accepted write posts two texts in this order: the property update, then the answer to
    // the write. The space arrives decoded from %20.
    EXPECT_EQ(connection.texts(), (std::vector<std::string>{
        "{\"object\":\"vizo.system\",\"properties\":{\"userAgentSuffix\":\"Duzuraz/4 (x)\"},\"sync\":false,\"type\":\"PropertyUpdate\"}",
        "{\"object\":\"vizo.system\",\"property\":\"userAgentSuffix\",\"type\":\"SetProperty\",\"value\":\"Duzuraz/4 (x)\"}",
    }));
    // This property answers reads but refuses writes, and the refused write leaves it false.
    EXPECT_TRUE(send("object=vizo.system&property=uiBootCacheDisabled&value=true").isError());
    EXPECT_FALSE(send("object=vizo.system&property=uiBootCacheDisabled").value().boolean());
}

TEST_F(BridgeObjects, SystemCollectsLibrariesAndAnnouncesLocations) {
    (void)send("object=vizo.system&method=addLibrary&name=a&runtime=1&compiled=2");
    (void)send("object=vizo.system&method=addLibrary&name=b&runtime=3&compiled=4&options=x");
    const Response version = send("object=vizo.device&property=SDKVersion");
    // Libraries added through vizo.system are read back from vizo.device, in the order they were
    // added. The numbers stay strings, and options is left out for library a, which sent none.
    EXPECT_EQ(version.value().map().at("uiLibraries").toString(),
              "[{\"compiled\":\"2\",\"name\":\"a\",\"runtime\":\"1\"},{\"compiled\":\"4\",\"name\":\"b\",\"options\":\"x\",\"runtime\":\"3\"}]");
    (void)send("object=vizo.system&method=setLocation&location=http%3A%2F%2Fa%2Fb");
    // Comparing the full list also proves that the two addLibrary calls and the property read
    // posted nothing.
    EXPECT_EQ(connection.texts(), (std::vector<std::string>{
        "{\"data\":\"http://a/b\",\"name\":\"updatedLocation\",\"object\":\"vizo.system\",\"type\":\"Event\"}"}));
}

TEST_F(BridgeObjects, CookiesStayInTheSecureStoreAndCachesWithinTheirBudget) {
    ASSERT_EQ(send("object=vizo.system&property=cookies&value=DuzurazId%3Dsecret-cookie").type(), ZUD::SetProperty);
    EXPECT_EQ(send("object=vizo.system&property=cookies").value().string(), "DuzurazId=secret-cookie");
    config::Configuration::cleanup();  // writes it out
    // Walks each ordinary entry, because the cookie must not turn up under some other key either.
    for (const auto& [key, value] : systemDataEntries()) EXPECT_EQ(value.find("secret-cookie"), std::string::npos) << key;
    EXPECT_EQ(protectedEntries()["s/UI/cks"], "DuzurazId=secret-cookie");
    EXPECT_FALSE(anyLog("secret-cookie"));

    // 8192 is the largest encoded size that is accepted. Encoded sizes move in steps of four, so
    // 8196 below is the very next one and pins the limit from both sides.
    const std::string fits = textOfEncodedSize(8192);
    ASSERT_FALSE(fits.empty());
    ASSERT_EQ(send("object=vizo.system&property=certStatusValidCache&value=" + zud::UrlEncoder::encode(fits)).type(),
              ZUD::SetProperty);
    // The comparison sits inside EXPECT_TRUE, so a failure reports false and does not print
    // kilobytes of random text.
    EXPECT_TRUE(send("object=vizo.system&property=certStatusValidCache").value().string() == fits);
    const std::string over = textOfEncodedSize(8196);
    ASSERT_FALSE(over.empty());
    EXPECT_TRUE(send("object=vizo.system&property=certStatusValidCache&value=" + zud::UrlEncoder::encode(over)).isError());
    // The size in the warning is that of the stored form, not the length of the text that was
    // sent.
    EXPECT_TRUE(logged("WARNING: UI_CRL_OCSP_VALID_CACHE exceeds budgeted size: 8196"));
    EXPECT_TRUE(send("object=vizo.system&property=certStatusValidCache").value().string() == fits) << "the old value stays";
}

TEST_F(BridgeObjects, StorageSurvivesARestartWithinItsBudget) {
    // Base64 with padding: the stored sizes step by four.
    const std::string fits = textOfEncodedSize(61440);
    const std::string over = textOfEncodedSize(61444);
    ASSERT_FALSE(fits.empty());
    ASSERT_FALSE(over.empty());
    ASSERT_EQ(send("object=vizo.storage&property=data&value=" + zud::UrlEncoder::encode(fits)).type(), ZUD::SetProperty);
    EXPECT_TRUE(send("object=vizo.storage&property=data&value=" + zud::UrlEncoder::encode(over)).isError());
    EXPECT_TRUE(logged("WARNING: StorageBridge exceeds budgeted size: 61444"));
    {
        // With decoding off and no equals sign after value, the argument is present but null,
        // which differs from an empty string. The map is declared before the request because the
        // request is given its address.
        zud::StringMap undecoded;
        (void)undecoded.setQuery("object=vizo.storage&property=data&value", false);
        EXPECT_TRUE(zud()->send(zud::Request(&undecoded)).isError()) << "a null value is refused";
    }

    // Restarting shows that the text comes back from storage and not from memory. It also shows
    // that the refused larger text did not replace it.
    stop();
    ASSERT_TRUE(launch());
    EXPECT_TRUE(send("object=vizo.storage&property=data").value().string() == fits) << "the stored text survives";
}

TEST_F(BridgeObjects, DeviceLanguagesReachTheHostOffTheBox) {
    host.host->onBox = false;
    ASSERT_EQ(send("object=vizo.device&property=UILanguages&value=fr%2Cen").type(), ZUD::SetProperty);
    // The update carries the parsed list, while the answer to the write repeats the raw text
    // "fr,en".
    EXPECT_EQ(connection.texts(), (std::vector<std::string>{
        "{\"object\":\"vizo.device\",\"properties\":{\"UILanguages\":[\"fr\",\"en\"]},\"sync\":false,\"type\":\"PropertyUpdate\"}",
        "{\"object\":\"vizo.device\",\"property\":\"UILanguages\",\"type\":\"SetProperty\",\"value\":\"fr,en\"}",
    }));
    // The outer list has one entry for each time the host was told, so its size counts the calls
    // in the checks below.
    EXPECT_EQ(host.host->preferredLanguages, (std::vector<std::vector<std::string>>{{"fr", "en"}}));

    connection.clear();
    ASSERT_EQ(send("object=vizo.device&property=UILanguages&value=").type(), ZUD::SetProperty);
    EXPECT_EQ(connection.texts().at(0), "{\"object\":\"vizo.device\",\"properties\":{\"UILanguages\":[]},\"sync\":false,\"type\":\"PropertyUpdate\"}");
    EXPECT_EQ(host.host->preferredLanguages.size(), 1u) << "an empty list is not told";

    host.host->onBox = true;
    (void)send("object=vizo.device&property=UILanguages&value=de");
    EXPECT_EQ(host.host->preferredLanguages.size(), 1u) << "nor is any list on the box";
    // On the box the host is not told, yet the new list is still stored and readable.
    EXPECT_EQ(send("object=vizo.device&property=UILanguages").value().toString(), "[\"de\"]");
}

TEST_F(BridgeObjects, DeviceHandsThePinToTheHostAndKeepsItOutOfTheLog) {
    // No pinResult has been set yet, which stands for a device without this feature, so the call
    // is an error and not a false answer.
    EXPECT_TRUE(send("object=vizo.device&method=checkParentalControlPIN&pin=4711").isError());
    EXPECT_TRUE(logged("Device doesn't support checkParentalControlPIN"));
    // A wrong pin is a normal answer with the value false. Only the two codes listed here map to a
    // boolean; DZErr_NotFound below becomes an error.
    const std::pair<DZErrors, bool> answers[] = {{DZErr_Bad, false}, {DZErr_OK, true}};
    for (const auto& [code, accepted] : answers) {
        host.host->pinResult = code;
        const Response reply = send("object=vizo.device&method=checkParentalControlPIN&pin=4711");
        ASSERT_EQ(reply.type(), ZUD::Method);
        EXPECT_EQ(reply.value().boolean(), accepted);
    }
    host.host->pinResult = DZErr_NotFound;
    EXPECT_TRUE(send("object=vizo.device&method=checkParentalControlPIN&pin=4711").isError());
    EXPECT_TRUE(logged("Unexpected result from checkParentalControlPIN"));
    // Four calls were made but three pins are recorded: two from the loop and one from
    // DZErr_NotFound. The first, unsupported call leaves no entry.
    EXPECT_EQ(host.host->pins, (std::vector<std::string>{"4711", "4711", "4711"}));
    EXPECT_FALSE(anyLog("4711"));
    EXPECT_FALSE(anyText("4711"));
}

TEST_F(BridgeObjects, DeviceDescribesTheClientAndItsLibraries) {
    const Response reply = send("object=vizo.device&property=SDKVersion");
    const auto& version = reply.value().map();
    EXPECT_EQ(version.at("version").string(), "3.1sm");
    EXPECT_EQ(version.at("versionString").string(), "3.1sm-dev");
    EXPECT_EQ(version.at("string").string().rfind("Duzuraz SDK 3.1sm-dev - Built ", 0), 0u);
    std::map<std::string, std::string> runtime;
    std::vector<std::string> names;
    for (const auto& library : version.at("libraries").array()) {
        names.push_back(library.map().at("name").string());
        runtime[names.back()] = library.map().at("runtime").string();
        // The options key must be present for openssl and libcurl and absent for the other two, so
        // adding it to another library fails here.
        EXPECT_EQ(library.map().count("options"), names.back() == "openssl" || names.back() == "libcurl" ? 1u : 0u);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"openssl", "libcurl", "libz", "expat"}));
    // The expected versions are asked from the libraries loaded in this process, so the test keeps
    // holding when one of them is upgraded.
    EXPECT_EQ(runtime["openssl"], OpenSSL_version(OPENSSL_VERSION));
    EXPECT_EQ(runtime["libcurl"], curl_version_info(CURLVERSION_NOW)->version);
    EXPECT_EQ(runtime["libz"], zlibVersion());
    const XML_Expat_Version expat = XML_ExpatVersionInfo();
    EXPECT_EQ(runtime["expat"], std::to_string(expat.major) + "." + std::to_string(expat.minor) + "." + std::to_string(expat.micro));
}

// The certification version is the device's, whatever version the application gives itself.
TEST_F(BridgeObjects, DeviceCertificationVersionIsTheDevicesOwn) {
    host.host->applicationVersion = "9.9";
    const Response reply = send("object=vizo.device&property=certificationVersion");
    ASSERT_EQ(reply.type(), ZUD::GetProperty);
    EXPECT_EQ(reply.value().string(),
              std::to_string(vaztest::VersionedSystemControl::kCertificationVersion));
    // Takes the override away again so that the host goes back to having no application version of
    // its own.
    host.host->applicationVersion.reset();
}

TEST_F(BridgeObjects, DeviceNamesItsContentProfilesAndLeavesOutTheUnnamed) {
    // Profile 20 comes out as "profile-20" and 0x600D as "heaac-2-m2ts", while 999 has no name and
    // is dropped without failing the request. The map has no subtitle entry, yet the capability
    // still lists a subtitle profile.
    host.host->profiles = std::map<std::string, std::vector<int64_t>>{{"video", {20, 999}}, {"audio", {0x600D}}};
    const Response reply = send("object=vizo.device&property=capability");
    ASSERT_EQ(reply.type(), ZUD::GetProperty);
    const auto& capability = reply.value().map();
    EXPECT_EQ(capability.at("videoProfiles").toString(), "[\"profile-20\"]");
    EXPECT_EQ(capability.at("audioProfiles").toString(), "[\"heaac-2-m2ts\"]");
    EXPECT_EQ(capability.at("subtitleProfiles").toString(), "[\"webvtt-lssdh-velorn8\"]");
    host.host->profiles.reset();
}

TEST_F(BridgeObjects, LogWritesIntoTheLibrarysLogAsPlainText) {
    // A sink of its own starts empty, so the count below covers just the two log calls of this
    // test.
    vaztest::RecordingSink own;
    const Response trace = send("object=vizo.log&method=log&logLevel=10&msg=hidden");
    // A level that logs nothing is still a valid call and gets a normal method answer.
    EXPECT_EQ(trace.type(), ZUD::Method);
    (void)send("object=vizo.log&method=log&logLevel=50&msg=hello&tags=a%3Db%2520c%26d&type=14");
    const auto messages = own.messages();
    ASSERT_EQ(messages.size(), 1u) << "level 10 logs nothing";
    EXPECT_EQ(messages[0].text, "hello");
    EXPECT_EQ(messages[0].traceArea, &DURAdiroz::TRACE_UI_SCRIPT);
    // The request carried type=14, and the message must still come out plain.
    EXPECT_EQ(messages[0].type, DURAdiroz::Log::Message::Plain) << "no typed record from the facade";
    // Tags are decoded twice. The query turns a%3Db%2520c%26d into a=b%20c&d, and parsing that as
    // tags gives a = "b c" and d with an empty value.
    EXPECT_EQ(messages[0].tags, (std::map<std::string, std::string>{{"a", "b c"}, {"d", ""}}));
}

TEST_F(BridgeObjects, LogForwardsEnabledAreasOnceAndKeepsAreasOnABadSpec) {
    ASSERT_EQ(send("object=vizo.log&property=traceAreas&value=UI_SCRIPT").type(), ZUD::SetProperty);
    const std::string spec = send("object=vizo.log&property=traceAreas").value().string();
    // The selection is written by name but read back as the area's number, which the traceArea
    // arguments further down use as well.
    EXPECT_EQ(spec, "8");
    // A bad spec is refused before anything applies: no thread ever traces by a half-applied
    // selection, and the facade hears of no change.
    struct CountingListener : DURAdiroz::TraceAreas::Listener {
        void traceAreasChanged() override { ++changes; }
        int changes = 0;
    } changes;
    connection.clear();
    // Two of these put a valid ZUD or all before or beside the bad part, so code that applied
    // names as it parsed them would leave ZUD enabled and fail the check in the loop.
    for (const char* bad : {"UI_SCRIPT%2Cbogus", "ZUD%2Cbogus", "all%2CZUD", "1-2-3"}) {
        EXPECT_TRUE(send(std::string("object=vizo.log&property=traceAreas&value=") + bad).isError()) << bad;
        EXPECT_FALSE(DURAdiroz::TRACE_ZUD.enabled) << bad;
    }
    EXPECT_EQ(changes.changes, 0);
    EXPECT_TRUE(textsWith("PropertyUpdate").empty()) << connection.texts().size();
    EXPECT_EQ(send("object=vizo.log&property=traceAreas").value().string(), spec) << "all of it parses or none applies";

    // A consumer that logs while it handles a message gets the one event, no echo of its own.
    struct LoggingConnection : vaztest::RecordingConnection {
        bool writeResponse(const Response& response) override {
            // Records the response before logging, so the original event is already in the list if
            // the log call below leads back into this connection.
            const bool ok = RecordingConnection::writeResponse(response);
            // The type is tested first, so eventName() is asked of events alone.
            if (response.type() == ZUD::Event && response.eventName() == "message")
                DURAdiroz::Log::error(DURAdiroz::TRACE_UI_SCRIPT, "echo");
            return ok;
        }
    } echoing;
    zud()->addEventConnection(&echoing);
    echoing.clear();
    (void)send("object=vizo.log&method=log&logLevel=40&msg=seen&traceArea=8");
    (void)send("object=vizo.log&method=log&logLevel=40&msg=unseen&traceArea=9");
    const std::vector<std::string> events = echoing.texts();
    // Of the two messages, the one for area 8 is forwarded because that area is enabled; area 9 is
    // not. The error logged by the connection itself must not add a second event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].find("\"msg\":\"seen\""), std::string::npos) << events[0];
    EXPECT_NE(events[0].find("\"logLevel\":40"), std::string::npos);
    EXPECT_NE(events[0].find("\"type\":\"debug\""), std::string::npos);
    EXPECT_EQ(events[0].find("\"tags\""), std::string::npos);
    // The connection is a local object, so it has to be removed before it goes out of scope. The
    // trace selection is cleared afterwards so that it does not carry over into later tests.
    zud()->removeEventConnection(&echoing);
    (void)DURAdiroz::TraceAreas::set("");
}

TEST_F(BridgeObjects, MissingArgumentsAreLoggedAndRefused) {
    struct Case {
        const char* query;
        const char* log;
        bool posted;  // answered at once, checked on the pool thread
    };
    // A level that is no number, such as "loud", is reported just like a missing one.
    const Case cases[] = {
        {"object=vizo.system&method=addLibrary&name=a&compiled=2", "No runtime in system.addLibrary(...)", false},
        {"object=vizo.log&method=log&msg=x", "No logLevel in log.log(...)", false},
        {"object=vizo.log&method=log&logLevel=loud", "No logLevel in log.log(...)", false},
        {"object=vizo.device&method=checkParentalControlPIN", "No pin in device.checkParentalControlPIN(...)", false},
        {"object=vizo.device&method=sendKey", "No key in device.sendKey(...)", false},
        {"object=vizo&method=setConfigData&name=x", "No data in vizo.setConfigData(...)", false},
        {"object=vizo.registration&method=deactivate", "No key in registration.deactivate(...)", true},
    };
    for (const Case& c : cases) {
        const Response reply = send(c.query);
        // The posted case has already been answered as a normal method when its argument is
        // checked, so the log is the place where its refusal shows. That is why the next check
        // waits for the line.
        EXPECT_EQ(reply.type(), c.posted ? ZUD::Method : ZUD::Error) << c.query;
        EXPECT_TRUE(waitForLog(c.log)) << c.query;
    }
    EXPECT_FALSE(anyText("\"name\":\"deactivate\"")) << "nothing deleted, no event";
}

TEST_F(BridgeObjects, RegistrationCreatesAccountsWithoutShowingTheirTokens) {
    (void)send("object=vizo.registration&method=createDeviceAccount");
    ASSERT_TRUE(connection.waitFor("createdAccount"));
    std::vector<std::string> texts = connection.texts();
    // Exactly two texts: the account list is updated before the event announces the new account,
    // so a listener can already find it.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("{\"object\":\"vizo.registration\",\"properties\":{\"deviceAccounts\":[{\"accountKey\":\"", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find("\"hasTokens\":false,\"lastAccessTime\":"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("\"name\":\"createdAccount\""), std::string::npos);
    EXPECT_NE(texts[1].find("\"result\":\"COMPLETE\"}"), std::string::npos) << texts[1];

    std::string key;
    // Asserting the size first protects the [0] access below.
    ASSERT_EQ(config::DeviceAccounts::instance()->getDeviceAccounts().size(), 1u);
    key = config::DeviceAccounts::instance()->getDeviceAccounts()[0]->key;
    connection.clear();
    (void)send("object=vizo.registration&method=selectDeviceAccount&key=" + key);
    ASSERT_TRUE(connection.waitFor("selectedAccount"));
    (void)send("object=vizo.registration&method=setActivationTokens&DuzurazId=zid-1&SecureDuzurazId=szid-1");
    EXPECT_TRUE(anyText("\"hasTokens\":true"));
    EXPECT_TRUE(anyText("\"currentDeviceAccount\":\"" + key + "\""));
    // One search covers both tokens, because "szid-1" contains "zid-1".
    EXPECT_FALSE(anyText("zid-1")) << "the pair is a secret";

    // The delivered pair goes out once, in the one-shot event.
    systemData()->setDuzurazIDCookie({"cookie-id", "cookie-secure"});
    (void)send("object=vizo.registration&method=getDeviceTokens");
    ASSERT_TRUE(connection.waitFor("bindComplete"));
    EXPECT_EQ(textsWith("cookie-id"), (std::vector<std::string>{
        "{\"data\":[\"cookie-id\",\"cookie-secure\"],\"name\":\"bindComplete\",\"object\":\"vizo.registration\",\"type\":\"Event\"}"}));
    // Without this the first bindComplete would still be in the list and the comparison below
    // would see two events.
    connection.clear();
    (void)send("object=vizo.registration&method=getDeviceTokens");
    ASSERT_TRUE(connection.waitFor("bindComplete"));
    // Once the pair has been handed out, the event still comes but has no data key at all.
    EXPECT_EQ(textsWith("bindComplete"), (std::vector<std::string>{
        "{\"name\":\"bindComplete\",\"object\":\"vizo.registration\",\"type\":\"Event\"}"}));
}

TEST_F(BridgeObjects, DeactivateAllResetsInOrder) {
    (void)send("object=vizo.registration&method=deactivateAll");
    ASSERT_TRUE(connection.waitFor("\"name\":\"deactivateAll\""));
    const std::vector<std::string> texts = connection.texts();
    // The event that was waited for is the last of the three, so the list is complete here.
    // Listeners see the emptied account state first, then the factory reset, and the completion at
    // the end.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[0].find("\"object\":\"vizo.registration\",\"properties\":{\"currentDeviceAccount\":null,\"deviceAccounts\":[],\"registered\":false}"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], "{\"name\":\"factoryReset\",\"object\":\"vizo.system\",\"type\":\"Event\"}");
    EXPECT_EQ(texts[2], "{\"name\":\"deactivateAll\",\"object\":\"vizo.registration\",\"type\":\"Event\"}");
}

TEST_F(BridgeObjects, ARefusedActivationKeepsTheOldAccountAndItsKeys) {
    // The registered state is built directly on the configuration objects, without the bridge, so
    // the refused activation is the first request the server stub has to answer.
    auto accounts = config::DeviceAccounts::instance();
    std::string key;
    ASSERT_EQ(accounts->createAccount(key), DZErr_OK);
    ASSERT_EQ(accounts->setCurrentAccount(key), DZErr_OK);
    systemData()->setAuthData({'t'}, {"zid", "szid"}, 1388534400);
    // The keys have recognisable contents, 16 bytes of 1 and 32 bytes of 2, so a replaced or
    // cleared encryption key shows up in the comparison below.
    crypto::RodoCryptoFactory::setKeys(std::vector<uint8_t>(16, 1), std::vector<uint8_t>(32, 2));
    ASSERT_TRUE(systemData()->isRegistered());

    stub.script("register", {vaztest::ZadoStub::error(1)});
    (void)send("object=vizo.registration&method=emailActivate&email=a%40b.c&passwd=pw-secret");
    // activateComplete is posted for a refused activation as well, so it marks the end of the
    // attempt and not its success.
    ASSERT_TRUE(connection.waitFor("activateComplete"));
    EXPECT_TRUE(systemData()->isRegistered());
    std::string current;
    EXPECT_EQ(accounts->getCurrentAccount(current), DZErr_OK);
    EXPECT_EQ(current, key);
    std::vector<uint8_t> encryption, hmac;
    crypto::RodoCryptoFactory::getKeys(encryption, hmac);
    EXPECT_EQ(encryption, std::vector<uint8_t>(16, 1));
    EXPECT_FALSE(anyLog("pw-secret"));

    (void)send("object=vizo.registration&method=emailActivate&email=a%40b.c");
    EXPECT_TRUE(waitForLog("No passwd in registration.emailActivate(...)"));
    // The host is told before the error is logged, so having waited for the log line makes the
    // count ready to read.
    EXPECT_EQ(host.host->loginFailures, 1) << "the facade is told before the error";
}

TEST_F(BridgeObjects, PingsNeverOverlapNorOutliveTheirStart) {
    const size_t before = stub.count();
    // The delay in the first answer keeps that ping, and its lock, busy while the second one
    // starts.
    stub.script("ping", {pf::Value::dictionary({{"delay", 0.5}}), pf::Value::dictionary()});
    (void)send("object=vizo.registration&method=ping");
    (void)send("object=vizo.registration&method=ping");
    // Each ping ends either in an unlock or in a refused lock, so the sum reaching two means both
    // are done, whichever finishes first.
    ASSERT_TRUE(host.host->waitUntil([&] { return host.host->pingUnlocks + host.host->pingLockRefusals >= 2; }));
    ASSERT_TRUE(connection.waitFor("\"name\":\"ping\""));
    EXPECT_EQ(host.host->pingLockRefusals, 1) << "the second found the first holding the lock";
    EXPECT_EQ(stub.count(), before + 1);

    // Taken before stop(), so it names the start that is about to end.
    const uint64_t oldStart = zud()->generation();
    stop();
    ASSERT_TRUE(launch());
    const size_t restarted = stub.count();
    // The wait below looks for an increase over this value, so earlier unlocks do not count.
    const int unlocks = host.host->pingUnlocks;
    auto* stale = new zud::PingThread(nullptr, nullptr, oldStart);
    ASSERT_EQ(stale->Start(16384), DZErr_OK);
    // The stale thread still takes and releases the lock. Waiting for that release shows it has
    // run, so the unchanged request count is not just a thread that had yet to start.
    ASSERT_TRUE(host.host->waitUntil([&] { return host.host->pingUnlocks > unlocks; }));
    EXPECT_EQ(stub.count(), restarted) << "a ping thread from before the restart pings nothing";
}

TEST_F(BridgeObjects, ARendezvousShowsTheCodeAndReportsAnExpiredRetryAsActionFour) {
    // The stub's answer is a list of name and value pairs: the code, a total time of 2 and a retry
    // interval of 1. The later register request fails with error 2.
    pf::Value children = pf::Value::array();
    children.append(pf::Value::array({"regcode", "XY7Q"}));
    children.append(pf::Value::array({"totaltime", "2"}));
    children.append(pf::Value::array({"retryinterval", "1"}));
    stub.script("preregister", {pf::Value::dictionary({{"resultChildren", children}})});
    stub.script("register", {vaztest::ZadoStub::error(2)});
    // Replaces the clock for this test, so the waits of the rendezvous pass as fast as the loop
    // below advances it.
    vaztest::ManualTime clock(pf::Date::now());

    (void)send("object=vizo.registration&method=startRendezvous");
    // This limit runs on the real clock. If the failure event does not come, the loop ends after
    // 20 seconds and the count below fails instead of the test hanging.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (textsWith("\"origin\":\"failure\"").empty() && std::chrono::steady_clock::now() < limit) {
        clock.advance(20);
        // The short real pause gives the other threads time to act on each advance.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::vector<std::string> events = textsWith("\"name\":\"rendezvous\"");
    // One event shows the code and one reports the failure; repeated polling must not add more.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[0].find("\"data\":{\"code\":\"XY7Q\",\"origin\":\"setRegCode\"}"), std::string::npos) << events[0];
    EXPECT_NE(events[1].find("\"actionId\":4"), std::string::npos) << events[1];
    EXPECT_NE(events[1].find("\"origin\":\"failure\""), std::string::npos) << events[1];
    EXPECT_FALSE(anyLog("XY7Q"));

    // Cancelling an ended registration waits for nothing and tells nothing more.
    (void)send("object=vizo.registration&method=cancelRendezvous");
    EXPECT_EQ(textsWith("\"name\":\"rendezvous\"").size(), 2u);
}
