#include "apps/store/KRXMovieTrailersController.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/trailers/GXMovieTrailerCollection.h"
#include "media/trailers/GXMovieTrailersProvider.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuItem.h"

namespace {

constexpr const char* kCollectionEntity = "GXMovieTrailerCollection";

}  // namespace

KRXMovieTrailersController::KRXMovieTrailersController() : _provider(pf::make<GXMovieTrailersProvider>()) {
    list()->setDatasource(pf::IWeak<GXMenuListItemProvider>(this));
    auto center = pf::NotificationCenter::defaultCenter();
    // Loaded is posted on the main thread; a failed load is told from the provider's worker.
    center->addObserverSelectorNameObject(this, &KRXMovieTrailersController::_trailersLoaded,
                                          GXMovieTrailersLoadedNotification, _provider.get());
    // The worker's notice touches only a weak reference made here; the screen is reached on the
    // main thread, and not at all once it is gone.
    pf::Weak<KRXMovieTrailersController> weak(this);
    _failedToken = center->addObserverForNameObjectQueueUsingBlock(
        kGXMediaProviderLoadFaied, _provider.get(), nullptr, [weak](pf::Notification*) {
            pf::RunLoop::performOnMainThread([weak] {
                if (auto self = weak.strongRef()) self->_showCollections();
            });
        });
    // The message screens are centred, where the menu screens place their texts.
    setUseCenteredLayout(true);
    setPrimaryInfoText(GXLocalizedString("LoadingDataFromZelto"));
    const int32_t status = _provider->load();
    // Without the internet nothing is read: the screen says so at once.
    if (status == kGXMediaProviderStatusNetworkUnavailable) setPrimaryInfoText(GXLocalizedString("NoMovieTrailers"));
}

KRXMovieTrailersController::~KRXMovieTrailersController() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserver(this);
    if (_failedToken) center->removeObserver(_failedToken.get());
}

void KRXMovieTrailersController::_trailersLoaded(pf::Notification*) { _showCollections(); }

void KRXMovieTrailersController::_showCollections() {
    _collections.clear();
    for (const pf::Value& entry : _provider->mediaForEntityName(kCollectionEntity).arrayValue())
        if (auto collection = entry.objectValueAs<GXMovieTrailerCollection>()) _collections.push_back(collection);
    setUseCenteredLayout(_collections.empty());
    setPrimaryInfoText(_collections.empty() ? std::optional(GXLocalizedString("NoMovieTrailers")) : std::nullopt);
    list()->reload();
    // The text may come or go after the screen was laid out.
    setNeedsLayout();
}

pf::Ref<GXControl> KRXMovieTrailersController::itemForRow(int64_t row) {
    auto item = pf::make<GXMenuItem>();
    item->setText(titleForRow(row));
    return pf::Ref<GXControl>(item);
}

std::optional<std::string> KRXMovieTrailersController::titleForRow(int64_t row) {
    if (row < 0 || size_t(row) >= _collections.size()) return std::nullopt;
    return _collections[size_t(row)]->title();
}

bool KRXMovieTrailersController::playTrailerAtRow(int64_t row) {
    if (row < 0 || size_t(row) >= _collections.size()) return false;
    std::vector<pf::IRef<GXMediaAsset>> trailers = _collections[size_t(row)]->mediaAssets();
    GXMediaPlayerManagerInterface* players = GXMediaPlayerManagerInterface::shared();
    if (trailers.empty() || !players) return false;
    players->presentMediaAsset(trailers.front(), pf::Value());
    return true;
}
