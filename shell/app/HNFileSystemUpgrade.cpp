#include "shell/app/HNFileSystemUpgrade.h"

#include "accounts/GXAccountManager.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "photos/KRXFlickrMonitor.h"
#include "platform/base/Error.h"
#include "platform/foundation/DataProtection.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/prefs/Keychain.h"
#include "platform/services/KRXBookmarkService.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "podcasts/kvstore/KRXKeyValueBookmarkStore.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/services/PFDeviceKRXAdditions.h"
#include "system/messages/KRXMessagesDB.h"
#include "system/softwareupdate/KRXSWUNeighbours.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/textentry/GXTextEntryHistory.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr const char* kProbePath = "/var/mobile/Library/Preferences/com.zelto.dorvane.plist";
constexpr const char* kTriggerPath = "/var/mobile/triggerobliterate";
constexpr const char* kProhibitPath = "/var/mobile/prohibitobliterate";
constexpr const char* kKeychainItemsKey = "keychain-items";

// Box paths of the system's own state that an upgrade keeps.
constexpr const char* kSystemPaths[] = {
    "/Library/Preferences/SystemConfiguration/NetworkInterfaces.plist",
    "/Library/Preferences/SystemConfiguration/com.zelto.wifi.plist",
    "/Library/Preferences/SystemConfiguration/preferences.plist",
    "/Library/Preferences/SystemConfiguration/com.zelto.deviceinfo.plist",
    "/var/db/timezone/localtime",
};

HNFileSystemUpgrade& sharedUpgrade() {
    static HNFileSystemUpgrade upgrade;
    return upgrade;
}

// The erase names what it keeps by box path; the savers answer paths of this process's root.
std::string erasePathFor(const std::string& path) {
    const std::string root = pf::boxRoot();
    if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/')
        return path.substr(root.size());
    return path;
}

bool isInsideBoxRoot(const std::string& folder) {
    std::error_code failure;
    auto root = std::filesystem::canonical(pf::boxRoot(), failure);
    if (failure) return false;
    auto resolved = std::filesystem::canonical(folder, failure);
    if (failure) return false;
    auto relative = resolved.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

// The files and why each was dropped, in the order they were offered.
class KeptPaths {
public:
    // One file offered on its own: a regular file or a link (kept as a link) of at most 102400
    // bytes. Returns whether the path names a folder, which the caller may walk.
    bool offer(const std::string& path, bool exemptFromFilters = false) {
        if (!_seen.insert(path).second) return false;
        pf::Ref<pf::Error> error;
        auto attributes = pf::attributesOfItem(path, &error);
        if (!attributes) {
            if (!pf::isNoSuchFileError(error.get()))
                _KRXLog(3, kKRXSystemLog, "ERROR: Failed to stat %@ [%@]", path, error);
            return false;
        }
        if (exemptFromFilters) {
            _kept.push_back(path);
            return false;
        }
        if (!attributes->isRegularFile && !attributes->isSymbolicLink) {
            _KRXLog(3, kKRXSystemLog, "ERROR: Skipping non-file item: %@", path);
            return attributes->isDirectory;
        }
        if (attributes->isRegularFile && attributes->size > HNFileSystemUpgrade::kMaxSingleFileBytes) {
            _KRXLog(3, kKRXSystemLog, "ERROR: Skipping oversized file: %@ (%llu bytes)", path,
                    (unsigned long long)attributes->size);
            return false;
        }
        _kept.push_back(path);
        return false;
    }

    // A saver's folder: its regular files (no link followed, nothing outside the box root), all of
    // them together within the saver's allowance.
    void walk(const std::string& folder, uint64_t& allowance) {
        if (!isInsideBoxRoot(folder)) {
            _KRXLog(3, kKRXSystemLog, "ERROR: Skipping non-file item: %@", folder);
            return;
        }
        std::error_code failure;
        std::filesystem::recursive_directory_iterator entries(folder, failure), end;
        if (failure) {
            _KRXLog(3, kKRXSystemLog, "ERROR: Failed to stat %@ [%@]", folder, failure.message());
            return;
        }
        std::vector<std::filesystem::path> files;
        for (; entries != end; entries.increment(failure)) {
            if (failure) break;
            files.push_back(entries->path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::string path = file.string();
            auto status = std::filesystem::symlink_status(file, failure);
            if (failure || std::filesystem::is_directory(status)) continue;
            if (!_seen.insert(path).second) continue;
            if (!std::filesystem::is_regular_file(status)) {
                _KRXLog(3, kKRXSystemLog, "ERROR: Skipping non-file item: %@", path);
                continue;
            }
            uint64_t size = std::filesystem::file_size(file, failure);
            if (failure) continue;
            if (size > allowance) {
                _KRXLog(3, kKRXSystemLog, "ERROR: Skipping oversized file: %@ (%llu bytes)", path,
                        (unsigned long long)size);
                continue;
            }
            allowance -= size;
            _kept.push_back(path);
        }
    }

    const std::vector<std::string>& kept() const { return _kept; }

private:
    std::set<std::string> _seen;
    std::vector<std::string> _kept;
};

}  // namespace

void HNFileSystemUpgrade::installStartupService() { HNFileSystemUpgradeInterface::setShared(&sharedUpgrade()); }

std::string HNFileSystemUpgrade::preservedDataPath() { return ourApplicationSupportPath() + "/preserved.plist"; }

bool HNFileSystemUpgrade::_runningAnInternalBuild() {
    if (_internalBuild) return *_internalBuild;
    return KRXSettingsFacade::sharedInstance()->runningAnInternalBuild();
}

std::vector<KRXSettingsSaver*> HNFileSystemUpgrade::_standardSavers() {
    std::vector<KRXSettingsSaver*> savers{GXTextEntryHistory::sharedInstance().get(),
                                          GXAccountManager::sharedInstance().get(),
                                          KRXSettingsFacade::sharedInstance().get(),
                                          KRXMerchantCoordinator::sharedInstance().get()};
    if (auto* flickr = KRXFlickrMonitor::sharedInstance()) savers.push_back(flickr);
    if (auto store = KRXKeyValueStore::defaultStore()) savers.push_back(store.get());
    // The syncing store, which holds the bookmarks and the shows' watched marks.
    if (auto bookmarks = pf::dynamicCast<KRXKeyValueBookmarkStore>(KRXBookmarkService::sharedInstance()->store()))
        savers.push_back(bookmarks->keyValueStore().get());
    savers.push_back(KRXMessagesDB::sharedDB().get());
    return savers;
}

std::vector<std::string> HNFileSystemUpgrade::pathsToKeep() {
    KeptPaths paths;
    paths.offer(preservedDataPath());
    for (KRXSettingsSaver* saver : _savers ? _savers() : _standardSavers()) {
        std::set<std::string> offered;
        saver->addPathsToSaveTo(offered);
        uint64_t allowance = kMaxSaverFolderBytes;
        for (const auto& path : offered)
            if (paths.offer(path)) paths.walk(path, allowance);
    }
    const std::string home = pf::boxPath("/var/mobile");
    const std::string support = ourApplicationSupportPath();
    const std::string preferences = preferencesPath();
    for (const std::string& path :
         {home + "/Library/Cookies/Cookies.binarycookies", support + "/YTURLDict.plist",
          preferences + "/com.zelto.youtubeframework.plist", preferences + "/com.zelto.locationd.plist",
          preferences + "/com.zelto.accountsettings.plist", home + "/Library/Accounts/Accounts3.sqlite"})
        paths.offer(path);
    for (const char* path : kSystemPaths) paths.offer(pf::boxPath(path));
    // The keychain crosses the erase as it is stored: encrypted, with its key.
    auto keychain = pf::Keychain::sharedInstance();
    paths.offer(keychain->path(), true);
    paths.offer(keychain->keyPath(), true);

    std::vector<std::string> kept;
    for (const auto& path : paths.kept()) kept.push_back(erasePathFor(path));
    return kept;
}

void HNFileSystemUpgrade::checkForFileSystemUpgrade() {
    if (pf::fileExists(preservedDataPath())) {
        _KRXLog(3, kKRXSystemLog, "ERROR: Restore file still present when not expected - not upgrading.");
        return;
    }
    // The probe is only read: asking for the version never makes the preference file.
    std::optional<int> version;
    const std::string probe = pf::boxPath(kProbePath);
    int fd = probe.empty() ? -1 : ::open(probe.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        version = pf::dataProtectionVersion(fd);
        ::close(fd);
    }
    if (!version) {
        _KRXLog(3, kKRXSystemLog, "ERROR: Failed to determine file system version - not upgrading.");
        return;
    }
    bool internal = _runningAnInternalBuild();
    bool trigger = internal && pf::fileExists(pf::boxPath(kTriggerPath));
    bool prohibit = internal && pf::fileExists(pf::boxPath(kProhibitPath));
    if (*version >= pf::kPFCurrentDataProtectionVersion && !trigger) return;

    _KRXLog(3, kKRXSystemLog, "Upgrading data partition file system...");
    _preserveDataBeforeFileSystemUpgrade();
    std::vector<std::string> kept = pathsToKeep();
    if (prohibit) {
        _KRXLog(3, kKRXSystemLog, "DEBUG: Skipping fsupgrade obliterate.");
        return;
    }
    if (PFDeviceKRXAdditions::currentDevice().performObliteratePreservingPaths(kept))
        _showEraseWaitScreen();
    else
        _KRXLog(3, kKRXSystemLog, "ERROR: Upgrade obliterate call failed.");
}

void HNFileSystemUpgrade::_preserveDataBeforeFileSystemUpgrade() {
    _KRXLog(3, kKRXSystemLog, "Preparing to preserve data before file system upgrade...");
    pf::Ref<pf::Error> error;
    auto data = pf::dataWithPropertyList(pf::Value::dictionary(), pf::PropertyListFormat::Binary, &error);
    if (!data) {
        _KRXLog(3, kKRXSystemLog, "ERROR: Failed to preserve data before file system upgrade [%@]", error);
        return;
    }
    const std::string path = preservedDataPath();
    if (!pf::createDirectory(path.substr(0, path.rfind('/')), true, &error) ||
        !pf::writeFileAtomically(path, *data, &error, 0600)) {
        _KRXLog(3, kKRXSystemLog, "ERROR: Failed to write preserved data file [%@]", error);
        return;
    }
    _KRXLog(3, kKRXSystemLog, "Preserved data before file system upgrade.");
}

bool HNFileSystemUpgrade::performRestoreAfterFileSystemUpgradeIfNeeded() {
    if (!pf::fileExists(preservedDataPath())) return false;
    _restorePreservedDataAfterFileSystemUpgrade();
    return true;
}

void HNFileSystemUpgrade::_restorePreservedDataAfterFileSystemUpgrade() {
    _KRXLog(3, kKRXSystemLog, "Preparing to restore data after file system upgrade...");
    const std::string path = preservedDataPath();
    pf::Ref<pf::Error> error;
    if (auto data = pf::readFile(path, &error); !data) {
        _KRXLog(3, kKRXSystemLog, "ERROR: Failed to read preserved data file [%@]", error);
    } else if (pf::Value preserved = pf::propertyListWithData(*data, &error); !preserved.isDictionary()) {
        if (!error) error = pf::Error::posix(EINVAL, path);
        _KRXLog(3, kKRXSystemLog, "ERROR: Failed to deserialize preserved data [%@]", error);
    } else {
        // A file of an older release may still carry keychain items: they go back in.
        if (preserved.containsKey(kKeychainItemsKey)) {
            const pf::Value& items = preserved[kKeychainItemsKey];
            if (!items.isArray()) {
                _KRXLog(3, kKRXSystemLog, "ERROR: Preserved keychain items has unexpected format - skipped.");
            } else {
                auto keychain = pf::Keychain::sharedInstance();
                for (const auto& entry : items.arrayValue()) {
                    pf::Value copy = entry;
                    if (copy.isDictionary()) {
                        copy.removeObjectForKey(pf::kPFKeychainCreationDateKey);
                        copy.removeObjectForKey(pf::kPFKeychainModificationDateKey);
                    }
                    if (auto item = pf::Keychain::itemFromDictionary(copy)) (void)keychain->addItem(*item);
                }
            }
        }
        _KRXLog(3, kKRXSystemLog, "Restored data after file system upgrade.");
    }
    pf::Ref<pf::Error> removal;
    if (!pf::removeItem(path, &removal))
        _KRXLog(3, kKRXSystemLog, "ERROR: Failed to clear preserved data file [%@]", removal);
    pf::Ref<pf::Error> sync;
    if (!KRXPreferences::synchronizeAllDomains(&sync))
        _KRXLog(3, kKRXSystemLog, "Cannot write the preferences: %@", sync);
}

bool HNFileSystemUpgrade::performObliterationIfNeeded() {
    bool requested = sharedDorvanePreferences()->boolForKeyDefaultValue("ObliterateOnLaunch", false);
    _KRXForceLog(5, "GXLog", "RESTORE: Checking obliterate on boot flag: %d", requested ? 1 : 0);
    if (!requested) return false;
    std::optional<std::vector<std::string>> kept;
    std::string lastRestore;
    if (auto* diagnostics = KRXSWUDiagnosticMonitorInterface::shared()) lastRestore = diagnostics->lastRestoreFilePath();
    if (lastRestore.empty() || !pf::fileExists(lastRestore))
        _KRXLog(3, kKRXSystemLog, "RESTORE: ERROR: Expected last restore file missing.");
    else
        kept = std::vector<std::string>{erasePathFor(lastRestore)};
    _KRXForceLog(5, "GXLog", "RESTORE: Performing obliterate on boot preserving %@.",
                 kept ? "(" + kept->front() + ")" : std::string("(none)"));
    bool started = PFDeviceKRXAdditions::currentDevice().performObliteratePreservingPaths(kept);
    if (started)
        _showEraseWaitScreen();
    else
        _KRXForceLog(5, "GXLog", "RESTORE: obliterate call failed.");
    return started;
}

// Nothing but an empty wait screen until the erase takes the box over.
void HNFileSystemUpgrade::_showEraseWaitScreen() {
    auto manager = GXApplicationStackManager::sharedInstance();
    manager->stack()->replaceAllControllersWithController(
        GXController::controllerWithContentControl(pf::make<GXWaitSpinnerControl>()));
    manager->show();
}
