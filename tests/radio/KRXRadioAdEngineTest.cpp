#include "radio/service/KRXRadioDataClient.h"

#include "media/model/GXMediaType.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/advertising/AdmoraStandIn.h"
#include "platform/advertising/PXAdmora.h"
#include "platform/base/Digest.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXPushNotificationServer.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"
#include "settings/setup/KRXTimeZoneUtilityInterface.h"
#include "tests/radio/RadioTestSupport.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "tests/ui/doubles/LogCapture.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "ui/core/window/GXScreen.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using V = pf::Value;

// Given to the account as a number and to the framework as decimal text. The identity test at the
// end searches the log for these digits, so the value has to be one that would not turn up in a
// log line by chance.
constexpr int64_t kDSID = 424242;

// Answers the client's parental questions from plain public fields, which a test may change
// between two ad requests. The access modes that are no concern of these tests are fixed at 0.
class ParentalDouble final : public GXParentalControlManagerInterface {
public:
    bool accessControlEnabled() override { return enabled; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return 0; }
    int32_t accessModeForMerchantIdentifier(const std::string&) override { return 0; }
    int32_t explicitAccessModeForMediaType(const std::string&) override { return 0; }
    int32_t accessModeForPurchase() override { return purchaseMode; }
    int64_t defaultRatingSystemID() override { return ratingSystem; }
    // Thresholds exist only for the system the double currently reports; a question about another
    // system gets 0. With ratingSystem 2 and shows 150, asking about system 2 gives 150 and asking
    // about system 1 gives 0.
    int64_t thresholdForMediaTypeWithRatingSystemID(const std::string& type, int64_t system) override {
        if (system != ratingSystem) return 0;
        // Just the rental movie type gets the movie threshold. Any other type string falls through
        // to the shows value, so a new media type asked for by the client would be answered as if
        // it were a show.
        return type == GXMediaType::storeRentalMovie()->typeString() ? movies : shows;
    }
    bool enabled = false;
    int32_t purchaseMode = 0;
    int64_t ratingSystem = 1, movies = 0, shows = 0;
};

// Reports a zone as set even while the string is still empty, so a test has to fill in `zone`
// before the client asks.
class ZoneDouble final : public KRXTimeZoneUtilityInterface {
public:
    bool isTimeZoneSet() override { return true; }
    std::string timeZone() override { return zone; }
    bool userAllowedAutomaticTimeZoneSelection() override { return false; }
    void setAutomaticTimeZoneSelectionEnabled(bool) override {}
    std::string zone;
};

// Owns the client under test and puts every process-wide double in place around it. The client is
// created but not connected, because some tests check what it refuses or still does without a
// connection.
class KRXRadioAdEngineTest : public FakeStoreTest {
protected:
    KRXRadioAdEngineTest() {
        admora().reset();
        // Set-up of the ad server happens once per process, as the first test shows. Without
        // forgetting it here, the one-time calls would be missing from the journal of whichever
        // test ran second.
        KRXRadioDataClient::_forgetAdServerSetUpForTesting();
        GXParentalControlManagerInterface::setShared(&parental);
        // Waits before the reset below, so that request starts still under way from an earlier
        // test arrive at the old state and do not show up in the fresh one.
        RadioRequest::waitUntilStartsReachedTheServiceForTesting();
        pf::RadioServiceStandIn::shared().reset();
        EXPECT_TRUE(pf::RadioServiceStandIn::shared().loadFixture(VIMMERA_RADIO_FIXTURES "/radio.json"));
        KRXPushNotificationServer::sharedInstance()->start(false);
        client = pf::make<KRXRadioDataClient>();
    }
    ~KRXRadioAdEngineTest() override {
        // One test drops the client itself, so the pointer may be null by now.
        if (client) client->disconnect();
        KRXPushNotificationServer::sharedInstance()->stop();
        // The shared pointer refers to a member of this fixture. It is cleared in the destructor's
        // body, which runs before the members are destroyed, so nothing can reach the double
        // through it afterwards.
        GXParentalControlManagerInterface::setShared(nullptr);
        KRXTimeZoneUtilityInterface::setShared(nullptr);
        KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
        pf::RadioServiceStandIn::shared().reset();
        admora().reset();
        radiotest::expectClientFreed(client);
    }

    static pf::AdmoraStandIn& admora() { return pf::AdmoraStandIn::shared(); }

    // Builds the bag that the fake store serves and loads it. ASSERT_TRUE can only be used in a
    // function returning void, so a result cannot be handed back from here.
    void loadBag(V extra = V::dictionary()) {
        V bag = V::dictionary({{"radio", V::dictionary({{"base-url", "https://r.test/"}})},
                               {"Admora", V::dictionary({{"ad-server-url", "https://ads.test/"},
                                                         {"test-ad-server-url", "https://ads.test/test/"}})},
                               {"partiality-get", store.url("/echo")},
                               {"partiality-opt-in", store.url("/echo")}});
        // Replaces whole top-level entries and does not merge them. Passing an empty "Admora"
        // dictionary therefore removes both ad server URLs, while "radio" and the partiality
        // entries stay.
        for (const auto& [key, value] : extra.dictionaryValue()) bag.setObjectForKey(value, key);
        store.setScript(V::dictionary({{"bag", bag}}));
        // The order matters: the script must be in the store before the load asks for it, and the
        // bag held from before must be invalidated first, or the load could be satisfied with the
        // old contents.
        QVURLBag::URLBagForContext()->invalidate();
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    }
    // May be called again after a disconnect; it then makes a new account object with the same
    // identifier. The account is opted in and made the active one before connect(), and the wait
    // ends when the client's status has become 2.
    void connect() {
        account = pf::make<QVAccount>("alice", kDSID);
        account->setHasOptedInToLumoraRadio(true);
        QVAccountStore::defaultStore()->setActiveAccount(account);
        client->connect();
        ASSERT_TRUE(spin([&] { return client->status() == 2; }));
    }

    // Turns the main loop while the framework answers on its own thread.
    static bool spin(const std::function<bool()>& done) {
        // The condition is tested before each turn, so one that already holds costs nothing. With
        // 3000 turns of at least 1 ms each, an answer that never comes is given up after three
        // seconds or somewhat more.
        for (int i = 0; i < 3000 && !done(); ++i) {
            pf::RunLoop::main()->runOnce(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asks once more, so that a condition fulfilled by the very last turn still counts. `done`
        // is thus called many times and must have no side effects.
        return done();
    }
    // Returns the arguments of each journalled call to one function, in the order of the calls.
    // The journal is not emptied by reading, so counts keep growing within a test.
    static std::vector<std::string> calls(const std::string& function) {
        std::vector<std::string> found;
        // A line counts if it is the bare name or the name followed by a blank; a function whose
        // name merely starts the same is left out. The min() keeps substr within the line when
        // there are no arguments, giving an empty string where size + 1 would throw.
        for (const auto& line : admora().journal())
            if (line == function || line.rfind(function + " ", 0) == 0) found.push_back(line.substr(std::min(line.size(), function.size() + 1)));
        return found;
    }
    // The headers and properties the client answered an ad request with: the two JSON objects of
    // the journal's line.
    static std::pair<V, V> adRequestAnswer(const std::string& line) {
        // Finds the objects by counting braces, since the line has other arguments around them. In
        // `x {"a":"}"} {"b":{}}` the brace inside the string is skipped and the inner pair only
        // moves the depth from 1 to 2 and back, so two objects are found.
        std::vector<V> objects;
        size_t start = std::string::npos;
        int depth = 0;
        bool inString = false;
        for (size_t i = 0; i < line.size(); ++i) {
            char c = line[i];
            if (inString) {
                // Steps over the escaped character too, so that \" inside a string does not end
                // it.
                if (c == '\\') ++i;
                else if (c == '"') inString = false;
                continue;
            }
            if (c == '"') inString = true;
            // The old depth is compared, so only an outermost opening brace sets the start; the
            // line below compares the new depth, so only its partner closes the object.
            if (c == '{' && depth++ == 0) start = i;
            if (c == '}' && --depth == 0) {
                std::string text = line.substr(start, i - start + 1);
                // Text that does not parse still takes its place as a null value, so the count
                // below stays right.
                objects.push_back(pf::JSONObjectWithData(pf::Bytes(text.begin(), text.end())).value_or(V()));
            }
        }
        // An answer without headers and properties has no objects at all and comes back as two
        // null values, which is how a test recognises it.
        if (objects.size() != 2) return {};
        return {objects[0], objects[1]};
    }
    // Has the framework ask for the properties of one ad of `type` and waits for the answer.
    std::pair<V, V> propertiesForAdOfType(int type) {
        // Remembers how many answers there were already. Without this, the second request in a
        // test would be satisfied by the answer to the first.
        size_t before = calls("PXAdServer_SetPropertiesForAdRequest").size();
        PXAdServer_RequestAd(0, KRXRadioDataClient::_clientBundleID(), "none", type, [](auto...) {}, nullptr, 0, 0);
        EXPECT_TRUE(spin([&] { return calls("PXAdServer_SetPropertiesForAdRequest").size() > before; }));
        return adRequestAnswer(calls("PXAdServer_SetPropertiesForAdRequest").back());
    }

    ParentalDouble parental;
    LogCapture log{kKRXRadioLogComponent};
    pf::Ref<QVAccount> account;
    // Declared last and therefore the first member to be destroyed, while the account, the log
    // capture and the parental double still exist.
    pf::Ref<KRXRadioDataClient> client;
};

// ---- Connecting -----------------------------------------------------------------------------

TEST_F(KRXRadioAdEngineTest, ASecondConnectionSendsTheUserAgainWithoutASecondSetUp) {
    loadBag();
    connect();
    EXPECT_FALSE(client->admoraOptInStatus());
    // The framework's first answer, status 0, must be in before consent is given below. Arriving
    // later, it would set the status back to false.
    ASSERT_TRUE(spin([&] { return log.contains(5, kKRXRadioLogComponent,
                                               "Radio OptIn status received for [<account>] with status [0], current user [<account>]."); }));
    EXPECT_FALSE(client->admoraOptInStatus());
    client->setAdmoraOptInStatus(true);
    EXPECT_TRUE(client->admoraOptInStatus());
    // The client's own status changes at once and one call goes to the framework. The line after
    // this waits for the framework's confirmation, so that it holds the new status before the
    // client disconnects.
    EXPECT_EQ(calls("PXSetOptedInStatusForDSID"), (std::vector<std::string>{"1"}));
    ASSERT_TRUE(spin([&] { return log.contains(5, kKRXRadioLogComponent, "Optin status updated for user [<account>] Status [1]"); }));

    client->disconnect();
    // Opting in is only heard while connected.
    client->setAdmoraOptInStatus(false);
    EXPECT_EQ(calls("PXSetOptedInStatusForDSID").size(), 1u);
    connect();
    // Consent is not assumed on a new connection: it waits for the framework's answer.
    EXPECT_FALSE(client->admoraOptInStatus());
    // The status given on the first connection comes back from the framework: the client asked
    // again on connecting and received 1 this time.
    ASSERT_TRUE(spin([&] { return client->admoraOptInStatus(); }));

    for (const char* once : {"PXAdServer_Initialize", "PXAdServerSetAdValidationCallback", "PXSetDeviceIdentifier",
                             "PXAdServerSetCacheDirectory", "PXAdServerSetSecureStorageCallbacks"})
        EXPECT_EQ(calls(once).size(), 1u) << once;
    // The user and the opt-in question belong to the connection, not to the one-time set-up, so
    // two connections make two calls of each.
    EXPECT_EQ(calls("PXAdServerSetCurrentUser").size(), 2u);
    EXPECT_EQ(calls("PXRequestOptedInStatusForDSID").size(), 2u);
    // Compares the last 8 characters, a blank and seven digits. What stands before them is left
    // unchecked.
    EXPECT_EQ(calls("PXAdServerSetCacheDirectory")[0].substr(calls("PXAdServerSetCacheDirectory")[0].size() - 8), " 2097152");
}

TEST_F(KRXRadioAdEngineTest, OnlyTheFrameworksAnswerForThisUserSetsTheOptInStatus) {
    loadBag();
    connect();
    ASSERT_TRUE(spin([&] { return !calls("PXRequestOptedInStatusForDSID").empty(); }));
    const std::string mine = std::to_string(kDSID);
    // The rows build on each other because the client keeps its status between them. Status 1 sets
    // it and 0 clears it; 2 leaves it as it was, which is why 2 expects false in the second row
    // and true in the fifth. An answer for user 999 is ignored.
    struct {
        int status;
        std::string dsid;
        bool expected;
    } cases[] = {
        {1, "999", false}, {2, mine, false}, {-1, mine, false}, {1, mine, true}, {2, mine, true}, {0, mine, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        client->_handleOptInStatusForUser(c.status, c.dsid);
        EXPECT_EQ(client->admoraOptInStatus(), c.expected);
    }
}

// ---- Switching the engine -------------------------------------------------------------------

TEST_F(KRXRadioAdEngineTest, EnablingConfiguresOnceAndOnlyWhileConnectedUnlessForced) {
    loadBag();
    // Without a connection the request is not kept for later either: the engine stays off and
    // connecting alone does not configure it, as the single call expected further down shows.
    client->setAdmoraEngineEnabled(true);
    EXPECT_FALSE(client->admoraEngineEnabled());
    EXPECT_TRUE(calls("PXAdPolicyEngineConfigureClient").empty());
    connect();
    client->setAdmoraEngineEnabled(true);
    // Enabling what is already enabled must not configure the client a second time.
    client->setAdmoraEngineEnabled(true);
    const std::string bundle = KRXRadioDataClient::_clientBundleID();
    EXPECT_EQ(calls("PXAdPolicyEngineConfigureClient"), (std::vector<std::string>{bundle + " https://ads.test/ 0"}));
    EXPECT_EQ(calls("PXAdServerSetDefaultAdServerURL"), (std::vector<std::string>{"https://ads.test/"}));
    EXPECT_EQ(calls("PXAdPolicyEngine_SetServerURLForTestStations"),
              (std::vector<std::string>{bundle + " https://ads.test/test/"}));
    EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent, "[AdmoraEngine] Enabled Admora engine with server URL [https://ads.test/]"));
    // A disconnect switches it off whatever the state.
    client->disconnect();
    EXPECT_FALSE(client->admoraEngineEnabled());
    EXPECT_EQ(calls("PXAdPolicyEngineDisableClient"), (std::vector<std::string>{bundle}));
    // The second argument forces the operation, so the engine is configured although the client is
    // disconnected. The journal still holds the earlier call, hence the total of 2.
    client->_setAdmoraEngineEnabledForceOperation(true, true);
    EXPECT_EQ(calls("PXAdPolicyEngineConfigureClient").size(), 2u);
}

TEST_F(KRXRadioAdEngineTest, AServerOverrideCountsOnlyOnAnInternalBuildAndOnTheBagsHosts) {
    loadBag();
    connect();
    // An override is used only if all conditions hold together: an internal build, an https URL,
    // and a host that the bag's server URL also has. If one fails, the bag's URL is used.
    struct {
        const char* name;
        bool internal;
        const char* preference;
        const char* used;
    } cases[] = {
        {"customer build", false, "https://ads.test/staging/", "https://ads.test/"},
        {"internal build", true, "https://ads.test/staging/", "https://ads.test/staging/"},
        {"not https", true, "http://ads.test/staging/", "https://ads.test/"},
        {"another host", true, "https://elsewhere.test/", "https://ads.test/"},
        {"no preference", true, "", "https://ads.test/"},
    };
    const std::string bundle = KRXRadioDataClient::_clientBundleID();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KRXDevice::setInternalBuildOverrideForTesting(c.internal);
        sharedDorvanePreferences()->setObjectForKey(c.preference, "AdmoraServerURL");
        client->setAdmoraEngineEnabled(true);
        // Looks at the newest call only, as the journal collects those of all rows.
        EXPECT_EQ(calls("PXAdPolicyEngineConfigureClient").back(), bundle + " " + c.used + " 0");
        // Switched off again so that the next row really configures the engine; a repeated enable
        // would be ignored and back() would still show the previous row's URL.
        client->setAdmoraEngineEnabled(false);
    }
    EXPECT_TRUE(log.contains(3, kKRXRadioLogComponent,
                             "[AdmoraEngine] Ignored server URL override [https://elsewhere.test/]; using the bag's server URL"));
}

TEST_F(KRXRadioAdEngineTest, WithoutAServerInTheBagTheEngineIsConfiguredWithNone) {
    // The empty dictionary takes the place of the whole "Admora" entry, so neither the normal nor
    // the test server URL is left. The engine is still configured, with nil for its URL, and no
    // URL is set separately.
    loadBag(V::dictionary({{"Admora", V::dictionary()}}));
    connect();
    client->setAdmoraEngineEnabled(true);
    EXPECT_EQ(calls("PXAdPolicyEngineConfigureClient"),
              (std::vector<std::string>{KRXRadioDataClient::_clientBundleID() + " nil 0"}));
    EXPECT_TRUE(calls("PXAdServerSetDefaultAdServerURL").empty());
    EXPECT_TRUE(calls("PXAdPolicyEngine_SetServerURLForTestStations").empty());
}

// ---- Ad requests ----------------------------------------------------------------------------

TEST_F(KRXRadioAdEngineTest, AnAudioAdRequestCarriesTheBoxAndItsZone) {
    loadBag();
    connect();
    // Registered by address, so it must stay alive for as long as the ad request below may read
    // it.
    ZoneDouble zone;
    zone.zone = "Asia/Kolkata";
    KRXTimeZoneUtilityInterface::setShared(&zone);
    // The screen is the process's: later tests get it back as this one found it.
    const bool hadScreen = GXScreen::hasMainScreen();
    GXScreen::setHasMainScreen(true);
    const pf::Rect bounds = GXScreen::drawingBounds();
    GXScreen::setDrawingBounds(pf::Rect(0, 0, 1920, 1080));
    // The client reads the screen while answering, and the answer has arrived when this returns,
    // so the screen can be put back right away. The helper uses only EXPECT checks, which do not
    // leave the test, so the restoring lines run even after a failure.
    auto [headers, properties] = propertiesForAdOfType(5);
    GXScreen::setDrawingBounds(bounds);
    GXScreen::setHasMainScreen(hadScreen);
    // Sent as hours from UTC with a fraction: Asia/Kolkata is 5 hours 30 minutes ahead, which
    // gives 5.5. A whole number would lose the half hour.
    EXPECT_EQ(properties["timezone"].doubleValue(), 5.5);
    EXPECT_EQ(properties["screenDPI"].intValue(), 144);
    EXPECT_EQ(properties["connectionType"].intValue(), 2);
    EXPECT_EQ(properties["screenWidth"].intValue(), 1920);
    EXPECT_EQ(properties["screenHeight"].intValue(), 1080);
    EXPECT_EQ(properties["runState"].intValue(), 2);
    EXPECT_EQ(properties["appID"].stringValue(), KRXRadioDataClient::_clientBundleID());
    EXPECT_EQ(headers["bundleID"].stringValue(), KRXRadioDataClient::_clientBundleID());
    EXPECT_FALSE(headers["User-Agent"].stringValue().empty());
    // The parental double is at its defaults here, with controls off. Explicit content is denied
    // all the same, while the movie rank is left out altogether.
    EXPECT_TRUE(properties["denyExplicit"].boolValue());
    EXPECT_FALSE(properties.containsKey("moviesRank"));
    EXPECT_GT(properties["clientClockTime"].intValue(), 0);
    EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent, "Received ad construction callback with ad type [5]"));

    // Other kinds of ad get nothing added.
    auto [noHeaders, noProperties] = propertiesForAdOfType(3);
    // Null headers alone could also come from a line that failed to parse, so the next check makes
    // sure that the answer holds no object at all.
    EXPECT_TRUE(noHeaders.isNull());
    EXPECT_EQ(calls("PXAdServer_SetPropertiesForAdRequest").back().find("{"), std::string::npos);
}

TEST_F(KRXRadioAdEngineTest, ParentalRanksAreSentOnlyWhenTheySaySomething) {
    loadBag();
    connect();
    // With controls off nothing is sent, whatever the values. A threshold of 0 or 2147483647 is
    // left out, and so is a show threshold of 300 in system 2, although 150 there and 300 in
    // system 1 are sent. allowLumora appears only as false, in the row with controls on and
    // purchase mode 1.
    struct {
        const char* name;
        bool enabled;
        int64_t system, movies, shows;
        int32_t purchase;
        V moviesRank, showsRank, allowLumora;
    } cases[] = {
        {"controls off", false, 2, 500, 150, 1, V(), V(), V()},
        {"TV 300 in system 2", true, 2, 0, 300, 0, V(), V(), V()},
        {"TV 150 in system 2", true, 2, 2147483647, 150, 0, V(), V(150), V()},
        {"TV 300 in system 1", true, 1, 500, 300, 1, V(500), V(300), V(false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        parental.enabled = c.enabled;
        parental.ratingSystem = c.system;
        parental.movies = c.movies;
        parental.shows = c.shows;
        parental.purchaseMode = c.purchase;
        V properties = propertiesForAdOfType(8).second;
        // A key that was not sent reads as null, so the rows write V() for a property that must be
        // absent.
        EXPECT_EQ(properties["moviesRank"], c.moviesRank);
        EXPECT_EQ(properties["tvshowsRank"], c.showsRank);
        EXPECT_EQ(properties["allowLumora"], c.allowLumora);
    }
}

// ---- The server's store requests ------------------------------------------------------------

TEST_F(KRXRadioAdEngineTest, JingleRequestsGoToTheStoreWithOnlyTheAllowedHeaders) {
    loadBag();
    connect();
    struct {
        const char* key;
        std::optional<pf::Bytes> body;
        std::string sentBody;
    } cases[] = {
        {"partiality-get", std::nullopt, ""},
        {"partiality-opt-in", pf::Bytes{'o', 'p', 't'}, "opt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        size_t before = store.requestsTo("/echo").size();
        // The token identifies this request; the framework gets it back with the completion, and
        // the wait below looks for it followed by a blank so that token 1 is not mistaken for 12.
        uint64_t token = admora().triggerJingleRequest(
            c.key, c.body, V::dictionary({{"Accept", "application/x-plist"}, {"X-Admora-Private", "secret"}}));
        ASSERT_TRUE(spin([&] {
            for (const auto& done : calls("PXAdServerJingleRequestCompleted"))
                if (done.rfind(std::to_string(token) + " ", 0) == 0) return true;
            return false;
        }));
        auto requests = store.requestsTo("/echo");
        ASSERT_EQ(requests.size(), before + 1);
        // Both rows expect POST, the one without a body as well.
        EXPECT_EQ(requests.back().method, "POST");
        EXPECT_EQ(requests.back().body, c.sentBody);
        EXPECT_EQ(requests.back().header("Accept"), "application/x-plist");
        // A header that was not sent reads as an empty string. The log line checked after the loop
        // gives the dropped field's name but not its value.
        EXPECT_EQ(requests.back().header("X-Admora-Private"), "");
        std::string completed = calls("PXAdServerJingleRequestCompleted").back();
        EXPECT_EQ(completed.substr(completed.size() - 4), " nil") << completed;  // no error
    }
    EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent, "Radio client dropped Jingle request header fields [X-Admora-Private]."));

    uint64_t refused = admora().triggerJingleRequest("foo", std::nullopt, V::dictionary());
    // Two completions come from the rows above and the third from this refusal. A key that isn't
    // supported still completes, with nil for the first two results and a message as the error, so
    // that the framework is not left waiting.
    ASSERT_TRUE(spin([&] { return calls("PXAdServerJingleRequestCompleted").size() == 3; }));
    EXPECT_EQ(calls("PXAdServerJingleRequestCompleted").back(),
              std::to_string(refused) + " nil nil Jingle request for URL [-] with bagKey [foo] isn't supported.");
}

// ---- Impressions, activity, heartbeat -------------------------------------------------------

TEST_F(KRXRadioAdEngineTest, ATileSeenShorterThanItsThresholdIsNotReported) {
    ManualClockScope clock;
    clock.advance(1000);
    auto station = pf::make<KRXDataCollection>(client);
    station->setValueWithoutTransactionForProperty(3, kKRXDataPropertyImpressionThreshold);
    station->setValueWithoutTransactionForProperty("Jazz", kKRXDataPropertyName);
    // The threshold is 3 and counts as reached at exactly 3, so 2 seconds are not reported. The
    // counts are running totals: the last row was seen long enough but has no ad data, and the
    // total stays at 1.
    struct {
        double seen;
        bool withData;
        size_t reports;
    } cases[] = {{2, true, 0}, {3, true, 1}, {10, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seen);
        station->setValueWithoutTransactionForProperty(c.withData ? V("blob") : V(), kKRXDataPropertyRadioAdData);
        client->reportTileImpressionWithStationTimeStamp(station, pf::Date::now().dateByAddingTimeInterval(-c.seen), c.seen);
        EXPECT_EQ(calls("PXAdPolicyEngineReportStationTileImpression").size(), c.reports);
    }
    EXPECT_EQ(calls("PXAdPolicyEngineReportStationTileImpression")[0],
              KRXRadioDataClient::_clientBundleID() + " 997 blob");
    EXPECT_TRUE(log.contains(3, kKRXRadioLogComponent, "Radio station [Jazz] doesn't have ad data blob"));

    client->updateAdActivity();
    EXPECT_EQ(calls("PXAdServer_UpdateStartTimeForClient"), (std::vector<std::string>{KRXRadioDataClient::_clientBundleID()}));
}

TEST_F(KRXRadioAdEngineTest, TheHeartbeatTokenIsReadOnlyWithAUser) {
    // No account has been made active by this test yet, so there is no token. The log must then
    // give a real error, not the text "(null)".
    EXPECT_FALSE(client->_heartBeatTokenData());
    std::vector<std::string> lines = log.linesOf(kKRXRadioLogComponent);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("[Heartbeat] Failed to get heartbeat token data with error [", 0) == 0 && line.find("(null)") == std::string::npos;
    }));
    // Calls the handler directly, since nothing has connected the client to the framework's
    // notification yet. After connect() the renewal below arrives by itself.
    client->_heartBeatTokenUpdateNotification();
    EXPECT_TRUE(log.contains(3, kKRXSystemLog, "[Heartbeat] Failed to renew heartbeat token on update notification"));
    loadBag();
    connect();
    admora().renewHeartbeatToken();
    ASSERT_TRUE(spin([&] { return log.contains(5, kKRXRadioLogComponent, "[Heartbeat] Renewed heartbeat token on update notification"); }));
    EXPECT_TRUE(client->_heartBeatTokenData());
}

TEST_F(KRXRadioAdEngineTest, TheFrameworkIsStillAnsweredAfterTheClientHasGone) {
    loadBag();
    connect();
    ASSERT_TRUE(spin([&] { return !calls("PXRequestOptedInStatusForDSID").empty(); }));
    client->disconnect();
    // The weak reference shows when the last owner has let go. Dropping the test's own reference
    // may not be enough at once, so the loop is turned until the object is gone.
    pf::Weak<KRXRadioDataClient> watched(client.get());
    client = nullptr;
    ASSERT_TRUE(spin([&] { return !watched.strongRef(); }));

    // A request waiting for its properties, a store request and an opt-in answer reach nobody,
    // and the framework still hears back where it waits.
    PXAdServer_RequestAd(0, KRXRadioDataClient::_clientBundleID(), "none", 5, [](auto...) {}, nullptr, 0, 0);
    uint64_t token = admora().triggerJingleRequest("partiality-get", std::nullopt, V::dictionary());
    PXSetOptedInStatusForDSID(std::to_string(kDSID), true);
    ASSERT_TRUE(spin([&] {
        return !calls("PXAdServer_SetPropertiesForAdRequest").empty() && !calls("PXAdServerJingleRequestCompleted").empty();
    }));
    EXPECT_EQ(calls("PXAdServer_SetPropertiesForAdRequest")[0].find("{"), std::string::npos);
    EXPECT_EQ(calls("PXAdServerJingleRequestCompleted")[0], std::to_string(token) + " nil nil The radio client is gone.");
    // The opt-in answer leaves nothing in the journal to wait for, so the loop is simply turned
    // some more to let it arrive with no client there.
    for (int i = 0; i < 20; ++i) pf::RunLoop::main()->runOnce(0);
}

// ---- Identity -------------------------------------------------------------------------------

TEST_F(KRXRadioAdEngineTest, NoLogLineOfAConnectedRunNamesTheUserTheIdentifierOrTheToken) {
    loadBag();
    connect();
    ASSERT_TRUE(spin([&] { return calls("PXRequestOptedInStatusForDSID").size() == 1 &&
                                  log.contains(5, kKRXRadioLogComponent, "Radio OptIn status received for [<account>] with status [0], current user [<account>]."); }));
    client->setAdmoraOptInStatus(true);
    ASSERT_TRUE(spin([&] { return log.contains(5, kKRXRadioLogComponent, "Optin status updated for user [<account>] Status [1]"); }));
    client->setAdmoraEngineEnabled(true);
    admora().renewHeartbeatToken();
    ASSERT_TRUE(spin([&] { return log.contains(5, kKRXRadioLogComponent, "[Heartbeat] Renewed heartbeat token on update notification"); }));
    (void)admora().triggerJingleRequest("partiality-get", std::nullopt, V::dictionary({{"X-Dsid", std::to_string(kDSID)}}));
    ASSERT_TRUE(spin([&] { return !calls("PXAdServerJingleRequestCompleted").empty(); }));
    (void)propertiesForAdOfType(5);
    std::optional<std::string> identifier = client->admoraID();
    // An empty identifier would be found in every line and make the search below meaningless.
    ASSERT_TRUE(identifier && !identifier->empty());
    std::optional<pf::Bytes> token = client->_heartBeatTokenData();
    ASSERT_TRUE(token);
    // Comes after the identifier has been read, so the one searched for is the one the run has
    // used so far.
    client->resetAdvertisingIdentifier();
    client->disconnect();

    // The token is searched for in two spellings, as plain hex and as a value's description, since
    // either could end up in a log message.
    std::vector<std::string> secrets = {std::to_string(kDSID), *identifier, pf::hexString(*token), V(*token).description()};
    std::vector<std::string> lines = log.linesOf(kKRXRadioLogComponent);
    for (const auto& line : log.linesOf(kKRXSystemLog)) lines.push_back(line);
    // Guards against passing for the wrong reason: a capture with few or no lines would contain no
    // secret either.
    ASSERT_GT(lines.size(), 20u);
    for (const auto& line : lines)
        for (const auto& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent, "QuenbyID read for user <account>."));
    EXPECT_EQ(calls("PXAdmoraID_RemoveRecordForDSID"), (std::vector<std::string>{"1"}));
}

}  // namespace
