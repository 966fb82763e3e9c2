#pragma once

#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazFacadeServices.h"
#include "Duzuraz/DuzurazNotifications.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace duzuraztest {

// The later services of the facade as a test sets them: it records every call, answers cookies
// from a map and the playback state from a number, and runs the login-required check the test
// gives (by default the facade's own answer: not registered, under the start's name).
class RecordingFacadeServices final : public DuzurazFacadeServices {
public:
    void loginRequired() override {
        record("loginRequired");
        if (loginRequiredAction) {
            loginRequiredAction();
            return;
        }
        pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
        facade->postNotificationNameObjectUserInfo(
            facade->didLoginRequiredNotificationName().value_or(DuzurazDidLoginRequiredNotification),
            pf::Ref<pf::Object>(facade), pf::Value::dictionary({{DuzurazNotificationUserInfoRequired, true}}));
    }
    void upgradeCustomerBoundCookiesToDoubleBound() override {
        record("upgrade");
        pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
        facade->postNotificationNameObjectUserInfo(DuzurazDidUserUpgradeNotification, pf::Ref<pf::Object>(facade),
                                                   pf::Value());
    }
    std::optional<std::string> cookieValue(const std::string& name) override {
        std::lock_guard guard(lock);
        auto found = cookies.find(name);
        return found == cookies.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    void deleteCookie(const std::string& name) override {
        record("deleteCookie " + name);
        std::lock_guard guard(lock);
        cookies.erase(name);
    }
    void deleteAllCookies() override {
        record("deleteAllCookies");
        std::lock_guard guard(lock);
        cookies.clear();
    }
    void scheduleReconfigure() override { record("scheduleReconfigure"); }
    void startPeriodicWorker(double interval) override { record("startPeriodicWorker"); }
    void cancelPeriodicWorker() override { record("cancelPeriodicWorker"); }
    int playbackState() override { return state.load(); }
    void setMediaControl(std::shared_ptr<duzuraz::mediacontrol::IMediaControl> mediaControl) override {
        record(mediaControl ? "setMediaControl" : "setMediaControl none");
    }

    void mediaDidHandleZadoError(const pf::Value& event) override {
        record("mediaDidHandleZadoError");
        std::lock_guard guard(lock);
        mediaEvents.push_back(event);
    }
    void mediaDidFailOpen(const pf::Value& event) override {
        record("mediaDidFailOpen");
        std::lock_guard guard(lock);
        mediaEvents.push_back(event);
    }
    std::optional<std::string> fetchUserId() override {
        record("fetchUserId");
        std::lock_guard guard(lock);
        return userIdAnswer;
    }
    std::optional<std::vector<std::string>> fetchPreferredLanguages() override {
        record("fetchPreferredLanguages");
        std::lock_guard guard(lock);
        return languagesAnswer;
    }
    pf::Value reportableActionId() override {
        std::lock_guard guard(lock);
        return actionId;
    }
    // What the account service and the playback manager answer.
    void script(std::optional<std::string> userId, std::optional<std::vector<std::string>> languages,
                pf::Value reportable = pf::Value::dictionary()) {
        std::lock_guard guard(lock);
        userIdAnswer = std::move(userId);
        languagesAnswer = std::move(languages);
        actionId = std::move(reportable);
    }

    // The listener events the media object handed on, in order.
    std::vector<pf::Value> mediaEventsReceived() {
        std::lock_guard guard(lock);
        return mediaEvents;
    }

    std::vector<std::string> calls() {
        std::lock_guard guard(lock);
        return recorded;
    }
    int count(const std::string& call) {
        int n = 0;
        for (const std::string& made : calls()) n += made == call;
        return n;
    }

    std::function<void()> loginRequiredAction;
    std::map<std::string, std::string> cookies;
    std::atomic<int> state{0};

private:
    void record(std::string call) {
        std::lock_guard guard(lock);
        recorded.push_back(std::move(call));
    }
    std::mutex lock;
    std::vector<std::string> recorded;
    std::vector<pf::Value> mediaEvents;
    std::optional<std::string> userIdAnswer;
    std::optional<std::vector<std::string>> languagesAnswer;
    pf::Value actionId = pf::Value::dictionary();
};

}  // namespace duzuraztest
