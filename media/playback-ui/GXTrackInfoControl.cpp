/*
 * Fills a banner layer with the text lines and picture of a player's current item. Setting a
 * player or activating the control rebuilds the lines, unless the item's ID is the one shown last.
 * While active, image and metadata notifications replace the picture on its own. A player that
 * stops is let go, and the layer keeps what it last showed.
 */
#include "media/playback-ui/GXTrackInfoControl.h"

#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXTrackInfoLayer.h"

#include <cmath>
#include <vector>

namespace {

constexpr GXImageSize kPictureSize = 2;
constexpr uint32_t kFlexibleWidthAndHeight = 18;

// Compares by pointer, so it relies on GXMediaType returning one shared instance for each type. A
// missing type matches nothing, and such an item gets the title, artist and collection lines.
bool typeIs(const pf::Ref<GXMediaType>& type, const pf::Ref<GXMediaType>& other) {
    return type && other && type.get() == other.get();
}

void addLine(std::vector<std::string>& lines, const std::optional<std::string>& text) {
    if (text && !text->empty()) lines.push_back(*text);
}

}  // namespace

GXTrackInfoControl::GXTrackInfoControl() : _trackInfoLayer(pf::make<GXTrackInfoLayer>()) {
    _trackInfoLayer->setAutoresizingMask(kFlexibleWidthAndHeight);
    addSubview(_trackInfoLayer);
}

GXTrackInfoControl::~GXTrackInfoControl() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void GXTrackInfoControl::setPlayer(pf::Ref<GXMediaPlayer> player) {
    // Setting the same player again must not add a second observer.
    if (player.get() == _player.get()) return;
    auto center = pf::NotificationCenter::defaultCenter();
    if (_player) center->removeObserverNameObject(this, GXMPStateChanged, _player.get());
    _player = std::move(player);
    if (_player)
        center->addObserverSelectorNameObject(this, &GXTrackInfoControl::_playerStateChanged, GXMPStateChanged,
                                              _player.get());
    // An inactive control waits: controlWasActivated() does the update then.
    if (active()) _updateTrackInfo();
}

void GXTrackInfoControl::controlWasActivated() {
    GXControl::controlWasActivated();
    _updateTrackInfo();
    auto center = pf::NotificationCenter::defaultCenter();
    // Observed from any sender, which is why _updateCoverArt() has to compare image IDs.
    center->addObserverSelectorNameObject(this, &GXTrackInfoControl::_updateCoverArt, GXImageUpdated, nullptr);
    if (_player) {
        center->addObserverSelectorNameObject(this, &GXTrackInfoControl::_updateCoverArt,
                                              GXMediaPlayerChapterPictureChanged, _player.get());
        center->addObserverSelectorNameObject(this, &GXTrackInfoControl::_updateCoverArt,
                                              GXMediaPlayerPeriodicMetadataChanged, _player.get());
    }
}

void GXTrackInfoControl::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    auto center = pf::NotificationCenter::defaultCenter();
    // The null sender removes the observers whichever player they were added for, so this works
    // even if the player was changed or dropped since activation.
    center->removeObserverNameObject(this, GXImageUpdated, nullptr);
    center->removeObserverNameObject(this, GXMediaPlayerChapterPictureChanged, nullptr);
    center->removeObserverNameObject(this, GXMediaPlayerPeriodicMetadataChanged, nullptr);
}

void GXTrackInfoControl::layoutSubcontrols() { _trackInfoLayer->setFrame({{0, 0}, bounds().size}); }

std::string GXTrackInfoControl::accessibilityLabel() const { return _trackInfoLayer->accessibilityLabel(); }

bool GXTrackInfoControl::accessibilityOutputsRange() const {
    return _player && _player->isPresentable() && GXControl::accessibilityOutputsRange();
}

void GXTrackInfoControl::_updateTrackInfo() {
    if (!_player) return;
    pf::IRef<GXMediaAsset> item = _player->media();
    if (!item) return;
    std::optional<std::string> identifier = item->assetID();
    // An item without an ID is never taken as already shown, so its lines are rebuilt on each
    // call.
    if (_lastAssetID && identifier == _lastAssetID) return;
    _lastAssetID = identifier;

    const pf::Ref<GXMediaType> type = item->mediaType();
    const bool movie = typeIs(type, GXMediaType::movie());
    const bool rental = typeIs(type, GXMediaType::storeRentalMovie());
    std::vector<std::string> lines;
    // A movie gives scene and title, a rental movie the title alone, a TV show title and artist,
    // and a song title, artist and album. Empty texts are left out by addLine(), so the lines
    // below move up.
    if (movie) addLine(lines, item->sceneName());
    addLine(lines, item->title());
    if (!movie && !rental) addLine(lines, item->artist());
    if (!movie && !rental && !typeIs(type, GXMediaType::TVShow()) && !typeIs(type, GXMediaType::storeRentalTVShow()) &&
        !typeIs(type, GXMediaType::syncedInternetRadioStation()))
        addLine(lines, item->primaryCollectionTitle());
    if (auto* backed = dynamic_cast<GXKRXMediaItem*>(item.object().get())) {
        pf::Ref<KRXDataItem> data = backed->mediaItemRef();
        if (data && data->valueForProperty(kKRXDataPropertyRadioAssetIsAd).boolValue()) addLine(lines, item->mediaSummary());
    }
    _trackInfoLayer->setLinesWithImage(lines, _fetchCoverArt());
}

pf::Ref<KRXImage> GXTrackInfoControl::_fetchCoverArt() {
    pf::IRef<GXMediaAsset> item = _player ? _player->media() : nullptr;
    if (!item) return nullptr;
    double ms = std::floor(_player->elapsedTime() * 1000.0);
    // The position in milliseconds picks the picture: 12.3456 s gives 12345. A NaN, infinite or
    // negative time becomes 0, since converting it to an unsigned integer would be undefined.
    _imageProxy = item->imageProxyWithBookMarkTimeInMS(std::isfinite(ms) && ms > 0 ? uint32_t(ms) : 0);
    if (!_imageProxy) return nullptr;
    pf::Ref<KRXImage> image = _imageProxy->imageForImageSize(kPictureSize);
    // The default picture stands in until a GXImageUpdated notification brings the real one.
    return image ? image : _imageProxy->defaultImageForImageSize(kPictureSize);
}

// Serves all three picture notifications. The picture changes only when the announced ID is that
// of the current item's own image; an announcement without an image object makes it fetch the
// picture again.
void GXTrackInfoControl::_updateCoverArt(pf::Notification* notification) {
    pf::IRef<GXMediaAsset> item = _player ? _player->media() : nullptr;
    if (!item) return;
    pf::IRef<GXImageProxy> own = item->imageProxy();
    std::optional<std::string> identifier = own ? own->imageIDForImageSize(kPictureSize) : std::nullopt;
    const pf::Value& announced = notification->userInfo()[GXImageIDKey];
    if (identifier && announced.isString() && announced.stringValue() == *identifier) {
        pf::Ref<KRXImage> image = notification->userInfo()[GXImageKey].objectValueAs<KRXImage>();
        _trackInfoLayer->setImage(image ? image : _fetchCoverArt());
    }
    if (GXMediaUtilities::isOlventAsset(*item)) {
        // A wireless sender's item changes its texts in place: read them again.
        _lastAssetID.reset();
        // With no last ID the early return for an unchanged item can't apply, so both lines and
        // picture are rebuilt.
        _updateTrackInfo();
    }
}

void GXTrackInfoControl::_playerStateChanged(pf::Notification*) {
    // setPlayer(nullptr) also ends the state observation, so a later restart of that player does
    // not bring the banner back to it.
    if (_player && _player->playerState() == kGXMediaPlayerStateStopped) setPlayer(nullptr);
}
