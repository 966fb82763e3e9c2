#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <string>
#include <vector>

namespace pf {
class Notification;
}

namespace krxtest {

// Records the notifications of one name (and sender, when given) while it lives.
class NotificationRecorder {
public:
    NotificationRecorder(std::string name, const pf::Object* sender);
    ~NotificationRecorder();

    size_t count() const { return _userInfos.size(); }
    const pf::Value& userInfo(size_t index) const { return _userInfos.at(index); }
    // The integer under `key` of every recorded user info.
    std::vector<int64_t> values(const std::string& key) const;
    // Whether every notification arrived on the main thread.
    bool allOnMainThread() const { return _allOnMain; }

private:
    pf::Ref<pf::Object> _token;
    std::vector<pf::Value> _userInfos;
    bool _allOnMain = true;
};

// What Net::DAAP::DMAP makes of the bytes: "name=value" per element, a container as
// "name[children]", siblings joined by ", ". Empty when perl fails.
std::string decodeDMAPWithPerl(const pf::Bytes& bytes);

// Runs the main loop until the condition holds or 5 seconds pass (a safety net, not a check).
void runMainLoopUntil(const std::function<bool()>& condition);
void runMainLoopFor(double seconds);

}  // namespace krxtest
