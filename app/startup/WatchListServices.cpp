#include "app/startup/WatchListServices.h"

#include "UniversalQueuemark/QMDPlaybackManager.h"
#include "UniversalQueuemark/QMDVideoPlayerStopSourceInterface.h"
#include "UniversalQueuemark/QMKOnboarding.h"
#include "UniversalQueuemark/QMKSettingsCloudUtilities.h"
#include "UniversalQueuemark/QMKSettingsStore.h"
#include "UniversalQueuemark/QMKSettingsSynchronizationInterface.h"
#include "UniversalQueuemark/QMKSignInHandler.h"
#include "UniversalQueuemark/TVAppTopShelfImageProxyMaker.h"
#include "apps/settings/SettingsWatchListSettingsInterface.h"
#include "channels/script/KRXJSWatchListSettingsInterface.h"
#include "channels/script/QMKOnboardingInterface.h"
#include "media/images/GXURLImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMerchantInterface.h"
#include "media/player/GXMediaPlayerManager.h"
#include "merchants/GXMerchant.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "shell/services/QMDPlaybackManagerInterface.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace vimmera {

namespace {

struct WatchListPlayback final : QMDPlaybackManagerInterface {
    pf::Ref<pf::Object> makePlaybackManager() override { return pf::make<QMDPlaybackManager>(); }
};

struct WatchListSettingsSynchronization final : QMKSettingsSynchronizationInterface {
    void synchronizeSettingsFromCloudIfNeeded() override {
        // The pull blocks until the service answers: never on the main thread, whose fetch then
        // goes on with the settings it has.
        if (pf::Thread::isMainThread()) {
            _KRXLog(4, "QMK", "Settings pull skipped on the main thread");
            return;
        }
        (void)QMKSettingsCloudUtilities::synchronizeSettingsFromCloudIfNeeded();  // its lines tell the outcome
    }
};

// The store channel's opt-in: the watch-list client asks the user before it opts anyone in.
struct WatchListOnboarding final : QMKOnboardingInterface {
    void optInUserIfNeeded(std::function<void(bool optedIn)> completion) override {
        QMKOnboarding::optInUserIfNeeded(std::move(completion));
    }
};

// After a 401 the active store account signs in again with the password the box keeps for it.
// Nobody can be asked from the worker that waits here, so an account without a kept password
// stays signed out and the 401 is the request's answer.
class StoreAccountSignIn final : public QMKSignInHandler {
public:
    bool signInActiveAccount(double timeout) override {
        // The sign-in answers on the main thread, which must not be the one waiting for it.
        if (pf::Thread::isMainThread()) return false;
        auto manager = KRXStoreAccountManager::sharedInstance();
        pf::Ref<QVAccount> account = manager->activeAccount();
        std::optional<std::string> password = account ? account->password() : std::nullopt;
        if (!password || password->empty()) {
            _KRXLog(4, "QMK", "No kept password: the store account is not signed in again");
            return false;
        }
        struct Answer {
            std::mutex mutex;
            std::condition_variable changed;
            std::optional<bool> signedIn;
        };
        auto answer = std::make_shared<Answer>();
        manager->authenticateAccountWithPasswordAllowPromptCompletion(
            account, password, false, [answer](bool success, const pf::Ref<pf::Error>&) {
                std::lock_guard lock(answer->mutex);
                answer->signedIn = success;
                answer->changed.notify_all();
            });
        std::unique_lock lock(answer->mutex);
        answer->changed.wait_for(lock, std::chrono::duration<double>(timeout > 0 ? timeout : 0),
                                 [&] { return answer->signedIn.has_value(); });
        return answer->signedIn.value_or(false);
    }
};

// The settings store as the TV channel's settings page and the store channel's script use it.
class WatchListSettings final : public SettingsWatchListSettingsInterface, public KRXJSWatchListSettingsInterface {
public:
    void synchronize(std::function<void(bool succeeded)> completion) override {
        QMKSettingsStore::sharedSettings()->synchronizeCompletion(QMKSettingsStore::SynchronizeDirection::FromCloud,
                                                                  std::move(completion));
    }
    bool privateModeEnabled() override { return QMKSettingsStore::sharedSettings()->privateModeEnabled(); }
    void setPrivateModeEnabled(bool enabled) override {
        QMKSettingsStore::sharedSettings()->setPrivateModeEnabled(enabled);
        // The store tells only of changes made elsewhere: the page hears its own as well.
        notifyObservers();
    }
    void deleteAllHistory() override {
        QMKSettingsCloudUtilities::deleteAllHistoryWithCompletion([](bool success) {
            if (!success) _KRXLog(3, "QMK", "Failed to delete the play history");
        });
    }
    uint64_t addChangeObserver(std::function<void()> block) override {
        std::lock_guard lock(_mutex);
        const uint64_t number = ++_lastObserver;
        auto shared = std::make_shared<std::function<void()>>(std::move(block));
        _observers[number] = {shared, pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                                          QMKSettingsDidChangeNotification, nullptr, nullptr,
                                          [shared](pf::Notification*) { (*shared)(); })};
        return number;
    }
    void removeChangeObserver(uint64_t observer) override {
        pf::Ref<pf::Object> token;
        {
            std::lock_guard lock(_mutex);
            auto found = _observers.find(observer);
            if (found == _observers.end()) return;
            token = found->second.token;
            _observers.erase(found);
        }
        if (token) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    }

private:
    struct Observer {
        std::shared_ptr<std::function<void()>> block;
        pf::Ref<pf::Object> token;
    };
    void notifyObservers() {
        std::vector<std::shared_ptr<std::function<void()>>> blocks;
        {
            std::lock_guard lock(_mutex);
            for (const auto& [number, observer] : _observers) blocks.push_back(observer.block);
        }
        for (const auto& block : blocks) (*block)();
    }

    std::mutex _mutex;
    uint64_t _lastObserver = 0;
    std::map<uint64_t, Observer> _observers;
};

// Whether the asset is an item the watch-list service can know: a store item with a nonzero
// asset id, or a store feed item with an external asset id.
bool isReportableAsset(const pf::IRef<GXMediaAsset>& asset) {
    if (!asset) return false;
    auto merchant = asset->merchant();
    if (!merchant) return false;
    auto store = GXMerchant::lmrs();
    if (store && merchant.object().get() == static_cast<pf::Object*>(store.get())) {
        auto id = asset->assetID();
        return id && !id->empty() && id->find_first_not_of("0") != std::string::npos &&
               id->find_first_not_of("0123456789") == std::string::npos;
    }
    if (merchant->isLumoraFeedMerchant()) {
        const pf::Value& external = asset->playbackMetadata()[GXMediaAssetExternalAssetID];
        if (external.isString() && !external.stringValue().empty()) return true;
        _KRXLog(3, "QMK", "Failed to find externalID for asset %@. Not reporting playback data.",
                asset->assetID().value_or("(null)"));
    }
    return false;
}

// The video player's "will stop", from the player the manager holds when observing begins.
class VideoPlayerStopSource final : public QMDVideoPlayerStopSourceInterface {
public:
    void setWillStopHandler(std::function<void()> handler) override {
        std::lock_guard lock(_mutex);
        if (_token) pf::NotificationCenter::defaultCenter()->removeObserver(_token.get());
        _token = nullptr;
        if (!handler) return;
        auto player = GXMediaPlayerManager::sharedInstance()->videoPlayer();
        if (!player) return;
        pf::Weak<GXMediaPlayer> weakPlayer(player);
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXMPWillStop, player.get(), nullptr, [handler, weakPlayer](pf::Notification*) {
                auto current = weakPlayer.strongRef();
                if (current && isReportableAsset(current->media())) handler();
            });
    }

private:
    std::mutex _mutex;
    pf::Ref<pf::Object> _token;
};

// The top shelf's posters: the media model's URL image proxy, showing the shelf's picture until
// the poster has come.
struct TopShelfImageProxies final : TVAppTopShelfImageProxyMaker {
    pf::Ref<pf::Object> imageProxyWithURL(const pf::URL& url) override {
        auto proxy = GXURLImageProxy::proxyWithURL(url);
        if (proxy) proxy->setDefaultImage(imageFromPrimaryBundle("shelf_TVApp", "png"));
        return proxy;
    }
};

}  // namespace

void installWatchListServices() {
    static auto* playback = new WatchListPlayback;
    QMDPlaybackManagerInterface::setShared(playback);
    static auto* synchronization = new WatchListSettingsSynchronization;
    QMKSettingsSynchronizationInterface::setShared(synchronization);
    static auto* stopSource = new VideoPlayerStopSource;
    QMDVideoPlayerStopSourceInterface::setShared(stopSource);
    static auto* topShelfImages = new TopShelfImageProxies;
    TVAppTopShelfImageProxyMaker::setShared(topShelfImages);
    static auto* settings = new WatchListSettings;
    SettingsWatchListSettingsInterface::setShared(settings);
    KRXJSWatchListSettingsInterface::setShared(settings);
    static auto* onboarding = new WatchListOnboarding;
    QMKOnboardingInterface::setShared(onboarding);
    static auto* signIn = new StoreAccountSignIn;
    QMKSignInHandler::setShared(signIn);
}

}  // namespace vimmera
