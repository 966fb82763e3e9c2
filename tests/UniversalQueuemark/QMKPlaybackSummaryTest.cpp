/*
 * Tests how a now-playing dictionary becomes a playback summary, and how summaries are compared,
 * archived and exported. The fixture holds the log sink and a manual clock, so a test can look for
 * the reason behind a refusal and predict any date taken from the clock. Its helpers cover the
 * usual path: one builds an on-demand dictionary, a test alters single keys, and the other passes
 * the result to the validating initialiser. The equality and archive tests fill the field struct
 * directly instead, which lets them leave out values the initialiser insists on.
 */
#include "UniversalQueuemark/QMKPlaybackSummary.h"

#include "media/model/GXMediaAssetMetadataKeys.h"
#include "platform/foundation/Clock.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/services/KRXLog.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// GoogleTest creates a new fixture object for each test, so the captured lines start empty and the
// clock starts again at 1000.
class QMKPlaybackSummaryTest : public testing::Test {
protected:
    QMKPlaybackSummaryTest() {
        // The sink captures `this` and writes to `_mutex` and `_lines`. Both are already
        // constructed here, because members are initialised before the constructor body runs.
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            std::lock_guard lock(_mutex);
            _lines.push_back(line.message);
        });
    }
    ~QMKPlaybackSummaryTest() override {
        // Removing the sink in the destructor body matters: members are destroyed only after the
        // body ends, so no later log line can reach a dead mutex or vector through this sink.
        KRXLogSetTestSink(nullptr);
        pf::Clock::setCurrent(nullptr);
    }
    // Matches any part of a captured line, so callers can pass just the telling words. Lines are
    // kept until the test ends, so a search also sees what earlier calls in the same test logged.
    bool logged(const std::string& text) {
        std::lock_guard lock(_mutex);
        for (const auto& line : _lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // An on-demand item of `duration` seconds at `elapsed`, playing.
    static pf::Value info(double duration, double elapsed, const char* storeID = "1001") {
        // The time stamp of 500 differs from the fixture clock's 1000, so a date in a summary
        // shows which of the two it came from.
        return pf::Value::dictionary({{pf::kNowPlayingInfoDuration, duration},
                                      {pf::kNowPlayingInfoElapsedTime, elapsed},
                                      {pf::kNowPlayingInfoTimestamp, pf::Date(500)},
                                      {pf::kNowPlayingInfoStoreIdentifier, storeID},
                                      {pf::kNowPlayingInfoPlaybackRate, 1.0}});
    }
    // Bundle and account are fixed, so the dictionary alone decides the outcome. The result is
    // null when validation refuses the dictionary; check it before use.
    static pf::Ref<QMKPlaybackSummary> summary(const pf::Value& nowPlaying) {
        return QMKPlaybackSummary::initWithNowPlayingInfoBundleIDAccountID(nowPlaying, std::string("com.b"),
                                                                           std::string("42"));
    }
    std::shared_ptr<pf::ManualClock> clock = pf::ManualClock::install(pf::Date(1000));

private:
    std::mutex _mutex;
    std::vector<std::string> _lines;
};

// Entries are written under one set of constants and may be read under the other, so both must
// spell the same text. EXPECT_STREQ compares the characters; comparing the pointers would not show
// that.
TEST_F(QMKPlaybackSummaryTest, TheShellKeysAreTheMediaModelsKeys) {
    EXPECT_STREQ(kQMKNowPlayingExternalServiceIDKey, KRXAssetExternalServiceID);
    EXPECT_STREQ(kQMKNowPlayingChannelIDKey, KRXAssetChannelID);
    EXPECT_STREQ(kQMKNowPlayingIndefiniteDurationKey, KRXAssetIndefiniteDuration);
    EXPECT_STREQ(kQMKNowPlayingFeatureDurationKey, GXMediaAssetFeatureDuration);
    EXPECT_STREQ(kQMKNowPlayingFeatureStartTimeKey, GXMediaAssetFeatureStartTime);
}

TEST_F(QMKPlaybackSummaryTest, PlayedThreshold) {
    // The pairs sit on both sides of each step. Below 10 s the threshold is the whole duration;
    // from 10 s it is the duration less 10, from 900 less 180, from 1800 less 240, from 3900 less
    // 480 and from 6000 less 660. So 1799 gives 1619 while 1800 drops to 1560. Negative, huge and
    // NaN durations give 0.
    const std::pair<double, double> cases[] = {
        {0, 0},       {5, 5},       {9.5, 9.5},   {10, 0},      {600, 590},   {899, 889},
        {900, 720},   {1799, 1619}, {1800, 1560}, {3600, 3360}, {3899, 3659}, {3900, 3420},
        {5999, 5519}, {6000, 5340}, {7200, 6540}, {-1, 0},      {3.4028234663852886e38, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& [duration, threshold] : cases) {
        SCOPED_TRACE(duration);
        EXPECT_EQ(QMKPlaybackSummary::playedThresholdTimeForDuration(duration), threshold);
    }
    // The threshold itself counts as done: for 1800 s it is 1560, so 1559 is still in progress.
    EXPECT_EQ(QMKPlaybackSummary::completionStateForDurationElapsedTime(1800, 1559), QMKPlaybackSummary::InProgress);
    EXPECT_EQ(QMKPlaybackSummary::completionStateForDurationElapsedTime(1800, 1560), QMKPlaybackSummary::Done);
    // A 10 s item has threshold 10 - 10 = 0, which gives no usable mark. The state is then unknown
    // even when the item has played to its end.
    EXPECT_EQ(QMKPlaybackSummary::completionStateForDurationElapsedTime(10, 10), QMKPlaybackSummary::Unknown);
    EXPECT_EQ(QMKPlaybackSummary::completionStateForDurationElapsedTime(10, 0), QMKPlaybackSummary::Unknown);
    EXPECT_EQ(QMKPlaybackSummary::debugStringForCompletionState(1), "In Progress");
    // A value without a name gives no string at all, not a placeholder text.
    EXPECT_EQ(QMKPlaybackSummary::debugStringForCompletionState(3), std::nullopt);
}

TEST_F(QMKPlaybackSummaryTest, BuildingFromNowPlayingInformation) {
    // 1560 is exactly the threshold for 1800 s, so the smallest elapsed time that counts as done
    // is used here.
    auto made = summary(info(1800, 1560));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->playbackType(), QMKPlaybackSummary::VOD);
    EXPECT_EQ(made->playbackState(), QMKPlaybackSummary::Playing);
    EXPECT_EQ(made->completionState(), QMKPlaybackSummary::Done);
    EXPECT_EQ(made->contentID(), "1001");
    EXPECT_EQ(made->accountID(), "42");
    EXPECT_FALSE(made->currentPlaybackDate());
    EXPECT_TRUE(logged("QMKPlaybackSummary - using completion heuristic"));

    // The main content decides completion when the player knows it.
    auto feature = info(1800, 100);
    // With the start at 30 and the elapsed time at 100, the main content has been playing for 100
    // - 30 = 70 s.
    feature.setObjectForKey(30, kQMKNowPlayingFeatureStartTimeKey);
    feature.setObjectForKey(60, kQMKNowPlayingFeatureDurationKey);
    made = summary(feature);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->featureElapsedTime(), 70);
    // 70 s into 60 s of main content (threshold 50) is done, though 100 s of 1800 s is not.
    EXPECT_EQ(made->completionState(), QMKPlaybackSummary::Done);
    feature = info(1800, 30);
    feature.setObjectForKey(100, kQMKNowPlayingFeatureStartTimeKey);
    // Playback at 30 s has not reached the main content at 100 s. The plain elapsed time is
    // reported then, not 30 - 100 = -70.
    EXPECT_EQ(summary(feature)->featureElapsedTime(), 30);
}

// Only a numeric zero means paused. A string "0" is not read as a number, and a missing rate
// counts as playing.
TEST_F(QMKPlaybackSummaryTest, RateGivesTheState) {
    struct Case {
        const char* name;
        pf::Value rate;
        int32_t state;
    };
    const Case cases[] = {
        {"number 0", 0, QMKPlaybackSummary::Paused},
        {"real 0", 0.0, QMKPlaybackSummary::Paused},
        {"number 1", 1.0, QMKPlaybackSummary::Playing},
        {"a string", "0", QMKPlaybackSummary::Playing},
        {"absent", pf::Value(), QMKPlaybackSummary::Playing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto nowPlaying = info(1800, 10);
        // A null rate in the table stands for a missing key, so the key that `info` put in is
        // removed.
        if (c.rate.isNull())
            nowPlaying.removeObjectForKey(pf::kNowPlayingInfoPlaybackRate);
        else
            nowPlaying.setObjectForKey(c.rate, pf::kNowPlayingInfoPlaybackRate);
        auto made = summary(nowPlaying);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->playbackState(), c.state);
    }
}

TEST_F(QMKPlaybackSummaryTest, Validation) {
    struct Case {
        const char* name;
        pf::Value info;
        bool valid;
        int32_t type;
        const char* line;
    };
    // Sets the always-live flag and, if given, a service id. A null `serviceID` leaves that key
    // out, which the row for live content without either id depends on.
    auto live = [](pf::Value base, const char* serviceID) {
        base.setObjectForKey(true, pf::kNowPlayingInfoIsAlwaysLive);
        if (serviceID) base.setObjectForKey(serviceID, kQMKNowPlayingExternalServiceIDKey);
        return base;
    };
    auto indefinite = info(60, 1);
    indefinite.setObjectForKey(true, kQMKNowPlayingIndefiniteDurationKey);
    auto noTimestamp = info(60, 1);
    noTimestamp.removeObjectForKey(pf::kNowPlayingInfoTimestamp);
    auto numberID = info(60, 1);
    numberID.setObjectForKey(7, pf::kNowPlayingInfoStoreIdentifier);
    // `type` is compared only when a summary is made, so the 0 in refused rows is a filler. The 30
    // s minimum is inclusive and does not stop live content: the row with a service id passes at 1
    // s. The always-live flag alone is not enough; without an id the item is judged as on demand
    // and refused, although its 60 s are long enough.
    const Case cases[] = {
        {"29.9 s is too short", info(29.9, 1), false, 0, "Does not meet minimum duration"},
        {"30 s is enough", info(30, 1), true, 0, nullptr},
        {"an empty store id", info(60, 1, ""), false, 0, "QMKPlaybackSummary - Missing external id."},
        {"live with a service id", live(info(1, 1, ""), "svc"), true, 2, nullptr},
        {"always live flag absent, indefinite duration, store id", indefinite, true, 1, nullptr},
        {"live without either id is on demand", live(info(60, 1, ""), nullptr), false, 0, "Missing external id."},
        {"no time stamp", noTimestamp, false, 0, "Parameter failed validation timestamp. It is nil"},
        {"a store id of the wrong class", numberID, false, 0,
         "Parameter failed validation contentID. Expected: String. Found Number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = summary(c.info);
        EXPECT_EQ(bool(made), c.valid);
        if (made) {
            EXPECT_EQ(made->playbackType(), c.type);
            if (made->isLiveType()) {
                // Live content is dated by the clock, 1000, and not by the dictionary's time stamp
                // of 500.
                EXPECT_EQ(made->currentPlaybackDate(), pf::Date(1000));
                EXPECT_EQ(made->completionState(), QMKPlaybackSummary::Unknown);
            }
        }
        if (c.line) {
            EXPECT_TRUE(logged(c.line)) << c.line;
        }
    }
    // The same dictionary is accepted with an account, so the missing account alone causes this
    // refusal.
    EXPECT_FALSE(QMKPlaybackSummary::initWithNowPlayingInfoBundleIDAccountID(info(60, 1), std::string("b"), std::nullopt));
    EXPECT_TRUE(logged("Parameter failed validation accountID. It is nil"));
}

TEST_F(QMKPlaybackSummaryTest, Equality) {
    QMKPlaybackSummary::Fields base;
    base.bundleID = "b";
    base.accountID = "42";
    base.timestamp = pf::Date(1);
    base.duration = 100;
    base.elapsedTime = 10;
    base.contentID = "c";
    auto make = [](QMKPlaybackSummary::Fields f) { return pf::make<QMKPlaybackSummary>(std::move(f)); };
    auto a = make(base);
    // The two summaries are separate objects, so this equality must come from their fields. Equal
    // summaries must also share a hash, or hashed lookups would miss them.
    EXPECT_TRUE(a->isEqualToSummary(make(base).get()));
    EXPECT_EQ(a->hashValue(), make(base)->hashValue());
    EXPECT_FALSE(a->isEqualToSummary(nullptr));

    auto later = base;
    later.timestamp = pf::Date(2);
    EXPECT_FALSE(a->isEqualToSummary(make(later).get()));
    EXPECT_TRUE(a->isEqualToSummaryExcludingTimestamp(make(later).get()));

    auto moved = base;
    moved.elapsedTime = 20;
    EXPECT_FALSE(a->isEqualToSummaryExcludingTimestamp(make(moved).get()));
    // The elapsed time belongs to the cursor: moving it from 10 to 20 breaks the comparison above,
    // which ignores only the time stamp, but not this one.
    EXPECT_TRUE(a->isEqualToSummaryExcludingCursor(make(moved).get()));
    EXPECT_TRUE(a->isSameContent(make(moved).get()));

    auto otherItem = base;
    otherItem.contentID = "d";
    EXPECT_FALSE(a->isSameContent(make(otherItem).get()));

    // Without an account a summary is not equal to itself, but the same object still is.
    auto anonymous = base;
    anonymous.accountID.reset();
    auto lone = make(anonymous);
    EXPECT_FALSE(lone->isEqualToSummary(lone.get()));
    EXPECT_TRUE(lone->isEqual(*lone));
}

// Sets the fields to values that differ from an empty summary, so one dropped on the way through
// the archive can be noticed.
TEST_F(QMKPlaybackSummaryTest, KeyedFormRoundTripsEveryField) {
    QMKPlaybackSummary::Fields f;
    f.bundleID = "b";
    f.timestamp = pf::Date(12.5);
    f.duration = 100.25;
    f.elapsedTime = 10;
    f.featureDuration = 90;
    f.featureElapsedTime = 5;
    f.externalProfileID = "profile";
    f.contentID = "c";
    f.accountID = "42";
    f.playbackState = QMKPlaybackSummary::Paused;
    f.playbackRate = 0.0;
    f.completionState = QMKPlaybackSummary::InProgress;
    f.isAlwaysLive = true;
    f.serviceID = "s";
    f.channelID = "ch";
    f.currentPlaybackDate = pf::Date(13);
    f.playbackType = QMKPlaybackSummary::Live;
    auto original = pf::make<QMKPlaybackSummary>(f);
    auto data = pf::KeyedArchiver::archivedDataWithRootObject(*original);
    ASSERT_TRUE(data);
    auto back = pf::dynamicCast<QMKPlaybackSummary>(
        pf::KeyedUnarchiver::unarchiveObjectWithData(*data, QMKPlaybackSummary::archiveClasses()));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqualToSummary(original.get()));
    // Checked by itself, so the test does not rely on the equality above taking the profile into
    // account.
    EXPECT_EQ(back->externalProfileID(), "profile");

    // A sparse summary comes back with the same fields absent.
    QMKPlaybackSummary::Fields sparse;
    sparse.bundleID = "b";
    // The account is needed for the last check: a summary without one is not equal even to itself,
    // so the comparison would fail however well the archive worked.
    sparse.accountID = "1";
    sparse.timestamp = pf::Date(3);
    auto few = pf::make<QMKPlaybackSummary>(sparse);
    back = pf::dynamicCast<QMKPlaybackSummary>(pf::KeyedUnarchiver::unarchiveObjectWithData(
        *pf::KeyedArchiver::archivedDataWithRootObject(*few), QMKPlaybackSummary::archiveClasses()));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->duration());
    EXPECT_TRUE(back->isEqualToSummary(few.get()));
}

TEST_F(QMKPlaybackSummaryTest, DictionaryAndJSONForms) {
    auto made = summary(info(1800, 10));
    ASSERT_TRUE(made);
    auto dictionary = made->dictionaryRepresentation();
    // The count pins the set of keys, so adding or removing one in the dictionary form means
    // changing this number.
    EXPECT_EQ(dictionary.count(), 15u);
    EXPECT_EQ(dictionary["playbackState"].stringValue(), "Playing");
    EXPECT_EQ(dictionary["completionState"].stringValue(), "In Progress");
    EXPECT_EQ(dictionary["playbackType"].stringValue(), "VOD");
    // An unset service id keeps its key with a null value. The account id is different: it is set
    // here, yet its key is left out of this form and appears only in the JSON one.
    EXPECT_TRUE(dictionary.containsKey("serviceID"));
    EXPECT_TRUE(dictionary["serviceID"].isNull());
    EXPECT_FALSE(dictionary.containsKey("accountID"));
    auto json = made->JSONRepresentation();
    EXPECT_EQ(json["accountID"].stringValue(), "42");
    // JSON carries the numeric states under their own keys. 10 s of 1800 is below the threshold of
    // 1560, hence 1, the value named "In Progress".
    EXPECT_EQ(json["completionStateValue"].intValue(), 1);
    EXPECT_EQ(json["playbackTypeValue"].intValue(), 0);
    EXPECT_NE(made->description().find("QMKPlaybackSummary"), std::string::npos);
}

}  // namespace
