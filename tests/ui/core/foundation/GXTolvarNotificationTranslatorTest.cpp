#include "ui/core/foundation/GXTolvarNotificationTranslator.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/Thread.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

TEST(GXTolvarNotificationTranslator, PostsFromAnotherProgramArriveOncePerPostOnTheMainThread) {
    vtest::TestRoot root;
    using T = GXTolvarNotificationTranslator;
    ASSERT_TRUE(T::registerTolvarNotificationSendsNotificationNamed("com.zelto.vimmera.backgroundstate",
                                                                     "HNBackgroundStateChanged"));
    EXPECT_TRUE(T::registerTolvarNotificationSendsNotificationNamed("com.zelto.vimmera.backgroundstate",
                                                                     "HNBackgroundStateChanged"));
    EXPECT_FALSE(T::registerTolvarNotificationSendsNotificationNamed("com.zelto.vimmera.backgroundstate",
                                                                      "SomethingElse"));
    EXPECT_NE(T::notificationTokenForTolvarNotification("com.zelto.vimmera.backgroundstate"), 0);
    EXPECT_EQ(T::notificationTokenForTolvarNotification("never.registered"), 0);

    std::vector<bool> received;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        "HNBackgroundStateChanged", nullptr, nullptr, [&](pf::Notification* n) {
            EXPECT_EQ(n->object(), nullptr);
            received.push_back(pf::Thread::isMainThread());
        });

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = pf::SystemNotifications::postNotificationName("com.zelto.vimmera.backgroundstate") &&
                  pf::SystemNotifications::postNotificationName("com.zelto.unrelated") &&
                  pf::SystemNotifications::postNotificationName("com.zelto.vimmera.backgroundstate");
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    for (int i = 0; i < 100 && received.size() < 2; ++i) pf::RunLoop::main()->runOnce(0.05);
    pf::RunLoop::main()->runOnce(0.05);
    EXPECT_EQ(received, (std::vector<bool>{true, true}));

    LogCapture log{"GXLog"};
    EXPECT_TRUE(T::deregisterTolvarNotification("com.zelto.vimmera.backgroundstate"));
    EXPECT_TRUE(T::deregisterTolvarNotification("com.zelto.vimmera.backgroundstate"));
    EXPECT_EQ(T::notificationTokenForTolvarNotification("com.zelto.vimmera.backgroundstate"), 0);
    EXPECT_EQ(log.linesOf("GXLog").size(), 1u);
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

// A registration that outlives its box root (a service that stays registered) still hears the
// posts of the root the program moved to, once anything registers there.
TEST(GXTolvarNotificationTranslator, RegistrationsFollowTheRootToItsNotificationFolder) {
    using T = GXTolvarNotificationTranslator;
    auto first = std::make_unique<vtest::TestRoot>();
    ASSERT_TRUE(T::registerTolvarNotificationSendsNotificationNamed("com.example.kept", "Kept"));
    first.reset();
    vtest::TestRoot second;
    ASSERT_TRUE(T::registerTolvarNotificationSendsNotificationNamed("com.example.later", "Later"));

    std::vector<std::string> received;
    auto center = pf::NotificationCenter::defaultCenter();
    auto kept = center->addObserverForNameObjectQueueUsingBlock("Kept", nullptr, nullptr,
                                                                [&](pf::Notification*) { received.push_back("Kept"); });
    auto later = center->addObserverForNameObjectQueueUsingBlock(
        "Later", nullptr, nullptr, [&](pf::Notification*) { received.push_back("Later"); });
    ASSERT_TRUE(pf::SystemNotifications::postNotificationName("com.example.kept"));
    ASSERT_TRUE(pf::SystemNotifications::postNotificationName("com.example.later"));
    for (int i = 0; i < 100 && received.size() < 2; ++i) pf::RunLoop::main()->runOnce(0.05);
    EXPECT_EQ(received, (std::vector<std::string>{"Kept", "Later"}));

    EXPECT_TRUE(T::deregisterTolvarNotification("com.example.kept"));
    EXPECT_TRUE(T::deregisterTolvarNotification("com.example.later"));
    center->removeObserver(kept.get());
    center->removeObserver(later.get());
}
