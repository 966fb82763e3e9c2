#pragma once

#include "merchants/KRXInstallableResourcesInterface.h"
#include "channels/script/KRXResourceArchive.h"
#include "platform/base/Date.h"
#include "platform/base/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class KRXMerchantCoordinator;

namespace pf {
class DispatchQueue;
class Notification;
class Timer;
}  // namespace pf

inline constexpr const char* kKRXFeedParserLog = "FEED_PARSER";
inline constexpr const char* KRXInstallableResourceSaveDirtyResourcesNotification =
    "InstallableResourceManager_SaveDirtyResourcesNotification";
// A version that is never taken as already installed.
inline constexpr const char* kKRXAlwaysReloadResourceVersion = "__ALWAYS_RELOAD_RESOURCE_VERSION__";

// One installed resource: its folder and the record file inside it.
class InstallableResourceRecord final : public pf::Object {
public:
    static constexpr const char* kRecordFileName = "com.zelto.resource-info.plist";

    // The record the folder's record file describes, or null.
    static pf::Ref<InstallableResourceRecord> resourceRecordFromResourcePath(const std::string& path);
    // Null unless the folder can be listed.
    static pf::Ref<InstallableResourceRecord> resourceRecordFromResourcePathWithVersionWithLastAccessed(
        const std::string& path, const std::string& version, pf::Date lastAccessed);

    const std::string& name() const { return _name; }
    const std::string& version() const { return _version; }
    const std::string& path() const { return _path; }
    // The merchant folder's name, the second-to-last component of the path.
    const std::string& merchantFolder() const { return _merchantFolder; }
    pf::Date lastAccessed() const;
    void setLastAccessed(pf::Date date);
    uint64_t totalBytes() const { return _totalBytes; }

    // Writes the record file (binary, atomically) with the current time as the last access.
    bool save();
    bool remove();

    InstallableResourceRecord(std::string path, std::string version, pf::Date lastAccessed, uint64_t totalBytes);

private:
    ~InstallableResourceRecord() override = default;
    std::string _name;
    std::string _version;
    std::string _path;
    std::string _merchantFolder;
    mutable std::mutex _lock;
    pf::Date _lastAccessed;
    uint64_t _totalBytes;
};

// Downloads a channel's resource archives (gzip-compressed tar over verified https), unpacks each
// into a folder per merchant and resource, and keeps all of them within 10 MiB by dropping the
// least recently used. Installs run one at a time on a queue of the manager's own.
class KRXInstallableResourceManager final : public pf::Object, public KRXInstallableResourcesInterface {
public:
    static constexpr uint64_t kMaximumBytes = kKRXResourceArchiveMaximumBytes;
    static constexpr size_t kMaximumEntries = kKRXResourceArchiveMaximumEntries;
    static constexpr const char* kWorkingFolderName = "com.zelto.InstallableResourceManager-tmp";

    // "MerchantResources" in the cache folder; null when that folder cannot be used.
    static pf::Ref<KRXInstallableResourceManager> sharedInstance();
    // Null for an empty path or one that cannot be a folder. Records are built from what is there;
    // the folders of merchants the box no longer has (or has disabled) go once the shared
    // coordinator has loaded its merchants, not before: until then it knows only some.
    static pf::Ref<KRXInstallableResourceManager> initWithPath(const std::string& path);
    // Whether a merchant folder's name belongs to an enabled merchant.
    using FolderOwnership = std::function<bool(const std::string& folderName)>;
    // The same, with the folders `owned` does not claim removed at once.
    static pf::Ref<KRXInstallableResourceManager> initWithPathFolderOwnership(const std::string& path,
                                                                              FolderOwnership owned);
    // A PEM file trusted beside the system's for downloads (test servers).
    static void setExtraTrustAnchorFile(std::string path);

    using Completion = std::function<void(bool installed, bool changed)>;
    // The completion runs once, on the calling queue (the main queue when called outside one);
    // with a missing argument at once, (NO, NO), before the call returns. `sha256` is the archive's
    // lower-case hex digest when the channel publishes one.
    void installResourceNamedVersionURLMerchant(const std::optional<std::string>& name,
                                                const std::optional<std::string>& version,
                                                const std::optional<std::string>& url,
                                                const std::optional<std::string>& merchantIdentifier,
                                                Completion completion,
                                                std::optional<std::string> sha256 = std::nullopt);

    // The folders of the merchant's resources, in install order.
    std::vector<std::string> resourcePathsForMerchant(const std::string& merchantIdentifier) const;
    std::optional<std::string> resourcePathForMerchantNamed(const std::string& merchantIdentifier,
                                                            const std::string& name) const;
    std::vector<pf::Ref<InstallableResourceRecord>> resources() const;
    const std::string& basePath() const { return _basePath; }

    std::optional<pf::Value> feedResourceNamedForMerchant(const std::string& name,
                                                          const std::string& merchantIdentifier) override;
    void installResourceNamedVersionURLMerchantCompletionHandler(
        const std::string& name, const std::string& version, const std::string& url,
        const std::string& merchantIdentifier, std::function<void(bool, bool)> completion) override;

    // Runs on the queue: writes every touched record.
    void saveDirtyResources();
    // Waits for the queued installs and saves (tests).
    void waitUntilIdle();

    explicit KRXInstallableResourceManager(std::string path);

private:
    ~KRXInstallableResourceManager() override;
    bool setUp();
    void buildRecords();
    // Removes every merchant folder `owned` does not claim (all with none), with its records.
    void removeFoldersNotOwned(const FolderOwnership& owned);
    void merchantsLoaded(pf::Notification* notification);
    void decideOwnershipOver(const pf::Ref<KRXMerchantCoordinator>& coordinator);
    void install(const std::string& name, const std::string& version, const std::string& url,
                 const std::string& merchantIdentifier, const std::optional<std::string>& sha256,
                 bool* installed, bool* changed);
    std::optional<std::string> download(const std::string& url, const std::string& archivePath);
    pf::Ref<InstallableResourceRecord> installDownloadedTarball(const std::string& archive,
                                                                const std::string& destination,
                                                                const std::string& version);
    pf::Ref<InstallableResourceRecord> recordForNameMerchantFolder(const std::string& name,
                                                                   const std::string& folder) const;
    void setResources(std::vector<pf::Ref<InstallableResourceRecord>> resources);
    void saveNotification(pf::Notification* notification);

    const std::string _basePath;
    pf::Ref<pf::DispatchQueue> _queue;
    mutable std::mutex _resourcesLock;
    std::shared_ptr<const std::vector<pf::Ref<InstallableResourceRecord>>> _resources;
    std::vector<pf::Ref<InstallableResourceRecord>> _dirtyHeld;  // queue only
    bool _ownershipDecided = false;                               // queue only
};
