/*
 * Answers for the box's name, model, status light, configuration report and erase, mostly by
 * reading and writing the shell's preferences domain and passing the work on to system services.
 * The name goes one way: it is stored in that domain, copied to the olvent domain, announced, and
 * then handed to lockdownd. Reading the name can start that same path, because a box without a
 * stored name is given the default one. Failures along the way are logged and the remaining steps
 * still run, except that an empty name or an unreachable lockdownd ends the rename.
 */
#include "shell/services/PFDeviceKRXAdditions.h"

#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/services/KRXDiskSpaceUtility.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/LockdownService.h"
#include "platform/services/ObliterationService.h"
#include "platform/services/TimeZoneService.h"
#include "settings/setup/KRXTimeZoneUtilityInterface.h"
#include "shell/services/KRXHIDSystemClient.h"
#include "shell/services/KRXVideoCacheManagerInterface.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>

namespace {

constexpr const char* kOlventDomain = "com.zelto.olvent";

pf::Ref<KRXPreferences> shellPreferences() { return KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain); }

// (size − free) × 100 / size, truncated; 0 for a size of 0.
int usedPercent(uint64_t size, uint64_t free) {
    if (size == 0) return 0;
    // The clamp keeps the unsigned subtraction from wrapping when more is reported free than the
    // size. With size 1000 and free 250 this gives 75; with free 1200 it gives 0 instead of a huge
    // number.
    return int(((size - std::min(free, size)) * 100) / size);
}

std::string rootFileSystemLine() {
    struct statvfs info {};
    if (statvfs("/", &info) != 0) return "*** Failed to get root file system sizes ***";
    // Both counts are in units of f_frsize. They are widened before multiplying, since 2,000,000
    // blocks of 4096 bytes already exceed 32 bits.
    uint64_t size = uint64_t(info.f_blocks) * info.f_frsize;
    // f_bavail leaves out blocks reserved for privileged processes, so those count as used in the
    // percentage.
    uint64_t free = uint64_t(info.f_bavail) * info.f_frsize;
    return pf::format("*** OS   partition size/free:%llu/%llu (%d%% used) ***\n", (unsigned long long)size,
                      (unsigned long long)free, usedPercent(size, free));
}

// Runs the operation at once on the shared client. Without a client the status-light request is
// dropped silently, neither kept for later nor logged.
template <typename Operation> void forwardToRemote(Operation operation) {
    if (auto client = KRXHIDSystemClient::sharedInstance()) operation(*client);
}

}  // namespace

PFDeviceKRXAdditions& PFDeviceKRXAdditions::currentDevice() {
    // Never deleted, so the unowned pointer that installStartupService() hands out stays valid
    // until the process ends.
    static auto* device = new PFDeviceKRXAdditions;
    return *device;
}

void PFDeviceKRXAdditions::installStartupService() { PFDeviceInterface::setShared(&currentDevice()); }

void PFDeviceKRXAdditions::setSILState_Off() { forwardToRemote([](auto& c) { c.setSILState_Off(); }); }
void PFDeviceKRXAdditions::setSILState_On() { forwardToRemote([](auto& c) { c.setSILState_On(); }); }
void PFDeviceKRXAdditions::setSILState_Starting() { forwardToRemote([](auto& c) { c.setSILState_Starting(); }); }
void PFDeviceKRXAdditions::setSILState_RejectedCommand() {
    forwardToRemote([](auto& c) { c.setSILState_RejectedCommand(); });
}
void PFDeviceKRXAdditions::setSILState_HardwareProblem() {
    forwardToRemote([](auto& c) { c.setSILState_HardwareProblem(); });
}

// This getter can write. When the stored name is missing or empty, the localized default goes
// through setHWDeviceName(), with its notifications and the lockdownd call. From then on the
// stored text is returned, even if the language changes.
std::string PFDeviceKRXAdditions::hwDeviceName() {
    if (auto stored = shellPreferences()->stringForKey("UserDeviceName"); stored && !stored->empty()) return *stored;
    std::string name = GXLocalizedString("WQUDefaultDeviceName");
    setHWDeviceName(name);
    return name;
}

void PFDeviceKRXAdditions::setHWDeviceName(const std::string& name) {
    // A box without a name cannot be found by the devices around it.
    if (name.empty()) {
        _KRXLog(3, kKRXSystemLog, "SETTING: An empty device name is refused.");
        return;
    }
    auto preferences = shellPreferences();
    // An unset preference differs from any name, so the first name set also takes this branch. An
    // equal name skips the writes and both notifications.
    if (preferences->stringForKey("UserDeviceName") != name) {
        preferences->setObjectForKey(name, "UserDeviceName");
        auto olvent = KRXPreferences::preferencesForDomain(kOlventDomain);
        olvent->setObjectForKey(name, "name");
        pf::Ref<pf::Error> error;
        // Written out before the system-wide notification, so that a process reacting to it can
        // read the new name. A failed write is logged and the notification is still posted.
        if (!olvent->synchronize(&error)) _KRXLog(3, kKRXSystemLog, "Cannot write the preferences: %@", error);
        if (!pf::SystemNotifications::postNotificationName(kPFDeviceOlventPrefsChangedNotification, &error))
            _KRXLog(3, kKRXSystemLog, "Cannot announce the receiver's name: %@", error);
        // Posted after the preference is set, so an observer that calls hwDeviceName() gets the
        // new name.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(kPFDeviceUserDeviceNameNotification,
                                                                                    nullptr, name);
    }
    // Outside the comparison above: lockdownd is given the name even when the preference already
    // held it, so a call that failed earlier is made good by setting the same name again.
    auto lockdown = pf::LockdownService::connect();
    if (!lockdown) {
        _KRXLog(3, kKRXSystemLog, "SETTING: Failed to connect to lockdownd.");
        return;
    }
    if (int result = lockdown->setDeviceName(name); result != pf::LockdownService::kSuccess)
        _KRXLog(3, kKRXSystemLog, "SETTING: Failed to set device name to %@ (%d).", name, result);
    lockdown->disconnect();
}

std::optional<std::string> PFDeviceKRXAdditions::hwMachine() {
    // Worked out once, under the language's thread-safe initialisation of statics, which lets
    // threads other than the main one call this. A failed uname() is remembered too: the result
    // then stays empty for the run.
    static const std::optional<std::string> machine = []() -> std::optional<std::string> {
        struct utsname names {};
        if (uname(&names) != 0) return std::nullopt;
        return std::string(names.machine);
    }();
    return machine;
}

std::string PFDeviceKRXAdditions::configurationInfo() {
    std::string report;
    report += pf::format("*** Current Date:%@ ***\n", stringFromDateWithSkeleton(pf::Clock::currentDate(), "yMd jm"));
    // The service may be absent; the report then shows set:0, the same as for a zone that was not
    // set.
    auto* zones = KRXTimeZoneUtilityInterface::shared();
    report += pf::format("*** Time Zone:%@ (set:%d) ***\n", pf::TimeZoneService::shared().currentTimeZone(),
                         zones && zones->isTimeZoneSet() ? 1 : 0);
    // The serial number stays out: the report goes to the log.
    report += pf::format("*** OS %@ [%@], KRX SW %@ [%@] ***\n", KRXVersionInfo::currentOSVersion(),
                         KRXVersionInfo::currentOSBuildVersion(), KRXVersionInfo::versionSoftware(),
                         KRXVersionInfo::versionSoftwareBuild().value_or(""));
    report += rootFileSystemLine();
    uint64_t size = KRXDiskSpaceUtility::mediaCapacity();
    uint64_t free = KRXDiskSpaceUtility::mediaFreeSpace();
    report += pf::format("*** data partition size/free:%llu/%llu (%d%% used) ***\n", (unsigned long long)size,
                         (unsigned long long)free, usedPercent(size, free));
    // Without a cache service both requested sizes are printed as 0 and the cache's own text block
    // is left out.
    auto* cache = KRXVideoCacheManagerInterface::shared();
    report += pf::format("*** Media main repository requested size:%llu ***\n",
                         (unsigned long long)(cache ? cache->mainRepositoryRequestedSize() : 0));
    report += pf::format("*** Media secondary repository requested size:%llu ***\n",
                         (unsigned long long)(cache ? cache->secondaryRepositoryRequestedSize() : 0));
    if (cache) report += cache->configurationInfo();
    report += pf::format("*** Slow Update Reboot Count:%d ***\n",
                         int(shellPreferences()->integerForKeyDefaultValue("SWU.SlowUpdateRebootCount", 0)));
    return report;
}

// The launch flag is cleared and written out before the erase starts; if it were still set on
// disk, the next launch could ask for the erase again. No list and an empty list mean the same
// here: nothing is preserved.
bool PFDeviceKRXAdditions::performObliteratePreservingPaths(const std::optional<std::vector<std::string>>& paths) {
    size_t count = paths ? paths->size() : 0;
    _KRXForceLog(5, "GXLog", "RESTORE: Clearing obliterate flag, starting operation (preserving %lu paths).", count);
    auto preferences = shellPreferences();
    preferences->setObjectForKey(pf::Value(), "ObliterateOnLaunch");
    pf::Ref<pf::Error> error;
    if (!KRXPreferences::synchronizeAllDomains(&error)) _KRXLog(3, kKRXSystemLog, "Cannot write the preferences: %@", error);
    // Reads the flag back for the log only; a 1 here does not stop the erase.
    _KRXForceLog(5, "GXLog", "RESTORE: Checking obliterate flag: %d",
                 preferences->boolForKeyDefaultValue("ObliterateOnLaunch", false) ? 1 : 0);
    pf::Value exclusions = pf::Value::array();
    if (paths)
        for (const auto& path : *paths) exclusions.append(path);
    int32_t result = mobile_obliterate(pf::Value::dictionary({{"ObliterationType", "ObliterateDataPartition"},
                                                              {"DisplayProgressBar", true},
                                                              {"ExclusionPaths", exclusions}}));
    if (result == 0) return true;
    // The cast prints a negative code as its 32-bit pattern, so -1 appears as 0xffffffff.
    _KRXLog(3, kKRXSystemLog, "KRXHW: mobile_obliterate returned error:0x%x", uint32_t(result));
    return false;
}
