#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "settings/GXProfileManagerInterface.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace pf {
class Notification;
class SystemNotifications;
}

// Posted on the main thread when the installed profiles changed, and when a profile was queued
// for installation (both translated from the profile service's system-wide notifications).
inline constexpr const char* GXProfileListChangedNotification = "GXProfileListChangedNotification";
inline constexpr const char* GXProfileQueuedNotification = "GXProfileQueuedNotification";

// The shell's watcher of configuration profiles for the life of the process: it counts the
// installed ones, finds one by UUID, installs what the service queues (only on a supervised box;
// elsewhere queued profiles wait for the profile screens) and refreshes the managed Wi-Fi networks
// whenever the list changes. Main thread, but for the count.
class GXProfileManager final : public pf::Object, public GXProfileManagerInterface {
public:
    static GXProfileManager* sharedInstance();
    // Installs the shared instance behind GXProfileManagerInterface, whose start-up step starts it.
    static void installStartupService();

    void startWatchingForConfigurationChanges() override;
    size_t installedProfileCount() override { return _installedProfileCount.load(); }
    void setInstalledProfileCount(uint32_t count) { _installedProfileCount.store(count); }
    bool hasProfileWithUUID(const std::string& uuid) override { return profileWithUUID(uuid).has_value(); }
    // None while the count is 0, without asking the service.
    std::optional<KRXConfigurationProfileService::Profile> profileWithUUID(const std::string& uuid);
    // The profile service's observer callback.
    void profileConnectionDidReceiveProfileListChangedNotification();

    // Forgets the watching (tests).
    void resetForTesting();

private:
    ~GXProfileManager() override;
    void _profileListChanged(pf::Notification* notification);
    void _profileQueued(pf::Notification* notification);

    std::atomic<uint32_t> _installedProfileCount{0};
    bool _watching = false;
    pf::Ref<pf::SystemNotifications> _serviceConnection;
    int _serviceToken = 0;
    pf::Ref<pf::Object> _listObserver;
    pf::Ref<pf::Object> _queueObserver;
};
