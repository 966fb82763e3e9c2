#include "UniversalQueuemark/QMDLivePlaybackReporter.h"

#include "UniversalQueuemark/QMDDefaultQueues.h"
#include "UniversalQueuemark/QMKNetworkRequestOperation.h"
#include "UniversalQueuemark/QMKPlayActivityDecorateEBSOperation.h"
#include "UniversalQueuemark/QMKPlayActivityDecorateLiveOperation.h"
#include "UniversalQueuemark/QMKPlaybackSummary.h"
#include "UniversalQueuemark/QMKSchedule.h"
#include "UniversalQueuemark/QMKServerConfiguration.h"
#include "UniversalQueuemark/QMULiveActivityEvent.h"
#include "UniversalQueuemark/QMUMessageHeaders.h"
#include "UniversalQueuemark/QMUMessageWireEnvelope.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/ProtoBuffer.h"
#include "tests/UniversalQueuemark/QMKTestUser.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/JumpingClock.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

constexpr const char* kPlayPath = "/uts-api/activity/play";
// The manual clock's start: a moment in 2026.
constexpr double kStart = 788000000;
constexpr int64_t kStartMs = int64_t((kStart + pf::Date::kTimeIntervalBetween1970AndReferenceDate) * 1000);

// Milliseconds since 1970 of `seconds` after the clock's start.
int64_t msAt(double seconds) { return kStartMs + int64_t(seconds * 1000); }

pf::Value programme(const char* id, double start, double end) {
    return pf::Value::dictionary({{"canonicalId", id},
                                  {"legId", std::string("leg.") + id},
                                  {"playableExternalId", std::string("ext.") + id},
                                  {"channelId", "brand"},
                                  {"startAirTime", msAt(start)},
                                  {"endAirTime", msAt(end)},
                                  {"cleanupTime", 5000}});
}

pf::Value scheduleOf(const char* channel, std::initializer_list<pf::Value> events, double end = 20000) {
    pf::Value list = pf::Value::array();
    for (const auto& e : events) list.append(e);
    return pf::Value::dictionary({{"channelId", channel},
                                  {"serviceId", std::string(channel) + ".svc"},
                                  {"externalServiceId", std::string(channel) + ".ext"},
                                  {"tuneCleanupTime", 60000},
                                  {"scheduleEndTime", msAt(end)},
                                  {"events", list}});
}

// Runs the main loop until `done` holds. The manual clock never moves on its own, so the loop is
// not left to wait for a time-out of its own: it handles what is ready, and the thread sleeps a
// little between looks. Gives up after a minute so a lost event fails the test.
bool waitUntil(const std::function<bool()>& done) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        pf::RunLoop::main()->runOnce(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct Outcome {
    int calls = 0;
    bool success = false;
    bool shouldRetry = true;
};

class QMDLivePlaybackReporterTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        clock = pf::ManualClock::install(pf::Date(kStart));
        QMKSignInTestUser();
        QMKNetworkRequestOperation::setServerConfigurationForTesting(
            QMKServerConfiguration::makeForTesting(root.pathFor("var/mobile/Library/com.zelto.QueuemarkKit")));
        reporter = pf::make<QMDLivePlaybackReporter>();
    }
    void TearDown() override {
        reporter = nullptr;
        QMKNetworkRequestOperation::setServerConfigurationForTesting(nullptr);
        QVDevice::currentDevice()->setStoreFrontIdentifier(std::nullopt);
        QVURLBag::resetAllForTesting();
        pf::Clock::setCurrent(nullptr);
    }
    // The decorate answers by channel: {channel: schedule dictionary or status}.
    void script(std::initializer_list<std::pair<const char*, pf::Value>> channels) {
        pf::Value answers = pf::Value::dictionary();
        for (const auto& [channel, answer] : channels) {
            pf::Value reply = answer.isInteger()
                                  ? pf::Value::dictionary({{"status", answer}, {"body", ""}})
                                  : pf::Value::dictionary(
                                        {{"body", pf::JSONStringWithObject(pf::Value::dictionary({{"data", answer}})).value_or("")}});
            for (const char* kind : {"/decorate", "/ebs/decorate"})
                answers.setObjectForKey(pf::Value::array({reply}), std::string("/uts-api/live/") + channel + kind);
        }
        store.setScript(pf::Value::dictionary({{"watchlist", pf::Value::dictionary({{"answers", answers}})}}));
        QVURLBag::resetAllForTesting();
    }
    static pf::Ref<QMKPlaybackSummary> summary(const char* channel, int32_t state = QMKPlaybackSummary::Playing,
                                               int32_t type = QMKPlaybackSummary::Live) {
        QMKPlaybackSummary::Fields f;
        f.bundleID = "com.b";
        f.externalProfileID = "profile";
        f.accountID = "1234567890";
        f.timestamp = pf::Date::now().dateByAddingTimeInterval(-1.5);
        f.contentID = std::string("content.") + channel;
        f.channelID = channel;
        f.serviceID = std::string("service.") + channel;
        f.playbackType = type;
        f.playbackState = state;
        f.playbackRate = pf::Value(state == QMKPlaybackSummary::Playing ? 1 : 0);
        return pf::make<QMKPlaybackSummary>(std::move(f));
    }
    Outcome report(const pf::Ref<QMKPlaybackSummary>& s) {
        auto outcome = std::make_shared<Outcome>();
        reporter->reportPlaybackCompletion(s, [outcome](bool success, bool retry) {
            ++outcome->calls;
            outcome->success = success;
            outcome->shouldRetry = retry;
        });
        EXPECT_TRUE(waitUntil([&] { return outcome->calls > 0; }));
        EXPECT_EQ(outcome->calls, 1);
        EXPECT_FALSE(outcome->shouldRetry);
        return *outcome;
    }
    size_t reports() { return store.requestsTo(kPlayPath).size(); }
    bool waitForReports(size_t count) { return waitUntil([&] { return reports() >= count; }); }
    bool waitForTimer() { return waitUntil([&] { return reporter->hasTimer(); }); }
    pf::Ref<QMUMessageWireEnvelope> envelope(size_t index) {
        auto sent = store.requestsTo(kPlayPath);
        if (index >= sent.size()) return nullptr;
        pf::ProtoReader reader(pf::Bytes(sent[index].body.begin(), sent[index].body.end()));
        auto read = pf::make<QMUMessageWireEnvelope>();
        EXPECT_TRUE(read->readFrom(reader));
        return read;
    }
    // The causes of one report, in order.
    std::vector<int32_t> causes(size_t index) {
        std::vector<int32_t> list;
        if (auto e = envelope(index)) {
            for (const auto& event : e->liveActivityEvents()) list.push_back(event->cause());
        }
        return list;
    }
    std::string contentOf(size_t index, size_t event) {
        auto e = envelope(index);
        if (!e || event >= e->liveActivityEventsCount()) return "(none)";
        auto content = e->liveActivityEventsAtIndex(event)->content();
        return content ? content->contentCanonicalId().value_or("(no id)") : "(no content)";
    }
    bool logged(const std::string& text) { return allLogText().find(text) != std::string::npos; }
    void advance(double seconds) { clock->advance(seconds); }

    std::shared_ptr<pf::ManualClock> clock;
    pf::Ref<QMDLivePlaybackReporter> reporter;
};

using Causes = std::vector<int32_t>;
constexpr int32_t kIn = QMULiveActivityEvent::Tune_In, kEnd = QMULiveActivityEvent::Event_End,
                  kBegin = QMULiveActivityEvent::Event_Start, kOut = QMULiveActivityEvent::Tune_Out;

}  // namespace

TEST(QMKPlayActivityDecorateLiveOperation, RoutesAndQueries) {
    auto live = QMKPlayActivityDecorateLiveOperation::initWithChannelIDServiceID("c", "s");
    EXPECT_EQ(live->serverRouteKey(), "activityDecorateLive");
    EXPECT_EQ(live->queryParameters(), pf::Value::dictionary({{"channelId", "c"}, {"externalServiceId", "s"}}));
    EXPECT_EQ(live->serviceID(), "s");
    auto ebs = QMKPlayActivityDecorateEBSOperation::initWithChannelIDExternalContentID("c", "p");
    EXPECT_EQ(ebs->serverRouteKey(), "activityDecorateLiveEbs");
    EXPECT_EQ(ebs->queryParameters(), pf::Value::dictionary({{"channelId", "c"}, {"externalPlayableId", "p"}}));
    EXPECT_EQ(ebs->externalContentID(), "p");
    EXPECT_TRUE(ebs->responseDictionary().isNull());
}

TEST_F(QMDLivePlaybackReporterTest, TuningInReportsTheProgrammeAndFollowsItsBoundaries) {
    script({{"c", scheduleOf("c", {programme("A", -600, 3000), programme("B", 3000, 5000)})}});
    auto outcome = report(summary("c"));
    EXPECT_TRUE(outcome.success);
    ASSERT_EQ(reports(), 1u);
    EXPECT_EQ(causes(0), (Causes{kIn, kBegin}));
    EXPECT_EQ(reporter->state(), QMDLivePlaybackReporter::TunedIn);

    auto decorate = store.requestsTo("/uts-api/live/c/decorate");
    ASSERT_EQ(decorate.size(), 1u);
    EXPECT_NE(decorate[0].path.find("channelId=c"), std::string::npos) << decorate[0].path;
    EXPECT_NE(decorate[0].path.find("externalServiceId=service.c"), std::string::npos) << decorate[0].path;

    auto e = envelope(0);
    ASSERT_TRUE(e && e->headers());
    EXPECT_EQ(e->headers()->xDsid(), "1234567890");
    auto tune = e->liveActivityEventsAtIndex(0);
    EXPECT_EQ(tune->bundleId(), "com.b");
    EXPECT_EQ(tune->profileId(), "profile");
    EXPECT_EQ(tune->millisecondsSinceEvent(), 1500);
    EXPECT_EQ(tune->expectedStartTimeEpochMillis(), msAt(0));
    EXPECT_EQ(tune->cleanupTimeEpochMillis(), msAt(60));
    EXPECT_FALSE(tune->hasContent());
    ASSERT_TRUE(tune->channel());
    EXPECT_EQ(tune->channel()->channelCanonicalId(), "c.svc");
    EXPECT_EQ(tune->channel()->channelBrandId(), "c");
    EXPECT_EQ(tune->channel()->channelInternalLegId(), "c.svc");
    EXPECT_EQ(tune->channel()->channelExternalLiveServiceId(), "c.ext");
    auto start = e->liveActivityEventsAtIndex(1);
    EXPECT_EQ(start->expectedStartTimeEpochMillis(), msAt(-600));
    EXPECT_EQ(start->cleanupTimeEpochMillis(), msAt(5));
    ASSERT_TRUE(start->content());
    EXPECT_EQ(start->content()->contentCanonicalId(), "A");
    EXPECT_EQ(start->content()->contentBrandId(), "brand");
    EXPECT_EQ(start->content()->contentExternalPlayableId(), "ext.A");
    EXPECT_EQ(start->content()->contentInternalLegId(), "leg.A");
    EXPECT_EQ(start->content()->contentMediaLengthInMilliseconds(), 3600000);
    EXPECT_TRUE(start->content()->hasContentIsDone());
    EXPECT_FALSE(start->content()->contentIsDone());

    // The body as an independent decoder reads it: the events are field 6 of the envelope.
    vtest::TestRoot scratch;
    std::string file = scratch.pathFor("live.pb");
    ASSERT_TRUE(pf::writeFileAtomically(file, store.requestsTo(kPlayPath)[0].body));
    auto decoded = vtest::runCommand("protoc --decode_raw < '" + file + "'");
    EXPECT_EQ(decoded.status, 0);
    EXPECT_NE(decoded.output.find("\n6 {\n  1: \"com.b\"\n  2: 1500\n  3: \"profile\"\n  4 {\n"), std::string::npos)
        << decoded.output;
    EXPECT_NE(decoded.output.find("  6: 3\n"), std::string::npos) << decoded.output;

    // The timer waits for A's end, then reports A ending and B beginning, and goes on to B's end.
    ASSERT_TRUE(waitForTimer());
    EXPECT_EQ(reporter->timerDate(), pf::Date(kStart + 3000));
    EXPECT_TRUE(logged("QMDLivePlaybackReporter: Set up timer for"));
    advance(3000);
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(causes(1), (Causes{kEnd, kBegin}));
    EXPECT_EQ(contentOf(1, 0), "A");
    EXPECT_EQ(contentOf(1, 1), "B");
    ASSERT_TRUE(waitUntil([&] { return reporter->timerDate() == pf::Date(kStart + 5000); }));
    advance(2000);
    ASSERT_TRUE(waitForReports(3));
    EXPECT_EQ(causes(2), (Causes{kEnd}));
    EXPECT_EQ(contentOf(2, 0), "B");
    EXPECT_TRUE(waitUntil([&] { return logged("Live activity content boundary report success: 1 numEvents: 1"); }));
}

TEST_F(QMDLivePlaybackReporterTest, AFarBoundaryIsClampedAndNotReportedEarly) {
    script({{"c", scheduleOf("c", {programme("A", -600, 10800)}, 20000)}});
    EXPECT_TRUE(report(summary("c")).success);
    ASSERT_TRUE(waitForTimer());
    EXPECT_TRUE(logged("QMDLivePlaybackReporter: Requested fire date exceeds max, clamping: "));
    EXPECT_EQ(reporter->timerDate(), pf::Date(kStart + 10800));
    // After 7200 s the timer fires, sees its date still ahead and waits out the rest.
    advance(7200);
    ASSERT_TRUE(waitUntil([&] { return logged("QMDLivePlaybackReporter: Timer fired early, waiting until"); }));
    ASSERT_TRUE(waitUntil([&] { return reporter->hasTimer(); }));
    EXPECT_EQ(reports(), 1u);
    EXPECT_EQ(reporter->timerDate(), pf::Date(kStart + 10800));
    advance(3600);
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(causes(1), (Causes{kEnd}));
    EXPECT_EQ(contentOf(1, 0), "A");
}

TEST_F(QMDLivePlaybackReporterTest, PauseTunesOutAndResumeTunesInAgain) {
    script({{"c", scheduleOf("c", {programme("A", -600, 3000)})}});
    EXPECT_TRUE(report(summary("c")).success);
    ASSERT_TRUE(waitForTimer());
    EXPECT_TRUE(report(summary("c", QMKPlaybackSummary::Paused)).success);
    ASSERT_EQ(reports(), 2u);
    EXPECT_EQ(causes(1), (Causes{kOut, kEnd}));
    EXPECT_EQ(reporter->state(), QMDLivePlaybackReporter::Idle);
    EXPECT_TRUE(report(summary("c")).success);
    ASSERT_EQ(reports(), 3u);
    EXPECT_EQ(causes(2), (Causes{kIn, kBegin}));
    EXPECT_EQ(reporter->state(), QMDLivePlaybackReporter::TunedIn);
    // Playing on while tuned in reports nothing.
    EXPECT_TRUE(report(summary("c")).success);
    EXPECT_EQ(reports(), 3u);
}

TEST_F(QMDLivePlaybackReporterTest, AResumeAfterAPauseOverAProgrammesEndFollowsTheBoundariesAgain) {
    script({{"c", scheduleOf("c", {programme("A", -600, 3000), programme("B", 3000, 5000)})}});
    EXPECT_TRUE(report(summary("c")).success);
    ASSERT_TRUE(waitForTimer());
    EXPECT_TRUE(report(summary("c", QMKPlaybackSummary::Paused)).success);
    ASSERT_EQ(reports(), 2u);
    // A's end passes while paused: the timer fires in Idle and does nothing.
    advance(3100);
    ASSERT_TRUE(waitUntil([&] { return logged("QMDLivePlaybackReporter: Done processing timer input: 2. success 1"); }));
    EXPECT_TRUE(logged("QMDLivePlaybackReporter: [StateMachine][Idle] No action for input 2"));
    EXPECT_EQ(reports(), 2u);

    // The resume fetches the same schedule, and the timer follows B's end all the same.
    EXPECT_TRUE(report(summary("c")).success);
    ASSERT_EQ(reports(), 3u);
    EXPECT_EQ(causes(2), (Causes{kIn, kBegin}));
    EXPECT_EQ(contentOf(2, 1), "B");
    ASSERT_TRUE(waitUntil([&] { return reporter->hasTimer() && reporter->timerDate() == pf::Date(kStart + 5000); }));
    advance(1900);
    ASSERT_TRUE(waitForReports(4));
    EXPECT_EQ(causes(3), (Causes{kEnd}));
    EXPECT_EQ(contentOf(3, 0), "B");
}

TEST_F(QMDLivePlaybackReporterTest, ASwitchTunesOutOfTheChannelLeftThenIntoTheNewOne) {
    script({{"one", scheduleOf("one", {programme("A", -600, 3000)})}, {"two", scheduleOf("two", {programme("X", -60, 3000)})}});
    EXPECT_TRUE(report(summary("one")).success);
    EXPECT_TRUE(report(summary("two")).success);
    ASSERT_EQ(reports(), 3u);
    EXPECT_EQ(causes(1), (Causes{kOut, kEnd}));
    EXPECT_EQ(envelope(1)->liveActivityEventsAtIndex(0)->channel()->channelBrandId(), "one");
    EXPECT_EQ(contentOf(1, 1), "A");
    EXPECT_EQ(causes(2), (Causes{kIn, kBegin}));
    EXPECT_EQ(envelope(2)->liveActivityEventsAtIndex(0)->channel()->channelBrandId(), "two");
    EXPECT_EQ(contentOf(2, 1), "X");
    EXPECT_EQ(reporter->state(), QMDLivePlaybackReporter::TunedIn);
    ASSERT_TRUE(waitUntil([&] { return reporter->schedule() && reporter->schedule()->channelID() == "two"; }));

    // A switch to a channel that is paused tunes out of the old one and tunes in nothing.
    EXPECT_TRUE(report(summary("one", QMKPlaybackSummary::Paused)).success);
    ASSERT_EQ(reports(), 4u);
    EXPECT_EQ(causes(3), (Causes{kOut, kEnd}));
    EXPECT_EQ(envelope(3)->liveActivityEventsAtIndex(0)->channel()->channelBrandId(), "two");
    EXPECT_EQ(reporter->state(), QMDLivePlaybackReporter::Idle);
}

TEST_F(QMDLivePlaybackReporterTest, WhatASummaryStartsOrRefuses) {
    struct Case {
        const char* name;
        pf::Ref<QMKPlaybackSummary> summary;
        pf::Value answer;
        bool success;
        size_t reports;
        unsigned state;
        const char* line;
    };
    auto noChannel = summary("c")->fields();
    noChannel.channelID = std::nullopt;
    auto unsupported = summary("c")->fields();
    unsupported.playbackType = QMKPlaybackSummary::VOD;
    const Case cases[] = {
        {"a first paused summary tunes in nothing", summary("c", QMKPlaybackSummary::Paused), scheduleOf("c", {}), true, 0,
         QMDLivePlaybackReporter::Idle, "QMDLivePlaybackReporter: [StateMachine][Idle] No action for input 1"},
        {"no channel", pf::make<QMKPlaybackSummary>(noChannel), scheduleOf("c", {}), false, 0, QMDLivePlaybackReporter::Idle,
         "QMDLivePlaybackReporter: Error: Failed to map bundleIdentifier"},
        {"a failed decorate", summary("c"), 500, false, 0, QMDLivePlaybackReporter::TunedIn,
         "QMDLivePlaybackReporter: decorate failed"},
        {"an empty schedule", summary("c"), pf::Value::dictionary(), false, 0, QMDLivePlaybackReporter::TunedIn,
         "QMDLivePlaybackReporter: decorate failed"},
        {"an unsupported type", pf::make<QMKPlaybackSummary>(unsupported), scheduleOf("c", {}), false, 0,
         QMDLivePlaybackReporter::TunedIn, "QMDLivePlaybackReporter: decorate failed -- unsupported playback type"},
        {"no summary while idle", nullptr, scheduleOf("c", {}), false, 0, QMDLivePlaybackReporter::Idle,
         "QMDLivePlaybackReporter: Received nil summary while idle, ignoring"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reporter = pf::make<QMDLivePlaybackReporter>();
        script({{"c", c.answer}});
        size_t before = reports();
        EXPECT_EQ(report(c.summary).success, c.success);
        EXPECT_EQ(reports() - before, c.reports);
        EXPECT_EQ(reporter->state(), c.state);
        EXPECT_TRUE(logged(c.line)) << c.line;
    }
}

TEST_F(QMDLivePlaybackReporterTest, NoSummaryWhileTunedInTunesOut) {
    script({{"c", scheduleOf("c", {programme("A", -600, 3000)})}});
    EXPECT_TRUE(report(summary("c")).success);
    advance(10);
    EXPECT_TRUE(report(nullptr).success);
    EXPECT_TRUE(logged("QMDLivePlaybackReporter: Received nil summary while tuned in, generating tune-out"));
    ASSERT_EQ(reports(), 2u);
    EXPECT_EQ(causes(1), (Causes{kOut, kEnd}));
    // Built from a stopped copy of the last summary, stamped now.
    EXPECT_EQ(envelope(1)->liveActivityEventsAtIndex(0)->millisecondsSinceEvent(), 0);
    EXPECT_EQ(reporter->state(), QMDLivePlaybackReporter::Idle);
    EXPECT_EQ(reporter->lastSummary()->playbackState(), QMKPlaybackSummary::Stopped);
}

TEST_F(QMDLivePlaybackReporterTest, AnExternalBroadcastIsDecoratedByItsContentAndSetsNoTimer) {
    script({{"c", scheduleOf("c", {programme("A", -600, 3000)})}});
    EXPECT_TRUE(report(summary("c", QMKPlaybackSummary::Playing, QMKPlaybackSummary::EBS)).success);
    auto decorate = store.requestsTo("/uts-api/live/c/ebs/decorate");
    ASSERT_EQ(decorate.size(), 1u);
    EXPECT_NE(decorate[0].path.find("externalPlayableId=content.c"), std::string::npos) << decorate[0].path;
    EXPECT_EQ(causes(0), (Causes{kIn, kBegin}));
    ASSERT_TRUE(waitUntil([&] { return reporter->schedule() != nullptr; }));
    EXPECT_FALSE(reporter->hasTimer());
}

TEST_F(QMDLivePlaybackReporterTest, AnEndedScheduleIsRefreshedAtOnce) {
    script({{"c", scheduleOf("c", {}, -10)}});
    EXPECT_TRUE(report(summary("c")).success);
    EXPECT_EQ(causes(0), (Causes{kIn}));
    // The refresh reports an envelope without events; the same ended schedule again is asked
    // for once a minute, not at once.
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(causes(1), (Causes{}));
    EXPECT_TRUE(waitUntil([&] { return logged("QMDLivePlaybackReporter: Done processing timer input: 3. success 1"); }));
    EXPECT_TRUE(logged("context: _no event found"));
    ASSERT_TRUE(waitForTimer());
    EXPECT_EQ(store.requestsTo("/uts-api/live/c/decorate").size(), 2u);
    advance(QMDLivePlaybackReporter::kMinimumRefreshInterval);
    ASSERT_TRUE(waitForReports(3));
    EXPECT_EQ(store.requestsTo("/uts-api/live/c/decorate").size(), 3u);
}

// A summary's age counts on the monotonic clock: a step of the date after it was made does not
// age it.
TEST_F(QMDLivePlaybackReporterTest, ASteppedDateDoesNotAgeTheSummary) {
    auto jumping = std::make_shared<JumpingClock>(pf::Date(kStart), 1000);
    pf::Clock::setCurrent(jumping);
    script({{"c", scheduleOf("c", {programme("A", -600, 3000)})}});
    const double steps[] = {-3600, 7200};
    size_t sent = 0;
    for (double step : steps) {
        auto tuned = summary("c");  // 1.5 s old
        jumping->jumpWallDate(step);
        EXPECT_TRUE(report(tuned).success);
        ASSERT_TRUE(waitForReports(++sent));
        EXPECT_EQ(envelope(sent - 1)->liveActivityEventsAtIndex(0)->millisecondsSinceEvent(), 1500) << step;
        EXPECT_TRUE(report(summary("c", QMKPlaybackSummary::Stopped)).success);
        ASSERT_TRUE(waitForReports(++sent));
    }
}

// The minute between two refreshes of a schedule counts on the monotonic clock: a step of the date
// while a refresh is under way does not stretch it.
TEST_F(QMDLivePlaybackReporterTest, ASteppedDateDoesNotStretchTheRefreshHoldOff) {
    auto jumping = std::make_shared<JumpingClock>(pf::Date(kStart), 1000);
    pf::Clock::setCurrent(jumping);
    const std::string ended =
        pf::JSONStringWithObject(pf::Value::dictionary({{"data", scheduleOf("c", {}, -10)}})).value_or("");
    const pf::Value answers = pf::Value::array({pf::Value::dictionary({{"body", ended}}),
                                                pf::Value::dictionary({{"body", ended}, {"hold", "refresh"}}),
                                                pf::Value::dictionary({{"body", ended}})});
    store.setScript(pf::Value::dictionary(
        {{"watchlist", pf::Value::dictionary({{"answers", pf::Value::dictionary({{"/uts-api/live/c/decorate", answers}})}})}}));
    QVURLBag::resetAllForTesting();
    const auto refreshes = [&] { return store.requestsTo("/uts-api/live/c/decorate").size(); };

    // The ended schedule is refreshed at once; while that refresh is under way the date goes back
    // 30 s, so the schedule's end is 20 s ahead again. The next refresh still comes a minute
    // after this one.
    EXPECT_TRUE(report(summary("c")).success);
    ASSERT_TRUE(waitUntil([&] { return refreshes() == 2; }));
    jumping->jumpWallDate(-30);
    store.release("refresh");
    ASSERT_TRUE(waitUntil([&] { return logged("QMDLivePlaybackReporter: Done processing timer input: 3. success 1"); }));
    ASSERT_TRUE(waitForTimer());
    EXPECT_EQ(refreshes(), 2u);
    jumping->advance(QMDLivePlaybackReporter::kMinimumRefreshInterval);
    EXPECT_TRUE(waitUntil([&] { return refreshes() == 3; })) << "a minute of playing after the last refresh";
}

TEST_F(QMDLivePlaybackReporterTest, TimerInputsInIdleAndForAReleasedReporter) {
    for (unsigned long input : {2ul, 3ul}) {
        bool done = false, success = false;
        reporter->_processInputCompletion(input, [&](bool result) {
            success = result;
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_TRUE(success);
        EXPECT_TRUE(logged("QMDLivePlaybackReporter: [StateMachine][Idle] No action for input " + std::to_string(input)));
    }
    // A reporter released while its input waits on the queue answers as in Idle without acting.
    bool done = false;
    QMDDefaultWorkQueue()->sync([&] {
        auto doomed = pf::make<QMDLivePlaybackReporter>();
        doomed->_processInputCompletion(2, [&](bool) { done = true; });
    });
    EXPECT_TRUE(waitUntil([&] { return done; }));
}
