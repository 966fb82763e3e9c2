#include "radio/service/KRXRadioDataClient.h"

#include "platform/advertising/AdmoraStandIn.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/radio/RadioRecords.h"
#include "radio/service/KRXRadioPlayEvent.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

namespace {

class KeyRecorder final : public pf::Object, public pf::KeyValueObserver {
public:
    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, pf::Object*, const pf::Value& change,
                                                     void*) override {
        keys.push_back(change[pf::kKeyValueChangeNotificationIsPriorKey].boolValue() ? "will " + keyPath : keyPath);
    }
    std::vector<std::string> keys;
};

TEST(KRXRadioDataClientStandIns, AStartWithoutARadioStationFailsOnceAndAnnouncesNothing) {
    vtest::TestRoot root;
    // A framework earlier tests of this process have not set up: no token, no identifier.
    pf::AdmoraStandIn::shared().reset();
    KRXRadioDataClient::_forgetAdServerSetUpForTesting();
    auto client = pf::make<KRXRadioDataClient>();
    auto station = pf::make<KRXDataCollection>(client);

    int calls = 0;
    client->startPlaybackWithStationStartupTracksCompletionHandler(station, std::nullopt,
                                                                   [&](int64_t status, const pf::Ref<pf::Error>&) {
                                                                       ++calls;
                                                                       EXPECT_EQ(status, 0);
                                                                   });
    vtest::runMainLoopUntil([&] { return calls != 0; });
    for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(client->currentPlayingStation());

    auto recorder = pf::make<KeyRecorder>();
    client->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(recorder), "currentPlayingStation",
                                                pf::KeyValueObservingOptionPrior, nullptr);
    // Only a station that plays is replaced by its edited copy.
    client->_setActivePlaybackStation(station);
    EXPECT_FALSE(client->currentPlayingStation());
    client->_shutDownPlayback();
    EXPECT_TRUE(recorder->keys.empty());
    client->removeObserverForKeyPath(recorder.get(), "currentPlayingStation");

    EXPECT_FALSE(client->_heartBeatTokenData());
    EXPECT_EQ(client->_pendingPlayEventsByClearingQueue().events.size(), 0u);
    EXPECT_FALSE(client->_admoraIdentifier());
    EXPECT_FALSE(client->admoraOptInStatus());
}

}  // namespace
