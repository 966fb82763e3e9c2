#pragma once

#include <atomic>

// Pulls the user's watch-list settings from the service when they are due, before the server
// configuration fetches. The settings synchronisation installs it; without one the step is
// skipped. Tests install a double.
class QMKSettingsSynchronizationInterface {
public:
    virtual ~QMKSettingsSynchronizationInterface() = default;
    // Blocks the calling thread until the settings are in step (or could not be brought there).
    virtual void synchronizeSettingsFromCloudIfNeeded() = 0;

    static QMKSettingsSynchronizationInterface* shared() { return slot().load(); }
    // Not owned; null removes it.
    static void setShared(QMKSettingsSynchronizationInterface* synchronization) { slot().store(synchronization); }

private:
    static std::atomic<QMKSettingsSynchronizationInterface*>& slot() {
        static std::atomic<QMKSettingsSynchronizationInterface*> synchronization{nullptr};
        return synchronization;
    }
};
