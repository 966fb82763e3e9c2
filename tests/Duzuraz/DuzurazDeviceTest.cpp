/*
 * Checks how the device and log objects behave towards the bridge: properties fed in change a
 * local mirror and raise events, and log calls go out as query strings. The fixture supplies the
 * feeding, the listeners and the recorded queries, while the tests read the shared instances.
 * State builds up within a test, so the order of the feeds matters: an event's "old" value comes
 * from the feed before it, and trace lines depend on the bridge events received so far.
 */
#include "Duzuraz/DuzurazDevice.h"
#include "Duzuraz/DuzurazLog.h"
#include "tests/Duzuraz/support/BridgeObjectFixture.h"

#include <curl/curl.h>

#include <string>
#include <vector>

using duzuraztest::BridgeObjectFixture;
using duzuraztest::EventRecorder;

namespace {

class DuzurazDeviceProperties : public BridgeObjectFixture {
protected:
    pf::Ref<DuzurazDevice> device = DuzurazDevice::sharedInstance();
};

class DuzurazLogLines : public BridgeObjectFixture {
protected:
    pf::Ref<DuzurazLog> log = DuzurazLog::sharedInstance();
};

}  // namespace

// Feeds properties in steps and checks the events as well as the values read back, including
// values that are absent, null or given as text.
TEST_F(DuzurazDeviceProperties, RaisesChangeEventsAfterTheMirrorChanged) {
    EXPECT_FALSE(device->language());
    EXPECT_EQ(device->UILanguages(), pf::Value::array());
    EXPECT_EQ(device->parentalControlOverrideType(), DuzurazDevice::PC_NONE);
    pf::Ref<EventRecorder> language = listen("device", "languagechange");
    pf::Ref<EventRecorder> saver = listen("device", "screensaverchange");
    std::vector<std::optional<std::string>> seenByListener;
    // Reads the property from inside the event. It must already give the new value, which shows
    // that the mirror is updated before listeners are called.
    language->onEvent = [&](const pf::Value&) { seenByListener.push_back(device->language()); };

    feedProperties("vizo.device", pf::Value::dictionary({{"language", "en"}, {"ESN", "E1"}, {"screensaverOn", true}}));
    feedProperties("vizo.device", pf::Value::dictionary({{"language", "fr"}, {"ESN", "E2"}, {"screensaverOn", false}}));
    // "old" is left out when there was no earlier value, so the first event has only its type and
    // the second adds "en".
    EXPECT_EQ(language->events(), (std::vector<pf::Value>{pf::Value::dictionary({{"type", "languagechange"}}),
                                                          pf::Value::dictionary({{"type", "languagechange"}, {"old", "en"}})}));
    EXPECT_EQ(seenByListener, (std::vector<std::optional<std::string>>{"en", "fr"}));
    // The screen saver's events carry no "old", even when there was an earlier value.
    EXPECT_EQ(saver->events(), (std::vector<pf::Value>{pf::Value::dictionary({{"type", "screensaverchange"}}),
                                                       pf::Value::dictionary({{"type", "screensaverchange"}})}));
    EXPECT_EQ(device->ESN(), std::optional<std::string>("E2")) << "the serial changes without an event";
    EXPECT_FALSE(device->isScreenSaverOn());

    feedProperties("vizo.device",
                   pf::Value::dictionary({{"softwareVersion", "7.1"}, {"ESNPrefix", "DZZELT-03-"}, {"certificationVersion", 4},
                                          {"parentalControlOverrideType", 2}, {"UILanguages", pf::Value::array({"en"})},
                                          {"capability", pf::Value::dictionary({{"hdr", true}})}, {"language", nullptr}}));
    EXPECT_EQ(device->softwareVersion(), std::optional<std::string>("7.1"));
    EXPECT_EQ(device->ESNPrefix(), std::optional<std::string>("DZZELT-03-"));
    EXPECT_EQ(device->certificationVersion(), 4u);
    feedProperties("vizo.device", pf::Value::dictionary({{"certificationVersion", "5"}}));
    EXPECT_EQ(device->certificationVersion(), 5u) << "as the bridge's text";
    EXPECT_EQ(device->parentalControlOverrideType(), DuzurazDevice::PC_NATIVE);
    EXPECT_EQ(device->UILanguages(), pf::Value::array({"en"}));
    EXPECT_EQ(device->capability(), pf::Value::dictionary({{"hdr", true}}));
    // A null reads as no language through the getter, although the key itself stays in the
    // mirrored data.
    EXPECT_FALSE(device->language());
    EXPECT_TRUE(vizo->syncDataForObject("device").containsKey("language")) << "a null is kept as null";
    // Going from "fr" to null counts as a change too, and the event still gives the old value.
    EXPECT_EQ(language->events().back(), pf::Value::dictionary({{"type", "languagechange"}, {"old", "fr"}}));
}

// Checks the SDK description, whose library list has a fixed order, and then the text for curl's
// options with made-up inputs.
TEST_F(DuzurazDeviceProperties, DescribesTheSDKBuild) {
    const pf::Value sdk = device->SDKVersion();
    EXPECT_EQ(sdk["version"], pf::Value("3.1sm"));
    EXPECT_EQ(sdk["versionString"], pf::Value("3.1sm-dev"));
    EXPECT_EQ(sdk["production"], pf::Value(true));
    EXPECT_EQ(sdk["buildTime"].stringValue().size(), 8u);
    EXPECT_EQ(sdk["string"].stringValue().rfind("Duzuraz SDK 3.1sm-dev - Built ", 0), 0u);
    std::vector<std::string> names;
    for (const pf::Value& library : sdk["libraries"].arrayValue()) {
        names.push_back(library["name"].stringValue());
        EXPECT_FALSE(library["runtime"].stringValue().empty()) << library["name"].stringValue();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"openssl", "libcurl", "libz", "expat"}));
    const curl_version_info_data* curl = curl_version_info(CURLVERSION_FOURTH);
    // Index 1 is libcurl by the order checked above. The version has to be that of the library
    // running now, so it is compared with what curl itself reports.
    EXPECT_EQ(sdk["libraries"][1]["runtime"], pf::Value(curl->version));
    // The leading space makes the match start at a word, as options and protocols are separated by
    // spaces.
    EXPECT_NE(sdk["libraries"][1]["options"].stringValue().find(" https"), std::string::npos)
        << sdk["libraries"][1]["options"].stringValue();

    // Feature names are joined by spaces in a fixed order, which is not that of curl's bits:
    // ASYNCHDNS comes after SPNEGO. With ares, "ares" is attached to it without a space. Each
    // protocol has a space before it, so with no features the text begins with one: " http".
    const struct {
        int64_t features;
        bool ares;
        std::vector<std::string> protocols;
        std::string options;
    } cases[] = {
        {CURL_VERSION_SSL | CURL_VERSION_LIBZ, false, {"dict", "file"}, "SSL LIBZ dict file"},
        {CURL_VERSION_ASYNCHDNS | CURL_VERSION_IPV6 | CURL_VERSION_SPNEGO, true, {}, "IPV6 SPNEGO ASYNCHDNSares"},
        {0, false, {"http"}, " http"},
    };
    for (const auto& c : cases) EXPECT_EQ(DuzurazDevice::curlOptions(c.features, c.ares, c.protocols), c.options);
}

// Trace lines go out only between ObjectSyncComplete and an EventSourceError; debug and info are
// not shown to wait for it. Dropped lines are not sent later.
TEST_F(DuzurazLogLines, DropsTraceLinesUntilTheBridgeIsReady) {
    log->trace("early");
    log->debug("d");
    // Only the debug line is there, at level 20; the trace line before it left no query.
    EXPECT_EQ(queries(), (std::vector<std::string>{"object=vizo.log&method=log&logLevel=20&msg=d"}));
    clearQueries();
    vizo->gotEvent(R"({"name":"ObjectSyncComplete","type":"Event"})");
    log->trace("t");
    log->info("i");
    // The comparison covers the whole list, so it also proves that "early" was not kept and sent
    // once the bridge became ready.
    EXPECT_EQ(queries(), (std::vector<std::string>{"object=vizo.log&method=log&logLevel=10&msg=t",
                                                   "object=vizo.log&method=log&logLevel=30&msg=i"}));
    clearQueries();
    // An error on the event source takes the ready state back, and trace lines are dropped again.
    vizo->gotEvent(R"({"type":"EventSourceError"})");
    log->trace("after the error");
    EXPECT_TRUE(queries().empty());

    EXPECT_EQ(log->traceAreas(), pf::Value::array()) << "before the bridge reported the log object";
    feedProperties("vizo.log", pf::Value::dictionary({{"other", 1}}));
    // Three states are told apart: an empty array before the log object was reported, null once it
    // was reported without the key, and the reported value after that.
    EXPECT_TRUE(log->traceAreas().isNull());
    feedProperties("vizo.log", pf::Value::dictionary({{"traceAreas", pf::Value::array({"ZADO"})}}));
    EXPECT_EQ(log->traceAreas(), pf::Value::array({"ZADO"}));
    // The return value says whether the event was handled: true for "message", false for a name
    // the log does not know.
    EXPECT_EQ(log->handleEvent(pf::Value::dictionary({{"name", "message"}})), true);
    EXPECT_EQ(log->handleEvent(pf::Value::dictionary({{"name", "other"}})), false);
}
