#include "settings/network/KRXAsyncNetworkTest.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/HostReachability.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/GXAsyncTask.h"

#include <mutex>

namespace {

std::mutex hostLock;
std::optional<std::string> testHost;

std::string host() {
    std::lock_guard lock(hostLock);
    return testHost.value_or(kKRXAsyncNetworkTestHost);
}

// Sleeps on the current clock until the uptime, so that a test's clock decides when it ends.
void sleepUntil(double uptime) {
    pf::ClockCondition condition;
    std::unique_lock lock(condition.mutex());
    condition.waitUntil(lock, uptime, [] { return false; });
}

}  // namespace

KRXAsyncNetworkTest::KRXAsyncNetworkTest() = default;

void KRXAsyncNetworkTest::setHostForTesting(std::optional<std::string> host) {
    std::lock_guard lock(hostLock);
    testHost = std::move(host);
}

void KRXAsyncNetworkTest::performAsyncTest() {
    auto test = pf::make<KRXAsyncNetworkTest>();
    double start = pf::Clock::currentUptime();
    auto task = GXAsyncTask::taskWithSelectorOnTargetWithObject(
        "_performTest", test, [test, start](const pf::Value&) { return test->_performTest(start); }, pf::Value());
    // The observer keeps the test alive until its answer has been posted.
    test->_observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXTaskCompleteNotification, task.get(), nullptr, [test](pf::Notification* notification) { test->taskCompleted(notification); });
    task->run();
}

pf::Value KRXAsyncNetworkTest::_performTest(double startUptime) {
    const std::string name = host();
    bool reachable = false;
    for (int check = 1; check <= kChecks && !reachable; ++check) {
        sleepUntil(startUptime + kFirstCheck + kRetryInterval * (check - 1));
        std::optional<uint32_t> flags = pf::HostReachability::flagsForHost(name);
        constexpr uint32_t mask = pf::HostReachability::kReachable | pf::HostReachability::kConnectionRequired;
        reachable = flags && (*flags & mask) == pf::HostReachability::kReachable;
        _KRXForceLog(5, "GXLog", "NET: network test try %d: reachable %d (flags %d)", check, int(reachable),
                     int(flags.value_or(0)));
    }
    return pf::Value(reachable);
}

void KRXAsyncNetworkTest::taskCompleted(pf::Notification* notification) {
    pf::Ref<KRXAsyncNetworkTest> protectedThis(this);
    pf::Value result = notification->userInfo()[GXTaskResultKey];
    pf::NotificationCenter::defaultCenter()->removeObserver(_observer.get());
    _observer = nullptr;
    pf::Value userInfo;
    if (result.isBool()) userInfo = pf::Value::dictionary({{kKRXAsyncNetworkReachable, result}});
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(kKRXAsyncNetworkTest, this, userInfo);
}
