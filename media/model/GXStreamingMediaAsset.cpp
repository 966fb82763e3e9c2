#include "media/model/GXStreamingMediaAsset.h"

#include "media/images/GXInternetRadioImageProxy.h"
#include "media/model/GXGenre.h"
#include "media/model/GXImplementationClassSlot.h"
#include "media/model/GXKRXDataImageProxy.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXBookmarkService.h"
#include "platform/services/KRXBumperConfig.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <cmath>

namespace {
using Slot = GXImplementationClassSlot<GXStreamingMediaAsset, GXStreamingMediaAsset::ImplementationClass>;

std::optional<std::string> stringProperty(const KRXDataItem& item, const char* property) {
    pf::Value value = item.valueForProperty(property);
    if (!value.isString()) return std::nullopt;
    return std::move(value).stringValue();
}

bool boolProperty(const KRXDataItem& item, const char* property, bool fallback) {
    pf::Value value = item.valueForProperty(property);
    if (value.isNull()) return fallback;
    return value.boolValue();
}

pf::Ref<KRXDataType> dataTypeOf(const KRXDataItem& item) {
    return item.valueForProperty(kKRXDataPropertyMediaType).objectValueAs<KRXDataType>();
}

// The item's video data types; the constants are single instances, so they compare by identity.
bool isVideoDataType(const KRXDataType* type) {
    if (!type) return false;
    const KRXDataType* videoTypes[] = {
        kKRXDataTypeDVD.get(),          kKRXDataTypeLumoraUVideo.get(),       kKRXDataTypeMovie.get(),
        kKRXDataTypeMoviePreview.get(), kKRXDataTypeMovieRental.get(),        kKRXDataTypeMovieTrailer.get(),
        kKRXDataTypeHomeVideo.get(),    kKRXDataTypeMusicVideo.get(),         kKRXDataTypeMusicVideoPreview.get(),
        kKRXDataTypeTVShow.get(),       kKRXDataTypeTVShowPreview.get(),      kKRXDataTypeVideo.get(),
        kKRXDataTypeVideoClip.get(),    kKRXDataTypeVideoPodcast.get(),       kKRXDataTypeTVShowRental.get()};
    for (const KRXDataType* video : videoTypes) {
        if (type == video) return true;
    }
    return false;
}

struct MetadataKey {
    const char* property;
    const char* key;
};
constexpr MetadataKey kMetadataKeys[] = {
    {kKRXDataPropertyGaplessHeuristic, GXMediaAssetMetadataGaplessHeuristicInfo},
    {kKRXDataPropertyGaplessEncodingDelayCode, GXMediaAssetMetadataGaplessEncodingDelay},
    {kKRXDataPropertyGaplessEncodingDrainCode, GXMediaAssetMetadataGaplessEncodingDrain},
    {kKRXDataPropertyGaplessDurationCode, GXMediaAssetMetadataGaplessDuration},
    {kKRXDataPropertyGaplessFrameResynchCode, GXMediaAssetMetadataGaplessLastPacketsResync},
    {kKRXDataPropertyHTTPHeaders, GXMediaAssetMetadataHTTPHeaders},
};

pf::Value bumperTextAttributes(int fontStyle, const PFColor* color) {
    return GXTextAttributesForFontStyle(32, fontStyle, color, 2, 1);
}

}  // namespace

void GXStreamingMediaAsset::setImplementationClass(ImplementationClass implementation) {
    Slot::shared().set(std::move(implementation));
}

pf::Ref<GXStreamingMediaAsset> GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(
    pf::Ref<KRXDataItem> item) {
    if (!item) return nullptr;
    // Until start-up registers the library's class, assets of this class answer the defaults:
    // the player, the radio and the request handlers are made to work before that.
    if (ImplementationClass implementation = Slot::shared().get()) return implementation(std::move(item));
    return pf::make<GXStreamingMediaAsset>(std::move(item));
}

GXStreamingMediaAsset::GXStreamingMediaAsset(pf::Ref<KRXDataItem> item)
    : GXBaseMediaAsset(nullptr), _item(std::move(item)) {}

GXStreamingMediaAsset::~GXStreamingMediaAsset() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

pf::Ref<GXMediaType> GXStreamingMediaAsset::mediaType() const {
    return GXMediaUtilities::mediaTypeForKRXDataAsset(_item.get());
}

std::optional<std::string> GXStreamingMediaAsset::assetID() const {
    std::lock_guard guard(_lock);
    if (!_assetID && _item) {
        pf::Value identifier = _item->valueForProperty(kKRXDataPropertyID);
        if (!identifier.isNull()) _assetID = pf::format("%@", identifier);
    }
    return _assetID;
}

std::optional<std::string> GXStreamingMediaAsset::externalID() const {
    if (auto olvent = stringProperty(*_item, kKRXDataPropertyOlventID)) return olvent;
    return GXBaseMediaAsset::externalID();
}

std::optional<std::string> GXStreamingMediaAsset::title() const { return stringProperty(*_item, kKRXDataPropertyName); }
std::optional<std::string> GXStreamingMediaAsset::artist() const {
    return stringProperty(*_item, kKRXDataPropertyArtistName);
}
std::optional<std::string> GXStreamingMediaAsset::primaryCollectionTitle() const {
    return stringProperty(*_item, kKRXDataPropertyCollectionName);
}
std::optional<std::string> GXStreamingMediaAsset::mediaSummary() const {
    return stringProperty(*_item, kKRXDataPropertyDescription);
}
std::optional<std::string> GXStreamingMediaAsset::mediaDescription() const {
    return stringProperty(*_item, kKRXDataPropertyLongDescription);
}
std::optional<std::string> GXStreamingMediaAsset::sceneName() const {
    return stringProperty(*_item, kKRXDataPropertyMovieSceneName);
}
std::optional<std::string> GXStreamingMediaAsset::sceneSummary() const {
    return stringProperty(*_item, kKRXDataPropertyMovieSceneSummary);
}

pf::Value GXStreamingMediaAsset::primaryGenre() const {
    auto genre = stringProperty(*_item, kKRXDataPropertyGenre);
    if (!genre) return {};
    return pf::Value(GXGenre::initWithString(*genre));
}

pf::Value GXStreamingMediaAsset::mediaFlavor() const { return _item->valueForProperty(kKRXDataPropertyFlavor); }

std::optional<std::string> GXStreamingMediaAsset::mediaURL() const {
    return stringProperty(*_item, kKRXDataPropertyMediaItemPlaybackURL);
}

int32_t GXStreamingMediaAsset::duration() const {
    return int32_t(_item->valueForProperty(kKRXDataPropertyDuration).intValue());
}

uint32_t GXStreamingMediaAsset::startTimeInMS() const {
    return uint32_t(_item->valueForProperty(kKRXDataPropertyStartTime).intValue());
}

double GXStreamingMediaAsset::sceneStartTime() const {
    return _item->valueForProperty(kKRXDataPropertySceneStartTime).doubleValue();
}
double GXStreamingMediaAsset::sceneEndTime() const {
    return _item->valueForProperty(kKRXDataPropertySceneEndTime).doubleValue();
}
bool GXStreamingMediaAsset::isHD() const { return boolProperty(*_item, kKRXDataPropertyIsHD, false); }
bool GXStreamingMediaAsset::isScrubbable() const { return boolProperty(*_item, kKRXDataPropertyIsScrubbable, true); }
std::optional<bool> GXStreamingMediaAsset::shouldShowTrackPopup() const {
    return boolProperty(*_item, kKRXDataPropertyShouldShowTrackPopup, true);
}
bool GXStreamingMediaAsset::shouldShowChapters() const {
    return boolProperty(*_item, kKRXDataPropertyShouldShowChapters, true);
}
bool GXStreamingMediaAsset::hasVideoContent() const { return isVideoDataType(dataTypeOf(*_item).get()); }

pf::IRef<GXImageProxy> GXStreamingMediaAsset::imageProxy() const {
    pf::Ref<GXMediaType> type = mediaType();
    if (type && type->isKindOfMediaType(GXMediaType::radioStation().get())) {
        return pf::make<GXInternetRadioImageProxy>(stringProperty(*_item, kKRXDataPropertyGenre));
    }
    return GXKRXDataImageProxy::imageProxyWithMediaObject(_item);
}

pf::Value GXStreamingMediaAsset::playbackMetadata() const {
    pf::Value metadata;
    {
        std::lock_guard guard(_lock);
        metadata = _metadata;
    }
    for (const MetadataKey& entry : kMetadataKeys) {
        pf::Value value = _item->valueForProperty(entry.property);
        if (!value.isNull()) metadata.setObjectForKey(std::move(value), entry.key);
    }
    // No metadata at all reads as none, so that an item is not taken for one sent wirelessly
    // merely because it was asked.
    if (metadata.count() == 0) return {};
    return metadata;
}

void GXStreamingMediaAsset::setPlaybackMetadataValueForKey(const pf::Value& value, const std::string& key) {
    if (key.empty()) return;
    std::lock_guard guard(_lock);
    if (value.isNull()) _metadata.removeObjectForKey(key);
    else _metadata.setObjectForKey(value, key);
}

bool GXStreamingMediaAsset::supportsBookmark() const {
    pf::Ref<KRXDataType> type = dataTypeOf(*_item);
    return type != kKRXDataTypeRadioStation && type != kKRXDataTypeSong;
}

uint32_t GXStreamingMediaAsset::bookmarkTimeInMS() const {
    if (!supportsBookmark()) return 0;
    pf::Value seconds = _item->valueForProperty(kKRXDataPropertyBookmarkTime);
    if (!seconds.isNumber()) return 0;
    const double ms = std::round(seconds.doubleValue() * 1000.0);
    if (!(ms > 0)) return 0;
    return ms >= 4294967295.0 ? UINT32_MAX : uint32_t(ms);
}

void GXStreamingMediaAsset::setBookmarkTimeInMS(uint32_t ms) {
    const int64_t seconds = _item->valueForProperty(kKRXDataPropertyDuration).intValue();
    _item->beginUpdateTransaction();
    if (supportsBookmark()) {
        // A bookmark at or past the end, or on an item of unknown length, restarts the item.
        const double stored = seconds * 1000 > int64_t(ms) ? ms / 1000.0 : 0.0;
        _item->setValueForProperty(stored, kKRXDataPropertyBookmarkTime);
    }
    // A bookmark change alone announces nothing; the first play of an item is announced.
    pf::Value options = pf::Value::dictionary({{kKRXDataItemSuppressPropertySetNotification, true}});
    if (ms != 0 && _item->valueForProperty(kKRXDataPropertyHasBeenPlayed).intValue() != 1) {
        _item->setValueForProperty(true, kKRXDataPropertyHasBeenPlayed);
        options = {};
    }
    _item->commitUpdateTransactionWithOptions(options);
}

void GXStreamingMediaAsset::setWatched(bool watched) {
    _item->beginUpdateTransaction();
    _item->setValueForProperty(0.0, kKRXDataPropertyBookmarkTime);
    if (!watched) {
        // A play count alone makes an item watched, so unwatching forgets the plays too, as the
        // library does when its played flag is cleared.
        _item->setValueForProperty(false, kKRXDataPropertyHasBeenPlayed);
        _item->setValueForProperty(int64_t(0), kKRXDataPropertyUserPlayCount);
    } else if (KRXDevice::isStoreDemoMode()) {
        _item->setValueForProperty(false, kKRXDataPropertyHasBeenPlayed);
    } else {
        _item->setValueForProperty(true, kKRXDataPropertyHasBeenPlayed);
        const int64_t plays = _item->valueForProperty(kKRXDataPropertyUserPlayCount).intValue();
        _item->setValueForProperty(plays + 1, kKRXDataPropertyUserPlayCount);
    }
    _item->commitUpdateTransactionWithOptions();
}

bool GXStreamingMediaAsset::incrementPlayCount(uint32_t msPlayed) {
    if (KRXDevice::isStoreDemoMode()) return false;
    const double threshold = GXMediaUtilities::playedThresholdForMediaTypeDuration(mediaType().get(), duration());
    if (!(msPlayed / 1000.0 > threshold)) return false;
    const int64_t plays = _item->valueForProperty(kKRXDataPropertyUserPlayCount).intValue();
    _item->setValueWithoutTransactionForProperty(plays + 1, kKRXDataPropertyUserPlayCount);
    return true;
}

void GXStreamingMediaAsset::resolveMediaURL(Completion completion) {
    auto group = pf::make<pf::DispatchGroup>();
    if (supportsBookmark()) {
        group->enter();
        if (!_observingPlayer) {
            GXMediaPlayerManagerInterface* manager = GXMediaPlayerManagerInterface::shared();
            if (pf::Ref<GXMediaPlayer> player = manager ? manager->videoPlayer() : nullptr) {
                pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
                    this, &GXStreamingMediaAsset::_playerStateChanged, GXMPStateChanged, player.get());
                _observingPlayer = true;
            }
        }
        KRXBookmarkService::sharedInstance()->synchronizeWithCompletion([group] { group->leave(); });
    }
    if (boolProperty(*_item, kKRXDataPropertyIsPR, false)) {
        group->enter();
        pf::Weak<GXStreamingMediaAsset> weakThis(this);
        _loadBumperConfigWithCompletion([weakThis, group](pf::Ref<KRXBumperConfig> config, pf::Ref<pf::Error>) {
            if (auto self = weakThis.strongRef()) {
                self->_item->setValueWithoutTransactionForProperty(pf::Value(config), kKRXDataPropertyBumperConfig);
            }
            group->leave();
        });
    }
    group->notify(pf::DispatchQueue::main(), [completion = std::move(completion)] {
        if (completion) completion(nullptr);
    });
}

void GXStreamingMediaAsset::_playerStateChanged(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    if (!player) return;
    const int32_t state = player->playerState();
    if (state == kGXMediaPlayerStateStopped || state == kGXMediaPlayerStatePaused) {
        KRXBookmarkService::sharedInstance()->synchronizeWithCompletion();
    }
}

void GXStreamingMediaAsset::_loadBumperConfigWithCompletion(
    std::function<void(pf::Ref<KRXBumperConfig>, pf::Ref<pf::Error>)> completion) {
    pf::Weak<GXStreamingMediaAsset> weakThis(this);
    KRXCloudDataClient::cloudDataClient()->loadStoreBumperConfigWithCompletionHandler(
        [weakThis, completion = std::move(completion)](const pf::Value& storeConfig, const pf::Ref<pf::Object>& logo,
                                                       const pf::Ref<pf::Error>& error) {
            pf::Ref<KRXBumperConfig> config;
            if (auto self = weakThis.strongRef()) config = self->_bumperConfigFromStoreBumperConfigLogoImage(storeConfig, logo);
            completion(config, error);
        });
}

pf::Ref<KRXBumperConfig> GXStreamingMediaAsset::_bumperConfigFromStoreBumperConfigLogoImage(
    const pf::Value& storeConfig, const pf::Ref<pf::Object>& logoImage) const {
    auto grey = PFColor::colorWithRGBA(152 / 255.0, 152 / 255.0, 152 / 255.0, 1.0);
    const pf::Value attributes = bumperTextAttributes(1, grey.get());
    const float wideWidth = float(KRXNormFromWidth(1344, kKRXReferenceResolution1080));
    const float narrowWidth = float(KRXNormFromWidth(1075, kKRXReferenceResolution1080));
    auto config = pf::make<KRXBumperConfig>();
    auto withoutTitle = [&] {
        config->setAttributedWarningText(
            pf::AttributedString::withString(GXLocalizedString("BumperTextWithoutTitle"), attributes));
        config->setMaxTextWidth(narrowWidth);
    };
    if (!storeConfig.isDictionary()) {
        withoutTitle();
        config->setTextDwellTime(7.0);
        return config;
    }
    const pf::Value& videoURL = storeConfig["videoURL"];
    if (videoURL.isString()) config->setVideoURL(videoURL.stringValue());
    const std::string& warningFormat = storeConfig["warningTextFormatString"].stringValue();
    if (!warningFormat.empty()) {
        std::optional<std::string> itemTitle = title();
        if (itemTitle && !itemTitle->empty()) {
            config->setAttributedWarningText(
                pf::AttributedString::withString(pf::format(warningFormat, *itemTitle), attributes));
            config->setMaxTextWidth(wideWidth);
        } else {
            withoutTitle();
        }
        const std::string& accountFormat = storeConfig["zeltoIDFormatString"].stringValue();
        const std::string account = _item->valueForProperty(kKRXDataPropertyBumperZeltoID).stringValue();
        if (!accountFormat.empty() && !account.empty()) {
            const std::string line = pf::format(accountFormat, account);
            auto text = pf::AttributedString::withString(line, attributes);
            const size_t at = line.find(account);
            if (at != std::string::npos) {
                const size_t start = text->utf16Index(at);
                const size_t end = text->utf16Index(at + account.size());
                auto white = PFColor::colorWithRGBA(1, 1, 1, 1);
                text->setAttributesInRange(bumperTextAttributes(2, white.get()), start, end - start);
            }
            config->setAttributedZeltoIDText(text);
        }
    }
    config->setLogoImage(logoImage);
    config->setTextDwellTime(storeConfig["textDwellTime"].doubleValue());
    return config;
}
