/*
 * Helpers for the shell service tests: a recorder of posted notifications, a look at the status
 * alert on screen, and a run of the main loop. The recorder observes from construction to
 * destruction, so it has to be created before the action whose posts it should catch.
 */
#pragma once

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "ui/controllers/GXPopPanelControl.h"
#include "ui/controllers/GXPopUpManager.h"
#include "ui/controls/GXStatusAlertControl.h"

#include <string>
#include <vector>

namespace vtest {

// Every notification of the given names posted on the default centre while it lives.
class PostedNotifications {
public:
    explicit PostedNotifications(std::vector<std::string> names) {
        for (auto& name : names) {
            // The block keeps a pointer to this recorder, so the object must stay in place for as
            // long as it observes.
            _tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* notification) {
                    _posted.push_back({notification->name(), notification->object(), notification->userInfo()});
                }));
        }
    }
    ~PostedNotifications() {
        for (auto& token : _tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    }

    struct Posted {
        std::string name;
        // A plain pointer for comparing identity; it does not keep the object alive.
        const pf::Object* object;
        pf::Value userInfo;
    };
    const std::vector<Posted>& posted() const { return _posted; }
    std::vector<std::string> names() const {
        std::vector<std::string> names;
        for (auto& p : _posted) names.push_back(p.name);
        return names;
    }
    size_t count(const std::string& name) const {
        size_t n = 0;
        for (auto& p : _posted) n += p.name == name;
        return n;
    }
    // Forgets what was recorded but goes on observing, so one recorder can serve several cases in
    // turn.
    void clear() { _posted.clear(); }

private:
    std::vector<pf::Ref<pf::Object>> _tokens;
    std::vector<Posted> _posted;
};

// The type of the status alert the pop-up manager shows, -1 for none.
inline int32_t shownStatusAlertType() {
    // Having no panel and having a panel without a status alert both answer -1. If there were
    // several alerts, the first subview found would decide.
    auto* panel = GXPopUpManager::sharedInstance()->panel();
    if (!panel) return -1;
    for (auto& view : panel->subviews())
        if (auto* alert = dynamic_cast<GXStatusAlertControl*>(view.get())) return alert->type();
    return -1;
}

// Runs what the main loop has queued.
inline void drainMainLoop() { pf::RunLoop::main()->runInMode(pf::kRunLoopDefaultMode, 0, false); }

}  // namespace vtest
