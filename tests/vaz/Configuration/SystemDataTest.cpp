/*
 * Exercises SystemData inside a running library: setters change a value and may announce its key
 * to attached listeners, and values meant to last go through Configuration and are read again
 * after a restart. Facts such as the ESN come from the SystemControl held in a registry, so the
 * last test takes that object away and checks what is returned instead. Each test calls
 * startSystemData before it touches systemData().
 */
#include "vaz/vurozu-core/src/Configuration/SystemData.h"

#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Configuration/SystemDataListener.h"

#include "tests/vaz/support/KeyRecorder.h"
#include "tests/vaz/support/LibraryFixture.h"

#include <gtest/gtest.h>

using namespace duzuraz;
using namespace duzuraz::config;

namespace {

using vaztest::KeyRecorder;

using SystemDataTest = vaztest::LibraryFixture;

}  // namespace

TEST_F(SystemDataTest, AnnouncesChangesOnlyWhenTheValueChanges) {
    startSystemData();
    KeyRecorder recorder(&systemData());
    systemData().setLogLevel(3);
    systemData().setLogLevel(3);
    // The interval moves from its default 600 to 30, yet no key for it is expected below: not
    // every changed setting is announced.
    systemData().setHeartbeatInterval(30);
    // On a fresh start this sets the value already held, so only the next call with another text
    // is announced.
    systemData().setZadoUrl(SystemData::kDefaultZadoUrl);
    systemData().setZadoUrl("https://zado.test/zado/controller");
    systemData().setSendHeartbeats(true);
    systemData().setStreamDownloadSpeedRecord("r");
    systemData().setStreamDownloadSpeedRecord("r");
    EXPECT_EQ(recorder.keys, (std::vector<SystemDataKey::Key>{SystemDataKey::LogLevel, SystemDataKey::ZadoUrl,
                                                              SystemDataKey::SendHeartbeats,
                                                              SystemDataKey::StreamDownloadSpeedRecord}));
    EXPECT_EQ(systemData().heartbeatInterval(), 30u);
    EXPECT_EQ(systemData().logLevel(), 3);

    KeyRecorder other;
    systemData().removeListener(&other);  // registered nowhere: nothing happens
    systemData().removeListener(&recorder);
    systemData().setLogLevel(4);
    EXPECT_EQ(recorder.keys.size(), 4u);
}

TEST_F(SystemDataTest, DefaultsAndDeviceFacts) {
    startSystemData();
    SystemData& data = systemData();
    EXPECT_EQ(data.zadoUrl(), "https://zado.duzuraz.com/zado/controller");
    EXPECT_EQ(data.encryptionType(), SystemData::FULL_ENCRYPTION);
    EXPECT_EQ(data.netType(), "unknown");
    EXPECT_EQ(data.minTimeout(), 20u);
    EXPECT_EQ(data.logInterval(), 60u);
    EXPECT_EQ(data.maxLogSize(), 8000000u);
    EXPECT_EQ(data.heartbeatInterval(), 600u);
    EXPECT_EQ(data.esn(), "TIVO6F8-0123456789");
    EXPECT_EQ(data.authenticationType(), 7);
    EXPECT_EQ(data.currentDeviceAccount(), "");
    EXPECT_EQ(data.appTrustStoreHash(), "");
    EXPECT_TRUE(data.serviceParameters("unknown").empty());
    data.setServiceParameters("cdn", {{"a", "1"}});
    EXPECT_EQ(data.serviceParameters("cdn").at("a"), "1");

    EXPECT_FALSE(data.isTestDriverAddress(0));
    data.setTestDriverAddress("10.0.0.1");
    // The four parts fill the number from the top byte down: 10 gives 0x0A and the final 1 gives
    // 0x01.
    EXPECT_TRUE(data.isTestDriverAddress(0x0A000001u));

    const uint32_t now = data.systemTime();
    data.setServerTime(now - 5);
    const uint32_t predicted = data.predictedServerTime();
    // The clock may tick between the two calls. With now at 1000 the prediction is 995, and 995 +
    // 5 still meets the lower bound if systemTime() has reached 1001.
    EXPECT_GE(predicted + 5, data.systemTime() - 1);
    EXPECT_LE(predicted + 5, data.systemTime());
}

TEST_F(SystemDataTest, LanguagePreferencesAndRecordsPersistThroughTheConfiguration) {
    startSystemData();
    systemData().setLanguagePreferences({"en-US", "fr"});
    {
        auto configuration = Configuration::getInstance();
        EXPECT_EQ(configuration->getByAccount("0", "UI/lang"), "en-US,fr");
        // Reading drops empty parts: this text splits into five pieces, and only the two that hold
        // a language remain.
        configuration->setByAccount("0", "UI/lang", ",en,,de,", false);
    }
    EXPECT_EQ(systemData().languagePreferences(), (std::vector<std::string>{"en", "de"}));

    {
        auto configuration = Configuration::getInstance();
        // The setters run while this thread holds the configuration's lock, so one that could not
        // take it again from the same thread would hang here.
        DURAdiroz::ScopedLock hold(*configuration);
        systemData().setUIVersion("7.0");
        systemData().setPlaybackFailureRecord("pfr");
    }
    restart();
    startSystemData();
    EXPECT_EQ(systemData().uiVersion(), "7.0");
    EXPECT_EQ(systemData().playbackFailureRecord(), "pfr");
}

TEST_F(SystemDataTest, WithoutASystemControlTheDeviceFactsFallBack) {
    startSystemData();
    systemcontrol::SystemControlRegistry::setSystemControl(nullptr);
    EXPECT_EQ(systemData().esn(), "");
    EXPECT_EQ(systemData().authenticationType(), 7);
    EXPECT_EQ(systemData().predictedServerTime(), 0u);
    KeyRecorder outliving(&systemData());
    // Ending SystemData must clear the pointer in a listener that is still attached, or the
    // recorder would keep the address of a destroyed object.
    SystemDataRegistry::instance().reset();
    EXPECT_EQ(outliving.systemData(), nullptr);
    // Puts a SystemControl back into the registry, which outlives this test's body.
    systemcontrol::SystemControlRegistry::setSystemControl(std::make_shared<systemcontrol::SystemControl>());
}
