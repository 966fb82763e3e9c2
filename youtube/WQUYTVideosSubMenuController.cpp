#include "youtube/WQUYTVideosSubMenuController.h"

#include "platform/foundation/NotificationCenter.h"
#include "ui/controllers/GXControllerStack.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTFavoritesManager.h"
#include "youtube/WQUYTScreenMakers.h"
#include "youtube/WQUYTVideosDocument.h"
#include "youtube/WQUYTVideosDocumentSpec.h"

pf::Ref<WQUYTVideosSubMenuController> WQUYTVideosSubMenuController::controllerWithSpecAssetsInfo(
    pf::Ref<WQUYTVideosDocumentSpec> spec, pf::Ref<WQUYTAssetsInfo> assetsInfo) {
    return pf::make<WQUYTVideosSubMenuController>(std::move(spec), std::move(assetsInfo));
}

WQUYTVideosSubMenuController::WQUYTVideosSubMenuController(pf::Ref<WQUYTVideosDocumentSpec> spec,
                                                           pf::Ref<WQUYTAssetsInfo> assetsInfo)
    : WQUYTFeedSubMenuController(spec, spec->identifier(), channelHeader(spec->title())),
      _videosSpec(std::move(spec)), _initialAssetsInfo(std::move(assetsInfo)) {
    if (_videosSpec->type() != WQUYTFeedTypeFavorites) return;
    WQUYTFavoritesManager::sharedInstance()->markAsDirty();
    // Posted before listening: older favourites screens reload, this one does not.
    auto center = pf::NotificationCenter::defaultCenter();
    center->postNotificationNameObject("YTFavoriteWasChangedNotification", this);
    pf::Weak<WQUYTVideosSubMenuController> weak(this);
    _favoritesObserver = center->addObserverForNameObjectQueueUsingBlock(
        "YTFavoriteWasChangedNotification", nullptr, nullptr, [weak](pf::Notification* notification) {
            if (auto screen = weak.strongRef()) screen->_invalidateFavoritesNotification(notification);
        });
}

WQUYTVideosSubMenuController::~WQUYTVideosSubMenuController() {
    if (_favoritesObserver) pf::NotificationCenter::defaultCenter()->removeObserver(_favoritesObserver.get());
}

pf::IRef<WQUYTListSectionHandling> WQUYTVideosSubMenuController::makeSectionHandler() {
    return WQUYTMakeVideoSectionHandler(listDataSourceAspect(), pf::Ref<GXControllerStack>(stack()));
}

void WQUYTVideosSubMenuController::configureSection(WQUYTAssetsListSection& section) const {
    section.setTreatAsPlaylist(_videosSpec->isPlaylist());
}

pf::Ref<WQUYTDocument> WQUYTVideosSubMenuController::pageDocument(uint32_t startIndex, uint32_t count) {
    pf::Ref<WQUYTVideosDocument> document = _videosSpec->videosDocument();
    document->setStartIndex(startIndex);
    document->setCount(count);
    return document;
}

pf::Ref<WQUYTAssetsInfo> WQUYTVideosSubMenuController::infoFromDocument(const WQUYTDocument& document,
                                                                       std::optional<pf::Date> timeStamp) const {
    return WQUYTAssetsInfo::infoFromVideosDocumentTimeStamp(static_cast<const WQUYTVideosDocument&>(document),
                                                            timeStamp);
}

void WQUYTVideosSubMenuController::didInstallFirstPage() {
    if (!playWhenPushed() || _initialAssetsInfo->assets().empty()) return;
    listDataSourceAspect()->selectItemAtIndexAction(*pf::IndexPath::make(0, 0), kWQUYTActionPlay);
}

void WQUYTVideosSubMenuController::_invalidateFavoritesNotification(pf::Notification*) {
    _initialAssetsInfo = nullptr;
    if (!listDataSourceAspect()) return;
    setSectionWithPage(nullptr);
    listDataSourceAspect()->loadMoreItemsForSection(0);
}
