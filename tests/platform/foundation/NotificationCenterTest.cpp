#include "platform/foundation/NotificationCenter.h"

#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace pf;

namespace {

// Records what it receives; an optional hook runs inside the delivery.
class Recorder final : public Object {
public:
    Recorder(std::string name, std::vector<std::string>& log) : _name(std::move(name)), _log(log) {}
    void received(Notification* notification) {
        _log.push_back(_name + ":" + notification->name());
        if (hook) hook(notification);
    }
    std::function<void(Notification*)> hook;

private:
    ~Recorder() override = default;
    std::string _name;
    std::vector<std::string>& _log;
};

class NotificationCenterTest : public testing::Test {
protected:
    Ref<NotificationCenter> center = make<NotificationCenter>();
    std::vector<std::string> log;
    Ref<Recorder> recorder(const std::string& name, const std::string& notification,
                           const Object* sender = nullptr) {
        auto r = make<Recorder>(name, log);
        center->addObserverSelectorNameObject(r.get(), &Recorder::received, notification, sender);
        return r;
    }
};

}  // namespace

TEST_F(NotificationCenterTest, MatchesByNameAndSender) {
    auto senderA = make<Notification>("a", nullptr);
    auto senderB = make<Notification>("b", nullptr);
    auto any = recorder("any", "");
    auto named = recorder("named", "Changed");
    auto fromA = recorder("fromA", "Changed", senderA.get());

    center->postNotificationNameObject("Changed", senderA.get());
    center->postNotificationNameObject("Changed", senderB.get());
    center->postNotificationNameObjectUserInfo("Other", nullptr, Value::dictionary({{"k", 1}}));
    EXPECT_EQ(log, (std::vector<std::string>{"any:Changed", "named:Changed", "fromA:Changed",
                                             "any:Changed", "named:Changed", "any:Other"}));

    log.clear();
    // A removal names the entry it removes: "any" was registered for every name, not "Other",
    // and fromA's entry is for senderA only.
    center->removeObserverNameObject(any.get(), "Other", nullptr);
    center->removeObserverNameObject(fromA.get(), "Changed", senderB.get());
    center->removeObserver(named.get());
    center->postNotificationNameObject("Other", nullptr);
    center->postNotificationNameObject("Changed", senderA.get());
    EXPECT_EQ(log, (std::vector<std::string>{"any:Other", "any:Changed", "fromA:Changed"}));
    center->removeObserverNameObject(fromA.get(), "", senderA.get());
    log.clear();
    center->postNotificationNameObject("Changed", senderA.get());
    EXPECT_EQ(log, (std::vector<std::string>{"any:Changed"}));
}

TEST_F(NotificationCenterTest, ObserversMayRemoveThemselvesAndOthersDuringDelivery) {
    auto first = recorder("first", "N");
    auto second = recorder("second", "N");
    auto third = recorder("third", "N");
    Ref<Recorder> late;
    first->hook = [&](Notification*) {
        center->removeObserver(first.get());   // itself
        center->removeObserver(second.get());  // one not yet called
        late = recorder("late", "N");          // added now: not part of this delivery
    };
    center->postNotificationNameObject("N", nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"first:N", "third:N"}));

    log.clear();
    // Dropping the last reference from inside delivery, to an observer after the current one.
    third->hook = [&](Notification*) { late = nullptr; };
    center->postNotificationNameObject("N", nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"third:N"}));
}

TEST_F(NotificationCenterTest, DeadObserversAndDeadSendersAreForgotten) {
    auto sender = make<Notification>("sender", nullptr);
    int64_t before = Object::liveObjectCount();
    {
        auto gone = recorder("gone", "N");
        auto fromSender = recorder("fromSender", "N", sender.get());
        Weak<Recorder> weak(gone);
        gone = nullptr;  // the centre does not keep observers alive
        EXPECT_TRUE(weak.isNull());
        center->postNotificationNameObject("N", sender.get());
        EXPECT_EQ(log, (std::vector<std::string>{"fromSender:N"}));
        center->removeObserver(fromSender.get());
    }
    EXPECT_EQ(Object::liveObjectCount(), before);

    // An entry for a sender that died must not match a newcomer at the same address.
    log.clear();
    auto watcher = make<Recorder>("watcher", log);
    {
        auto shortLived = make<Notification>("short", nullptr);
        center->addObserverSelectorNameObject(watcher.get(), &Recorder::received, "N",
                                              shortLived.get());
    }
    for (int i = 0; i < 16; ++i) center->postNotificationNameObject("N", make<Notification>("x", nullptr).get());
    EXPECT_TRUE(log.empty());
}

TEST_F(NotificationCenterTest, BlockObserversOnAQueueAndTheirRemoval) {
    auto queue = DispatchQueue::serial("test.notifications");
    auto group = make<DispatchGroup>();
    std::vector<std::string> seen;
    auto token = center->addObserverForNameObjectQueueUsingBlock(
        "N", nullptr, queue, [&](Notification* n) {
            EXPECT_EQ(DispatchQueue::current(), queue.get());
            seen.push_back(n->userInfo()["k"].stringValue());
            group->leave();
        });
    group->enter();
    center->postNotificationNameObjectUserInfo("N", nullptr, Value::dictionary({{"k", "v"}}));
    ASSERT_TRUE(group->wait());
    EXPECT_EQ(seen, (std::vector<std::string>{"v"}));

    // Removed after posting but before the queue ran the delivery: it is not delivered.
    auto gate = make<DispatchGroup>();
    gate->enter();
    queue->async([&] { (void)gate->wait(); });
    center->postNotificationNameObject("N", nullptr);
    center->removeObserver(token.get());
    gate->leave();
    queue->sync([] {});
    EXPECT_EQ(seen.size(), 1u);
}

namespace {

// Says it is going from its destructor, naming itself as the sender.
class Departing final : public Object {
public:
    explicit Departing(Ref<NotificationCenter> center) : _center(std::move(center)) {}

private:
    ~Departing() override { _center->postNotificationNameObject("Departing", this); }
    Ref<NotificationCenter> _center;
};

}  // namespace

TEST_F(NotificationCenterTest, ASenderPostingFromItsDestructorIsNotHandedToObservers) {
    auto departing = make<Departing>(center);
    auto any = recorder("any", "Departing");
    auto fromIt = recorder("fromIt", "Departing", departing.get());
    Object* seen = departing.get();
    any->hook = [&](Notification* notification) { seen = notification->object(); };
    departing = nullptr;
    // The object can no longer be held: the notification goes out without it.
    EXPECT_EQ(log, (std::vector<std::string>{"any:Departing"}));
    EXPECT_EQ(seen, nullptr);
}
