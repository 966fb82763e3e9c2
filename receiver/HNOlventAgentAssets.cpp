// What a sender's parameters and metadata become: assets, store items, offers and the session's
// pending metadata.
#include "receiver/HNOlventAgent.h"

#include "media/images/GXImageManager.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/model/GXXMLMediaAsset.h"
#include "platform/base/Error.h"
#include "platform/base/Strings.h"
#include "platform/base/UUID.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXAcquisitionProperties.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "receiver/HNOlventAsset.h"
#include "receiver/KRXOlventDataClient.h"
#include "receiver/KRXOlventUtilities.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <cctype>
#include <functional>
#include <vector>

namespace {

constexpr const char* kLog = "Olvent";
// The sender's store session cookie: a credential, never logged and dropped with the session.
constexpr const char* kStoreSessionTokenKey = "storeSessionToken";
constexpr const char* kStoreSessionTokenProperty = "kKRXDataPropertyStoreSessionToken";

pf::Ref<pf::Error> statusError(int32_t status) {
    return pf::Error::errorWithDomainCodeUserInfo(pf::PFOSStatusErrorDomain, status);
}

bool fail(pf::Ref<pf::Error>* error, int32_t status) {
    if (error) *error = statusError(status);
    return false;
}

std::string itemID(const pf::Value& parameters) {
    const pf::Value& uuid = parameters["uuid"];
    return uuid.isString() ? uuid.stringValue() : pf::UUID::random().UUIDString();
}

bool isStoreItem(const pf::Value& parameters) {
    const std::string& type = parameters["itemType"].stringValue();
    return parameters["buyParams"].isString() && parameters[kStoreSessionTokenKey].isData() &&
           (type == "match" || type == "purchased");
}

bool isWebURL(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https";
}

std::string base64Token(const pf::Value& token) { return pf::base64Encode(token.dataValue()); }

// The value of "pricingParameters=" in the buy parameters, standard definition unless empty.
std::string withStandardDefinitionPricing(std::string buyParams) {
    static constexpr std::string_view kKey = "pricingParameters=";
    size_t start = buyParams.find(kKey);
    if (start == std::string::npos) return buyParams;
    start += kKey.size();
    size_t end = buyParams.find('&', start);
    if (end == std::string::npos) end = buyParams.size();
    if (end > start) buyParams.replace(start, end - start, "STDRDL");
    return buyParams;
}

}  // namespace

// MARK: Parameters

pf::Value HNOlventAgent::_glenvar2InfoForParametersError(const pf::Value& parameters, pf::Ref<pf::Error>* error) {
    pf::Value info = pf::Value::dictionary();
    if (parameters.isNull()) return info;
    struct Entry {
        const char* parameter;
        const char* property;
        bool (pf::Value::*kind)() const;
    };
    const Entry entries[] = {
        {"itemID", kKRXDataPropertyGlenvar2ItemID, &pf::Value::isNumber},
        {"itemType", kKRXDataPropertyItemType, &pf::Value::isString},
        {"buyParams", kKRXDataPropertyBuyParameters, &pf::Value::isString},
        {"dsid", kKRXDataPropertyDSID, &pf::Value::isNumber},
        {"userAgent", kKRXDataPropertyUserAgent, &pf::Value::isString},
    };
    const pf::Value& token = parameters[kStoreSessionTokenKey];
    if (!token.isNull()) {
        if (!token.isData()) return fail(error, kOlventStatusWrongType), info;
        info.setObjectForKey(base64Token(token), kStoreSessionTokenProperty);
        info.setObjectForKey(true, kKRXDataPropertyGlenvar2Media);
    }
    for (const auto& entry : entries) {
        const pf::Value& value = parameters[entry.parameter];
        if (value.isNull()) continue;
        if (!(value.*entry.kind)()) return fail(error, kOlventStatusWrongType), info;
        info.setObjectForKey(value, entry.property);
    }
    return info;
}

pf::Value HNOlventAgent::_playbackMetadataForParametersError(const pf::Value& parameters, pf::Ref<pf::Error>* error) {
    pf::Value metadata = pf::Value::dictionary({{GXMediaAssetMetadataIsOlvent, true}});
    const pf::Value& kind = parameters["purchasedMediaKind"];
    if (!kind.isNull() && !kind.isString()) return fail(error, kOlventStatusWrongType), metadata;
    struct Entry {
        const char* parameter;
        const char* key;
    };
    const Entry numbers[] = {
        {"allowP2P", GXMediaAssetMetadataAllowP2P},
        {"inheritURIQueryComponentFromReferencingURI", GXMediaAssetInheritURIQueryComponentFromReferencingURIKey},
        {"referenceRestrictions", kGXMediaAssetReferenceRestrictions},
    };
    for (const auto& entry : numbers) {
        const pf::Value& value = parameters[entry.parameter];
        if (value.isNull()) continue;
        if (!value.isNumber()) return fail(error, kOlventStatusWrongType), metadata;
        metadata.setObjectForKey(value, entry.key);
    }
    const bool liveMusic = parameters["buyParams"].isString() && parameters[kStoreSessionTokenKey].isData() &&
                           kind.stringValue() == "music";
    metadata.setObjectForKey(liveMusic, GXMediaAssetMetadataLikelyToKeepUpTriggerLive);
    return metadata;
}

pf::Ref<KRXDataItem> HNOlventAgent::_dataItemForParametersError(const pf::Value& parameters, bool audioOnlySession,
                                                                pf::Ref<pf::Error>* error) {
    auto item = pf::make<KRXDataItem>(KRXOlventDataClient::olventDataClient());
    const std::string id = itemID(parameters);
    item->setValueForProperty(id, kKRXDataPropertyID);
    item->setValueForProperty(id, kKRXDataPropertyOlventID);
    item->setValueForProperty(std::string(), kKRXDataPropertyName);

    const pf::Value& kind = parameters["purchasedMediaKind"];
    if (!kind.isString()) return fail(error, kOlventStatusWrongType), item;
    const bool audioOnly = parameters["audioOnly"].boolValue() || audioOnlySession;
    pf::Ref<KRXDataType> type = kKRXDataTypeMovie;
    if (kind.stringValue() == "music") type = kKRXDataTypeSong;
    if (kind.stringValue() == "musicvideo") type = audioOnly ? kKRXDataTypeSong : kKRXDataTypeMusicVideo;
    if (kind.stringValue() == "tvshow") type = kKRXDataTypeTVShow;
    item->setValueForProperty(pf::Value(type), kKRXDataPropertyMediaType);

    pf::Ref<pf::Error> infoError;
    pf::Value info = _glenvar2InfoForParametersError(parameters, &infoError);
    if (infoError) {
        if (error) *error = infoError;
        return item;
    }
    for (const auto& [property, value] : info.dictionaryValue()) item->setValueForProperty(value, property);
    const pf::Value& storeID = item->valueForProperty(kKRXDataPropertyGlenvar2ItemID);
    if (!storeID.isNull() && (type == kKRXDataTypeSong || type == kKRXDataTypeMusicVideo)) {
        // A matched item is found in the cloud library by its store ID; a purchase by none.
        const bool purchased = parameters["itemType"].stringValue() == "purchased";
        item->setValueForProperty(purchased ? pf::Value(0) : storeID, kKRXDataPropertyFennickID);
    }
    return item;
}

pf::Ref<KRXAcquisitionProperties> HNOlventAgent::_offerForParametersError(const pf::Value& parameters,
                                                                          pf::Ref<pf::Error>* error) {
    if (parameters.isNull()) return nullptr;
    const pf::Value& buyParams = parameters["buyParams"];
    if (!buyParams.isString()) return fail(error, kOlventStatusBadParameter), nullptr;
    std::string buy = buyParams.stringValue();
    if (!KRXSettingsFacade::sharedInstance()->preferHDVideo()) buy = withStandardDefinitionPricing(std::move(buy));
    auto offer = KRXAcquisitionProperties::acquisitionPropertiesWithBuyParamsUrlbagKey(buy, kAcquireURLBagKey);
    const pf::Value& token = parameters[kStoreSessionTokenKey];
    const pf::Value& dsid = parameters["dsid"];
    const pf::Value& userAgent = parameters["userAgent"];
    if (!token.isData() || !dsid.isNumber() || !userAgent.isString()) {
        fail(error, kOlventStatusBadParameter);
        return offer;
    }
    offer->setStrongToken(base64Token(token));
    offer->setDsid(std::to_string(dsid.intValue()));
    offer->setUserAgent(userAgent.stringValue());
    return offer;
}

pf::IRef<GXMediaAsset> HNOlventAgent::_assetForParametersError(const pf::Value& parameters,
                                                              pf::Ref<pf::Error>* error) {
    const std::string& kind = parameters["purchasedMediaKind"].stringValue();
    if (isStoreItem(parameters)) {
        if (kind != "music" && kind != "musicvideo") {
            _KRXForceLog(5, kLog, "Olvent could not create data item for purchased video content");
            return fail(error, kOlventStatusFailed), nullptr;
        }
        pf::Ref<pf::Error> itemError;
        auto item = _dataItemForParametersError(parameters, _isAudioPlaybackSession, &itemError);
        if (itemError) {
            _KRXForceLog(5, kLog, "Olvent could not create data item for purchased audio content");
            if (error) *error = itemError;
        }
        return GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item);
    }

    const std::string id = itemID(parameters);
    const pf::Value& location = parameters["Content-Location"];
    if (!location.isString()) return fail(error, kOlventStatusBadParameter), nullptr;
    // Only web locations: a sender never points the player at the box's own files.
    if (!isWebURL(location.stringValue())) return fail(error, kOlventStatusBadParameter), nullptr;

    const bool audio = parameters["audioOnly"].boolValue() || kind == "music" || _isAudioPlaybackSession;
    pf::Ref<GXXMLMediaAsset> asset = audio ? pf::make<GXXMLMediaAsset>() : pf::Ref<GXXMLMediaAsset>(pf::make<HNOlventAsset>());
    asset->setObjectForKey(pf::Value(audio ? GXMediaType::song() : GXMediaType::movie()), "mediatype");
    asset->setObjectForKey(!audio, "hasVideoContent");
    asset->setObjectForKey(location, "mediaURL");
    asset->setObjectForKey(id, "id");

    pf::Ref<pf::Error> metadataError;
    pf::Value metadata = _playbackMetadataForParametersError(parameters, &metadataError);
    if (metadataError) {
        if (error) *error = metadataError;
        return nullptr;
    }
    asset->setObjectForKey(metadata, "playbackMetadata");
    asset->setObjectForKey(parameters["outOfBandAlternateTracks"], "outOfBandAlternateTracks");
    asset->setObjectForKey(parameters["textMarkupArray"], "subtitleStyles");
    return asset;
}

// MARK: Sender metadata

int32_t HNOlventAgent::_setMetaData(const pf::Value& value) {
    std::string keys;
    for (const auto& [key, entry] : value.dictionaryValue()) keys += (keys.empty() ? "" : ", ") + key;
    if (!_sessionPlaybackMetaData.isDictionary()) {
        _KRXForceLog(5, kLog, "Olvent set metadata '%@' value:  %@", keys, value);
        return kOlventStatusSuccess;
    }
    const pf::Value& uniqueID = value["uniqueID"];
    const pf::Value& mimeType = value["artworkMIMEType"];
    const pf::Value& artworkData = value["artworkData"];
    if (!uniqueID.isNull()) {
        // The ID names a file of the image cache, so only a number will do.
        if (!uniqueID.isInteger()) return kOlventStatusWrongType;
        _currentArtworkUID = uniqueID;
        _KRXForceLog(5, kLog, "Olvent Unique ID: %@", uniqueID);
    }
    if (!_sessionXmlPlaybackMetaData.isDictionary()) _sessionXmlPlaybackMetaData = pf::Value::dictionary();
    const pf::Value dataProperties = KRXOlventUtilities::dataPropertiesForMetaData(value);
    const pf::Value xmlProperties = KRXOlventUtilities::xmlPropertiesForMetaData(value);
    for (const auto& [key, entry] : dataProperties.dictionaryValue()) _sessionPlaybackMetaData.setObjectForKey(entry, key);
    for (const auto& [key, entry] : xmlProperties.dictionaryValue()) _sessionXmlPlaybackMetaData.setObjectForKey(entry, key);

    const int64_t track = _sessionPlaybackMetaData[kKRXDataPropertyTrackNumber].intValue();
    const int64_t count = _sessionPlaybackMetaData[kKRXDataPropertyPlaylistItemCount].intValue();
    if (track > 0 && count > 0) {
        std::string description = pf::format(GXLocalizedString("MusicTrackIndexOfCount"), int(track), int(count));
        _sessionPlaybackMetaData.setObjectForKey(description, kKRXDataPropertyDescription);
        _sessionXmlPlaybackMetaData.setObjectForKey(description, "description");
    }

    const std::string artworkName = std::to_string(_currentArtworkUID.intValue()) + "-olvent";
    if (!uniqueID.isNull() && _sessionPlaybackMetaData[kKRXDataPropertyArtworkIdentifier].isNull()) {
        _sessionPlaybackMetaData.setObjectForKey(artworkName, kKRXDataPropertyArtworkIdentifier);
        _sessionXmlPlaybackMetaData.setObjectForKey(artworkName, "coverArtID");
    }
    if (mimeType.stringValue() == "image/none") {
        // A null entry removes the artwork when the metadata reaches the item.
        _sessionPlaybackMetaData.setObjectForKey(pf::Value(), kKRXDataPropertyArtworkIdentifier);
        _sessionXmlPlaybackMetaData.setObjectForKey(pf::Value(), "coverArtID");
        _KRXForceLog(5, kLog, "Olvent MIME none");
    } else if (artworkData.isData()) {
        auto image = KRXImage::initWithData(artworkData.dataValue());
        if (!image) return kOlventStatusUndecodable;
        _sessionPlaybackMetaData.setObjectForKey(artworkName, kKRXDataPropertyArtworkIdentifier);
        _sessionXmlPlaybackMetaData.setObjectForKey(artworkName, "coverArtID");
        GXImageManager::generalPurposeManager()->writeImageNamed(image, artworkName);
    }

    _KRXForceLog(5, kLog, "Olvent metadata %@", _sessionPlaybackMetaData);
    _updateVideoPlayerMetadata();
    if (!uniqueID.isNull() || !mimeType.isNull() || !artworkData.isNull()) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXMediaPlayerPeriodicMetadataChanged, _videoPlayer.get(),
            pf::Value::dictionary({{GXMediaPlayerShouldTriggerTrackChangeKey, !uniqueID.isNull()}}));
    }
    _KRXForceLog(5, kLog, "Olvent set metadata '%@' value:  %@", keys, value);
    return kOlventStatusSuccess;
}

void HNOlventAgent::_updateVideoPlayerMetadata() {
    if (!_videoPlayer) return;
    pf::IRef<GXMediaAsset> asset = _videoPlayer->media();
    if (!asset) return;
    pf::Ref<KRXDataItem> item;
    if (auto* wrapped = dynamic_cast<GXKRXMediaItem*>(asset.get())) item = wrapped->mediaItemRef();
    auto xmlAsset = pf::dynamicCast<GXXMLMediaAsset>(asset.object());

    // Removals are applied once and then forgotten; the rest stays for the next current item.
    auto apply = [](pf::Value& pending, const std::function<void(const std::string&, const pf::Value&)>& set) {
        std::vector<std::string> removed;
        if (!pending.isDictionary()) return removed;
        for (const auto& [key, value] : pending.dictionaryValue()) {
            set(key, value);
            if (value.isNull()) removed.push_back(key);
        }
        for (const auto& key : removed) pending.removeObjectForKey(key);
        return removed;
    };
    apply(_sessionPlaybackMetaData, [&](const std::string& key, const pf::Value& value) {
        if (item) item->setValueForProperty(value, key);
    });
    auto removed = apply(_sessionXmlPlaybackMetaData, [&](const std::string& key, const pf::Value& value) {
        if (xmlAsset) xmlAsset->setObjectForKey(value, key);
    });
    if (xmlAsset && !removed.empty()) {
        pf::Value dictionary = xmlAsset->dictionary();
        for (const auto& key : removed) dictionary.removeObjectForKey(key);
        xmlAsset->setDictionary(dictionary);
    }
}
