#include "vaz/vurozu-core/src/Streaming/StreamingConfigParameter.h"
#include "vaz/vurozu-core/src/Streaming/StreamingPersistentStore.h"

#include "tests/vaz/support/LibraryFixture.h"

#include <gtest/gtest.h>

using namespace duzuraz;
using duzuraz::ase::IPersistentStore;
using duzuraz::mediacontrol::StreamingConfigParameter;
using duzuraz::mediacontrol::StreamingPersistentStore;

namespace {

class StreamingConfigTest : public vaztest::LibraryFixture {
protected:
    StreamingConfigTest() { startSystemData(); }
};

using StreamingPersistentStoreTest = StreamingConfigTest;

}  // namespace

TEST_F(StreamingConfigTest, StartsFromTheServiceAndKeepsItsOwnValuesToItself) {
    systemData().setServiceParameters("streaming", {{"minBufferingTime", "1500"}, {"maxBitrate", "8000"}});
    systemData().setServiceParameters("other", {{"onlyOther", "1"}});
    StreamingConfigParameter config;
    EXPECT_EQ(config.queryParameter("minBufferingTime"), "1500");
    EXPECT_EQ(config.queryParameter("onlyOther"), "");
    EXPECT_EQ(config.queryParameter("verbosePlaybackInfoDenominator"), "") << "not delivered";

    config.setParameter("maxBitrate", "4000");
    config.setParameter("socketReceiveBufferSize", "262144");
    EXPECT_EQ(config.queryParameter("maxBitrate"), "4000");
    EXPECT_EQ(config.queryParameter("socketReceiveBufferSize"), "262144");
    EXPECT_EQ(systemData().serviceParameters("streaming").at("maxBitrate"), "8000") << "nothing is stored";

    // The service's set changes: a refresh takes it whole, and what was only set here is gone.
    systemData().setServiceParameters("streaming", {{"maxBitrate", "6000"}});
    config.refresh();
    EXPECT_EQ(config.queryParameter("maxBitrate"), "6000");
    EXPECT_EQ(config.queryParameter("minBufferingTime"), "");
    EXPECT_EQ(config.queryParameter("socketReceiveBufferSize"), "");
}

TEST_F(StreamingConfigTest, WithoutSystemDataThereAreNoParameters) {
    systemData().setServiceParameters("streaming", {{"maxBitrate", "8000"}});
    duzuraz::config::SystemDataRegistry::instance().reset();
    StreamingConfigParameter config;
    EXPECT_EQ(config.queryParameter("maxBitrate"), "");
    config.setParameter("maxBitrate", "1");
    EXPECT_EQ(config.queryParameter("maxBitrate"), "1");
}

TEST_F(StreamingPersistentStoreTest, EachKeyIsOneStoredRecordAndOtherKeysKeepNothing) {
    StreamingPersistentStore store;
    struct Case {
        IPersistentStore::PersistentStoreKey key;
        std::string value;
        std::string (config::SystemData::*read)();
    };
    const Case cases[] = {
        {IPersistentStore::STREAM_DOWNLOAD_SPEED_RECORD, "cdn1:5200", &config::SystemData::streamDownloadSpeedRecord},
        {IPersistentStore::PIPELINE_DETECTION_RESULTS, "pipelined=0", &config::SystemData::pipelineDetectionResults},
        {IPersistentStore::PLAYBACK_FAILURE_RECORD, "2", &config::SystemData::playbackFailureRecord},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store.loadValue(c.key), "") << c.key;
        store.saveValue(c.key, c.value);
    }
    for (const Case& c : cases) {
        EXPECT_EQ(store.loadValue(c.key), c.value) << c.key;
        EXPECT_EQ((systemData().*c.read)(), c.value) << c.key;
    }

    for (int other : {3, -1, 100}) {
        const auto key = static_cast<IPersistentStore::PersistentStoreKey>(other);
        store.saveValue(key, "x");
        EXPECT_EQ(store.loadValue(key), "") << other;
    }
    for (const Case& c : cases) EXPECT_EQ(store.loadValue(c.key), c.value) << "unchanged by other keys";
}

TEST_F(StreamingPersistentStoreTest, WithoutSystemDataNothingIsKept) {
    duzuraz::config::SystemDataRegistry::instance().reset();
    StreamingPersistentStore store;
    store.saveValue(IPersistentStore::PLAYBACK_FAILURE_RECORD, "1");
    EXPECT_EQ(store.loadValue(IPersistentStore::PLAYBACK_FAILURE_RECORD), "");
}
