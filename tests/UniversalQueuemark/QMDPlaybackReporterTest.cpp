#include "UniversalQueuemark/QMDPlaybackReporter.h"

#include "UniversalQueuemark/MapEntry.h"
#include "UniversalQueuemark/QMKPlayActivityDecorateOperation.h"
#include "UniversalQueuemark/QMKPlayActivityMetadata.h"
#include "UniversalQueuemark/QMKPlayActivityNetworkRequestOperation.h"
#include "UniversalQueuemark/QMKPlayEvent.h"
#include "UniversalQueuemark/QMKPlaybackSummary.h"
#include "UniversalQueuemark/QMKServerConfiguration.h"
#include "UniversalQueuemark/QMKException.h"
#include "UniversalQueuemark/QMUMessageHeaders.h"
#include "UniversalQueuemark/QMUMessageWireEnvelope.h"
#include "UniversalQueuemark/QMUPlayEvent.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/HTTPCookie.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/ProtoBuffer.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "tests/UniversalQueuemark/QMKTestUser.h"
#include "tests/support/JumpingClock.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kDecoratePath = "/uts-api/activity/playables/decorate";
constexpr const char* kPlayPath = "/uts-api/activity/play";

struct Outcome {
    bool called = false;
    bool success = false;
    bool shouldRetry = false;
};

class QMDPlaybackReporterTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        QMKSignInTestUser();
        QMDPlaybackReporter::resetForTesting();
        script({});
        QMKNetworkRequestOperation::setServerConfigurationForTesting(
            QMKServerConfiguration::makeForTesting(root.pathFor("var/mobile/Library/com.zelto.QueuemarkKit")));
    }
    void TearDown() override {
        QMKNetworkRequestOperation::setServerConfigurationForTesting(nullptr);
        pf::HTTPCookieStorage::sharedHTTPCookieStorage()->removeAllCookies();
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), "_QMKNowPlayingEnabled");
        QVDevice::currentDevice()->setStoreFrontIdentifier(std::nullopt);
        QVURLBag::resetAllForTesting();
        pf::Clock::setCurrent(nullptr);
    }
    // The watch-list script: the decorate answer (its "data") and the play answers.
    void script(pf::Value decorateData, pf::Value playAnswers = {}, pf::Value decorateAnswers = {}, pf::Value bag = {}) {
        pf::Value answers = pf::Value::dictionary();
        if (decorateAnswers.isNull()) {
            auto body = pf::JSONStringWithObject(pf::Value::dictionary({{"data", decorateData}})).value_or("{}");
            decorateAnswers = pf::Value::array({pf::Value::dictionary({{"body", body}})});
        }
        answers.setObjectForKey(decorateAnswers, kDecoratePath);
        if (!playAnswers.isNull()) answers.setObjectForKey(playAnswers, kPlayPath);
        pf::Value all = pf::Value::dictionary({{"watchlist", pf::Value::dictionary({{"answers", answers}})}});
        if (!bag.isNull()) all.setObjectForKey(bag, "bag");
        store.setScript(all);
        QVURLBag::resetAllForTesting();
    }
    static pf::Value statuses(std::initializer_list<int> list) {
        pf::Value array = pf::Value::array();
        for (int status : list) array.append(pf::Value::dictionary({{"status", status}, {"body", ""}}));
        return array;
    }
    static QMKPlaybackSummary::Fields fields(const char* content = "p", const char* channel = "c") {
        QMKPlaybackSummary::Fields f;
        f.bundleID = "com.b";
        f.accountID = "1234567890";
        f.timestamp = pf::Date::now();
        f.duration = 1800;
        f.elapsedTime = 100.0004;
        f.contentID = content;
        if (channel) f.channelID = channel;
        f.completionState = QMKPlaybackSummary::InProgress;
        return f;
    }
    Outcome report(QMKPlaybackSummary::Fields f) { return report(pf::make<QMKPlaybackSummary>(std::move(f))); }
    Outcome report(pf::Ref<QMKPlaybackSummary> summary) {
        auto reporter = pf::make<QMDPlaybackReporter>();
        auto outcome = std::make_shared<Outcome>();
        reporter->reportPlaybackCompletion(std::move(summary), [outcome](bool success, bool retry) {
            EXPECT_FALSE(outcome->called) << "a second completion";
            *outcome = {true, success, retry};
        });
        EXPECT_TRUE(spinMainUntil([&] { return outcome->called; }));
        return *outcome;
    }
    std::vector<vtest::FakeStore::Request> requests(const char* path) { return store.requestsTo(path); }
    pf::Ref<QMUMessageWireEnvelope> lastEnvelope() {
        auto sent = requests(kPlayPath);
        if (sent.empty()) return nullptr;
        pf::ProtoReader reader(pf::Bytes(sent.back().body.begin(), sent.back().body.end()));
        auto envelope = pf::make<QMUMessageWireEnvelope>();
        EXPECT_TRUE(envelope->readFrom(reader));
        return envelope;
    }
    bool logged(const std::string& text) { return allLogText().find(text) != std::string::npos; }
    static pf::Value uvSearch(const std::string& base, bool enabled) {
        return pf::Value::dictionary({{"uts-api-base-url", base},
                                      {"routes", pf::Value::dictionary({{"init-config-path", "uts/v2/init/config"}})},
                                      {"nowplaying-enabled", enabled}});
    }
};

TEST(QMKPlayActivityDecorateOperationIdentifiers, AreChannelItemAndLength) {
    struct Case {
        std::optional<std::string> item, channel;
        std::optional<double> duration;
        std::optional<std::string> identifier;
    };
    const Case cases[] = {
        {"a b", "c", 125.5, "c:a%20b:125500"},
        {"a b", "c", 0.9, "c:a%20b"},
        {"a/b:c", "ch", std::nullopt, "ch:a/b:c"},
        {"a", "", 10, std::nullopt},
        {"", "c", 10, std::nullopt},
        {"a", std::nullopt, 10, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item.value_or("(none)") + " " + c.channel.value_or("(none)"));
        EXPECT_EQ(QMKPlayActivityDecorateOperation::identifierForPlayActivityIDChannelIDDuration(c.item, c.channel, c.duration),
                  c.identifier);
    }
    EXPECT_THROW((void)QMKPlayActivityDecorateOperation::initWithIdentifier("nocolon"), QMKException);
    EXPECT_EQ(QMKPlayActivityDecorateOperation::initWithIdentifiers({"a:b", "c:d"})->queryParameters()["ids"].stringValue(),
              "a:b,c:d");
}

TEST(QMKPlayEventRecord, ReadsTheServicesFields) {
    EXPECT_FALSE(QMKPlayEvent::initWithDictionary(pf::Value()));
    auto event = QMKPlayEvent::initWithDictionary(pf::Value::dictionary(
        {{"externalPlayableId", "p"}, {"mediaLengthInSeconds", 1799.9}, {"playCursorInSeconds", -5}, {"occurredAt", 1000}}));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->duration(), 1799);
    EXPECT_EQ(event->elapsedTime(), 0);
    EXPECT_FALSE(event->isPlayed());
    EXPECT_EQ(event->occurrenceDate(), pf::Date::dateWithTimeIntervalSince1970(1));
    EXPECT_NE(event->description().find("playableID:p played:NO"), std::string::npos) << event->description();
}

TEST(QMKPlayActivityMetadataRecord, ReadsTypedValues) {
    EXPECT_FALSE(QMKPlayActivityMetadata::initWithKeyDictionary(std::string("nocolon"), pf::Value::dictionary()));
    auto metadata = QMKPlayActivityMetadata::initWithKeyDictionary(
        std::string("c:p"), pf::Value::dictionary({{"contentType", "Episode"}, {"canonicalId", 5}, {"isShowClosed", true}}));
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->contentType(), QMKPlayActivityMetadata::Episode);
    EXPECT_FALSE(metadata->canonicalID());  // a number where a text belongs counts as absent
    EXPECT_EQ(metadata->isShowClosed(), true);
    EXPECT_FALSE(metadata->isCurrentEpisode());
    EXPECT_EQ(QMKPlayActivityMetadata::_contentTypeForString("movie"), 0u);
}

TEST_F(QMDPlaybackReporterTest, RefusalsCompleteAtOnceWithoutARequest) {
    struct Case {
        const char* name;
        QMKPlaybackSummary::Fields summary;
        const char* line;
    };
    auto otherAccount = fields();
    otherAccount.accountID = "99";
    auto noBundle = fields();
    noBundle.bundleID = "";
    const Case cases[] = {
        {"another account", otherAccount, "QMDPlaybackReporter: Error: DSID mismatch."},
        {"no bundle", noBundle, "QMDPlaybackReporter: Error: bundleIdentifier is required."},
        {"no channel", fields("p", nullptr), "QMDPlaybackReporter: Error: Missing channelID"},
        {"an empty channel", fields("p", ""), "QMDPlaybackReporter: Error: could not resolve lookupID for com.b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = report(c.summary);
        EXPECT_FALSE(outcome.success);
        EXPECT_FALSE(outcome.shouldRetry);
        EXPECT_TRUE(logged(c.line)) << c.line;
    }
    EXPECT_TRUE(requests("/uts-api/").empty());
}

TEST_F(QMDPlaybackReporterTest, ReportsADecoratedPlayEvent) {
    pf::HTTPCookieStorage::sharedHTTPCookieStorage()->setCookie(
        pf::HTTPCookie::cookieWithSetCookieString("itre=1", pf::URL::URLWithString(store.url(kPlayPath))));
    pf::HTTPCookieStorage::sharedHTTPCookieStorage()->setCookie(
        pf::HTTPCookie::cookieWithSetCookieString("mz_at0= tok ", pf::URL::URLWithString(store.url(kPlayPath))));
    script(pf::Value::dictionary({{"c:p:1800000", pf::Value::dictionary({{"contentType", "Episode"},
                                                                         {"externalShowId", "show"},
                                                                         {"canonicalId", "umc.1"},
                                                                         {"isShowClosed", true},
                                                                         {"brandId", ""}})},
                                  {"nocolon", pf::Value::dictionary({{"contentType", "Movie"}})}}));
    auto f = fields();
    f.featureDuration = 1700;
    f.featureElapsedTime = 50.5;
    auto outcome = report(f);
    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(outcome.shouldRetry);

    ASSERT_EQ(requests(kDecoratePath).size(), 1u);
    EXPECT_NE(requests(kDecoratePath).back().path.find("ids=c:p:1800000"), std::string::npos)
        << requests(kDecoratePath).back().path;
    auto envelope = lastEnvelope();
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->version(), 1);
    auto headers = envelope->headers();
    ASSERT_TRUE(headers);
    EXPECT_EQ(headers->xDsid(), "1234567890");
    EXPECT_EQ(headers->xZeltoStorefront(), "143441-1,29");
    EXPECT_EQ(headers->userAgent(), QVDevice::currentDevice()->userAgent());
    ASSERT_EQ(headers->cookiesCount(), 2u);
    EXPECT_EQ(headers->cookiesAtIndex(0)->key(), "itre");
    EXPECT_EQ(headers->cookiesAtIndex(1)->value(), "tok");
    ASSERT_EQ(envelope->playEventsCount(), 1u);
    auto event = envelope->playEventsAtIndex(0);
    EXPECT_EQ(event->bundleId(), "com.b");
    EXPECT_EQ(event->externalPlayableId(), "p");
    EXPECT_EQ(event->playHeadInMilliseconds(), 100000);
    EXPECT_EQ(event->mediaLengthInMilliseconds(), 1800000);
    EXPECT_EQ(event->mainContentLengthInMilliseconds(), 1700000);
    EXPECT_EQ(event->mainContentPlayHeadInMilliseconds(), 50500);
    EXPECT_TRUE(event->hasIsDone());
    EXPECT_FALSE(event->isDone());
    EXPECT_EQ(event->mediaType(), QMUPlayEvent::TV);
    EXPECT_EQ(event->externalShowId(), "show");
    EXPECT_EQ(event->canonicalId(), "umc.1");
    EXPECT_FALSE(event->hasCanonicalShowId());
    // An empty override keeps the channel that played.
    EXPECT_EQ(event->brandId(), "c");
    EXPECT_TRUE(event->hasIsShowOpen());
    EXPECT_FALSE(event->isShowOpen());
    EXPECT_FALSE(event->hasIsCurrent());
}

TEST_F(QMDPlaybackReporterTest, UnknownCompletionAndNoMetadataSendAPlainEvent) {
    auto clock = pf::ManualClock::install(pf::Date(5000));
    auto f = fields();
    f.completionState = QMKPlaybackSummary::Unknown;
    f.timestamp = pf::Date(4998.5);
    EXPECT_TRUE(report(f).success);
    auto event = lastEnvelope()->playEventsAtIndex(0);
    EXPECT_FALSE(event->hasIsDone());
    EXPECT_EQ(event->mediaType(), QMUPlayEvent::NOT_SPECIFIED);
    EXPECT_TRUE(event->hasMediaType());
    EXPECT_FALSE(event->hasMainContentLengthInMilliseconds());
    EXPECT_EQ(event->millisecondsSinceEvent(), 1500);
}

// The event's age counts on the monotonic clock from when the summary was made; a summary stamped
// before it was made (read back after a restart) starts from its date's age, never below 0.
TEST_F(QMDPlaybackReporterTest, TheEventsAgeIsPlayingTimeWhateverTheDateDoes) {
    auto clock = std::make_shared<JumpingClock>(pf::Date(5000), 1000);
    pf::Clock::setCurrent(clock);
    const struct {
        const char* what;
        double stampedAgo;
        double dateStep;
        int64_t milliseconds;
    } cases[] = {
        {"the date an hour back", 1.5, -3600, 1500},
        {"the date an hour on", 1.5, 3600, 1500},
        {"stamped ahead of the clock", -60, 0, 0},
        {"stamped long ago, read back", 600, 0, 600000},
    };
    for (const auto& c : cases) {
        auto f = fields();
        f.timestamp = pf::Date::now().dateByAddingTimeInterval(-c.stampedAgo);
        f.completionState = QMKPlaybackSummary::Unknown;
        auto made = pf::make<QMKPlaybackSummary>(std::move(f));
        clock->jumpWallDate(c.dateStep);
        const size_t sent = requests(kPlayPath).size();
        EXPECT_TRUE(report(made).success) << c.what;
        ASSERT_GT(requests(kPlayPath).size(), sent);
        EXPECT_EQ(lastEnvelope()->playEventsAtIndex(0)->millisecondsSinceEvent(), c.milliseconds) << c.what;
    }
}

TEST_F(QMDPlaybackReporterTest, MetadataIsCachedForFiveItems) {
    pf::Value data = pf::Value::dictionary();
    for (const char* item : {"p", "q1", "q2", "q3", "q4", "q5"})
        data.setObjectForKey(pf::Value::dictionary({{"contentType", "Movie"}}), std::string("c:") + item + ":1800000");
    script(data);
    EXPECT_TRUE(report(fields("p")).success);
    EXPECT_TRUE(report(fields("p")).success);
    EXPECT_EQ(requests(kDecoratePath).size(), 1u);
    EXPECT_TRUE(logged("QMDPlaybackReporter: Got cached metdata for c:p:1800000."));
    EXPECT_EQ(lastEnvelope()->playEventsAtIndex(0)->mediaType(), QMUPlayEvent::MOVIE);
    for (const char* item : {"q1", "q2", "q3", "q4", "q5"}) EXPECT_TRUE(report(fields(item)).success);
    EXPECT_EQ(requests(kDecoratePath).size(), 6u);
    EXPECT_TRUE(report(fields("p")).success);
    EXPECT_EQ(requests(kDecoratePath).size(), 7u);
}

TEST_F(QMDPlaybackReporterTest, LookupAndReportFailures) {
    struct Case {
        const char* name;
        pf::Value decorate;
        pf::Value play;
        bool retry;
        bool rememberedUnavailable;
    };
    const Case cases[] = {
        {"decorate 460", statuses({460}), {}, false, true},
        {"decorate 404", statuses({404}), {}, false, true},
        {"decorate 500", statuses({500}), {}, true, false},
        {"report 500", {}, statuses({500}), true, false},
    };
    int item = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script(pf::Value::dictionary(), c.play, c.decorate);
        std::string content = "item" + std::to_string(++item);
        auto outcome = report(fields(content.c_str()));
        EXPECT_FALSE(outcome.success);
        EXPECT_EQ(outcome.shouldRetry, c.retry);
        size_t lookups = requests(kDecoratePath).size();
        // The next report of the same item.
        script(pf::Value::dictionary());
        outcome = report(fields(content.c_str()));
        EXPECT_EQ(outcome.success, !c.rememberedUnavailable);
        EXPECT_EQ(requests(kDecoratePath).size(), lookups + (c.rememberedUnavailable ? 0 : 1));
        if (c.rememberedUnavailable) {
            EXPECT_TRUE(logged("QMDPlaybackReporter: Item with identifier c:" + content + ":1800000 is known to be unavailable."));
        }
    }
}

TEST_F(QMDPlaybackReporterTest, TheNowPlayingSwitch) {
    struct Case {
        const char* name;
        bool bag;
        pf::Value preference;
        bool reports;
    };
    const Case cases[] = {
        {"bag off", false, {}, false},
        {"bag off, preference on", false, true, true},
        {"bag on, preference off", true, false, false},
        {"bag on, preference not a truth value", true, "yes", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Value bag = pf::Value::dictionary({{"uvSearch", uvSearch(store.url("/uts-init/"), c.bag)}});
        script(pf::Value::dictionary(), {}, {}, bag);
        sharedDorvanePreferences()->setObjectForKey(c.preference, "_QMKNowPlayingEnabled");
        auto outcome = report(fields());
        EXPECT_EQ(outcome.success, c.reports);
        if (!c.reports) {
            EXPECT_FALSE(outcome.shouldRetry);
            EXPECT_TRUE(logged("QMDPlaybackReporter: Error: Now playing not enabled in URL bag."));
        }
    }
}

}  // namespace
