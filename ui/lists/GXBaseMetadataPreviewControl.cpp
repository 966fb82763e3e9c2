/*
 * Drives a preview pane that shows artwork with a reflection at once and its metadata block later.
 * A new object or provider passes through _showMetadataAfterDelay while the pane is active, and so
 * does activation itself; that method either calls the subclass's _updateMetadataLayer directly or
 * starts a one-shot timer that does. Notifications carry the remaining changes: new cover art is
 * copied to the reflection, and progress of an unfinished download refreshes the block.
 * Deactivation cancels a pending wait.
 */
#include "ui/lists/GXBaseMetadataPreviewControl.h"

#include "media/images/GXImageProxy.h"
#include "media/model/GXDownload.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/NullAction.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/foundation/TimerGXAdditions.h"

namespace {

pf::NotificationCenter& notifications() { return *pf::NotificationCenter::defaultCenter(); }

// The geometry keys that resetArtActions and installArtActions both set. Sharing the list means
// that each key one of them animates is also one the other can silence.
constexpr const char* kArtKeys[] = {"bounds", "position", "transform"};

// Gives null for none and for an object that is neither an asset nor a collection; setAsset passes
// that null on to the cover art layer.
pf::IRef<GXImageProxy> imageProxyOf(pf::Object* object) {
    if (auto* item = dynamic_cast<GXMediaAsset*>(object)) return item->imageProxy();
    if (auto* collection = dynamic_cast<GXMediaCollection*>(object)) return collection->imageProxy();
    return nullptr;
}

}  // namespace

// The wrapper is created and filled here but not added to this control. Cover art updates are
// observed for this pane's own art layer, so another pane's art does not trigger _coverArtChanged.
GXBaseMetadataPreviewControl::GXBaseMetadataPreviewControl(bool showsMetadataImmediately)
    : _coverArtWrapper(GXControl::control()),
      _coverArtLayer(pf::make<GXCoverArtImageLayer>()),
      _reflectionLayer(pf::make<GXReflectionControl>()),
      _showsMetadataImmediately(showsMetadataImmediately) {
    _coverArtWrapper->setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
    _coverArtLayer->setShowsDefaultCoverArt(false);
    _coverArtWrapper->addSubview(_coverArtLayer);
    _coverArtWrapper->addSubview(_reflectionLayer);
    notifications().addObserverSelectorNameObject(this, &GXBaseMetadataPreviewControl::_coverArtChanged,
                                                  GXCoverArtImageLayerUpdatedNotification, _coverArtLayer.get());
}

GXBaseMetadataPreviewControl::~GXBaseMetadataPreviewControl() {
    notifications().removeObserver(this);
    if (_timer) _timer->invalidate();
}

// Observation of the previous download ends before _asset is replaced. The reflection takes the
// art layer's current image even when it is null, so it does not keep the picture of the previous
// object. Only an unfinished download is observed, and it stays observed after completing, until
// the next call.
void GXBaseMetadataPreviewControl::setAsset(pf::Ref<pf::Object> asset) {
    stopObservingDownload();
    _asset = std::move(asset);
    pf::Object* object = _asset.get();
    _coverArtLayer->setImageProxy(imageProxyOf(object));
    _reflectionLayer->setImage(pf::Ref<KRXImage>(_coverArtLayer->image()));
    auto* download = dynamic_cast<GXDownload*>(object);
    if (download && download->downloadState() != kGXDownloadStateComplete) {
        _observedDownload = _asset;
        for (const char* name : {GXDownloadStateModifiedNotification, GXDownloadBytesDownloadedModifiedNotification})
            notifications().addObserverSelectorNameObject(this, &GXBaseMetadataPreviewControl::_downloadStateChanged,
                                                          name, object);
    }
    if (active()) _showMetadataAfterDelay();
}

// _observedDownload holds its own reference, so the object named in the removal is still the one
// that was registered. Does nothing when no download is observed.
void GXBaseMetadataPreviewControl::stopObservingDownload() {
    if (!_observedDownload) return;
    for (const char* name : {GXDownloadStateModifiedNotification, GXDownloadBytesDownloadedModifiedNotification})
        notifications().removeObserverNameObject(this, name, _observedDownload.get());
    _observedDownload = nullptr;
}

// Unlike setAsset, keeps the present reflection while the art layer has no image; _coverArtChanged
// replaces it once the art is updated.
void GXBaseMetadataPreviewControl::setImageProxy(pf::IRef<GXImageProxy> proxy) {
    _coverArtLayer->setImageProxy(std::move(proxy));
    if (KRXImage* image = _coverArtLayer->image()) _reflectionLayer->setImage(pf::Ref<KRXImage>(image));
}

void GXBaseMetadataPreviewControl::setMetadataProvider(pf::IRef<GXMetadataProvider> provider) {
    _metadataProvider = std::move(provider);
    if (active()) _showMetadataAfterDelay();
}

// The flag is read at the next request to show metadata; a wait already running is left as it is.
void GXBaseMetadataPreviewControl::setShowsMetadataImmediately(bool immediately) {
    if (immediately == _showsMetadataImmediately) return;
    _showsMetadataImmediately = immediately;
    setNeedsLayout();
}

bool GXBaseMetadataPreviewControl::deletterboxAssetArtwork() const { return _coverArtLayer->deletterboxImage(); }
void GXBaseMetadataPreviewControl::setDeletterboxAssetArtwork(bool deletterbox) {
    _coverArtLayer->setDeletterboxImage(deletterbox);
}
bool GXBaseMetadataPreviewControl::showsDefaultCoverArt() const { return _coverArtLayer->showsDefaultCoverArt(); }
void GXBaseMetadataPreviewControl::setShowsDefaultCoverArt(bool shows) { _coverArtLayer->setShowsDefaultCoverArt(shows); }

void GXBaseMetadataPreviewControl::controlWasActivated() {
    GXControl::controlWasActivated();
    _showMetadataAfterDelay();
}

void GXBaseMetadataPreviewControl::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    if (!_timer) return;
    invalidateWithObject(_timer.get(), pf::Ref<pf::Object>(this));
    _timer = nullptr;
}

// Once a subclass has called setShowingMetadata, the flag stays set, so later requests refresh the
// block without another wait, also after the pane is deactivated and activated again.
void GXBaseMetadataPreviewControl::_showMetadataAfterDelay() {
    if (_showingMetadata || _showsMetadataImmediately) {
        _updateMetadataLayer();
        return;
    }
    // A later request starts the wait again rather than stacking a second timer.
    if (_timer) _timer->invalidate();
    // The block holds the pane weakly, so a pending timer does not keep it alive; if the pane is
    // gone when the timer fires, nothing happens.
    pf::Weak<GXBaseMetadataPreviewControl> weakThis(this);
    _timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kMetadataDelay, false, [weakThis](pf::Timer*) {
        if (auto self = weakThis.strongRef()) self->_metadataTimerFired();
    });
}

void GXBaseMetadataPreviewControl::_metadataTimerFired() {
    // Cleared before the update, so metadataTimerPending is already false while the subclass
    // builds the block.
    _timer = nullptr;
    _updateMetadataLayer();
}

void GXBaseMetadataPreviewControl::_downloadStateChanged(pf::Notification* notification) {
    if (notification && notification->object() == _asset.get()) _updateMetadataLayer();
}

void GXBaseMetadataPreviewControl::_coverArtChanged(pf::Notification*) {
    _reflectionLayer->setImage(pf::Ref<KRXImage>(_coverArtLayer->image()));
    setNeedsLayout();
}

// For example, a rectangle at (10, 20) of size 100 x 50 gives bounds of 100 x 50 at the origin and
// a centre of (60, 45).
void GXBaseMetadataPreviewControl::place(GXControl& part, const pf::Rect& rect) {
    part.setBounds({0, 0, rect.size.width, rect.size.height});
    part.setCenter({rect.midX(), rect.midY()});
}

void GXBaseMetadataPreviewControl::resetArtActions() {
    pf::Value none = pf::Value::dictionary();
    pf::Value nullAction{pf::Ref<pf::Object>(pf::NullAction::shared())};
    for (const char* key : kArtKeys) none.setObjectForKey(nullAction, key);
    _coverArtLayer->setActions(none);
    // The reflection has one more key to silence than the art, because installArtActions also
    // animates its contentsRect.
    none.setObjectForKey(nullAction, "contentsRect");
    _reflectionLayer->setActions(none);
}

// The same animation object serves the three art keys and the four reflection keys, so art and
// reflection move with one duration. The art starts from its existing actions to keep those under
// other keys, while the reflection's actions are replaced as a whole.
void GXBaseMetadataPreviewControl::installArtActions() {
    auto animation = pf::make<PFBasicAnimation>();
    animation->setDuration(kArtAnimationDuration);
    pf::Value move{pf::Ref<pf::Object>(animation)};
    pf::Value art = _coverArtLayer->actions().isDictionary() ? _coverArtLayer->actions() : pf::Value::dictionary();
    for (const char* key : kArtKeys) art.setObjectForKey(move, key);
    _coverArtLayer->setActions(art);
    pf::Value reflection = pf::Value::dictionary();
    for (const char* key : kArtKeys) reflection.setObjectForKey(move, key);
    reflection.setObjectForKey(move, "contentsRect");
    _reflectionLayer->setActions(reflection);
}
