#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"

#include "vaz/vurozu-device/velorn/DeviceLib.h"

#include "tests/support/TestRoot.h"
#include "tests/vaz/support/TestHost.h"

#include <gtest/gtest.h>

using namespace duzuraz;
using namespace duzuraz::systemcontrol;

namespace {

struct RecordingListener : SystemControl::Listener {
    using SystemControl::Listener::Listener;
    void capabilityChanged() override { events.push_back("capability"); }
    void videoOutputResolutionChanged() override { events.push_back("resolution"); }
    void screensaverStateChanged() override { events.push_back("screensaver"); }
    void languageChanged() override { events.push_back("language"); }
    void parentalControlRatingChanged() override { events.push_back("rating"); }
    void notifyParentalControlAuthResult(bool ok) override { events.push_back(ok ? "auth ok" : "auth failed"); }
    void commandReceived(const std::string& command) override { events.push_back("command " + command); }
    std::vector<std::string> events;
};

// A device layer in a temporary root for one test.
struct DeviceFixture : ::testing::Test {
    DeviceFixture() { device::DeviceLib::init(); }
    ~DeviceFixture() override { device::DeviceLib::cleanup(); }
    vtest::TestRoot root;
    vaztest::ScopedTestHost host;
};

using SystemControlTest = DeviceFixture;

}  // namespace

TEST(SystemControl, EsnPrefixes) {
    struct Case { const char* esn; const char* prefix; };
    for (const Case& c : {Case{"TIVO6F8-0123456789", "TIVO6F8"}, Case{"2ABC", "12-Roku"},
                          Case{"DZXYZ-ABCDEFGHIJ", "DZXYZ-ABCD"}, Case{"ABC", "ABC"}, Case{"", ""},
                          Case{"SLW64-xyz", "SLW64"}, Case{"XBLIVE-1", "XBLIVE"}, Case{"SDK-42", "SDK-"}})
        EXPECT_EQ(SystemControl::esnPrefixOf(c.esn), c.prefix) << c.esn;
}

TEST_F(SystemControlTest, PassesDeviceEventsToItsListenersAndForwardsTheDevice) {
    auto control = std::make_shared<SystemControl>();
    EXPECT_EQ(control->getEsn(), "TIVO6F8-0123456789");
    EXPECT_EQ(control->getEsnPrefix(), "TIVO6F8");
    EXPECT_EQ(control->getLanguage(), "en");
    control->store({{"a", "1"}});
    EXPECT_EQ(control->load(), (device::ISystem::Map{{"a", "1"}}));

    RecordingListener first(control.get());
    RecordingListener second;
    control->addListener(&second);
    EXPECT_EQ(second.systemControl(), control.get());

    // A dispatcher bound to the control raises events the way the device system does.
    auto dispatcher = std::make_shared<SystemControl::EventDispatcher>(control.get());
    dispatcher->languageChanged();
    dispatcher->commandReceived("x");
    EXPECT_EQ(first.events, (std::vector<std::string>{"language", "command x"}));
    EXPECT_EQ(second.events, first.events);

    control->removeListener(&second);
    dispatcher->notifyParentalControlAuthResult(true);
    EXPECT_EQ(first.events.back(), "auth ok");
    EXPECT_EQ(second.events.size(), 2u);
    EXPECT_EQ(second.systemControl(), nullptr);
}

TEST_F(SystemControlTest, ListenersOutliveTheControlAndOtherControlsSafely) {
    auto listener = std::make_unique<RecordingListener>();
    auto control = std::make_shared<SystemControl>();
    auto other = std::make_shared<SystemControl>();
    control->addListener(listener.get());
    other->removeListener(listener.get());  // attached elsewhere: left alone
    EXPECT_EQ(listener->systemControl(), control.get());

    SystemControl::EventDispatcher(other.get()).capabilityChanged();  // nobody listens there
    EXPECT_TRUE(listener->events.empty());

    control.reset();
    EXPECT_EQ(listener->systemControl(), nullptr);
    listener.reset();  // does not touch the destroyed control
}

TEST_F(SystemControlTest, RegistryHandsOutTheInstalledControl) {
    EXPECT_FALSE(SystemControlRegistry::getSystemControl());
    auto control = std::make_shared<SystemControl>();
    SystemControlRegistry::setSystemControl(control);
    EXPECT_EQ(SystemControlRegistry::getSystemControl(), control);
    SystemControlRegistry::setSystemControl(nullptr);
    EXPECT_FALSE(SystemControlRegistry::getSystemControl());
}
