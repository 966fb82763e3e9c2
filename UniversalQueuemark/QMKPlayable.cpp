#include "UniversalQueuemark/QMKPlayable.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "UniversalQueuemark/QMKModelList.h"
#include "UniversalQueuemark/QMKChannelDetails.h"
#include "UniversalQueuemark/QMKBasicContentMetadata.h"
#include "UniversalQueuemark/QMKBasicEpisodeMetadata.h"
#include "UniversalQueuemark/QMKLinkURL.h"
#include "UniversalQueuemark/QMKLocale.h"
#include "UniversalQueuemark/QMKNetworkRequestOperation.h"
#include "UniversalQueuemark/QMKPlayEvent.h"
#include "UniversalQueuemark/QMKServerConfiguration.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVLookupItem.h"

#include <functional>

namespace {

std::vector<pf::Ref<QMKLocale>> locales(const pf::Value& array) {
    return qmk_modelsWithDictionaries<QMKLocale>(array, QMKLocale::initWithDictionary);
}

int32_t airingTypeForString(const std::optional<std::string>& text) {
    if (text == "OnDemand") return QMKPlayable::OnDemand;
    if (text == "Live") return QMKPlayable::Live;
    if (text == "Replay") return QMKPlayable::Replay;
    return QMKPlayable::AiringUnknown;
}

int32_t sourceTypeForString(const std::optional<std::string>& text) {
    if (text == "Vod") return QMKPlayable::Vod;
    if (text == "Event") return QMKPlayable::Event;
    return QMKPlayable::SourceUnknown;
}

// An identifier put into a link: every character outside the unreserved set is encoded, so an
// identifier cannot add a path segment, a query pair or a fragment of its own.
std::string component(const std::optional<std::string>& identifier) { return pf::percentEncode(identifier.value_or("")); }

}  // namespace

pf::Value qmk_allowedPunchoutUrls(const pf::Value& links) {
    if (!links.isDictionary()) return {};
    pf::Value allowed = pf::Value::dictionary();
    for (const auto& [action, link] : links.dictionaryValue()) {
        if (!link.isString()) continue;
        if (qmk_allowedLinkURL(link.stringValue(), "the punch-out link " + action)) allowed.setObjectForKey(link, action);
    }
    return allowed;
}

pf::Ref<QMKPlayable> QMKPlayable::initWithDictionaryCanonicalID(const pf::Value& dictionary,
                                                               std::optional<std::string> canonicalID) {
    if (!dictionary.isDictionary()) return nullptr;
    return pf::make<QMKPlayable>(dictionary, std::move(canonicalID));
}

std::vector<pf::Ref<QMKPlayable>> QMKPlayable::playablesWithDictionariesCanonicalID(
    const pf::Value& array, const std::optional<std::string>& canonicalID) {
    return qmk_modelsWithDictionaries<QMKPlayable>(
        array, [&](const pf::Value& dictionary) { return initWithDictionaryCanonicalID(dictionary, canonicalID); });
}

QMKPlayable::QMKPlayable(const pf::Value& dictionary, std::optional<std::string> canonicalID)
    : _dictionary(dictionary), _canonicalID(std::move(canonicalID)) {
    const pf::Value& d = _dictionary;
    _playableID = qmk_optionalStringForKey(d, "id");
    _channelID = qmk_optionalStringForKey(d, "channelId");
    _contentID = qmk_optionalStringForKey(d, "contentId");
    _airingType = airingTypeForString(qmk_optionalStringForKey(d, "airingType"));
    _contentSourceType = sourceTypeForString(qmk_optionalStringForKey(d, "type"));
    _duration = qmk_numberForKey(d, "duration");
    _isEntitled = qmk_boolForKeyDefaultValue(d, "isEntitled", false);
    _isLumora = qmk_boolForKeyDefaultValue(d, "isLumora", false);
    _isSubtitled = qmk_boolForKeyDefaultValue(d, "isSubtitled", false);
    _externalID = qmk_optionalStringForKey(d, "externalId");
    _externalServiceID = qmk_optionalStringForKey(d, "externalServiceId");
    _videoQuality = qmk_optionalStringForKey(d, "videoQuality");
    _startAirTime = qmk_dateFromMillisecondsSince1970ForKey(d, "startAirTime");
    _endAirTime = qmk_dateFromMillisecondsSince1970ForKey(d, "endAirTime");
    _content = QMKBasicContentMetadata::initWithDictionary(qmk_dictionaryForKey(d, "content"));
    _punchoutUrls = qmk_allowedPunchoutUrls(qmk_dictionaryForKey(d, "punchoutUrls"));
    _audioTrackFormats = qmk_arrayForKey(d, "audioTrackFormats");
    _closedCaptionLocales = locales(qmk_arrayForKey(d, "closedCaptionedLocales"));
    _subtitledLocales = locales(qmk_arrayForKey(d, "subtitledLocales"));
    _audioTrackLocales = locales(qmk_arrayForKey(d, "audioTrackLocales"));
    _adLocales = locales(qmk_arrayForKey(d, "adLocales"));
    _SDHLocales = locales(qmk_arrayForKey(d, "sdhLocales"));
    _primaryLocale = QMKLocale::initWithDictionary(qmk_dictionaryForKey(d, "primaryLocale"));
    pf::Value playEvent = qmk_dictionaryForKey(d, "playEvent");
    if (!playEvent.isNull()) _playEvent = QMKPlayEvent::initWithDictionary(playEvent);
    if (_isLumora) {
        _lmsData = qmk_dictionaryForKey(d, "lumoraData");
        if (!_lmsData.isNull()) _lookupItem = pf::make<QVLookupItem>(_lmsData);
    }
    addDerivedPlayLink();
}

QMKPlayable::~QMKPlayable() = default;

pf::Ref<QMKChannelDetails> QMKPlayable::channelDetails() const { return nullptr; }

void QMKPlayable::addDerivedPlayLink() {
    if (!_isEntitled || !_isLumora || !_punchoutUrls.isDictionary() || !_content) return;
    pf::Value existing = _punchoutUrls["play"];
    if (existing.isString() && !existing.stringValue().empty()) return;
    if (!QMKNetworkRequestOperation::serverConfiguration()->isTVEnabled()) return;
    std::string scheme = kQMKApplicationURLScheme;
    std::string link;
    if (_content->contentType() == QMKBasicContentMetadata::Movie) {
        link = scheme + "://product/movie/" + component(_contentID) + "?action=play";
    } else if (_content->contentType() == QMKBasicContentMetadata::Episode) {
        auto episode = pf::dynamicCast<QMKBasicEpisodeMetadata>(_content);
        if (!episode) return;
        link = scheme + "://product/show/" + component(episode->canonicalShowID()) + "?seasonId=" +
               component(episode->canonicalSeasonID()) + "&episodeId=" + component(episode->canonicalID()) +
               "&action=play";
    } else {
        return;
    }
    _punchoutUrls.setObjectForKey(link, "play");
}

pf::Value QMKPlayable::offers() const { return _lookupItem ? _lookupItem->offers() : pf::Value(); }

pf::Value QMKPlayable::bestOfferOfType(const char* type) const {
    bool highDefinition = QVDevice::currentDevice()->supportsHighDefinition();
    pf::Value all = offers();
    for (size_t i = 0; all.isArray() && i < all.count(); ++i) {
        const pf::Value& offer = all[i];
        if (qmk_optionalStringForKey(offer, "offerType") != type) continue;
        auto variant = qmk_optionalStringForKey(offer, "variant");
        if (highDefinition ? variant == "HD" : !offer.containsKey("variant")) return offer;
    }
    return {};
}

pf::Value QMKPlayable::bestBuyOffer() const { return bestOfferOfType("buy"); }
pf::Value QMKPlayable::bestRentalOffer() const { return bestOfferOfType("rent"); }

bool QMKPlayable::isEqual(const pf::Object& other) const {
    auto playable = dynamic_cast<const QMKPlayable*>(&other);
    return playable && _playableID && _canonicalID && playable->_playableID == _playableID &&
           playable->_canonicalID == _canonicalID;
}

size_t QMKPlayable::hash() const {
    std::hash<std::string> hashed;
    return (_playableID ? hashed(*_playableID) : 0) ^ (_canonicalID ? hashed(*_canonicalID) : 0);
}

std::string QMKPlayable::description() const {
    return pf::format("<%@: %p>; ID: %@, Channel: %@, Source Type: %ld, Entitled: %d", "QMKPlayable",
                      static_cast<const void*>(this), _canonicalID.value_or("(null)"), "(null)",
                      long(_contentSourceType), int(_isEntitled));
}
