/*
 * Tests device sleep and thermal levels without real waiting or hardware: a manual clock supplies
 * the time, written files supply the temperatures, and a recorder collects the notifications
 * posted. The power manager's state is static, so the fixture resets it around each test. Time
 * passes through advance(), which moves the clock and then runs the main loop once so that due
 * timers can fire.
 */
#include "platform/services/KRXPowerManager.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/net/SystemFilesFixture.h"

#include <gtest/gtest.h>

namespace {

// Records the power manager's announcements in order.
class PowerEvents {
public:
    PowerEvents() {
        for (const char* name : {kKRXPowerManagerDeviceWillSleepNotification, kKRXPowerManagerDeviceWillWakeNotification,
                                 kKRXPowerManagerThermalNotification}) {
            _tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* note) {
                    std::string line = note->name();
                    // A thermal line gets the level appended, as in the name followed by 13; -1
                    // would show that the notification carried no level.
                    if (line == kKRXPowerManagerThermalNotification)
                        line += " " + std::to_string(note->userInfo().objectForKey(PFThermalNotificationCurrentLevel).intValue(-1));
                    lines.push_back(line);
                }));
        }
    }
    // The observer blocks capture this, so they must be gone before lines is destroyed.
    ~PowerEvents() {
        for (auto& token : _tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    }
    std::vector<std::string> lines;

private:
    std::vector<pf::Ref<pf::Object>> _tokens;
};

class KRXPowerManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        KRXPowerManager::resetForTesting();
        _clock = pf::ManualClock::install();
    }
    void TearDown() override {
        KRXPowerManager::resetForTesting();
        pf::Clock::setCurrent(nullptr);
    }
    void advance(double seconds) {
        _clock->advance(seconds);
        pf::RunLoop::main()->runOnce(0);
    }
    std::shared_ptr<pf::ManualClock> _clock;
};

TEST_F(KRXPowerManagerTest, TheBoxSleepsAfterTheTimeOutUnlessActivityPostponesItAndWakesOnRequest) {
    PowerEvents events;
    KRXPowerManager::registerNotificationInvalidatingSleepTimer("VTestUserActivity");
    // The time-out is in minutes: 1 means 60 idle seconds.
    KRXPowerManager::setSleepTimeout(1);

    advance(59);
    EXPECT_FALSE(KRXPowerManager::isDeviceAsleep());
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject("VTestUserActivity", nullptr);
    pf::RunLoop::main()->runOnce(0);
    advance(59);
    EXPECT_FALSE(KRXPowerManager::isDeviceAsleep()) << "the activity at 59 s starts the minute again";
    EXPECT_TRUE(events.lines.empty());

    // 118 seconds have passed in all, but just 59 since the activity; this second completes the
    // 60.
    advance(1);
    EXPECT_TRUE(KRXPowerManager::isDeviceAsleep());
    EXPECT_EQ(events.lines, std::vector<std::string>{kKRXPowerManagerDeviceWillSleepNotification});

    KRXPowerManager::wakeDevice();
    EXPECT_FALSE(KRXPowerManager::isDeviceAsleep());
    KRXPowerManager::wakeDevice();  // awake already: nothing more
    EXPECT_EQ(events.lines, (std::vector<std::string>{kKRXPowerManagerDeviceWillSleepNotification,
                                                     kKRXPowerManagerDeviceWillWakeNotification}));

    // Awake again, the idle count starts over.
    advance(60);
    EXPECT_TRUE(KRXPowerManager::isDeviceAsleep());
}

TEST_F(KRXPowerManagerTest, ATimeOutOfZeroNeverSleeps) {
    KRXPowerManager::setSleepTimeout(1);
    // The minute set before has to be cancelled too, or the device would fall asleep within the
    // hour.
    KRXPowerManager::setSleepTimeout(0);
    advance(3600);
    EXPECT_FALSE(KRXPowerManager::isDeviceAsleep());
}

TEST_F(KRXPowerManagerTest, ThermalLevelFollowsTheHottestZoneAndPostsOncePerChange) {
    struct Case {
        int64_t millidegrees;
        int level;
    } cases[] = {{69999, 0}, {70000, 1}, {71999, 1}, {72000, 2}, {95000, 13}, {200000, 16}, {-5000, 0}};
    // Level 1 starts at 70000 and each further 2000 adds one: 95000 is 25000 above, 12 full steps,
    // so 1 + 12 = 13. 200000 would give 66 and is held at 16 by default, or at the ceiling passed
    // as second argument.
    for (const auto& c : cases) EXPECT_EQ(KRXPowerManager::thermalLevelForMillidegrees(c.millidegrees), c.level) << c.millidegrees;
    EXPECT_EQ(KRXPowerManager::thermalLevelForMillidegrees(200000, 12), 12);

    vtest::SystemFilesFixture files;
    files.write("/sys/class/thermal/thermal_zone0/temp", "45000\n");
    // The hotter zone is one short of level 1, so the level stays 0 and nothing is posted.
    files.write("/sys/class/thermal/thermal_zone1/temp", "69999\n");
    PowerEvents events;
    EXPECT_EQ(KRXPowerManager::updateThermalLevel(), 0);
    EXPECT_TRUE(events.lines.empty());

    files.write("/sys/class/thermal/thermal_zone1/temp", "95000\n");
    EXPECT_EQ(KRXPowerManager::updateThermalLevel(), 13);
    EXPECT_EQ(KRXPowerManager::updateThermalLevel(), 13);
    EXPECT_EQ(events.lines, std::vector<std::string>{std::string(kKRXPowerManagerThermalNotification) + " 13"});

    // The periodic reading sees the zone cool down.
    KRXPowerManager::monitorThermalLevel(30);
    files.write("/sys/class/thermal/thermal_zone1/temp", "70000\n");
    // At the end of the 30 second period the zone reads 70000, level 1. A fall in level is a
    // change as well, so a second line is recorded.
    advance(30);
    EXPECT_EQ(KRXPowerManager::thermalLevel(), 1);
    EXPECT_EQ(events.lines.size(), 2u);
}

}  // namespace
