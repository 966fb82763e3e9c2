/*
 * Drives the facade's configuration handling from a document's texts to the settings that the host
 * object and the playlist settings read back. Some tests apply a BuiltinConfig directly. Others
 * let the facade fetch one over https from a local server and then look at the requests received,
 * the notifications posted and the errors chained beneath them. The fixture resets the facade
 * first, points it at the test CA and gathers configuration warnings, and its destructor undoes
 * the process-wide hooks. Initial and refresh fetches run on a separate thread while the main loop
 * turns, so a test must drain that loop before it judges notifications.
 */
#include "Duzuraz/BuiltinConfig.h"
#include "Duzuraz/DuzurazFacadeAPI.h"
#include "Duzuraz/DuzurazPlaylistSettings.h"
#include "Duzuraz/DuzurazError.h"
#include "Duzuraz/URLEncode.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/URLError.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "tests/Duzuraz/support/FacadeFixture.h"
#include "tests/mediacore/support/TestNginx.h"
#include "tests/support/net/MainLoopWait.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"

#include <atomic>
#include <thread>

namespace duzuraztest {
namespace {

constexpr const char* kConfigPath = "/apps/zeltotarnby/config";
// The line breaks around the number are deliberate: the request test expects the text "4321", so
// the parser has to trim the element's content.
constexpr const char* kGoodDocument = "<config><connection_timeout>\n  4321\n</connection_timeout></config>";

// A facade reset on the box, its requests trusting the test CA, and the warnings it logs.
class ConfigureFixture : public FacadeFixture {
protected:
    ConfigureFixture() {
        // The reset comes first so that the settings below are laid over a fresh facade and are
        // not wiped by it.
        facade->reset();
        facade->setVimmera(true);
        facade->setServiceTrustAnchorFile(ca.rootFile());
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            // rfind with position 0 is a prefix test, so log lines from other parts of the program
            // never reach the list.
            if (line.message.rfind("Duzuraz configuration:", 0) != 0) return;
            // Fetches run on their own thread in several tests, so a warning can arrive while the
            // test thread reads the list.
            std::lock_guard guard(mWarningLock);
            mWarnings.push_back(line.message);
        });
    }
    ~ConfigureFixture() override {
        // The sink captures this fixture, so it has to go before the members it writes to are
        // destroyed.
        KRXLogSetTestSink(nullptr);
        // The shortened time scale and the trust anchor are put back here, so a test that changes
        // them need not restore them.
        facade->setConfigurationTimeoutScaleForTesting(1);
        facade->setServiceTrustAnchorFile(std::nullopt);
        facade->shutdown();
    }
    // Returns the warnings gathered since the previous call and empties the list, so each check
    // counts only what came after the one before it.
    std::vector<std::string> takeWarnings() {
        std::lock_guard guard(mWarningLock);
        return std::exchange(mWarnings, {});
    }
    // The configuration with one document value, applied.
    void apply(const std::string& key, const std::string& text) {
        // Starts from a fresh BuiltinConfig on each call, so a key set by an earlier apply falls
        // back to its default. A failed ASSERT leaves only this helper: the calling test goes on
        // with the facade unchanged.
        pf::Ref<BuiltinConfig> config = pf::make<BuiltinConfig>();
        ASSERT_TRUE(config->setValueForKey(text, key));
        facade->applyBuiltinConfig(config);
    }
    // Starts an https server with a certificate from the test CA and points the facade's
    // configuration URL at it. The caller must hold on to the returned server for as long as
    // requests are to be answered.
    std::unique_ptr<vtest::LoopbackHTTPServer> server(vtest::LoopbackHTTPServer::Handler handler) {
        auto made = ca.server("twoips", std::move(handler));
        facade->setConfigServerUrl(made->url(kConfigPath));
        return made;
    }
    // Runs the call on a thread of its own, as the start and the worker do, and turns the main
    // loop until it has ended and its notifications are delivered.
    void runOffTheMainThread(std::function<void()> call) {
        // Written by the thread and polled by the main loop, hence atomic.
        std::atomic<bool> done{false};
        std::thread thread([&] {
            call();
            done = true;
        });
        // An EXPECT and not an ASSERT: returning early would destroy a joinable thread, which ends
        // the process. If the wait gives up, the join below still blocks until the call returns.
        EXPECT_TRUE(runUntil([&] { return done.load(); }));
        thread.join();
        // Notifications posted just before the call ended may still be queued when done is seen,
        // so the loop is drained once more after the join.
        drainMainLoop();
    }
    // Gives null both for a null error and for one without an underlying error, so a test can
    // check for either without a guard of its own.
    static pf::Ref<pf::Error> underlying(const pf::Ref<pf::Error>& error) {
        return error ? error->userInfo()[pf::PFUnderlyingErrorKey].objectValueAs<pf::Error>() : nullptr;
    }

    vaztest::HttpTestCA& ca = vaztest::HttpTestCA::shared();

private:
    std::mutex mWarningLock;
    std::vector<std::string> mWarnings;
};

using DuzurazConfigureApply = ConfigureFixture;
using DuzurazConfigureInitial = ConfigureFixture;
using DuzurazConfigureRefresh = ConfigureFixture;
using DuzurazConfigureRequests = ConfigureFixture;

// Walks through the conversion of each kind of text: numbers, lists, JSON objects and switches,
// including empty and malformed ones. The later lines show that the library's objects see the
// applied values.
TEST_F(DuzurazConfigureApply, ConvertsTheDocumentsTextsIntoTheFacadesSettings) {
    // A configuration with nothing set still carries default texts; the figures below are what
    // these convert to.
    facade->applyBuiltinConfig(pf::make<BuiltinConfig>());
    EXPECT_TRUE(facade->configurationApplied());
    EXPECT_EQ(facade->movieNorminalToPeakBandwidthMultiplier(), std::optional<double>(1.5));
    EXPECT_EQ(facade->moviePeakBandwidthMultiplier(), std::optional<double>(1.0));
    EXPECT_EQ(facade->movieIFrameBandwidthMultiplier(), std::optional<double>(0.3));
    EXPECT_EQ(facade->initialBitrateCapKbps(), std::optional<int64_t>(1750));
    EXPECT_EQ(facade->manifestExpirationInSeconds(), std::optional<int64_t>(7200));
    EXPECT_EQ(facade->reconfigureTimeInterval(), 3600.0);
    EXPECT_TRUE(facade->contentHeaderCacheEnabled());
    EXPECT_FALSE(facade->stallNotificationIntrplay());

    using Group = std::optional<std::vector<std::string>>;
    // The split keeps empty parts, so "a," gives two entries, the second one empty. An empty text
    // is the exception: it gives no list at all, not a list with one empty entry.
    const std::pair<const char*, Group> groups[] = {
        {"a,b", Group({"a", "b"})}, {"a,", Group({"a", ""})}, {"", std::nullopt}};
    for (const auto& [text, expected] : groups) {
        apply("cdnOpenConnectForcedGroup", text);
        EXPECT_EQ(facade->cdnOpenConnectForcedGroup(), expected) << text;
    }
    // Only a JSON object is accepted. The array "[1]" and the empty text both give a null value,
    // whereas "{}" gives an empty dictionary, which is not the same as null.
    const std::pair<const char*, pf::Value> flags[] = {
        {"[1]", pf::Value()}, {"", pf::Value()}, {"{}", pf::Value::dictionary()}, {"{\"a\":1}", pf::Value::dictionary({{"a", 1}})}};
    for (const auto& [text, expected] : flags) {
        apply("hlsFlags", text);
        EXPECT_EQ(facade->hlsFlags(), expected) << text;
    }
    // Only the exact lower-case "false" turns the switch off; "False" and the empty text leave it
    // on.
    const std::pair<const char*, bool> switches[] = {{"False", true}, {"false", false}, {"", true}};
    for (const auto& [text, expected] : switches) {
        apply("roundForTargetDuration", text);
        EXPECT_EQ(facade->roundForTargetDuration(), expected) << text;
    }
    // Leading digits are enough: "250ms" converts to 250. A text without a number, such as "soon",
    // gives a present 0 and not an empty optional.
    apply("connectTimeoutMS", "250ms");
    EXPECT_EQ(facade->connectTimeoutMS(), std::optional<int64_t>(250));
    apply("connectTimeoutMS", "soon");
    EXPECT_EQ(facade->connectTimeoutMS(), std::optional<int64_t>(0));
    EXPECT_EQ(DuzurazFacadeHost().connectTimeoutMS(), 0) << "the library reads the applied value";
    apply("movieNorminalToPeakBandwidthMultiplier", "2.5");
    EXPECT_EQ(DuzurazPlaylistSettings().norminalToPeakBandwidthMultiplier, 2.5f) << "the next playlist reads the applied figures";
    apply("initialBitrateCapKbps", "3000");
    EXPECT_EQ(DuzurazPlaylistSettings().initialBitrateCapKbps, 3000);
    // Applying the bitrate cap alone brought the multiplier back from 2.5 to its default of 1.5,
    // because a new document replaces the earlier one as a whole.
    EXPECT_EQ(DuzurazPlaylistSettings().norminalToPeakBandwidthMultiplier, 1.5f);
    apply("timePeriodForReconfiguration", "0");
    EXPECT_EQ(facade->reconfigureTimeInterval(), 0.0) << "kept: the refresh chain then ends";
    // Unusable values such as "soon" or "[1]" are converted without a configuration warning,
    // unlike the refused endpoints in the next test.
    EXPECT_TRUE(takeWarnings().empty());
}

// An endpoint from the document is used only if it passes the facade's checks on scheme and host.
// A refused one leaves a known value in place and logs one warning.
TEST_F(DuzurazConfigureApply, TakesEndpointsOnlyWhereTheyStayOnTheServicesHosts) {
    const std::string builtinZado = duzuraz::config::SystemData::kDefaultZadoUrl;
    // Set to something other than the default, so that the word "default" visibly has to replace
    // it.
    facade->setZadoServerUrl(std::string("https://127.0.0.1:8443/zado/controller"));
    apply("zadoServerUrl", "default");
    EXPECT_EQ(facade->zadoServerUrl(), builtinZado);
    // One case for each ground of refusal: the keyword is case-sensitive, plain http is not
    // accepted, and the host must be a known one.
    for (const char* refused : {"DEFAULT", "http://zado.duzuraz.com/zado/controller", "https://elsewhere.example/zado"}) {
        apply("zadoServerUrl", refused);
        EXPECT_EQ(facade->zadoServerUrl(), builtinZado) << refused;
    }
    const std::vector<std::string> warnings = takeWarnings();
    ASSERT_EQ(warnings.size(), 3u);
    // The warning names the key in lower case and only the scheme and host of the URL; the path
    // "/zado/controller" is cut off.
    EXPECT_EQ(warnings[1], "Duzuraz configuration: zadoserverurl refused (http://zado.duzuraz.com)");
    // On a known host the path is free to differ from the built-in one.
    apply("zadoServerUrl", "https://zado.duzuraz.com/other/controller");
    EXPECT_EQ(facade->zadoServerUrl(), std::optional<std::string>("https://zado.duzuraz.com/other/controller"));

    // The box puts the user into its boot URL; a URL that is not https gives the default.
    facade->setUserId(std::string("U1"));
    // The fallback for a refused boot URL. It is distinct from the URLs applied below, so the
    // result shows which of them won.
    facade->setDefaultUiBootUrl(std::string("https://h/default"));
    apply("uiBootUrl", "https://h/boot/USER_ID/USER_ID");
    // Both occurrences of the placeholder are replaced, not just the first.
    EXPECT_EQ(facade->uiBootUrl(), std::optional<std::string>("https://h/boot/U1/U1"));
    apply("uiBootUrl", "http://h/boot?token=secret");
    EXPECT_EQ(facade->uiBootUrl(), std::optional<std::string>("https://h/default"));
    // The query of the refused URL, with its token, must not appear in the log; comparing the
    // whole list proves it.
    EXPECT_EQ(takeWarnings(), std::vector<std::string>{"Duzuraz configuration: ui_boot_url refused (http://h)"});
    // With no user id set, the placeholder stays in the URL as it is and is not replaced by an
    // empty text.
    facade->setUserId(std::nullopt);
    apply("genericFeedUrl", "https://h/feed/USER_ID");
    EXPECT_EQ(facade->genericFeedUrl(), std::optional<std::string>("https://h/feed/USER_ID"));

    // Without a host in the document the start's stays; a host of its own must be a known one.
    facade->applyBuiltinConfig(pf::make<BuiltinConfig>());
    EXPECT_EQ(facade->configServerUrl(), std::optional<std::string>("https://api.duzuraz.com/apps/zeltotarnby/config"));
    // A host given at the start may be a local one with a port, which a document's own host may
    // not replace with an unknown one.
    facade->updateParams(pf::Value::dictionary({{DuzurazStartParamAPIServerHostname, "127.0.0.1:4443"}}));
    facade->applyBuiltinConfig(pf::make<BuiltinConfig>());
    EXPECT_EQ(facade->configServerUrl(), std::optional<std::string>("https://127.0.0.1:4443/apps/zeltotarnby/config"));
    apply("duzurazApiHost", "evil.example");
    // The refused host changes nothing: the start's value survives, with a single warning.
    EXPECT_EQ(facade->apiServerHostname(), std::optional<std::string>("127.0.0.1:4443"));
    EXPECT_EQ(takeWarnings().size(), 1u);
    apply("duzurazApiHost", "api-test.duzuraz.com");
    // Accepting a host also rebuilds the configuration URL, so the next fetch goes to the new host
    // with the same path.
    EXPECT_EQ(facade->configServerUrl(),
              std::optional<std::string>("https://api-test.duzuraz.com/apps/zeltotarnby/config"));
}

// Follows the language list on its way to the bridge through a request sink. Queries are held back
// until the bridge reports ObjectSyncComplete.
TEST_F(DuzurazConfigureApply, OnTheBoxTheLanguagesReachTheDeviceOnceTheBridgeIsReady) {
    std::mutex lock;
    std::vector<std::string> sent;
    DuzurazFacadeAPI::sharedInstance()->setRequestSinkForTesting([&](const std::string& query) {
        std::lock_guard guard(lock);
        if (query.find("property=UILanguages") != std::string::npos) sent.push_back(query);
    });
    const auto uiLanguages = [&] {
        // An empty block run synchronously on the request queue returns only after the queries
        // queued before it, so the list is complete when it is read.
        DuzurazFacadeAPI::sharedInstance()->requestQueue()->sync([] {});
        std::lock_guard guard(lock);
        return std::exchange(sent, {});
    };
    facade->setDeviceLanguage(std::string("en"));
    facade->setUserAccountPreferredLanguages(std::vector<std::string>{"de", "en"});
    apply("geolocation_language", "fr");
    // The account's languages come first, in their order, then the geolocation language. "en" is
    // both the device's and an account language, yet appears once.
    EXPECT_EQ(facade->preferredLanguagesForApi(), std::optional<std::string>("de,en,fr"));
    EXPECT_EQ(facade->geolocationLanguage(), std::optional<std::string>("fr"));
    EXPECT_TRUE(uiLanguages().empty()) << "nothing while the bridge is not ready";

    DuzurazVizo::sharedInstance()->gotEvent(R"({"name":"ObjectSyncComplete","type":"Event"})");
    // Sets the value it already has. The setter still sends the list, now that the bridge is
    // ready.
    facade->setGeolocationLanguage(std::string("fr"));
    // Exactly one query is expected, and its list is shorter than the one for the API: "en", the
    // device's current language, is not in it.
    EXPECT_EQ(uiLanguages(), std::vector<std::string>{"object=vizo.device&property=UILanguages&value=" +
                                                      urlEncodeByReplacingPercentEscapesUsingEncoding("de,fr")});
    // The sink captures locals of this test by reference and must be removed before they go out of
    // scope.
    DuzurazFacadeAPI::sharedInstance()->setRequestSinkForTesting(nullptr);
}

// Pins down the query of the configuration request, then that of the account service's requests,
// where encoding and precedence matter more than order.
TEST_F(DuzurazConfigureRequests, CarryTheIdentityAndTheCustomerEncoded) {
    // Fixed identity values make the exact comparison of the query string below possible.
    facade->setServiceIdentityForTesting("3", "P-", "7.2.0", "Vimmera");
    facade->setEsn(std::string("E1"));
    EXPECT_EQ(facade->configQueryParams(), "v=3&esn=E1&device_type=P-&application_v=7.2.0&application_name=Vimmera&"
                                           "certification_version=0&routing=redirect");
    std::unique_ptr<vtest::LoopbackHTTPServer> service =
        server([](const vtest::HTTPRequestRecord&) { return vaztest::reply(200, kGoodDocument); });
    pf::Ref<pf::Error> error;
    // Called directly on the test's thread: this variant returns its result and error to the
    // caller, so no loop has to turn.
    const pf::Value result = facade->configureError(
        pf::Value::dictionary({{kDuzurazConfigureParameterCustomer, "u 1"}, {"view", "startup"}}), &error);
    ASSERT_FALSE(error);
    const pf::Ref<BuiltinConfig> config = result[DuzurazNotificationUserInfoBuiltinConfig].objectValueAs<BuiltinConfig>();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->connectTimeoutMS(), "4321");
    ASSERT_EQ(service->requests().size(), 1u);
    // The customer "u 1" goes out as "user=u%201", after the facade's own parameters. The "view"
    // entry is not sent, which the comparison of the whole target proves.
    EXPECT_EQ(service->requests()[0].target, std::string(kConfigPath) + "?" + facade->configQueryParams() + "&user=u%201");

    // The account service's requests: the facade's parameters over the caller's, all encoded.
    facade->setUserId(std::string("U 7"));
    // The URL already has a query, so the parameters have to be joined with "&" and not with a
    // second "?".
    pf::URLRequest request = facade->urlRequestInternal("https://h/users/current?a=1",
                                                        pf::Value::dictionary({{"country", "XX"}, {"k y", "v&w"}}), "POST");
    const std::string url = request.url().absoluteString();
    EXPECT_EQ(url.rfind("https://h/users/current?a=1&", 0), 0u) << url;
    // The caller's country "XX" stands as long as the facade has no geolocation country. Only the
    // presence of uuid is checked, not its value.
    for (const char* part : {"&country=XX", "&k%20y=v%26w", "&user_id=U%207", "&esn=E1", "&routing=redirect",
                             "&certification_version=0", "&uuid="})
        EXPECT_NE(url.find(part), std::string::npos) << part;
    EXPECT_EQ(request.httpMethod(), "POST");
    // Now that the facade has a country of its own, "DE" replaces the caller's "XX". With no query
    // in the URL the parameters start with "?", and without a method the request is a GET.
    facade->setGeolocationCountry(std::string("DE"));
    request = facade->urlRequestInternal("https://h/users/current", pf::Value::dictionary({{"country", "XX"}}), std::nullopt);
    EXPECT_NE(request.url().absoluteString().find("?application_name=Vimmera&"), std::string::npos);
    EXPECT_NE(request.url().absoluteString().find("&country=DE&"), std::string::npos);
    EXPECT_EQ(request.httpMethod(), "GET");
}

// One scenario for the initial fetch: the replies served in turn, the number of retry
// notifications expected and whether a configuration comes out at the end.
struct InitialCase {
    const char* name;
    std::vector<vtest::HTTPReply> replies;  // the last one repeats
    bool succeeds;
    int retries;
    // Receives the error beneath the final one, which may be null. It is never called for a case
    // that succeeds, so that case leaves it empty.
    std::function<void(const pf::Ref<pf::Error>& underlying)> check;
};

// Runs the initial fetch against several kinds of failure. At most two retries follow the first
// attempt, so a lasting failure makes three requests and ends in error 128 with the last attempt's
// cause beneath it.
TEST_F(DuzurazConfigureInitial, RetriesTwiceAndReportsTheLastAttempt) {
    // The held case has to run into its timeout on three attempts; at a scale of 0.02 that takes a
    // fiftieth of the normal time.
    facade->setConfigurationTimeoutScaleForTesting(0.02);
    vtest::HTTPReply held;
    // The connection is accepted but no reply comes, so the attempt can end only by timing out.
    held.hang = true;
    const InitialCase cases[] = {
        {"held", {held}, false, 2,
         [](const pf::Ref<pf::Error>& error) {
             ASSERT_TRUE(error);
             EXPECT_EQ(error->domain(), pf::PFURLErrorDomain);
             EXPECT_EQ(error->code(), pf::PFURLErrorTimedOut);
         }},
        {"503", {vaztest::reply(503, "busy")}, false, 2,
         [](const pf::Ref<pf::Error>& error) {
             ASSERT_TRUE(error);
             EXPECT_EQ(error->domain(), DuzurazInternalErrorDomain);
             EXPECT_EQ(error->code(), 4);
             EXPECT_EQ(error->userInfo()["HTTP_STATUS_CODE"], pf::Value(503));
             EXPECT_EQ(error->localizedDescription().rfind(DuzurazError::localizedMessageForDuzurazInternalErrorCode(4), 0), 0u);
         }},
        {"204", {vaztest::reply(204, "")}, false, 2, [](const pf::Ref<pf::Error>& error) { EXPECT_FALSE(error); }},
        {"not XML", {vaztest::reply(200, "<config><unclosed>")}, false, 2,
         [](const pf::Ref<pf::Error>& error) {
             ASSERT_TRUE(error);
             EXPECT_EQ(error->domain(), DuzurazInternalErrorDomain);
             EXPECT_EQ(error->code(), 10);
         }},
        {"500, then good", {vaztest::reply(500, "oops"), vaztest::reply(200, kGoodDocument)}, true, 1, nullptr},
    };
    for (const InitialCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Counts from zero for each case; atomic because the handler need not run on this thread.
        std::atomic<size_t> served{0};
        std::unique_ptr<vtest::LoopbackHTTPServer> service = server([&](const vtest::HTTPRequestRecord&) {
            const size_t index = served++;
            // Stops at the last reply once the list is used up. With "500, then good" index 0
            // gives the 500 and index 1 the document; with a single reply, indexes 1 and 2 both
            // fall back to 0.
            return entry.replies[std::min(index, entry.replies.size() - 1)];
        });
        // Drops what earlier cases and the setup posted, so the counts below belong to this fetch
        // alone.
        clearPosted();
        runOffTheMainThread([&] { facade->configure(pf::Value()); });
        std::vector<Posted> retries;
        for (const Posted& entry : posted())
            if (entry.name == DuzurazDidRetryingInitialConfigurationNotification) retries.push_back(entry);
        ASSERT_EQ(retries.size(), static_cast<size_t>(entry.retries));
        // Retries are numbered from 1: a lasting failure reports 1 of 2 and then 2 of 2.
        for (size_t i = 0; i < retries.size(); ++i) {
            EXPECT_EQ(retries[i].userInfo[DuzurazNotificationUserInfoRetryCount], pf::Value(int(i + 1)));
            EXPECT_EQ(retries[i].userInfo[DuzurazNotificationUserInfoMaxRetries], pf::Value(2));
        }
        // The first attempt is not announced as a retry, hence one request more than there are
        // retry notifications.
        EXPECT_EQ(service->requestCount(), static_cast<size_t>(entry.retries + 1));
        if (entry.succeeds) {
            EXPECT_EQ(indexOf(DuzurazDidFailInitialConfigurationNotification), -1);
            EXPECT_TRUE(first(DuzurazDidInitialConfigurationNotification)
                            .userInfo[DuzurazNotificationUserInfoBuiltinConfig]
                            .objectValueAs<BuiltinConfig>());
            continue;
        }
        // Success and failure exclude each other: exactly one of the two final notifications may
        // be posted.
        EXPECT_EQ(indexOf(DuzurazDidInitialConfigurationNotification), -1);
        const pf::Ref<pf::Error> error = errorOf(first(DuzurazDidFailInitialConfigurationNotification));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), DuzurazErrorDomain);
        EXPECT_EQ(error->code(), 128);
        // The outer error is the same for each failure; what went wrong can be told only from the
        // underlying one. A 204 has none, so its check expects null.
        entry.check(underlying(error));
    }
}

// One scenario for a later refresh. Unlike the initial fetch, it makes a single request and does
// not retry.
struct RefreshCase {
    const char* name;
    vtest::HTTPReply reply;
    bool loginProcessing;
    int64_t underlyingCode;  // of the 129's underlying internal error; 0: nothing posted
};

// Checks which refreshes post a failure and which stay silent, then that a redirect away from
// https is not accepted.
TEST_F(DuzurazConfigureRefresh, ReportsAFailureOnceAndSaysNothingWhenSkipped) {
    const RefreshCase cases[] = {
        {"sign-in running", vaztest::reply(200, kGoodDocument), true, 0},
        {"500", vaztest::reply(500, "oops"), false, 4},
        {"not XML", vaztest::reply(200, "{\"json\": true}"), false, 10},
        {"not UTF-8", vaztest::reply(200, std::string("<c>\xff\xfe</c>")), false, 0},
    };
    for (const RefreshCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::unique_ptr<vtest::LoopbackHTTPServer> service =
            server([&](const vtest::HTTPRequestRecord&) { return entry.reply; });
        facade->setLoginProcessing(entry.loginProcessing);
        clearPosted();
        runOffTheMainThread([&] { facade->reconfigure(pf::Value()); });
        // While a sign-in is running the refresh is skipped before it reaches the network, so the
        // server must not see a request.
        EXPECT_EQ(service->requestCount(), entry.loginProcessing ? 0u : 1u);
        if (entry.underlyingCode == 0) {
            // Also holds for the reply that is not UTF-8: its request was made, yet neither
            // success nor failure is posted.
            EXPECT_TRUE(names().empty());
            continue;
        }
        // Comparing the whole list shows that the failure is posted once and that nothing else
        // comes with it.
        EXPECT_EQ(names(), std::vector<std::string>{DuzurazDidFailUpdateConfigurationNotification});
        const pf::Ref<pf::Error> error = errorOf(first(DuzurazDidFailUpdateConfigurationNotification));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), 129);
        ASSERT_TRUE(underlying(error));
        EXPECT_EQ(underlying(error)->domain(), DuzurazInternalErrorDomain);
        EXPECT_EQ(underlying(error)->code(), entry.underlyingCode);
        if (entry.underlyingCode == 4) {
            EXPECT_EQ(underlying(error)->userInfo()["HTTP_STATUS_CODE"], pf::Value(500));
        }
    }
    // Without this, the refresh below could be skipped and its check would say nothing about the
    // redirect.
    facade->setLoginProcessing(false);

    // A reply that ends on plain http does not count, however good its document.
    vtest::LoopbackHTTPServer plain([](const vtest::HTTPRequestRecord&) { return vaztest::reply(200, kGoodDocument); });
    // The https server only redirects. Its handler refers to the plain server, which is declared
    // first and so is destroyed after it.
    std::unique_ptr<vtest::LoopbackHTTPServer> service = server([&](const vtest::HTTPRequestRecord&) {
        return vaztest::reply(302, "", {{"Location", plain.url(kConfigPath)}});
    });
    clearPosted();
    runOffTheMainThread([&] { facade->reconfigure(pf::Value()); });
    EXPECT_EQ(indexOf(DuzurazDidUpdateConfigurationNotification), -1);
    // Index 0 means that the failure is the first notification posted, with nothing before it.
    EXPECT_EQ(indexOf(DuzurazDidFailUpdateConfigurationNotification), 0);
}

// The whole path with a real nginx: fetch, parse, notification and applied settings, as the
// library's host object sees them. It ends with the same fetch refused for lack of trust.
TEST_F(DuzurazConfigureRefresh, ADocumentFromTheServiceReachesTheLibrarysSettings) {
    const std::string folder = root.pathFor("nginx");
    ASSERT_TRUE(pf::createDirectory(folder, true));
    // The document stands in nginx's configuration, with its line breaks as "\n".
    std::string document = kGoodDocument;
    // Restarts the search after each replacement and ends because the inserted backslash and "n"
    // contain no line break. nginx turns the pair back into one when it reads its quoted string.
    for (size_t at; (at = document.find('\n')) != std::string::npos;) document.replace(at, 1, "\\n");
    vtest::TestNginx nginx(folder, std::string("  location = ") + kConfigPath + " { default_type text/xml; return 200 \"" +
                                       document + "\"; }");
    ASSERT_TRUE(nginx.isRunning());
    // nginx brings a certificate of its own, so the fixture's trust anchor has to be exchanged for
    // it before the fetch.
    facade->setServiceTrustAnchorFile(nginx.certificate());
    facade->setConfigServerUrl(nginx.url(kConfigPath));
    // Has to come before the refresh: this test never applies the configuration itself, yet
    // expects its values in the settings below.
    facade->observeRuntimeNotifications();
    clearPosted();
    runOffTheMainThread([&] { facade->reconfigure(pf::Value::dictionary({{kDuzurazConfigureParameterCustomer, "U1"}})); });
    EXPECT_EQ(names(), std::vector<std::string>{DuzurazDidUpdateConfigurationNotification})
        << (facade->configError() ? facade->configError()->description() : "");
    EXPECT_TRUE(facade->builtinConfig().objectValueAs<BuiltinConfig>());
    // 4321 comes from the fetched document; the slow timeout is not in it and so shows the
    // default, 16000.
    EXPECT_EQ(DuzurazFacadeHost().connectTimeoutMS(), 4321);
    EXPECT_EQ(DuzurazFacadeHost().connectTimeoutSlowMS(), 16000);

    // Without the test CA the service's certificate is not trusted: nothing counts.
    facade->setServiceTrustAnchorFile(std::nullopt);
    pf::Ref<pf::Error> error;
    EXPECT_TRUE(facade->configureError(pf::Value(), &error).isNull());
    ASSERT_TRUE(error);
    EXPECT_TRUE(underlying(error));
}

// First checks how soon the language fetch is scheduled and that a second request adds no second
// task, then goes through several small facade services that need little setup.
TEST_F(DuzurazConfigureRequests, SchedulesOneLanguageFetchAtATimeAndAnswersTheSmallServices) {
    pf::Ref<PeriodicWorkerThread> worker = facade->periodicWorkerThread();
    ASSERT_TRUE(worker);
    // Clears the flag and the worker's tasks, schedules twice and returns the interval of the one
    // task that may result. Without the reset, the flag from the previous call would block the new
    // one. Returns -1 if no task was added, which matches no expected interval.
    const auto scheduled = [&](bool immediately) {
        facade->setScheduledPreferredLanguages(false);
        for (const pf::Ref<PeriodicWorkerTask>& task : worker->tasks()) worker->removePeriodicWorkerTask(task);
        facade->scheduleFetchPreferredLanguage(immediately);
        facade->scheduleFetchPreferredLanguage(immediately);
        EXPECT_EQ(worker->tasks().size(), 1u);
        return worker->tasks().empty() ? -1.0 : worker->tasks()[0]->interval();
    };
    EXPECT_EQ(scheduled(true), 0.1);
    // The interval depends on the last outcome: 14400 after a success, 5 after a failure. An
    // immediate request uses 0.1 instead.
    facade->setPreferredLanguagesSuccess(true);
    EXPECT_EQ(scheduled(false), 14400.0);
    facade->setPreferredLanguagesSuccess(false);
    EXPECT_EQ(scheduled(false), 5.0);
    EXPECT_TRUE(facade->scheduledPreferredLanguages());

    std::shared_ptr<RecordingFacadeServices> services = installServices();
    // Nothing has been scripted for the services yet, so there are no credentials to take over and
    // the call reports false.
    EXPECT_FALSE(facade->updateStaleCredentials());
    services->script(std::string("U9"), std::nullopt, pf::Value::dictionary({{"actionId", 7}}));
    EXPECT_TRUE(facade->updateStaleCredentials());
    EXPECT_EQ(facade->reportablePlaybackActionId(), pf::Value::dictionary({{"actionId", 7}}));

    EXPECT_FALSE(facade->openConnectForced());
    sharedDorvanePreferences()->setBoolForKey(true, kDuzurazForceOpenConnectKey);
    EXPECT_TRUE(facade->openConnectForced());
    // The preferences are shared, so the forced setting is cleared again and does not carry over
    // into later tests.
    sharedDorvanePreferences()->setObjectForKey(pf::Value(), kDuzurazForceOpenConnectKey);

    // A null argument is enough to mark the cookies as changed.
    facade->cookieChanged(nullptr);
    EXPECT_TRUE(facade->cookiesDirty());
    facade->setDefaultUiBootUrl(std::string("https://h/boot"));
    facade->setUiBootUrl(std::string("https://h/other"));
    // The reset brings the boot URL back to the default set two lines earlier, not to an empty
    // one.
    facade->resetFeedUrls();
    EXPECT_EQ(facade->uiBootUrl(), std::optional<std::string>("https://h/boot"));

    clearPosted();
    DuzurazFacadeHost().unsupportedSWVersion(std::string("Update the box."));
    // The notification is delivered through the main loop, so it can be read only after draining.
    drainMainLoop();
    const pf::Ref<pf::Error> error = errorOf(first(DuzurazUnsupportedSWVersionNotification));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 148);
    // Only the beginning is compared: the description may go on after the service's text.
    EXPECT_EQ(error->localizedDescription().rfind("Update the box.", 0), 0u) << "the service's own text";
}

}  // namespace
}  // namespace duzuraztest
