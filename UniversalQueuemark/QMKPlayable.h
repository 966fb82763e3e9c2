#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QMKBasicContentMetadata;
class QMKChannelDetails;
class QMKLocale;
class QMKPlayEvent;
class QVLookupItem;

// One way of watching a catalogue item: its channel, airing, languages, punch-out links and, for
// the media store's own items, the store offers.
class QMKPlayable final : public pf::Object {
public:
    enum AiringType : int32_t { AiringUnknown = -1, OnDemand = 0, Live = 1, Replay = 2 };
    enum ContentSourceType : int32_t { SourceUnknown = -1, Vod = 0, Event = 1 };

    // None for anything but a dictionary; the canonical id is the creator's, not the dictionary's.
    static pf::Ref<QMKPlayable> initWithDictionaryCanonicalID(const pf::Value& dictionary,
                                                             std::optional<std::string> canonicalID);
    static pf::Ref<QMKPlayable> initWithDictionary(const pf::Value& dictionary) {
        return initWithDictionaryCanonicalID(dictionary, std::nullopt);
    }
    // A plain creation reads no dictionary and so gives none.
    static pf::Ref<QMKPlayable> init() { return nullptr; }
    // One playable per dictionary element, in order, each with the canonical id.
    static std::vector<pf::Ref<QMKPlayable>> playablesWithDictionariesCanonicalID(const pf::Value& array,
                                                                                 const std::optional<std::string>& canonicalID);

    QMKPlayable(const pf::Value& dictionary, std::optional<std::string> canonicalID);

    const pf::Value& dictionary() const { return _dictionary; }
    const std::optional<std::string>& playableID() const { return _playableID; }
    const std::optional<std::string>& canonicalID() const { return _canonicalID; }
    const std::optional<std::string>& channelID() const { return _channelID; }
    const std::optional<std::string>& contentID() const { return _contentID; }
    int32_t airingType() const { return _airingType; }
    int32_t contentSourceType() const { return _contentSourceType; }
    const pf::Value& duration() const { return _duration; }
    bool isEntitled() const { return _isEntitled; }
    bool isLumora() const { return _isLumora; }
    bool isSubtitled() const { return _isSubtitled; }
    const std::optional<std::string>& externalID() const { return _externalID; }
    const std::optional<std::string>& externalServiceID() const { return _externalServiceID; }
    const std::optional<std::string>& videoQuality() const { return _videoQuality; }
    const std::optional<pf::Date>& startAirTime() const { return _startAirTime; }
    const std::optional<pf::Date>& endAirTime() const { return _endAirTime; }
    const pf::Ref<QMKBasicContentMetadata>& content() const { return _content; }
    const pf::Value& lmsData() const { return _lmsData; }
    const pf::Ref<QVLookupItem>& lookupItem() const { return _lookupItem; }
    // Action name to URL text; only links that open a secure page or the box's application.
    const pf::Value& punchoutUrls() const { return _punchoutUrls; }
    const pf::Value& audioTrackFormats() const { return _audioTrackFormats; }
    const std::vector<pf::Ref<QMKLocale>>& closedCaptionLocales() const { return _closedCaptionLocales; }
    const std::vector<pf::Ref<QMKLocale>>& subtitledLocales() const { return _subtitledLocales; }
    const std::vector<pf::Ref<QMKLocale>>& audioTrackLocales() const { return _audioTrackLocales; }
    const std::vector<pf::Ref<QMKLocale>>& adLocales() const { return _adLocales; }
    const std::vector<pf::Ref<QMKLocale>>& SDHLocales() const { return _SDHLocales; }
    const pf::Ref<QMKLocale>& primaryLocale() const { return _primaryLocale; }
    const pf::Ref<QMKPlayEvent>& playEvent() const { return _playEvent; }
    // No key of the service's dictionaries fills these.
    pf::Ref<QMKChannelDetails> channelDetails() const;
    pf::Value movieClips() const { return {}; }
    bool isAppInstalled() const { return false; }

    // The lookup item's offers, each a dictionary with its "offerType".
    pf::Value offers() const;
    // The first "buy" (or "rent") offer of the box's quality: "variant" "HD" on a box that shows
    // high definition, no "variant" on one that does not. Null when none fits.
    pf::Value bestBuyOffer() const;
    pf::Value bestRentalOffer() const;

    // Equal when of the same class with equal playable and canonical ids; absent ids equal nothing.
    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;
    std::string description() const override;

private:
    ~QMKPlayable() override;
    pf::Value bestOfferOfType(const char* type) const;
    void addDerivedPlayLink();

    pf::Value _dictionary;
    std::optional<std::string> _playableID;
    std::optional<std::string> _canonicalID;
    std::optional<std::string> _channelID;
    std::optional<std::string> _contentID;
    int32_t _airingType = AiringUnknown;
    int32_t _contentSourceType = SourceUnknown;
    pf::Value _duration;
    bool _isEntitled = false;
    bool _isLumora = false;
    bool _isSubtitled = false;
    std::optional<std::string> _externalID;
    std::optional<std::string> _externalServiceID;
    std::optional<std::string> _videoQuality;
    std::optional<pf::Date> _startAirTime;
    std::optional<pf::Date> _endAirTime;
    pf::Ref<QMKBasicContentMetadata> _content;
    pf::Value _lmsData;
    pf::Ref<QVLookupItem> _lookupItem;
    pf::Value _punchoutUrls;
    pf::Value _audioTrackFormats;
    std::vector<pf::Ref<QMKLocale>> _closedCaptionLocales;
    std::vector<pf::Ref<QMKLocale>> _subtitledLocales;
    std::vector<pf::Ref<QMKLocale>> _audioTrackLocales;
    std::vector<pf::Ref<QMKLocale>> _adLocales;
    std::vector<pf::Ref<QMKLocale>> _SDHLocales;
    pf::Ref<QMKLocale> _primaryLocale;
    pf::Ref<QMKPlayEvent> _playEvent;
};

// The links of a "punchoutUrls" dictionary that may be opened (QMKLinkURL.h); none for a value
// that is not a dictionary.
pf::Value qmk_allowedPunchoutUrls(const pf::Value& links);
