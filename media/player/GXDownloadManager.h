#pragma once

#include "media/player/GXDownloadTestManagerInterface.h"
#include "platform/base/Object.h"
#include "ui/core/foundation/GXDownloadManagerInterface.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class GXDownload;
class GXMediaType;
namespace pf {
class Notification;
class Value;
}  // namespace pf

// Posted by a manager (object: the manager; user info {GXDownloadObjectKey: the download})
// around each change of its list.
inline constexpr const char* GXDownloadWillBeAddedNotification = "GXDownloadWillBeAddedNotification";
inline constexpr const char* GXDownloadWasAddedNotification = "GXDownloadWasAddedNotification";
inline constexpr const char* GXDownloadWillBeRemovedNotification = "GXDownloadWillBeRemovedNotification";
inline constexpr const char* GXDownloadWasRemovedNotification = "GXDownloadWasRemovedNotification";
inline constexpr const char* GXDownloadObjectKey = "GXDownloadObjectKey";

// A download manager and the registry of them. An instance keeps an ordered list of downloads
// (first is next) and offers a title of its list once it becomes playable; the class finds the
// manager of a media type and the network speed-test manager, and words download states and the
// time until a download can play for rows and item details. The registry, each list and each
// record of offered titles have their own lock: downloads and screens call from any thread.
// Notifications are posted on the caller's thread; the playable alert on the main thread.
class GXDownloadManager : public pf::Object, public GXDownloadManagerInterface {
public:
    GXDownloadManager();

    // The process's registry as the framework sees it (GXDownloadManagerInterface::shared()),
    // made once.
    static void installShared();

    // The registry.
    static void registerDownloadManagerForMediaType(const pf::Ref<GXDownloadManager>& manager,
                                                    const pf::Ref<GXMediaType>& type);
    static void removeDownloadManagerForMediaType(const pf::Ref<GXMediaType>& type);
    static pf::Ref<GXDownloadManager> downloadManagerForMediaType(const pf::Ref<GXMediaType>& type);
    // The speed-test manager is a download manager (its downloads count among all) that also
    // runs the test; one that does not is not taken.
    static void registerDownloadTestManager(const pf::Ref<GXDownloadManager>& manager);
    static pf::IRef<GXDownloadTestManagerInterface> downloadTestManager();
    // The downloads of every registered manager, the speed-test manager's among them, manager by
    // manager.
    static std::vector<pf::IRef<GXDownload>> allDownloads();
    // What makes the store's network download test; registerLumoraDownloadTestManager registers
    // what it makes. Null takes it away.
    using DownloadTestManagerMaker = std::function<pf::Ref<GXDownloadManager>()>;
    static void setLumoraDownloadTestManagerMaker(DownloadTestManagerMaker maker);
    // Tests: no managers registered and no maker.
    static void _resetRegistryForTesting();

    // Texts: framework-localized, none (nullopt) for a state without one.
    static std::optional<std::string> displayStringForDownloadStateContext(int32_t state, int32_t context);
    static std::optional<std::string> shortDisplayStringForDownloadState(int32_t state);
    static std::optional<std::string> shortDisplayStringForDownloadStateWithPercentageForItem(const GXDownload& item);
    // The whole percentage of a download's bytes, 0 while its size is unknown.
    static int32_t percentageForItem(const GXDownload& item);
    // The key of the time-until-playable text and the number its format takes (none for the
    // texts without one); nullopt for a download that is not downloading or has no estimate.
    struct PlayableTimeText {
        std::string key;
        std::optional<int64_t> count;
        bool operator==(const PlayableTimeText&) const = default;
    };
    static std::optional<PlayableTimeText> estimatedTimeUntilPlayableTextForItem(const GXDownload& item);

    // GXDownloadManagerInterface: answered from the registry, whichever manager is asked. Empty
    // texts where the class answers none.
    bool downloadsInProgress() override;
    void registerLumoraDownloadTestManager() override;
    std::string displayStringForDownloadStateWithPercentageForItem(const GXDownload& item) override;
    std::string displayStringForDownloadEstimatedTimeUntilPlayableForItem(const GXDownload& item) override;

    // The list.
    void addDownload(const pf::IRef<GXDownload>& download);
    void removeDownload(const pf::IRef<GXDownload>& download);
    // The flag is for managers whose downloads have files; this one only removes.
    virtual void deleteDownloadFromLumoraQueueRemoveFromDisk(const pf::IRef<GXDownload>& download, bool removeFromDisk);
    std::vector<pf::IRef<GXDownload>> downloads() const;
    void prioritizeDownload(const pf::IRef<GXDownload>& download);
    std::vector<pf::IRef<GXDownload>> downloadsWithQualifiedState(int32_t state) const;
    void pauseCurrentDownloads();

    // Whether the title's playable alert was shown since its download was added.
    bool playableAlertShownForAssetID(const std::string& assetID) const;

protected:
    ~GXDownloadManager() override;

private:
    void _postListNotification(const char* name, const pf::IRef<GXDownload>& download);
    void _assetPlayable(pf::Notification* notification);

    mutable std::mutex _downloadsLock;
    std::vector<pf::IRef<GXDownload>> _downloads;
    mutable std::mutex _playableNotificationsLock;
    std::vector<std::string> _playableNotifications;
};
