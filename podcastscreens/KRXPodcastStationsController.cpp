#include "podcastscreens/KRXPodcastStationsController.h"

#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXNormalization.h"
#include "podcasts/subscriptions/KRXPodcastManager.h"
#include "podcastscreens/KRXPodcastEmptyControl.h"
#include "podcastscreens/KRXPodcastStationController.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXMediaParadeControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <set>

KRXPodcastStationsController::KRXPodcastStationsController() : _mediaMenuView(pf::make<GXMediaMenuView>()) {
    setAcceptsFocus(true);
    _mediaMenuView->setTitle(localizedStoreString("MyStations"));
    _mediaMenuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    _mediaMenuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(this));
}

KRXPodcastStationsController::~KRXPodcastStationsController() {
    _mediaMenuView->list()->setDataSource({});
    _mediaMenuView->list()->setDelegate({});
}

pf::IRef<GXAuthenticatorInterface> KRXPodcastStationsController::secureResourceAuthenticator() {
    auto manager = GXAuthenticationManager::managerForAccountType(GXAccountType::lumora().get());
    return manager ? manager->authenticatorWithAccount(nullptr) : pf::IRef<GXAuthenticatorInterface>();
}

void KRXPodcastStationsController::controlWasActivated() {
    GXViewController::controlWasActivated();
    if (!_hasStations) {
        auto prompt = pf::make<GXWaitPromptControl>();
        prompt->setPromptText(localizedStoreString("LumoraMusicStoreConnecting"));
        setView(prompt);
    }
    pf::Weak<KRXPodcastStationsController> weak(this);
    if (auto manager = KRXPodcastManager::singleton()) {
        manager->fetchStations([weak](pf::Value stations) {
            if (auto self = weak.strongRef()) self->setStations(stations);
        });
        manager->fetchSubscriptionImageUrls([weak](std::map<int64_t, std::string> artwork) {
            auto self = weak.strongRef();
            if (!self) return;
            std::vector<std::string> urls;
            for (const auto& [podcast, url] : artwork) urls.push_back(url);
            self->setParadeImageURLs(urls);
        });
    }
    _mediaMenuView->list()->reload();
}

void KRXPodcastStationsController::setStations(const pf::Value& stations) {
    _stations = stations.isArray() ? stations : pf::Value::array();
    _hasStations = true;
    if (_stations.count() > 0) {
        setView(_mediaMenuView);
        _mediaMenuView->list()->reload();
        return;
    }
    auto empty = pf::make<KRXPodcastEmptyControl>();
    empty->setHeaderText(localizedStoreString("MyStations"));
    empty->setFooterText(localizedStoreString("PodcastsStationsDoNotExistSuggestion"));
    setView(empty);
}

void KRXPodcastStationsController::setParadeImageURLs(const std::vector<std::string>& urls) {
    if (_paradeControl) {
        std::set<std::string> shown;
        for (const auto& proxy : _paradeControl->imageProxies())
            if (auto* image = dynamic_cast<GXURLImageProxy*>(proxy.get())) shown.insert(image->url().absoluteString());
        std::set<std::string> wanted;
        for (const auto& url : urls) wanted.insert(pf::URL::URLWithString(url).absoluteString());
        if (shown == wanted) return;
        _paradeControl->removeFromSuperview();
    }
    _paradeControl = pf::make<GXMediaParadeControl>();
    _paradeControl->setAcceptsFocus(false);
    _paradeControl->setAvoidsCursor(true);
    _paradeControl->setAutoresizingMask(18);
    _paradeControl->setFrame(
        pf::Rect(0, 0, KRXNormToWidth(KRXNormFromWidth(1000, 2)), KRXNormToHeight(KRXNormFromHeight(1080, 2))));
    std::vector<pf::IRef<GXImageProxy>> proxies;
    for (const auto& url : urls) {
        const pf::URL parsed = pf::URL::URLWithString(url);
        if (!parsed.isNull()) proxies.emplace_back(GXURLImageProxy::proxyWithURL(parsed));
    }
    _paradeControl->setImageProxies(std::move(proxies));
    _mediaMenuView->setPreview(_paradeControl);
}

std::optional<float> KRXPodcastStationsController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    return GXScaleHeightToScreen(52);
}

std::optional<pf::Ref<GXControl>> KRXPodcastStationsController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                              const pf::IndexPath& path) {
    if (path.row() < 0 || size_t(path.row()) >= _stations.count()) return pf::Ref<GXControl>();
    auto row = pf::make<GXMenuItem>();
    row->addAccessoryOfType(1);
    const pf::Value& title = _stations[size_t(path.row())]["title"];
    row->setText(title.isString() ? title.stringValue() : std::string());
    return pf::Ref<GXControl>(row);
}

bool KRXPodcastStationsController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->row() < 0 || size_t(path->row()) >= _stations.count()) return false;
    auto screen = KRXPodcastStationController::initWithStation(_stations[size_t(path->row())]);
    if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack()) stack->pushController(screen);
    return true;
}
