#pragma once

#include "Duzuraz/DuzurazNotifications.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

// What the facade's by-hand programs share: a fresh box root for the run, and an ear on every
// facade notification.
namespace facadetool {

// A new folder under /tmp named after the program, made the box root (VIMMERA_ROOT); removed with
// all it holds when it goes. `made()` is false when it could not be made.
class BoxRoot {
public:
    explicit BoxRoot(const std::string& program) {
        std::string pattern = "/tmp/" + program + "-XXXXXX";
        if (const char* made = mkdtemp(pattern.data())) {
            mPath = made;
            setenv("VIMMERA_ROOT", mPath.c_str(), 1);
        }
    }
    ~BoxRoot() {
        std::error_code ignored;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
    }
    BoxRoot(const BoxRoot&) = delete;
    BoxRoot& operator=(const BoxRoot&) = delete;
    bool made() const { return !mPath.empty(); }

private:
    std::string mPath;
};

// `heard` runs for every facade notification, on the main thread, while this stands.
class NotificationEar {
public:
    explicit NotificationEar(std::function<void(pf::Notification*)> heard) {
        for (const std::string& name : DuzurazNotificationArray())
            mObservers.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [heard](pf::Notification* notification) { heard(notification); }));
    }
    ~NotificationEar() {
        for (const pf::Ref<pf::Object>& observer : mObservers)
            pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    }
    NotificationEar(const NotificationEar&) = delete;
    NotificationEar& operator=(const NotificationEar&) = delete;

private:
    std::vector<pf::Ref<pf::Object>> mObservers;
};

// The name and user-information keys of a notification, as the programs print them.
inline std::string nameAndKeys(pf::Notification* notification) {
    std::string line = notification->name();
    for (const std::string& key : notification->userInfo().allKeys()) line += " " + key;
    return line;
}

}  // namespace facadetool
