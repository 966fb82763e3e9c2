/*
 * Shows one collection's photos as a grid of thumbnails and hands the item of a picked photo to
 * the selection block. Initialisation stores the collection and client through the base class,
 * then builds the browser view and makes this controller the data source and delegate of its grid.
 * The grid's questions are answered straight from the base class's result data, so a grid index
 * and a result index always mean the same photo.
 */
#include "photos/KRXHalvernPhotoGridController.h"

#include "media/model/GXStreamingPhotoAsset.h"
#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "photos/GXPhotoControlFactory.h"
#include "photos/KRXHalvernUtils.h"
#include "platform/base/Format.h"
#include "photos/KRXPhotoBrowserView.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/core/theme/GXScaling.h"

namespace {
constexpr float kPhotoTileHeight = 146;
}

// Constructor and destructor live here because the header only forward-declares the browser view
// and control factory that the members refer to.
KRXHalvernPhotoGridController::KRXHalvernPhotoGridController() = default;
KRXHalvernPhotoGridController::~KRXHalvernPhotoGridController() = default;

void KRXHalvernPhotoGridController::initForCollectionDataClient(pf::Ref<KRXDataCollection> collection,
                                                                pf::Ref<KRXDataClient> dataClient) {
    // Both arguments are moved away by this call, so anything after it has to use collection() and
    // dataClient() instead.
    KRXHalvernPhotoBrowserTemplate::initForCollectionDataClient(std::move(collection), std::move(dataClient));
    _controlFactory = GXPhotoControlFactory::make();
    _browserView = KRXPhotoBrowserView::photoBrowserViewWithStyle(KRXPhotoBrowserViewStyleAlbumWithSlideshow);
    pf::Ref<KRXHalvernPhotoGridController> self(this);
    // The grid gets weak references because this controller already owns the view that holds the
    // grid.
    _browserView->gridView()->setDataSource(pf::IWeak<GXGridViewDataSource>(self));
    _browserView->gridView()->setDelegate(pf::IWeak<GXGridViewDelegate>(self));
}

void KRXHalvernPhotoGridController::_reloadView() {
    if (const auto& shown = collection()) {
        GXPhotoBrowserHeaderControl* header = _browserView->headerView();
        header->setTitle(shown->valueForProperty(kKRXDataPropertyName).stringValue());
        header->setCount(shown->valueForProperty(kKRXDataPropertyCollectionCount).intValue());
        header->setSubtitle(KRXHalvernUtils::detailedTextForStream(shown.get()).value_or(""));
    }
    // The header is refilled on each call, but the view is installed and the grid reloaded only
    // while another view, or none, is in place.
    if (view() != _browserView.get()) {
        setView(_browserView);
        _browserView->gridView()->reload();
    }
}

std::optional<int32_t> KRXHalvernPhotoGridController::numberOfItemsInGrid(GXGridView&) {
    return int32_t(resultData().size());
}

std::optional<pf::Ref<GXControl>> KRXHalvernPhotoGridController::gridItemAtIndex(GXGridView& grid, int32_t index) {
    // Indexes start at zero: with five photos, 0 to 4 pass, while -1 and 5 give a null control. An
    // item that yields no asset ends the same way.
    if (index < 0 || size_t(index) >= resultData().size()) return pf::Ref<GXControl>();
    auto photo = GXStreamingPhotoAsset::assetWithKRXMediaItemDataClient(resultData()[size_t(index)], dataClient());
    if (!photo) return pf::Ref<GXControl>();
    return _controlFactory->controlForData(pf::Value(pf::Ref<pf::Object>(photo)), nullptr, &grid);
}

std::optional<float> KRXHalvernPhotoGridController::gridHeightForItemAtIndex(GXGridView&, int32_t) {
    return GXScaleHeightToScreen(kPhotoTileHeight);
}

bool KRXHalvernPhotoGridController::gridDidSelectItemAtIndex(GXGridView&, int32_t index) {
    // The block is optional, and the selection counts as handled whether or not it ran.
    if (_selectionBlock && index >= 0 && size_t(index) < resultData().size()) _selectionBlock(resultData()[size_t(index)]);
    return true;
}
