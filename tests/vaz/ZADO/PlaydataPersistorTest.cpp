#include "vaz/vurozu-core/src/ZADO/ZadoPlaydataPersistor.h"

#include "vaz/vurozu-core/src/ZADO/MoviePlaydata.h"
#include "tests/vaz/support/Eventually.h"
#include "tests/vaz/support/HeldRun.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/vaz/support/RecordingSink.h"
#include "tests/vaz/support/ZadoHandlers.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <future>
#include <thread>

namespace {

using namespace duzuraz;
using duzuraz::mediacontrol::IMediaControl;
using zado::ZadoPlaydataPersistor;

Ticks ms(uint64_t value) { return Ticks(true, value, Ticks::kUnitMilliseconds); }

using vaztest::eventually;

class PlaydataPersistor : public vaztest::ZadoStubFixture {
protected:
    PlaydataPersistor() {
        account = newAccount(true);
        registerCurrent("ONE", 2000000000, {"zid1", "szid1"}, freshKey(16, 1), freshKey(32, 2));
    }
    // A send still hanging is past its grace at once.
    ~PlaydataPersistor() override {
        clock.advance(5000);
        persistor.reset();
    }
    uint32_t now() { return systemData().predictedServerTime(); }

    static std::string stored(config::SystemKeys::Key key) {
        return config::Configuration::getInstance()->getByAccount(config::Configuration::kSystemAccount,
                                                                  config::SystemKeys::toString(key));
    }
    static void store(config::SystemKeys::Key key, const std::string& text) {
        config::Configuration::getInstance()->set(key, text, true);
    }
    // A finished report of `movieId` under `key`, in its stored form.
    static std::string report(const std::string& key, uint32_t movieId, uint32_t serverTime = 1000) {
        zado::MoviePlaydata record(movieId, 0, serverTime);
        record.accountKey = key;
        return record.toText();
    }
    void make(std::shared_ptr<zado::IZadoHandler> handler = nullptr) {
        persistor = std::make_unique<ZadoPlaydataPersistor>(std::move(handler));
    }
    bool logged(const std::string& text) {
        const std::vector<std::string> texts = log.texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // One finished report of title 42 under the current account.
    void playOnce(uint32_t movieId = 42) {
        persistor->start(movieId, ms(0));
        persistor->end(ms(0));
    }
    bool posts(size_t count) {
        return eventually([&] { return posted("playdata").size() >= count; });
    }
    // The sender sits in its wait for another try.
    bool retryWaiting() {
        return eventually([&] { return clock.waiters() > 0; });
    }

    vaztest::ManualTime clock{pf::Date::dateWithTimeIntervalSince1970(static_cast<double>(std::time(nullptr)))};
    vaztest::RecordingSink log;
    std::string account;
    std::unique_ptr<ZadoPlaydataPersistor> persistor;
};

TEST_F(PlaydataPersistor, EndedReportIsStoredUntilTheServiceTakesIt) {
    stub.script("playdata", {pf::Value::dictionary({{"status", 404}}), pf::Value::dictionary({})});
    make();
    systemData().setServerTime(1000);
    persistor->start(42, ms(0));
    systemData().setServerTime(1002);
    persistor->update(IMediaControl::VIDEO, "vid", ms(2000), ms(2000));
    persistor->end(ms(2000));

    ASSERT_TRUE(posts(1));
    ASSERT_TRUE(retryWaiting()) << posted("playdata").size() << " " << ::testing::PrintToString(log.texts());
    EXPECT_EQ(stored(config::SystemKeys::Playdata), "");
    EXPECT_EQ(stored(config::SystemKeys::PlaydataQueue), account + "| | 42|2000|0|1000|2000|1002|0|1|dmlk| 2000|1|");
    const vaztest::ZadoStub::Record first = posted("playdata")[0];
    EXPECT_TRUE(first.path.ends_with("/2.11/playdata")) << first.path;
    for (const char* part :
         {"<zado:movieid>42</zado:movieid>",
          "<zado:playbackstart><zado:position>0</zado:position><zado:servertime>1000</zado:servertime>",
          "<zado:playbackstop><zado:position>2</zado:position><zado:servertime>1002</zado:servertime>",
          "<zado:playdatatype>final</zado:playdatatype>", "<zado:total>2</zado:total><zado:videostreamplaytimes>"
                                                          "<zado:streamplaytime><zado:downloadableid>vid"})
        EXPECT_NE(first.payload.find(part), std::string::npos) << part << " in " << first.payload;

    clock.advance(600000);
    ASSERT_TRUE(posts(2));
    ASSERT_TRUE(eventually([] { return stored(config::SystemKeys::PlaydataQueue).empty(); }));
    const std::vector<std::string> texts = log.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "playdata: id 42 playtime 2 stopPosition 2"), texts.end());
}

TEST_F(PlaydataPersistor, UpdatesOfOneIdentifierAddUpAndOnlyVideoCounts) {
    stub.script("playdata", {pf::Value::dictionary({{"hang", true}})});
    make();
    persistor->start(7, ms(0));
    persistor->update(IMediaControl::VIDEO, "same", ms(1000), ms(1000));
    persistor->update(IMediaControl::AUDIO, "same", ms(500), ms(1500));
    persistor->update(IMediaControl::AUDIO, "aud", ms(700), ms(1500));
    persistor->end(ms(1500));
    EXPECT_EQ(stored(config::SystemKeys::PlaydataQueue),
              account + "| | 7|1000|0|" + std::to_string(now()) + "|1500|" + std::to_string(now()) +
                  "|0|2|c2FtZQ==| 1500|1|YXVk| 700|0|");
}

TEST_F(PlaydataPersistor, EndWithoutAReportSendsNothing) {
    make();
    persistor->end(ms(10));
    persistor->retrySend();
    EXPECT_EQ(stored(config::SystemKeys::PlaydataQueue), "");
    EXPECT_TRUE(posted("playdata").empty());
}

TEST_F(PlaydataPersistor, EleventhWaitingReportPushesOutTheOldest) {
    stub.script("playdata", {pf::Value::dictionary({{"hang", true}})});
    make();
    for (uint32_t movie = 1; movie <= 11; ++movie) {
        persistor->start(movie, ms(0));
        persistor->end(ms(0));
    }
    const std::vector<std::string> texts = log.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Dropped oldest playdata because queue too large: 11"),
              texts.end());
    std::string expected;
    for (uint32_t movie = 2; movie <= 11; ++movie) expected += report(account, movie, now());
    EXPECT_EQ(stored(config::SystemKeys::PlaydataQueue), expected);
}

TEST_F(PlaydataPersistor, StoredReportsAreRestoredAndSentOldestFirst) {
    const struct {
        const char* what;
        std::string pd;
        std::string pdq;
        std::vector<std::string> movies;  // in the order they are posted
    } cases[] = {
        {"two queued", "", report(account, 5) + report(account, 6), {"5", "6"}},
        {"running report goes after the queue", report(account, 9), report(account, 5), {"5", "9"}},
        {"movie id 0 is no report", report(account, 0), report(account, 5), {"5"}},
        {"queue text broken off in its second report", "",
         report(account, 5) + report(account, 6).substr(0, 12), {"5"}},
        {"report of a removed account", "", report("gone", 4) + report(account, 5), {"5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = posted("playdata").size();
        stub.script("playdata", {pf::Value::dictionary({})});
        store(config::SystemKeys::Playdata, c.pd);
        store(config::SystemKeys::PlaydataQueue, c.pdq);
        make();
        ASSERT_TRUE(posts(before + c.movies.size()));
        ASSERT_TRUE(eventually([] { return stored(config::SystemKeys::PlaydataQueue).empty(); }));
        persistor.reset();
        std::vector<vaztest::ZadoStub::Record> sent = posted("playdata");
        sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before));
        ASSERT_EQ(sent.size(), c.movies.size());
        for (size_t i = 0; i < sent.size(); ++i)
            EXPECT_NE(sent[i].payload.find("<zado:movieid>" + c.movies[i] + "</zado:movieid>"), std::string::npos)
                << sent[i].payload;
    }
}

TEST_F(PlaydataPersistor, ClearForgetsEveryReportAndAbortsTheSend) {
    stub.script("playdata", {pf::Value::dictionary({{"hang", true}})});
    store(config::SystemKeys::PlaydataQueue, report(account, 5) + report(account, 6));
    make();
    ASSERT_TRUE(posts(1));
    persistor->start(8, ms(0));
    persistor->clear();
    for (config::SystemKeys::Key key : {config::SystemKeys::Playdata, config::SystemKeys::PlaydataQueue}) {
        EXPECT_TRUE(config::Configuration::getInstance()->has(key)) << "written empty, not removed";
        EXPECT_EQ(stored(key), "");
    }
    persistor->start(9, ms(0));
    EXPECT_EQ(stored(config::SystemKeys::PlaydataQueue), "") << "the dropped reports stay dropped";
    EXPECT_EQ(stored(config::SystemKeys::Playdata), report(account, 9, now()));
    persistor.reset();
    EXPECT_EQ(posted("playdata").size(), 1u) << "the aborted report is not tried again";
}

// A clear that comes after the sender took its transaction and before the send began ends that
// send before it posts: the service here never answers, so a lost abort would hang the send.
TEST_F(PlaydataPersistor, ClearBeforeTheSendBeginsEndsTheSend) {
    stub.script("playdata", {pf::Value::dictionary({{"hang", true}})});
    vaztest::HeldRun held;
    make();
    playOnce();
    ASSERT_TRUE(held.waitUntilHeld());
    persistor->clear();
    held.release();
    persistor.reset();
    EXPECT_EQ(held.runs(), 1);
    EXPECT_TRUE(posted("playdata").empty()) << "the send ended before its post";
}

using PlaydataSender = PlaydataPersistor;

TEST_F(PlaydataSender, OnlyAFailedSendAnUnreadableAnswerOrActions2_5_10AreTriedAgain) {
    const struct {
        const char* what;
        pf::Value answer;
        bool retried;
    } cases[] = {
        {"HTTP 404", pf::Value::dictionary({{"status", 404}}), true},
        {"no ZADO document", pf::Value::dictionary({{"body", "not a document"}}), true},
        {"action 2", vaztest::ZadoStub::error(2), true},
        {"action 10", vaztest::ZadoStub::error(10), true},
        {"action 3", vaztest::ZadoStub::error(3), false},
        {"action 1", vaztest::ZadoStub::error(1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = posted("playdata").size();
        stub.script("playdata", {c.answer, pf::Value::dictionary({})});
        make();
        playOnce();
        ASSERT_TRUE(posts(before + 1));
        if (c.retried) {
            ASSERT_TRUE(retryWaiting());
            EXPECT_FALSE(stored(config::SystemKeys::PlaydataQueue).empty());
            clock.advance(600000);
            ASSERT_TRUE(posts(before + 2));
        }
        ASSERT_TRUE(eventually([] { return stored(config::SystemKeys::PlaydataQueue).empty(); }));
        persistor.reset();
        EXPECT_EQ(posted("playdata").size(), before + (c.retried ? 2 : 1));
    }
    EXPECT_TRUE(logged("Parse failure in playdata response, try again"));
}

// Destroyed while its thread waits to try again, the persistor ends that thread and joins it
// before it goes: nothing waits on its clock any more, and the report stays stored.
TEST_F(PlaydataSender, DestroyedWhileItsThreadWaitsToTryAgain) {
    stub.script("playdata", {pf::Value::dictionary({{"status", 404}})});
    make();
    playOnce();
    ASSERT_TRUE(posts(1));
    ASSERT_TRUE(retryWaiting());
    persistor.reset();
    EXPECT_EQ(clock.waiters(), 0) << "the thread ended with its owner";
    EXPECT_NE(stored(config::SystemKeys::PlaydataQueue), "");
    EXPECT_EQ(posted("playdata").size(), 1u);
}

TEST_F(PlaydataSender, RetryIntervalComesFromTheEnvironmentOnlyAsWholeSecondsUpToADay) {
    const struct {
        const char* value;  // null: unset
        uint64_t waitMs;
    } cases[] = {{nullptr, 600000}, {"0", 600000}, {"-5", 600000}, {"30s", 600000},
                 {"86401", 600000}, {"", 600000}, {"30", 30000}, {"86400", 86400000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        if (c.value)
            setenv("PLAYDATA_RETRY_INTERVAL", c.value, 1);
        else
            unsetenv("PLAYDATA_RETRY_INTERVAL");
        const size_t before = posted("playdata").size();
        stub.script("playdata", {pf::Value::dictionary({{"status", 404}}), pf::Value::dictionary({})});
        make();
        playOnce();
        ASSERT_TRUE(posts(before + 1));
        ASSERT_TRUE(retryWaiting());
        clock.advance(c.waitMs - 1000);
        ASSERT_TRUE(retryWaiting());
        EXPECT_EQ(posted("playdata").size(), before + 1) << "a second early";
        clock.advance(1000);
        ASSERT_TRUE(posts(before + 2));
        ASSERT_TRUE(eventually([] { return stored(config::SystemKeys::PlaydataQueue).empty(); }));
        persistor.reset();
    }
    unsetenv("PLAYDATA_RETRY_INTERVAL");
    const std::vector<std::string> texts = log.texts();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.starts_with("setting playdata interval"); }),
              2);
    EXPECT_TRUE(logged("setting playdata interval to 30 seconds"));
}

TEST_F(PlaydataSender, RetrySendAndDestructionDoNotWaitLongForAServiceThatNeverAnswers) {
    stub.script("playdata", {pf::Value::dictionary({{"hang", true}})});
    make();
    playOnce();
    ASSERT_TRUE(posts(1));
    std::future<void> retry = std::async(std::launch::async, [&] { persistor->retrySend(); });
    ASSERT_TRUE(eventually([&] { return clock.waiters() > 0; }));
    clock.advance(999);
    EXPECT_EQ(retry.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    clock.advance(1);
    EXPECT_EQ(retry.wait_for(std::chrono::seconds(20)), std::future_status::ready);

    // The send has run for 2 s: destruction waits 3 s more, then aborts it.
    clock.advance(1000);
    std::future<void> destroyed = std::async(std::launch::async, [&] { persistor.reset(); });
    ASSERT_TRUE(eventually([&] { return clock.waiters() > 0; }));
    clock.advance(2999);
    EXPECT_EQ(destroyed.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    clock.advance(1);
    EXPECT_EQ(destroyed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(posted("playdata").size(), 1u);
    EXPECT_NE(stored(config::SystemKeys::PlaydataQueue), "") << "the unanswered report stays stored";
}

TEST_F(PlaydataSender, TransitionReportGoesThroughItsOwnHandlerOnce) {
    stub.script("playdata", {pf::Value::dictionary({})});
    auto library = std::make_shared<vaztest::RecordingZadoHandler>();
    auto player = std::make_shared<vaztest::RecordingZadoHandler>();
    make(library);
    persistor->start(42, ms(0));
    persistor->transition(player, ms(5000));
    ASSERT_TRUE(posts(1));
    ASSERT_TRUE(eventually([&] {
        std::lock_guard guard(player->mutex);
        return player->stops.size() == 1;
    }));
    persistor->end(ms(9000));
    ASSERT_TRUE(posts(2));
    ASSERT_TRUE(eventually([&] {
        std::lock_guard guard(library->mutex);
        return library->stops.size() == 1;
    }));
    std::lock_guard guard(player->mutex);
    EXPECT_EQ(player->starts.size(), 1u);
    const std::vector<vaztest::ZadoStub::Record> sent = posted("playdata");
    EXPECT_NE(sent[0].payload.find("<zado:playdatatype>transition</zado:playdatatype>"), std::string::npos);
    EXPECT_NE(sent[1].payload.find("<zado:playbackstart><zado:position>5</zado:position>"), std::string::npos)
        << "the report goes on from the transition: " << sent[1].payload;
    EXPECT_NE(sent[1].payload.find("<zado:playdatatype>final</zado:playdatatype>"), std::string::npos);
}

TEST_F(PlaydataSender, AnotherAccountsReportUsesItsKeysAndRenewsThatAccountAlone) {
    const std::string other = newAccount(false);
    registerStored(other, "TWO", 2000000000, {"zid2", "szid2"}, freshKey(16, 50), freshKey(32, 60));
    stub.script("playdata", {vaztest::ZadoStub::error(5), pf::Value::dictionary({})});
    stub.script("authenticationrenewal", {vaztest::ZadoStub::error(5)});
    store(config::SystemKeys::PlaydataQueue, report(other, 5));
    auto library = std::make_shared<vaztest::RecordingZadoHandler>();
    make(library);
    ASSERT_TRUE(posts(1));
    ASSERT_TRUE(retryWaiting());
    const std::vector<vaztest::ZadoStub::Record> renewals = posted("authenticationrenewal");
    ASSERT_EQ(renewals.size(), 1u) << "one renewal, none nested in it";
    EXPECT_EQ(renewals[0].header("X-CTicket"), "TWO");
    EXPECT_EQ(posted("playdata")[0].header("X-CTicket"), "TWO");
    EXPECT_TRUE(posted("playdata")[0].sealed);

    clock.advance(600000);
    ASSERT_TRUE(posts(2));
    ASSERT_TRUE(eventually([] { return stored(config::SystemKeys::PlaydataQueue).empty(); }));
    std::lock_guard guard(library->mutex);
    EXPECT_TRUE(library->starts.empty());
    EXPECT_TRUE(library->stops.empty());
    EXPECT_TRUE(library->actions.empty());
}

}  // namespace
