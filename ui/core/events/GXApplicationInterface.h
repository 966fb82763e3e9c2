#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <string>

class GXEvent;

// Posted on the main thread when the box runs short of memory; caches drop what they can rebuild.
inline constexpr const char* GXMemoryPressureNotification = "GXMemoryPressureNotification";

// What the UI framework asks of the application object. The application implements it and
// installs itself with setShared() when it starts; the framework, which sits below the shell,
// only sees this interface.
class GXApplicationInterface {
public:
    virtual ~GXApplicationInterface() = default;

    // Appends the event to the application's event queue; callable from any thread.
    virtual void postEvent(pf::Ref<GXEvent> event) = 0;
    // Drops the events waiting in the queue (input meant for what the screen showed before).
    virtual void discardPendingEvents() {}
    // Re-fits the window to the display after a mode change.
    virtual void adjustToDisplayChange() = 0;
    // A debug key command's operation ("_dumpControlGeometry:" …), sent along the responder chain.
    virtual void performDebugAction(const std::string& action) { (void)action; }
    // The event being dispatched (alive while it is), or null.
    virtual GXEvent* currentEvent() const { return nullptr; }
    // Keeps the Play/Pause button away from the background audio player while any client asks
    // for it (a screen that uses the button itself); the application delegate keeps the clients.
    virtual void registerIgnorePlayPauseForClient(bool ignore, const std::string& client) {}
    virtual void unregisterIgnorePlayPauseForClient(const std::string& client) {}
    // Whether a space typed on a hardware keyboard arrives as a character (a text editor has the
    // focus) rather than as the Play/Pause button.
    virtual bool wantsSpaceCharacters() const { return false; }
    virtual void setWantsSpaceCharacters(bool wants) { (void)wants; }
    // Focuses the control whose accessible name the phrase's blank-separated words give, the one
    // nearest the focus; whether one was found and took the focus.
    virtual bool findAndSelectControlWithAccessibilityTag(const std::string& phrase) {
        (void)phrase;
        return false;
    }
    // Whether the main menu is the screen on top of the controller stack.
    virtual bool mainMenuIsOnTop() const { return false; }
    // Goes on with the launch that first-run set-up held back: the main menu and what follows.
    virtual void completeNormalApplicationDidFinishLaunching() {}
    // Drops every remote event from now on, until unblockEvents(), which first empties the queue
    // (the box waking: the key that woke it does nothing else).
    virtual void blockEvents() {}
    virtual void unblockEvents() {}
    // Sends the usage statistics gathered so far now, instead of at the next periodic report.
    virtual void submitAggregateReportingNow() {}

    static GXApplicationInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXApplicationInterface* application) {
        sharedSlot().store(application, std::memory_order_release);
    }

private:
    static std::atomic<GXApplicationInterface*>& sharedSlot() {
        static std::atomic<GXApplicationInterface*> slot{nullptr};
        return slot;
    }
};
