/*
 * Drives a moving row of pictures: proxies go to a provider that loads them, and the layer shows
 * what the provider hands out. Activation waits until the provider's queue is ready, fills the
 * layer once, then gives it the provider so that it fetches later pictures itself. Deactivation
 * clears both flags and the pictures, so the next activation goes through the same sequence
 * afresh.
 */
#include "ui/controls/GXMediaParadeControl.h"

#include "media/images/GXImageProxy.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXMediaParadeLayer.h"
#include "ui/controls/GXMediaParadeProvider.h"

namespace {

pf::NotificationCenter& notifications() { return *pf::NotificationCenter::defaultCenter(); }

}  // namespace

GXMediaParadeControl::GXMediaParadeControl()
    : _mediaParadeLayer(pf::make<GXMediaParadeLayer>()), _provider(pf::make<GXMediaParadeProvider>()) {
    _mediaParadeLayer->setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
    addSubview(_mediaParadeLayer);
    // The path comes close to the eye at its end; what it brings past the control's edges is
    // not the parade's to draw.
    setClipsToBounds(true);
    // One more than the parade holds: were maxImages() 5, the queue would be 6, leaving one
    // picture over once _startFeeding has taken its five.
    int32_t size = GXMediaParadeLayer::maxImages() + 1;
    _provider->setFillStrategy(GXImageLoader::kFillAfterEachImage);
    _provider->setQueueSize(size);
    _provider->setSegmentCount(size);
    _provider->setSaveQueueOnFlush(true);
    notifications().addObserverSelectorNameObject(this, &GXMediaParadeControl::_queueReady,
                                                  GXImageLoaderQueueReadyNotification, _provider.get());
}

GXMediaParadeControl::~GXMediaParadeControl() {
    notifications().removeObserver(this);
    _provider->setFillStrategy(GXImageLoader::kFillNever);
    // The layer lets go of the provider before it is invalidated, so a march that ends later
    // cannot ask an invalidated loader for a picture.
    _mediaParadeLayer->setProvider(nullptr);
    _provider->invalidate();
}

// Leaves the layer alone: pictures already marching stay, and those from the new proxies enter as
// places free up.
void GXMediaParadeControl::setImageProxies(std::vector<pf::IRef<GXImageProxy>> proxies) {
    _provider->setRandomize(!_serializeArtwork);
    _provider->flushQueue();
    _provider->setImageProxies(std::move(proxies));
}

std::vector<pf::IRef<GXImageProxy>> GXMediaParadeControl::imageProxies() const { return _provider->imageProxies(); }

void GXMediaParadeControl::setSerializeArtwork(bool serialize) {
    _serializeArtwork = serialize;
    _provider->setRandomize(!serialize);
}

void GXMediaParadeControl::setDeletterboxAssetArtwork(bool deletterbox) {
    _provider->setDeletterboxAssetArtwork(deletterbox);
}

void GXMediaParadeControl::controlWasActivated() {
    GXControl::controlWasActivated();
    _provider->setFillStrategy(GXImageLoader::kFillAfterEachImage);
    _startFeedingWhenQueueReady();
    _mediaParadeLayer->setPaused(false);
}

void GXMediaParadeControl::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    // Pausing first keeps setImages from updating animations; setImages then drops the elapsed
    // times that the pause recorded.
    _mediaParadeLayer->setPaused(true);
    _mediaParadeLayer->setImages({});
    _pumpPrimed = false;
    _waitingForQueue = false;
    _provider->setFillStrategy(GXImageLoader::kFillNever);
    _provider->flushQueue();
}

void GXMediaParadeControl::_startFeedingWhenQueueReady() {
    if (_provider->queueReady()) {
        _startFeeding();
        return;
    }
    _waitingForQueue = true;
}

void GXMediaParadeControl::_queueReady(pf::Notification*) {
    if (!_waitingForQueue) return;
    _waitingForQueue = false;
    _startFeeding();
}

void GXMediaParadeControl::_startFeeding() {
    // Fills the layer once per activation; a second run would replace the pictures already
    // marching.
    if (!active() || _pumpPrimed) return;
    std::vector<pf::Ref<KRXImage>> images;
    while (images.size() < size_t(GXMediaParadeLayer::maxImages())) {
        pf::Ref<KRXImage> image = _provider->nextImage();
        // A short queue is accepted, since the layer pads the missing places.
        if (!image) break;
        images.push_back(std::move(image));
    }
    _mediaParadeLayer->setImages(images);
    _pumpPrimed = true;
    _mediaParadeLayer->setProvider(_provider.get());
}
