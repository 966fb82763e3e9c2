#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

// The watch-list service's settings as the TV channel's settings page uses them: its private
// mode, clearing the account's play history, and a fetch of the settings from the service. The
// watch-list client sits beside the settings, so the program installs its store with setShared()
// at start-up; tests install a double. While none is installed the page's watch-list rows stay
// dimmed and do nothing.
class SettingsWatchListSettingsInterface {
public:
    virtual ~SettingsWatchListSettingsInterface() = default;

    // Updates the local settings from the service; called off the main thread, and the
    // completion, told whether the fetch succeeded, may come on any thread, exactly once.
    virtual void synchronize(std::function<void(bool succeeded)> completion) = 0;
    virtual bool privateModeEnabled() = 0;
    virtual void setPrivateModeEnabled(bool enabled) = 0;
    // Deletes the account's whole play history on the service.
    virtual void deleteAllHistory() = 0;
    // Calls the block (on any thread) whenever the settings change, until removed with the
    // answered number.
    virtual uint64_t addChangeObserver(std::function<void()> block) = 0;
    virtual void removeChangeObserver(uint64_t observer) = 0;

    // Not owned.
    static SettingsWatchListSettingsInterface* shared() { return slot().load(std::memory_order_acquire); }
    static void setShared(SettingsWatchListSettingsInterface* settings) {
        slot().store(settings, std::memory_order_release);
    }

private:
    static std::atomic<SettingsWatchListSettingsInterface*>& slot() {
        static std::atomic<SettingsWatchListSettingsInterface*> shared{nullptr};
        return shared;
    }
};
