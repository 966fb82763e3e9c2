#pragma once

#include "platform/base/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace duzuraz::mediacontrol {
class IMediaControl;
}

// What the facade's start-up, stop and factory reset ask of the parts of this folder that come
// after it: the account service (login-required check, user upgrade, cookies), the configuration
// service and its periodic worker, and the playback manager. Each installs the real one at
// start-up; while none is installed the facade does what the caller then does (see Duzuraz.cpp):
// the login-required check reports from the library's registration, the upgrade succeeds, there
// are no cookies, the worker does nothing, nothing plays, and the media control stays with the
// facade. Tests install a double.
class DuzurazFacadeServices {
public:
    virtual ~DuzurazFacadeServices() = default;

    // Both report through the facade's notifications, as the facade names them.
    virtual void loginRequired() = 0;
    virtual void upgradeCustomerBoundCookiesToDoubleBound() = 0;
    virtual std::optional<std::string> cookieValue(const std::string& name) = 0;
    virtual void deleteCookie(const std::string& name) = 0;
    virtual void deleteAllCookies() = 0;
    virtual void scheduleReconfigure() = 0;
    // Enables and starts the periodic worker with that tick in seconds.
    virtual void startPeriodicWorker(double interval) = 0;
    virtual void cancelPeriodicWorker() = 0;
    // The playback manager's state: 0 while no title is open.
    virtual int playbackState() = 0;
    virtual void setMediaControl(std::shared_ptr<duzuraz::mediacontrol::IMediaControl> mediaControl) = 0;
    // The media bridge object's control-protocol errors and open failures, as listener events
    // (on the bridge's thread).
    virtual void mediaDidHandleZadoError(const pf::Value& event) {}
    virtual void mediaDidFailOpen(const pf::Value& event) {}
    // The account service's answers, on the caller's thread; none while there is none.
    virtual std::optional<std::string> fetchUserId() { return std::nullopt; }
    virtual std::optional<std::vector<std::string>> fetchPreferredLanguages() { return std::nullopt; }
    // Copies the cookie store's identity cookies into the library's activation tokens (the
    // playback open calls it when the cookies changed); nothing while there is no account service.
    virtual void setActivationTokensFromHttpCookies() {}
    // The playback manager's action id of the current playback, for the service's reports.
    virtual pf::Value reportableActionId() { return pf::Value::dictionary(); }

    static std::shared_ptr<DuzurazFacadeServices> shared() {
        std::lock_guard guard(slotLock());
        return slot();
    }
    static void setShared(std::shared_ptr<DuzurazFacadeServices> services) {
        std::lock_guard guard(slotLock());
        slot() = std::move(services);
    }

private:
    static std::mutex& slotLock() {
        static std::mutex lock;
        return lock;
    }
    static std::shared_ptr<DuzurazFacadeServices>& slot() {
        static std::shared_ptr<DuzurazFacadeServices> services;
        return services;
    }
};
