#include "media/player/GXDownloadManager.h"

#include "media/model/GXDownload.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaType.h"
#include "media/playback-ui/GXDownloadPlayableAlertControl.h"
#include "platform/base/Format.h"
#include "platform/base/Value.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr const char* kDownloadTestManagerKey = "downloadSpeedTestManager";

// The class registry: managers by media type string, and the speed-test manager.
struct Registry {
    std::mutex lock;
    std::map<std::string, pf::Ref<GXDownloadManager>> managers;
    GXDownloadManager::DownloadTestManagerMaker maker;
};
Registry& registry() {
    // Never destroyed: downloads may still ask from other threads while the program exits.
    static Registry* shared = new Registry;
    return *shared;
}

struct StateKeys {
    const char* display;
    const char* shortDisplay;
};
std::optional<StateKeys> keysForState(int32_t state) {
    switch (state) {
    case 0:
    case 1: return StateKeys{"DownloadStatePending", "ShortDownloadStatePending"};
    case 2: return StateKeys{"DownloadStateDownloading", "ShortDownloadStateDownloading"};
    case 3:
    case 4: return StateKeys{"DownloadStateFinishing", "ShortDownloadStateFinishing"};
    case kGXDownloadStateComplete: return StateKeys{"DownloadStateDone", "ShortDownloadStateDone"};
    case kGXDownloadStateFailed: return StateKeys{"DownloadStateError", "ShortDownloadStateError"};
    default: return std::nullopt;
    }
}

std::string downloadingWithPercent(const GXDownload& item) {
    return pf::format(GXLocalizedString("DownloadStateDownloadingWithPercent"),
                      int64_t(GXDownloadManager::percentageForItem(item)));
}

// The registry's key of a media type, or none for no type.
std::optional<std::string> keyForType(const pf::Ref<GXMediaType>& type) {
    if (!type) return std::nullopt;
    return type->typeString();
}

const pf::Object* objectOf(const pf::IRef<GXDownload>& download) { return download.object().get(); }

GXMediaAsset* assetOf(const pf::IRef<GXDownload>& download) {
    return dynamic_cast<GXMediaAsset*>(download.object().get());
}

}  // namespace

GXDownloadManager::GXDownloadManager() {
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXDownloadManager::_assetPlayable, GXMediaAssetBecamePlayableNotification, nullptr);
}

GXDownloadManager::~GXDownloadManager() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void GXDownloadManager::installShared() {
    // Lives until exit and is never taken down: the framework may ask it until the very end.
    static GXDownloadManager* shared = pf::make<GXDownloadManager>().leakRef();
    setShared(shared);
}

// The registry.

void GXDownloadManager::registerDownloadManagerForMediaType(const pf::Ref<GXDownloadManager>& manager,
                                                            const pf::Ref<GXMediaType>& type) {
    auto key = keyForType(type);
    if (!manager || !key) return;
    std::lock_guard guard(registry().lock);
    registry().managers[*key] = manager;
}

void GXDownloadManager::removeDownloadManagerForMediaType(const pf::Ref<GXMediaType>& type) {
    auto key = keyForType(type);
    if (!key) return;
    std::lock_guard guard(registry().lock);
    registry().managers.erase(*key);
}

pf::Ref<GXDownloadManager> GXDownloadManager::downloadManagerForMediaType(const pf::Ref<GXMediaType>& type) {
    auto key = keyForType(type);
    if (!key) return nullptr;
    std::lock_guard guard(registry().lock);
    auto it = registry().managers.find(*key);
    return it == registry().managers.end() ? nullptr : it->second;
}

void GXDownloadManager::registerDownloadTestManager(const pf::Ref<GXDownloadManager>& manager) {
    if (!manager || !dynamic_cast<GXDownloadTestManagerInterface*>(manager.get())) return;
    std::lock_guard guard(registry().lock);
    registry().managers[kDownloadTestManagerKey] = manager;
}

pf::IRef<GXDownloadTestManagerInterface> GXDownloadManager::downloadTestManager() {
    pf::Ref<GXDownloadManager> manager;
    {
        std::lock_guard guard(registry().lock);
        auto it = registry().managers.find(kDownloadTestManagerKey);
        if (it == registry().managers.end()) return nullptr;
        manager = it->second;
    }
    auto* test = dynamic_cast<GXDownloadTestManagerInterface*>(manager.get());
    return pf::IRef<GXDownloadTestManagerInterface>(pf::Ref<pf::Object>(manager), test);
}

std::vector<pf::IRef<GXDownload>> GXDownloadManager::allDownloads() {
    std::vector<pf::Ref<GXDownloadManager>> managers;
    {
        std::lock_guard guard(registry().lock);
        for (const auto& [key, manager] : registry().managers) managers.push_back(manager);
    }
    std::vector<pf::IRef<GXDownload>> all;
    for (const auto& manager : managers) {
        auto list = manager->downloads();
        all.insert(all.end(), list.begin(), list.end());
    }
    return all;
}

void GXDownloadManager::setLumoraDownloadTestManagerMaker(DownloadTestManagerMaker maker) {
    std::lock_guard guard(registry().lock);
    registry().maker = std::move(maker);
}

void GXDownloadManager::_resetRegistryForTesting() {
    std::lock_guard guard(registry().lock);
    registry().managers.clear();
    registry().maker = nullptr;
}

bool GXDownloadManager::downloadsInProgress() {
    auto all = allDownloads();
    return std::any_of(all.begin(), all.end(),
                       [](const auto& download) { return download->downloadState() == kGXDownloadStateDownloading; });
}

void GXDownloadManager::registerLumoraDownloadTestManager() {
    DownloadTestManagerMaker maker;
    {
        std::lock_guard guard(registry().lock);
        maker = registry().maker;
    }
    pf::Ref<GXDownloadManager> manager = maker ? maker() : nullptr;
    if (!manager) {
        _KRXLog(4, kKRXSystemLog, "No network download test to register");
        return;
    }
    registerDownloadTestManager(manager);
}

// Texts.

std::optional<std::string> GXDownloadManager::displayStringForDownloadStateContext(int32_t state, int32_t context) {
    auto keys = keysForState(state);
    if (!keys) return std::nullopt;
    if (state == kGXDownloadStateFailed && context == kGXDownloadStateContextDiskFull)
        return GXLocalizedString("DownloadStateErrorDiskFull");
    return GXLocalizedString(keys->display);
}

std::optional<std::string> GXDownloadManager::shortDisplayStringForDownloadState(int32_t state) {
    auto keys = keysForState(state);
    if (!keys) return std::nullopt;
    return GXLocalizedString(keys->shortDisplay);
}

int32_t GXDownloadManager::percentageForItem(const GXDownload& item) {
    const uint64_t expected = item.expectedSize();
    if (expected == 0) return 0;
    const float percent = float(double(item.byteCount()) / double(expected) * 100.0);
    return int32_t(std::round(percent));
}

std::string GXDownloadManager::displayStringForDownloadStateWithPercentageForItem(const GXDownload& item) {
    const int32_t state = item.qualifiedDownloadState();
    if (state == kGXDownloadStateDownloading) return downloadingWithPercent(item);
    return displayStringForDownloadStateContext(state, item.downloadStateContext()).value_or("");
}

std::optional<std::string> GXDownloadManager::shortDisplayStringForDownloadStateWithPercentageForItem(
    const GXDownload& item) {
    const int32_t state = item.qualifiedDownloadState();
    if (state == kGXDownloadStateDownloading) return downloadingWithPercent(item);
    return shortDisplayStringForDownloadState(state);
}

std::optional<GXDownloadManager::PlayableTimeText> GXDownloadManager::estimatedTimeUntilPlayableTextForItem(
    const GXDownload& item) {
    const double t = item.timeUntilPlayable();
    if (t < 0 || item.qualifiedDownloadState() != kGXDownloadStateDownloading) return std::nullopt;
    if (t == 0) return PlayableTimeText{"ReadyToPlayNow", std::nullopt};
    // Just under a day (an hour) already reads as one: the estimate is rough.
    struct Unit {
        double above, length;
        const char *one, *many;
    };
    for (const Unit& unit : {Unit{84600, 86400, "ReadyToPlayInOneDay", "ReadyToPlayInXDays"},
                             Unit{3570, 3600, "ReadyToPlayInOneHour", "ReadyToPlayInXHours"},
                             Unit{60, 60, "ReadyToPlayInOneMinute", "ReadyToPlayInXMinutes"}}) {
        if (t <= unit.above) continue;
        const auto n = int64_t(std::round(t / unit.length));
        if (n >= 2) return PlayableTimeText{unit.many, n};
        return PlayableTimeText{unit.one, std::nullopt};
    }
    return PlayableTimeText{"ReadyToPlayInOneMinute", std::nullopt};
}

std::string GXDownloadManager::displayStringForDownloadEstimatedTimeUntilPlayableForItem(const GXDownload& item) {
    auto text = estimatedTimeUntilPlayableTextForItem(item);
    if (!text) return {};
    const std::string format = GXLocalizedString(text->key);
    return text->count ? pf::format(format, *text->count) : format;
}

// The list.

void GXDownloadManager::_postListNotification(const char* name, const pf::IRef<GXDownload>& download) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        name, this, pf::Value::dictionary({{GXDownloadObjectKey, pf::Value(download.object())}}));
}

void GXDownloadManager::addDownload(const pf::IRef<GXDownload>& download) {
    if (!download) return;
    pf::Ref<GXDownloadManager> protectedThis(this);
    _postListNotification(GXDownloadWillBeAddedNotification, download);
    {
        std::lock_guard guard(_downloadsLock);
        _downloads.push_back(download);
    }
    _postListNotification(GXDownloadWasAddedNotification, download);
}

void GXDownloadManager::removeDownload(const pf::IRef<GXDownload>& download) {
    if (!download) return;
    pf::Ref<GXDownloadManager> protectedThis(this);
    _postListNotification(GXDownloadWillBeRemovedNotification, download);
    if (GXMediaAsset* asset = assetOf(download)) {
        if (auto id = asset->assetID()) {
            std::lock_guard guard(_playableNotificationsLock);
            std::erase(_playableNotifications, *id);
        }
    }
    {
        std::lock_guard guard(_downloadsLock);
        std::erase_if(_downloads, [&](const auto& listed) { return objectOf(listed) == objectOf(download); });
    }
    _postListNotification(GXDownloadWasRemovedNotification, download);
}

void GXDownloadManager::deleteDownloadFromLumoraQueueRemoveFromDisk(const pf::IRef<GXDownload>& download, bool) {
    removeDownload(download);
}

std::vector<pf::IRef<GXDownload>> GXDownloadManager::downloads() const {
    std::lock_guard guard(_downloadsLock);
    return _downloads;
}

void GXDownloadManager::prioritizeDownload(const pf::IRef<GXDownload>& download) {
    if (!download) return;
    std::lock_guard guard(_downloadsLock);
    std::erase_if(_downloads, [&](const auto& listed) { return objectOf(listed) == objectOf(download); });
    _downloads.insert(_downloads.begin(), download);
}

std::vector<pf::IRef<GXDownload>> GXDownloadManager::downloadsWithQualifiedState(int32_t state) const {
    std::vector<pf::IRef<GXDownload>> matching;
    for (const auto& download : downloads())
        if (download->qualifiedDownloadState() == state) matching.push_back(download);
    return matching;
}

void GXDownloadManager::pauseCurrentDownloads() {
    for (const auto& download : downloadsWithQualifiedState(kGXDownloadStateDownloading)) download->pause();
}

// The playable alert.

bool GXDownloadManager::playableAlertShownForAssetID(const std::string& assetID) const {
    std::lock_guard guard(_playableNotificationsLock);
    return std::find(_playableNotifications.begin(), _playableNotifications.end(), assetID) !=
           _playableNotifications.end();
}

void GXDownloadManager::_assetPlayable(pf::Notification* notification) {
    pf::Object* object = notification->object();
    auto* asset = dynamic_cast<GXMediaAsset*>(object);
    if (!asset) return;
    auto list = downloads();
    if (std::none_of(list.begin(), list.end(), [&](const auto& download) { return objectOf(download) == object; }))
        return;
    pf::Ref<GXMediaType> type = asset->mediaType();
    if (type != GXMediaType::movie() && type != GXMediaType::storeRentalMovie() && type != GXMediaType::TVShow())
        return;
    // A title without an identifier could be announced again with every notice; it is not
    // announced at all.
    auto id = asset->assetID();
    if (!id) return;
    {
        std::lock_guard guard(_playableNotificationsLock);
        if (std::find(_playableNotifications.begin(), _playableNotifications.end(), *id) !=
            _playableNotifications.end())
            return;
        _playableNotifications.push_back(*id);
    }
    pf::IRef<GXMediaAsset> title(pf::Ref<pf::Object>(object), asset);
    if (pf::Thread::isMainThread()) {
        GXDownloadPlayableAlertControl::postPlayableAlertForAsset(title);
        return;
    }
    pf::RunLoop::performOnMainThread([title] { GXDownloadPlayableAlertControl::postPlayableAlertForAsset(title); });
}
