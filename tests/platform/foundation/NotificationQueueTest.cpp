/*
 * Checks when queued notifications reach an observer and which of them are merged on the way. Each
 * test builds its own center, ties a queue to the calling thread's run loop and logs what a block
 * observer receives. Queuing alone leaves the log empty; the posts arrive while the test turns the
 * loop with runOnce, so those turns must come before the log is compared.
 */
#include "platform/foundation/NotificationQueue.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pf;

namespace {

class Sender final : public Object {
    // Private, so a Sender cannot be a local variable; it lives through the references that make
    // hands out.
    ~Sender() override = default;
};

}  // namespace

TEST(NotificationQueue, PostsOncePerNameAndSenderWhenThePassEnds) {
    auto center = make<NotificationCenter>();
    auto queue = make<NotificationQueue>(center, RunLoop::current());
    auto first = make<Sender>();
    auto second = make<Sender>();
    std::vector<std::string> log;
    auto token = center->addObserverForNameObjectQueueUsingBlock("", nullptr, nullptr, [&](Notification* n) {
        log.push_back(n->name() + (n->object() == first.get() ? "/1" : "/2"));
    });

    // Queued from inside a pass, as a setter called by a handler would.
    RunLoop::current()->perform([&] {
        // Four are queued and three arrive: the third matches the first in name and sender and
        // folds into it, keeping the first one's place ahead of "other". The fourth has another
        // sender, so it stays separate.
        queue->enqueueNotification(Notification::notificationWithNameObjectUserInfo("changed", first));
        queue->enqueueNotification(Notification::notificationWithNameObjectUserInfo("other", first));
        queue->enqueueNotification(Notification::notificationWithNameObjectUserInfo("changed", first));
        queue->enqueueNotification(Notification::notificationWithNameObjectUserInfo("changed", second));
        EXPECT_TRUE(log.empty()) << "nothing is posted inside the pass that queued it";
    });
    for (int pass = 0; pass < 3; ++pass) RunLoop::current()->runOnce(0);
    EXPECT_EQ(log, (std::vector<std::string>{"changed/1", "other/1", "changed/2"}));

    // Once posted, the same notification may be queued again.
    queue->enqueueNotification(Notification::notificationWithNameObjectUserInfo("changed", first));
    queue->enqueueNotification(Notification::notificationWithNameObjectUserInfo("gone", first));
    // A null sender matches whatever sender was queued, so "gone" is dropped although it was
    // queued with first. The log grows by one, from 3 to 4.
    queue->dequeueNotificationsMatching("gone", nullptr);
    for (int pass = 0; pass < 3; ++pass) RunLoop::current()->runOnce(0);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(log.back(), "changed/1");
    center->removeObserver(token.get());
}

TEST(NotificationQueue, TheFormThatNeverDropsPostsEachInTurn) {
    auto center = make<NotificationCenter>();
    auto queue = make<NotificationQueue>(center, RunLoop::current());
    auto sender = make<Sender>();
    std::vector<std::string> log;
    auto token = center->addObserverForNameObjectQueueUsingBlock("", nullptr, nullptr, [&](Notification* n) {
        log.push_back(n->name() + ":" + n->userInfo()["n"].stringValue());
    });
    for (const char* n : {"1", "2"})
        queue->enqueueNotificationWithoutCoalescing(
            Notification::notificationWithNameObjectUserInfo("removed", sender, Value::dictionary({{"n", n}})));
    // A coalescing post still folds into one already waiting.
    queue->enqueueNotification(Notification::notificationWithNameObjectUserInfo("removed", sender, Value::dictionary({{"n", "3"}})));
    EXPECT_TRUE(log.empty());
    for (int pass = 0; pass < 3; ++pass) RunLoop::current()->runOnce(0);
    EXPECT_EQ(log, (std::vector<std::string>{"removed:1", "removed:2"}));
    center->removeObserver(token.get());
}
