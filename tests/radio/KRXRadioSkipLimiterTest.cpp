/*
 * Checks when a skip is allowed, how it is counted and what is announced. The free window comes
 * from the store's URL bag, the allowance from the station's skipFrequency, and the count of used
 * skips from the shared RadioModel. The first test only asks the limiter for a verdict; the second
 * reports skips to it and reads the notifications and the count that follow.
 */
#include "radio/service/KRXRadioSkipLimiter.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/radio/RadioModel.h"
#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/store/QVURLBag.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioStation.h"
#include "tests/radio/RadioTestSupport.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using V = pf::Value;

class KRXRadioSkips : public FakeStoreTest {
protected:
    ~KRXRadioSkips() override { radiotest::expectClientFreed(client); }
    // The order matters: the new script must be in place before the cached bag is dropped and
    // loaded again, or the limiter would go on with the earlier seconds.
    void threshold(V seconds) {
        store.setScript(V::dictionary({{"bag", V::dictionary({{"radio", V::dictionary({{"duration-threshold-in-seconds", seconds}})}})}}));
        QVURLBag::URLBagForContext()->invalidate();
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    }
    pf::Ref<KRXRadioStation> station(V fields) {
        return pf::make<KRXRadioStation>(client, pf::make<RadioStation>(fields));
    }
    // With no argument the property is set to an empty value, so a track can allow skips, forbid
    // them or say nothing.
    pf::Ref<KRXDataItem> track(V skipEnabled = {}) {
        auto item = pf::make<KRXDataItem>(client);
        item->setObjectForKey(skipEnabled, kKRXDataPropertySkipEnabled);
        return item;
    }
    // Writes straight to the shared model without passing through the limiter, which lets a test
    // start from any count.
    void useSkips(const pf::Ref<KRXRadioStation>& s, int count) {
        for (int i = 0; i < count; ++i) RadioModel::sharedModel()->noteTrackWasSkippedForStation(*s->radioStation());
    }

    // Declared before the limiter because members are initialised in this order and the limiter is
    // taken from the client.
    pf::Ref<KRXRadioDataClient> client = pf::make<KRXRadioDataClient>();
    pf::Ref<KRXRadioSkipLimiter> limiter = client->skipLimiter();
};

TEST_F(KRXRadioSkips, AttemptsAnswerByFlagsCountAndTheFreeWindow) {
    threshold(30);
    auto spent = station(V::dictionary({{"stationID", 17}, {"stationHash", "h17"}, {"skipFrequency", 6}}));
    // Eight used against six allowed puts the station past its limit, not just at it.
    useSkips(spent, 8);
    auto closed = station(V::dictionary({{"stationID", 18}, {"skipEnabled", false}, {"skipFrequency", 6}}));
    auto open = station(V::dictionary({{"stationID", 19}, {"skipFrequency", 6}}));
    // With a threshold of 30, 200 - 180 = 20 seconds left is free even on the spent station, while
    // 40 left is refused with 1. Negative time left (200 - 210) and an unknown elapsed time do not
    // count as free. A track's false flag gives 2 before the station's 3 is considered, and a true
    // flag does not lift the limit.
    struct {
        const char* name;
        pf::Ref<KRXDataItem> track;
        pf::Ref<KRXRadioStation> station;
        double elapsed, duration;
        int64_t result;
    } cases[] = {
        {"20 s left", track(), spent, 180, 200, 0},
        {"40 s left", track(), spent, 160, 200, 1},
        {"past the end", track(), spent, 210, 200, 1},
        {"no elapsed time", track(), spent, NAN, 200, 1},
        {"skips left", track(), open, 10, 200, 0},
        {"track tested first", track(false), closed, 10, 200, 2},
        {"station closed", track(), closed, 10, 200, 3},
        {"track allowed on a spent station", track(true), spent, 10, 200, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at 99 makes the later check for 6 prove that the call filled in the limit, even
        // when a flag refuses the skip.
        uint64_t used = 99, allowed = 99;
        EXPECT_EQ(limiter->resultForAttemptToSkipTrackWithStationElapsedTimeDurationSkippedCountSkipLimit(
                      c.track, c.station, c.elapsed, c.duration, &used, &allowed),
                  c.result);
        EXPECT_EQ(allowed, 6u);
    }

    threshold(0);
    // With a threshold of 0, one second left is no longer free. Null is accepted for both counts.
    EXPECT_EQ(limiter->resultForAttemptToSkipTrackWithStationElapsedTimeDurationSkippedCountSkipLimit(track(), spent, 199, 200,
                                                                                                      nullptr, nullptr),
              1);
}

TEST_F(KRXRadioSkips, ASkipIsCountedAndAnnounced) {
    threshold(30);
    auto s = station(V::dictionary({{"stationID", 17}, {"stationHash", "h17"}, {"skipFrequency", 6}}));
    std::vector<V> posted;
    // The block captures the local vector by reference, so the observer is removed at the end of
    // the test.
    auto observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXRadioSkipNotification, nullptr, nullptr, [&](pf::Notification* n) { posted.push_back(n->userInfo()); });

    limiter->didSkipTrackWithStationElapsedTimeDuration(track(), s, 10, 200);
    // The loop is never spun here, so the notification has to arrive during the call.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0][KRXRadioSkipRemainingSkipCountKey], V(5));
    EXPECT_EQ(posted[0][KRXRadioSkipResultKey], V(0));
    EXPECT_EQ(posted[0][kKRXDataPropertyStation].objectValue(), pf::Ref<pf::Object>(s));

    // A free skip is announced but costs nothing; an intro clip is neither.
    limiter->didSkipTrackWithStationElapsedTimeDuration(track(), s, 190, 200);
    // 200 - 190 = 10 seconds left lies within the 30, so the remaining count stays at 5.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1][KRXRadioSkipRemainingSkipCountKey], V(5));
    auto intro = track();
    intro->setObjectForKey(true, kKRXDataPropertyRadioAssetIsIntro);
    limiter->didSkipTrackWithStationElapsedTimeDuration(intro, s, 10, 200);
    EXPECT_EQ(posted.size(), 2u);
    // Of the three reports so far only the first was charged.
    EXPECT_EQ(RadioModel::sharedModel()->numberOfTracksSkippedForStation(*s->radioStation()), 1u);

    // Used beyond the allowance leaves none, not a negative count.
    useSkips(s, 7);
    // The model already holds 1 + 7 = 8 skips against an allowance of 6, so a plain subtraction
    // would go below zero.
    limiter->didSkipTrackWithStationElapsedTimeDuration(track(), s, 10, 200);
    EXPECT_EQ(posted.back()[KRXRadioSkipRemainingSkipCountKey], V(0));
    pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
}

}  // namespace
