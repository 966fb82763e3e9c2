#include "tests/platform/services/DataClientTestSupport.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <chrono>

namespace krxtest {

NotificationRecorder::NotificationRecorder(std::string name, const pf::Object* sender) {
    _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        std::move(name), sender, nullptr, [this](pf::Notification* notification) {
            _allOnMain = _allOnMain && pf::RunLoop::main()->isCurrent();
            _userInfos.push_back(notification->userInfo());
        });
}

NotificationRecorder::~NotificationRecorder() {
    pf::NotificationCenter::defaultCenter()->removeObserver(_token.get());
}

std::vector<int64_t> NotificationRecorder::values(const std::string& key) const {
    std::vector<int64_t> found;
    for (const auto& info : _userInfos) found.push_back(info[key].intValue());
    return found;
}

void runMainLoopUntil(const std::function<bool()>& condition) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition() && std::chrono::steady_clock::now() < limit) {
        pf::RunLoop::main()->runOnce(0.01);
    }
}

void runMainLoopFor(double seconds) {
    auto limit = std::chrono::steady_clock::now() +
                 std::chrono::microseconds(int64_t(seconds * 1e6));
    while (std::chrono::steady_clock::now() < limit) pf::RunLoop::main()->runOnce(0.005);
}

}  // namespace krxtest
