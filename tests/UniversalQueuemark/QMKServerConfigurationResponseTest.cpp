/*
 * Checks the object that wraps a fetched configuration: how it reads its fields, when it counts as
 * valid, and how it survives the cache dictionary and a keyed archive. The small route type read
 * from the same configuration is covered as well. Responses are built by hand, with no request
 * sent. Validity depends on the clock, the dictionary and a match between the stored hash and the
 * current user environment, so the fixture fixes the date and storefront and takes the hash from
 * the live environment. Log lines are caught because some failures are reported there.
 */
#include "UniversalQueuemark/QMKServerConfigurationResponse.h"
#include "UniversalQueuemark/QMKServerRoute.h"
#include "UniversalQueuemark/QMKUserEnvironment.h"

#include "platform/base/Error.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVDevice.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Parsed from text so that the values have the kinds a JSON answer gives them. Every field here is
// well formed; a test that needs a bad one replaces it in its own copy.
pf::Value configuration() {
    std::optional<pf::Value> value = pf::JSONObjectWithData(std::string_view(R"({
        "expirationInSeconds": 3600,
        "endpoints": {
            "uts-api-base": "https://127.0.0.1:4443/uts-api/",
            "serverRoutes": {
                "activityPlay": {"url": "https://127.0.0.1:4443/uts-api/play", "method": "POST"},
                "activityPlayablesDecorate": {"url": "https://127.0.0.1:4443/uts-api/decorate"}
            }
        },
        "requiredRequestKeyValuePairs": {"sf": "143441", "utsk": "k1"},
        "storefrontSupported": true,
        "activityRegistrationUrl": "https://127.0.0.1:4443/register",
        "activeUser": true,
        "vppaState": "Grace",
        "vppaSessionDurationInMillis": 90000,
        "utsc": "c1"
    })"));
    return *value;
}

class QMKServerConfigurationResponseTest : public testing::Test {
protected:
    // The clock stands at 1000 until a test moves it, so a response from fresh expires at exactly
    // 4600.
    void SetUp() override {
        clock = pf::ManualClock::install(pf::Date(1000));
        QVDevice::currentDevice()->setStoreFrontIdentifier("143441-1,29");
        // The sink refers to this fixture, so TearDown has to remove it before the fixture goes
        // away. The lock is there because lines may be logged from other threads.
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            std::lock_guard lock(mutex);
            lines.push_back(line.message);
        });
    }
    void TearDown() override {
        KRXLogSetTestSink(nullptr);
        QVAccountStore::defaultStore()->resetForTesting();
        QVDevice::currentDevice()->setStoreFrontIdentifier(std::nullopt);
        pf::Clock::setCurrent(nullptr);
    }
    // Worked out anew on each call, so it follows the active account and storefront of that moment
    // and not those of the start.
    uint32_t currentHash() { return QMKUserEnvironment::currentEnvironment()->stableHash(); }
    // The expiration is set from the clock and not from the dictionary, so even a dictionary
    // without a lifetime gives a response whose date is good.
    pf::Ref<QMKServerConfigurationResponse> fresh(pf::Value dictionary = configuration()) {
        return pf::make<QMKServerConfigurationResponse>(std::move(dictionary),
                                                        clock->date().dateByAddingTimeInterval(3600), currentHash());
    }
    // Hands out a copy made under the lock, so that a test can look through it while logging goes
    // on.
    std::vector<std::string> logLines() {
        std::lock_guard lock(mutex);
        return lines;
    }

    std::shared_ptr<pf::ManualClock> clock;
    std::mutex mutex;
    std::vector<std::string> lines;
};

}  // namespace

// A value of the wrong kind reads as if it were missing: the text "yes" is not true, the number 3
// is no text, and a text is no endpoints dictionary. Callers get null, false or zero and no
// conversion.
TEST_F(QMKServerConfigurationResponseTest, ReadsEachFieldOnlyWhenItHasItsKind) {
    auto response = fresh();
    EXPECT_EQ(response->endpointsDictionary()["uts-api-base"].stringValue(), "https://127.0.0.1:4443/uts-api/");
    EXPECT_EQ(response->requiredRequestKeyValuePairsDictionary(),
              pf::Value::dictionary({{"sf", "143441"}, {"utsk", "k1"}}));
    // The key has no entry of its own in the configuration; it is taken from the required pairs,
    // so a configuration without pairs has no key.
    EXPECT_EQ(response->utsk(), "k1");
    EXPECT_EQ(response->vppaStatusString(), "Grace");
    EXPECT_EQ(response->vppaStatus(), 2);
    EXPECT_EQ(response->playActivityURL().absoluteString(), "https://127.0.0.1:4443/register");
    EXPECT_TRUE(response->isActiveUser());
    EXPECT_EQ(response->vppaSessionDurationInMillis().intValue(), 90000);
    EXPECT_EQ(response->utsc(), "c1");

    auto empty = fresh(pf::Value::dictionary({{"activeUser", "yes"}, {"utsc", 3}, {"endpoints", "x"}}));
    EXPECT_TRUE(empty->endpointsDictionary().isNull());
    EXPECT_TRUE(empty->requiredRequestKeyValuePairsDictionary().isNull());
    EXPECT_FALSE(empty->utsk());
    EXPECT_EQ(empty->vppaStatus(), 0);
    EXPECT_TRUE(empty->playActivityURL().isNull());
    EXPECT_FALSE(empty->isActiveUser());
    EXPECT_FALSE(empty->utsc());

    struct Case {
        const char* state;
        int status;
    };
    // Case is ignored but the whole word must match: "GRACE" gives 2, while "graceful" gives 0, as
    // an empty or absent state does.
    const Case states[] = {{"reminder", 1}, {"GRACE", 2}, {"Expired", 3}, {"graceful", 0}, {"", 0}};
    for (const auto& c : states)
        EXPECT_EQ(fresh(pf::Value::dictionary({{"vppaState", c.state}}))->vppaStatus(), c.status) << c.state;
}

// The good "sf" pair is lost along with the bad one: callers get the full set of pairs or null,
// never a part of it.
TEST_F(QMKServerConfigurationResponseTest, ANonTextPairDropsTheWholeSetWithTwoLogLines) {
    pf::Value dictionary = configuration();
    dictionary.mutableDictionary()["requiredRequestKeyValuePairs"] = pf::Value::dictionary({{"sf", "143441"}, {"n", 7}});
    EXPECT_TRUE(fresh(dictionary)->requiredRequestKeyValuePairsDictionary().isNull());
    std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    // Only the beginning is compared, as the line goes on to describe the offending entry.
    EXPECT_EQ(lines[0].rfind("QMKServerConfigurationResponse: Unsupported type in rrkvp key:", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "QMKServerConfigurationResponse: Error: Non-string value encountered in rrkvp dictionary. Returning nil.");
}

TEST_F(QMKServerConfigurationResponseTest, ValidOnlyBeforeExpiryForTheSameUserWithADictionary) {
    auto response = fresh();
    EXPECT_TRUE(response->isValid());
    // From 1000 this leads to 4599, one second before the expiration.
    clock->advance(3599);
    EXPECT_TRUE(response->isValid());
    clock->advance(1);  // the expiration itself is stale
    EXPECT_FALSE(response->isValid());
    // Leaves out the date check alone; the user and the dictionary still count, as the next steps
    // show.
    EXPECT_TRUE(response->isValidIgnoringExpiration());

    // Back at 1000 the date is good again, so the refusals that follow come from the change of
    // user.
    clock->advance(-3600);
    auto account = pf::make<QVAccount>("someone", 1234567890);
    QVAccountStore::defaultStore()->setActiveAccount(account);
    EXPECT_FALSE(response->isValid());
    EXPECT_FALSE(response->isValidIgnoringExpiration());

    // Built after the switch of account, so it carries the new user's hash and fails for want of a
    // dictionary, not because of the user.
    auto noDictionary = fresh(pf::Value());
    EXPECT_FALSE(noDictionary->isValid());
    auto noDate = pf::make<QMKServerConfigurationResponse>(configuration(), std::nullopt, currentHash());
    EXPECT_FALSE(noDate->isValid());
    EXPECT_TRUE(noDate->isValidIgnoringExpiration());
}

TEST_F(QMKServerConfigurationResponseTest, TheCacheFormRoundTripsThroughAnXMLPropertyList) {
    auto response = fresh();
    pf::Value representation = response->dictionaryRepresentation();
    // The configuration travels as JSON bytes inside the property list and not as nested
    // dictionaries.
    ASSERT_TRUE(representation["response"].isData());
    std::string json(representation["response"].dataValue().begin(), representation["response"].dataValue().end());
    EXPECT_EQ(json.find('\n'), std::string::npos) << "compact JSON";
    EXPECT_EQ(representation["environmentHash"].intValue(), int64_t(currentHash()));
    EXPECT_EQ(representation["expirationDate"].dateValue(), clock->date().dateByAddingTimeInterval(3600));

    // XML property lists keep dates to the whole second. The manual clock gives exactly 4600, so
    // nothing is lost and the response read back can be equal to the first.
    std::optional<pf::Bytes> xml = pf::dataWithPropertyList(representation, pf::PropertyListFormat::XML);
    ASSERT_TRUE(xml);
    auto read = QMKServerConfigurationResponse::initWithDictionary(pf::propertyListWithData(*xml));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isEqual(*response));
    // Equal responses must have equal hashes, or hashed collections would treat them as different.
    EXPECT_EQ(read->hash(), response->hash());
    EXPECT_TRUE(read->isValid());

    // A date that is off makes two responses unequal.
    auto later = pf::make<QMKServerConfigurationResponse>(configuration(), clock->date().dateByAddingTimeInterval(3601),
                                                          currentHash());
    EXPECT_FALSE(later->isEqual(*response));
}

TEST_F(QMKServerConfigurationResponseTest, AnIncompleteOrBrokenCacheDictionaryGivesNoResponse) {
    // Each case spoils one thing in a copy of this dictionary. The check at the end shows that the
    // unspoiled one is accepted, so each refusal is due to what was changed.
    pf::Value good = fresh()->dictionaryRepresentation();
    auto without = [&](const char* key) {
        pf::Value copy = good;
        copy.removeObjectForKey(key);
        return copy;
    };
    auto with = [&](const char* key, pf::Value value) {
        pf::Value copy = good;
        copy.setObjectForKey(std::move(value), key);
        return copy;
    };
    const pf::Value cases[] = {
        without("response"),
        without("expirationDate"),
        without("environmentHash"),
        with("response", "{}"),  // a text, not data
        with("response", pf::Value(pf::Bytes{'{', 'x'})),
        with("expirationDate", 5),
        pf::Value(),
    };
    for (const auto& c : cases) EXPECT_FALSE(QMKServerConfigurationResponse::initWithDictionary(c)) << c.description();
    EXPECT_TRUE(QMKServerConfigurationResponse::initWithDictionary(good));
}

TEST_F(QMKServerConfigurationResponseTest, AConfigurationThatIsNoJSONHasNoCacheForm) {
    // JSON has no form for a date, so the conversion fails as a whole and the result is null, not
    // a cache dictionary with a gap.
    auto response = fresh(pf::Value::dictionary({{"when", pf::Date(5)}}));
    EXPECT_TRUE(response->dictionaryRepresentation().isNull());
    std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[QMKServerConfigurationResponse]: Attempted to serialize an invalid JSON object.");
}

TEST(QMKServerRoute, ReadsItsURLAndMethodGETUnlessNamed) {
    struct Case {
        pf::Value dictionary;
        std::optional<std::string> url;
        std::string method;
    };
    // A URL of the wrong kind still gives a route, just one without a URL; a null dictionary gives
    // no route at all. A method that is missing or is not text falls back to GET.
    const Case cases[] = {
        {pf::Value::dictionary({{"url", "https://h/p"}, {"method", "POST"}}), "https://h/p", "POST"},
        {pf::Value::dictionary({{"url", "https://h/p"}}), "https://h/p", "GET"},
        {pf::Value::dictionary({{"url", 5}, {"method", 7}}), std::nullopt, "GET"},
    };
    for (const auto& c : cases) {
        auto route = QMKServerRoute::initWithDictionary(c.dictionary);
        ASSERT_TRUE(route);
        EXPECT_EQ(route->endpointURLString(), c.url);
        EXPECT_EQ(route->HTTPMethod(), c.method);
    }
    EXPECT_FALSE(QMKServerRoute::initWithDictionary(pf::Value()));
    auto withQuery = QMKServerRoute::initWithDictionary(
        pf::Value::dictionary({{"url", "https://127.0.0.1:4443/live/{channelId}?key=secret"}, {"method", "GET"}}));
    std::string description = withQuery->description();
    // The match stops before the placeholder, so the way its braces are printed is left open. The
    // query must not appear, since it can carry a key.
    EXPECT_NE(description.find("GET https://127.0.0.1:4443/live/"), std::string::npos) << description;
    EXPECT_EQ(description.find("secret"), std::string::npos) << description;
}

TEST(QMKServerConfigurationResponseArchive, RoundTripsThroughAKeyedArchiveAndRefusesAnIncompleteOne) {
    auto registry = pf::make<pf::KeyedArchiveClassRegistry>();
    registry->registerClass(QMKServerConfigurationResponse::archiveClass());
    // A hash above 2^31 survives the archive's signed integer.
    const uint32_t hashes[] = {424896486u, 4000000000u};
    // Read as a signed 32-bit number, 4000000000 would come back as -294967296 and match no
    // environment.
    for (uint32_t hash : hashes) {
        auto response = pf::make<QMKServerConfigurationResponse>(
            pf::Value::dictionary({{"expirationInSeconds", 3600}, {"vppaState", "Grace"}}), pf::Date(1000), hash);
        std::optional<pf::Bytes> data = pf::KeyedArchiver::archivedDataWithRootObject(*response);
        ASSERT_TRUE(data);
        auto decoded = pf::dynamicCast<QMKServerConfigurationResponse>(
            pf::KeyedUnarchiver::unarchiveObjectWithData(*data, *registry));
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(decoded->isEqual(*response));
        EXPECT_EQ(decoded->environmentHash(), hash);
        // The status is worked out from the "Grace" in the dictionary, so this shows that the
        // dictionary came through and not just the hash.
        EXPECT_EQ(decoded->vppaStatus(), 2);
    }
    // Without a date it cannot be valid, so it is not built.
    auto undated = pf::make<QMKServerConfigurationResponse>(pf::Value::dictionary(), std::nullopt, 1u);
    std::optional<pf::Bytes> data = pf::KeyedArchiver::archivedDataWithRootObject(*undated);
    // Writing an undated response succeeds; it is the reading that refuses it, and it reports an
    // error as well as giving no object.
    ASSERT_TRUE(data);
    pf::Ref<pf::Error> error;
    EXPECT_FALSE(pf::KeyedUnarchiver::unarchiveObjectWithData(*data, *registry, &error));
    EXPECT_TRUE(error);
}
