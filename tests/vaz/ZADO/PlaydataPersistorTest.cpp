#include "vaz/vurozu-core/src/ZADO/ZadoPlaydataPersistor.h"

#include "vaz/vurozu-core/src/ZADO/MoviePlaydata.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/vaz/support/RecordingSink.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

namespace {

using namespace duzuraz;
using duzuraz::mediacontrol::IMediaControl;
using zado::ZadoPlaydataPersistor;

Ticks ms(uint64_t value) { return Ticks(true, value, Ticks::kUnitMilliseconds); }

// Waits for something another thread brings about; the limit only ends a broken test.
bool eventually(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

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
    void make() { persistor = std::make_unique<ZadoPlaydataPersistor>(nullptr); }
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
    EXPECT_EQ(stored(config::SystemKeys::Playdata), "");
    EXPECT_EQ(stored(config::SystemKeys::PlaydataQueue), "");
    persistor->start(9, ms(0));
    EXPECT_EQ(stored(config::SystemKeys::PlaydataQueue), "") << "the dropped reports stay dropped";
    EXPECT_EQ(stored(config::SystemKeys::Playdata), report(account, 9, now()));
    persistor.reset();
    EXPECT_EQ(posted("playdata").size(), 1u) << "the aborted report is not tried again";
}

}  // namespace
