#pragma once

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXGlobalGestureRecognizerManager.h"

#include <string>
#include <vector>

// An application that keeps the events posted to it, and notes each user-action announcement in
// the same list, so a test sees the order of both. Installed for its lifetime.
class RecordingApplication final : public GXApplicationInterface {
public:
    RecordingApplication() {
        setShared(this);
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXUserActionNotification, nullptr, nullptr, [this](pf::Notification* n) {
                auto event = n->userInfo()[GXUserActionEventKey].objectValueAs<GXEvent>();
                log.push_back(event ? "announce " + std::to_string(event->remoteAction())
                                    : "announce none");
            });
    }
    ~RecordingApplication() override {
        pf::NotificationCenter::defaultCenter()->removeObserver(_token.get());
        setShared(nullptr);
    }

    void postEvent(pf::Ref<GXEvent> event) override {
        log.push_back("post " + std::to_string(event->remoteAction()));
        events.push_back(std::move(event));
    }
    void adjustToDisplayChange() override { ++displayChanges; }
    void performDebugAction(const std::string& action) override { debugActions.push_back(action); }
    void setWantsSpaceCharacters(bool wants) override { wantsSpaces = wants; }
    bool wantsSpaceCharacters() const override { return wantsSpaces; }
    bool findAndSelectControlWithAccessibilityTag(const std::string& phrase) override {
        lookups.push_back(phrase);
        return controlFound;
    }
    bool mainMenuIsOnTop() const override { return mainMenuOnTop; }

    std::vector<pf::Ref<GXEvent>> events;
    std::vector<std::string> log;
    std::vector<std::string> debugActions;
    int displayChanges = 0;
    bool wantsSpaces = false;
    // The phrases looked up among the controls, and whether a control is found.
    std::vector<std::string> lookups;
    bool controlFound = false;
    bool mainMenuOnTop = false;

private:
    pf::Ref<pf::Object> _token;
};
