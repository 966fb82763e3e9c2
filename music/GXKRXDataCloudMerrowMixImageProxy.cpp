/*
 * Composes one picture for a mix out of the artwork of its tracks. A request for the mix's image
 * answers from the cache or starts the composition, which asks a proxy per track for its artwork
 * and waits on image notifications for those not yet at hand. Once no id is pending, a worker
 * queue draws the tiles and posts the PNG under the mix's id on the main thread. The caller gets
 * null in the meantime and has to ask again later.
 */
#include "music/GXKRXDataCloudMerrowMixImageProxy.h"

#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXBitmapContext.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXMainThread.h"
#include "ui/core/theme/GXColors.h"

#include <algorithm>

namespace {

// The one size this proxy serves, used both for the finished picture and for the track artworks it
// is made from.
constexpr GXImageSize kMixImageSize = GXImageSizeMedium;
// A mix needs more than this many artwork tracks before a picture is worth composing.
constexpr size_t kFewestTracks = 3;

}  // namespace

void GXKRXDataCloudMerrowMixImageProxy::install() {
    GXKRXDataImageProxy::setCloudMerrowMixImageProxyMaker([](const pf::Ref<KRXDataObject>& mix) {
        pf::Ref<KRXDataClient> client = mix ? mix->dataClient() : nullptr;
        // Without a mix or its data client the maker answers a null proxy.
        if (!client) return pf::Ref<GXKRXDataImageProxy>();
        return pf::Ref<GXKRXDataImageProxy>(pf::make<GXKRXDataCloudMerrowMixImageProxy>(mix, client));
    });
}

GXKRXDataCloudMerrowMixImageProxy::GXKRXDataCloudMerrowMixImageProxy(pf::Ref<KRXDataObject> mix,
                                                                     pf::Ref<KRXDataClient> client)
    : GXKRXDataImageProxy(std::move(mix), std::move(client)) {}

// Takes back the observer registrations if the proxy goes away while artworks are still pending.
GXKRXDataCloudMerrowMixImageProxy::~GXKRXDataCloudMerrowMixImageProxy() { _stopObserving(); }

// The order matches the order of the tiles: the pair at the far y first, then the pair at the near
// y. Were the gap 4 and the side 100, near would be 4 and far 108.
std::vector<pf::Rect> GXKRXDataCloudMerrowMixImageProxy::tileRects() {
    const float near = kGap;
    const float far = kGap + kTileSide + kGap;
    return {pf::Rect(near, far, kTileSide, kTileSide), pf::Rect(far, far, kTileSide, kTileSide),
            pf::Rect(near, near, kTileSide, kTileSide), pf::Rect(far, near, kTileSide, kTileSide)};
}

pf::Ref<KRXImage> GXKRXDataCloudMerrowMixImageProxy::imageForImageSize(GXImageSize size) const {
    if (size != kMixImageSize) return nullptr;
    std::optional<std::string> mixID = _imageIDForImageSize(kMixImageSize);
    if (!mixID) return nullptr;
    if (pf::Ref<KRXImage> composed = imageManager()->imageNamed(*mixID)) return composed;
    // The views ask through a const operation; the composition is the proxy's bookkeeping.
    const_cast<GXKRXDataCloudMerrowMixImageProxy*>(this)->_startComposition();
    return nullptr;
}

void GXKRXDataCloudMerrowMixImageProxy::cancelImageRequestsForImageSizes(GXImageSize sizes) {
    // The argument is a set of size bits, so a combination that includes the mix's size cancels
    // too.
    if (sizes & kMixImageSize) cancelAllImageRequests();
}

void GXKRXDataCloudMerrowMixImageProxy::_startComposition() {
    // Started once: a second request while the artworks load answers nothing new.
    if (_imageProxies) return;
    pf::Value tracks = mediaObject()->valueForProperty(kKRXDataPropertyMerrowMixArtworkTracks);
    // Three tracks are refused and four pass. The list of proxies is still unset here, so a later
    // request looks at the tracks again.
    if (!tracks.isArray() || tracks.count() <= kFewestTracks) {
        _postNoImage();
        return;
    }
    _imageProxies.emplace();
    _imageProxies->reserve(tracks.count());
    _imageIDs.reserve(tracks.count());
    for (const pf::Value& entry : tracks.arrayValue()) {
        pf::Ref<GXKRXDataImageProxy> proxy = imageProxyWithMediaObject(entry.objectValueAs<KRXDataObject>());
        std::optional<std::string> imageID = proxy ? proxy->imageIDForImageSize(kMixImageSize) : std::nullopt;
        // Skipped before either push, because both lists are read by the same index later on.
        // Equal ids are kept, so tracks with the same artwork can fill several tiles.
        if (!imageID) continue;
        _imageProxies->push_back(proxy);
        _imageIDs.push_back(*imageID);
    }
    _loadArtwork();
}

void GXKRXDataCloudMerrowMixImageProxy::_loadArtwork() {
    if (!_imageIDForImageSize(kMixImageSize)) return;
    // Keeps the proxy alive until this call ends, whatever the requests and notifications it sets
    // off may release.
    pf::Ref<GXKRXDataCloudMerrowMixImageProxy> hold(this);
    // Observe before asking: an image the cache has on disk may be announced while it is asked.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXKRXDataCloudMerrowMixImageProxy::_imageUpdated, GXImageUpdated, nullptr);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXKRXDataCloudMerrowMixImageProxy::_imageUnavailable, GXImageNotAvailable, nullptr);
    _observing = true;
    for (size_t i = 0; i < _imageProxies->size(); ++i) {
        if (pf::Ref<KRXImage> image = (*_imageProxies)[i]->imageForImageSize(kMixImageSize))
            _merrowMixImages[_imageIDs[i]] = image;
        else
            _pendingImageIDs.insert(_imageIDs[i]);
    }
    // An id one track found in the cache is not waited for on behalf of another.
    for (const auto& [imageID, image] : _merrowMixImages) _pendingImageIDs.erase(imageID);
    // Nothing is left to be announced, so no notification would start the composition. This also
    // covers a list in which no track had an image id; it then ends in the notice of no image.
    if (_pendingImageIDs.empty()) {
        _stopObserving();
        _generateMerrowMixClusterImage();
    }
}

// The two notifications carry the id differently: here in the user info, in the unavailable case
// as the notification's object.
void GXKRXDataCloudMerrowMixImageProxy::_imageUpdated(pf::Notification* notification) {
    pf::Value imageID = notification->userInfo()[GXImageIDKey];
    if (imageID.isString()) _imageArrived(imageID.stringValue(), true);
}

void GXKRXDataCloudMerrowMixImageProxy::_imageUnavailable(pf::Notification* notification) {
    if (auto* imageID = dynamic_cast<const GXImageIDObject*>(notification->object()))
        _imageArrived(imageID->imageID(), false);
}

void GXKRXDataCloudMerrowMixImageProxy::_imageArrived(const std::string& imageID, bool available) {
    // The observers are registered for images of every sender, so this drops ids the mix isn't
    // waiting for and repeats of one already handled.
    if (_pendingImageIDs.erase(imageID) == 0) return;
    if (available)
        if (pf::Ref<KRXImage> image = imageManager()->imageNamed(imageID)) _merrowMixImages[imageID] = image;
    // An unavailable artwork counts as answered too, so one failure can't hold the mix back: with
    // five ids pending and one unavailable, the other four still get composed.
    if (_pendingImageIDs.empty()) _handleFinishedImageRequests();
}

void GXKRXDataCloudMerrowMixImageProxy::_handleFinishedImageRequests() {
    // Holds the proxy while its registrations are removed and the composition is started.
    pf::Ref<GXKRXDataCloudMerrowMixImageProxy> hold(this);
    _stopObserving();
    _generateMerrowMixClusterImage();
}

void GXKRXDataCloudMerrowMixImageProxy::_stopObserving() {
    // The flag makes a repeated call do nothing, so the destructor can call this whether or not
    // loading ever began.
    if (!_observing) return;
    _observing = false;
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXImageUpdated, nullptr);
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXImageNotAvailable, nullptr);
}

void GXKRXDataCloudMerrowMixImageProxy::_generateMerrowMixClusterImage() {
    // Images are kept by id, so this counts distinct artworks: four tracks that share one cover
    // give a single image and no picture.
    if (_merrowMixImages.size() < kTileCount) {
        _postNoImage();
        return;
    }
    ++_compositionCount;
    // The worker gets its own list of the first four ids' images (a missing one stays white) and
    // nothing of the proxy, which may be gone before it finishes.
    std::vector<pf::Ref<KRXImage>> tiles;
    // Goes by the first ids, not by the first images found. With ids A to E and no image for B,
    // the tiles are A, blank, C and D, and E is not used.
    for (size_t i = 0; i < kTileCount && i < _imageIDs.size(); ++i) {
        auto found = _merrowMixImages.find(_imageIDs[i]);
        tiles.push_back(found == _merrowMixImages.end() ? nullptr : found->second);
    }
    // Read before the dispatch, since the worker has no proxy to ask.
    const std::string mixID = _imageIDForImageSize(kMixImageSize).value_or("");
    pf::DispatchQueue::global()->async([tiles, mixID] {
        pf::Ref<pf::GraphicsContext> context = KRXCreateBitmapContextWithAlpha(kSide, kSide);
        std::optional<pf::Bytes> png;
        if (context) {
            // The white ground shows in the gaps and wherever a tile has no image.
            context->setFillColor(GXColorWhite());
            context->fillRect(pf::Rect(0, 0, kSide, kSide));
            const std::vector<pf::Rect> rects = tileRects();
            for (size_t i = 0; i < tiles.size(); ++i)
                if (tiles[i]) tiles[i]->drawImageInContextRect(*context, rects[i]);
            if (pf::Ref<pf::Image> picture = context->makeImage()) png = picture->pngData();
        }
        pf::Value info = pf::Value::dictionary({{kKRXImageKeyImageID, mixID}});
        // If the context or the PNG could not be made, the notification goes out with the id
        // alone, in the same form as _postNoImage, so the request is still answered.
        if (png) info.setObjectForKey(pf::Value(std::move(*png)), kKRXImageKeyImageData);
        KRXPostNotificationOnMainThread(kKRXImageRequestProcessedNotification, nullptr, info);
    });
}

// The cache then announces that the mix has no picture.
void GXKRXDataCloudMerrowMixImageProxy::_postNoImage() const {
    pf::Value info = pf::Value::dictionary({{kKRXImageKeyImageID, _imageIDForImageSize(kMixImageSize).value_or("")}});
    KRXPostNotificationOnMainThread(kKRXImageRequestProcessedNotification, nullptr, info);
}
