/*
 * Sends codes through a fake infrared receiver and checks what arrives at the far end, in the
 * application. The shared manager needs its page and usage set and a learned set added before the
 * first code is sent, and the clock has to run on afterwards for the release to appear.
 */
#include "platform/hid/FakeInfraredReceiver.h"
#include "platform/hid/HIDEventSystem.h"
#include "sharing/remotes/KRXRCManager.h"
#include "sharing/remotes/KRXRCPatternMatcher.h"
#include "sharing/remotes/KRXRemoteSet.h"
#include "shell/services/KRXHIDSystemClient.h"
#include "tests/sharing/remotes/RawInfraredTestSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/RecordingApplication.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

namespace {

// The receiver's raw codes go through the shell's client to the learning manager, whose stored
// remote turns them into the box's buttons.
TEST(RawInfraredRouting, ALearnedRemotesDownCodeReachesTheApplicationAsDown) {
    vtest::TestRoot root;
    ManualClockScope clock;
    RecordingApplication application;
    auto system = pf::HIDEventSystem::create("fake");
    ASSERT_TRUE(system);
    auto fake = system->fakeReceiver();
    auto client = KRXHIDSystemClient::init(system);
    ASSERT_TRUE(client);

    auto manager = KRXRCManager::sharedManager();
    manager->setCustomPageWithUsage(kKRXRawInfraredPage, kKRXRawInfraredUsage);
    auto set = pf::make<KRXRemoteSet>();
    // Slot 1 is the Down button; its repeat code is all ones.
    set->getPatternMatcher(1)->setPatternSet(rawir::patternSet({0x20DF8877}, {0xFFFFFFFF}, 0.15));
    manager->addRemoteSet(set);

    // The repeats follow 0.1 s apart, within the 0.15 s limit, so all four codes belong to one
    // press.
    fake->sendRawCode(0x20DF8877, 0x300000000);
    for (int i = 0; i < 3; ++i) {
        rawir::wait(clock, 0.1);
        fake->sendRawCode(0xFFFFFFFF, 0x300000000);
    }
    // Waiting 0.3 s outlasts the limit and brings the release.
    rawir::wait(clock, 0.3);
    std::vector<std::pair<int32_t, int32_t>> posted;
    for (auto& event : application.events) posted.emplace_back(event->remoteAction(), event->value());
    EXPECT_EQ(posted, (std::vector<std::pair<int32_t, int32_t>>{{kGXRemoteDownButton, 1}, {kGXRemoteDownButton, 0}}));
    // The manager is shared by the whole process, so the set must not stay behind for other tests.
    manager->removeRemoteSet(set);
}

}  // namespace
