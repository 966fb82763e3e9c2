/*
 * Posts change notifications of the radio model and checks what the data client tells its own
 * observers in turn. The fixture's helper stands between the two: it listens on the client, posts
 * one change, runs the main loop and hands back what was heard. The model's global version carries
 * over from one change to the next, so the order of the calls inside a test matters.
 */
#include "radio/service/KRXRadioDataClient.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/radio/RadioModel.h"
#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXDataNotifications.h"
#include "radio/service/KRXRadioStation.h"
#include "tests/radio/RadioTestSupport.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using V = pf::Value;

// What the client tells its observers of one change of the radio model.
class KRXRadioModelChanges : public testing::Test {
protected:
    // This body runs before the members are destroyed, so the client is still there to be checked.
    ~KRXRadioModelChanges() override { radiotest::expectClientFreed(client); }
    // No value means that nothing was announced, while a null value inside the optional means an
    // announcement without user info.
    std::optional<V> announced(V userInfo) {
        std::optional<V> seen;
        auto observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            kKRXDataClientDataUpdateNotification, client.get(), nullptr, [&](pf::Notification* n) { seen = n->userInfo(); });
        auto change = pf::Notification::notificationWithNameObjectUserInfo(RadioModelDidChangeNotification, nullptr, userInfo);
        pf::NotificationCenter::defaultCenter()->postNotification(change);
        for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
        // The block holds a reference to the local seen, so the observer must go before this
        // returns.
        pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
        return seen;
    }
    // An ID of 0 makes the entry that the cases call one without an ID; 17 gets the hash h17.
    static V stations(std::initializer_list<int> ids) {
        V list = V::array();
        for (int id : ids) list.append(V(pf::make<RadioStation>(V::dictionary({{"stationID", id}, {"stationHash", "h" + std::to_string(id)}}))));
        return list;
    }

    vtest::TestRoot root;
    pf::Ref<KRXRadioDataClient> client = pf::make<KRXRadioDataClient>();
};

TEST_F(KRXRadioModelChanges, StationChangesAreAnnouncedOnce) {
    const V changed = V::dictionary({{kKRXDataClientDataUpdateDataInfo, V::dictionary({{kKRXDataClientDataStationsChanged, true}})}});
    struct {
        const char* name;
        V userInfo;
        std::optional<V> expected;
    } cases[] = {
        {"inserted", V::dictionary({{"inserted", stations({17, 18})}}), changed},
        {"inserted without an ID", V::dictionary({{"inserted", stations({0})}}), std::nullopt},
        {"deleted without an ID", V::dictionary({{"deleted", stations({0})}}), changed},
        // The model's version is the one announced last: an update changes nothing new.
        {"updated at the same version", V::dictionary({{"updated", stations({17})}}), std::nullopt},
        {"nothing", V::dictionary(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(announced(c.userInfo), c.expected);
    }
    EXPECT_EQ(client->radioModelUpdateGlobalVersion(), RadioModel::sharedModel()->globalVersion());

    // A change the model does not describe is passed on as it is.
    std::optional<V> bare = announced(V());
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->isNull());
}

TEST_F(KRXRadioModelChanges, AnUpdateAfterANewVersionIsAnnounced) {
    RadioModel::sharedModel()->advanceGlobalVersion();
    // The first update finds a version not announced yet and reports it; the second finds the same
    // version again and stays silent.
    EXPECT_TRUE(announced(V::dictionary({{"updated", stations({17})}})));
    EXPECT_FALSE(announced(V::dictionary({{"updated", stations({17})}})));
}

}  // namespace
