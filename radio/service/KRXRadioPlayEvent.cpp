/*
 * Turns a radio data item into a play event record and renders that record as text for logs. The
 * factory picks the event type from the item's class, copies over the identifiers and track info
 * that class offers, and wraps item and event together. The remaining methods read the wrapped
 * event afresh on every call, so changes made to it after creation show up in isClosed() and
 * description() without further work.
 */
#include "radio/service/KRXRadioPlayEvent.h"

#include "platform/base/Format.h"
#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "radio/service/KRXRadioAdItem.h"
#include "radio/service/KRXRadioClipItem.h"
#include "radio/service/KRXRadioItem.h"
#include "radio/service/KRXRadioStreamingItem.h"

#include <cmath>

namespace {

constexpr int64_t kTypeSong = 1;
constexpr int64_t kTypeAudioClip = 2;
constexpr int64_t kTypeAd = 3;
constexpr int64_t kTypeStream = 4;
constexpr int64_t kTypeAudioAd = 5;
constexpr int64_t kTypeVideoAd = 6;
constexpr int64_t kTypeTimedMetadataPing = 7;

// The property is read as a signed integer and carried as unsigned; description() casts it back to
// signed when it prints the ID.
uint64_t storeIDOf(const KRXDataItem& item) {
    return uint64_t(item.valueForProperty(kKRXDataPropertyID).intValue());
}

}  // namespace

KRXRadioPlayEvent::KRXRadioPlayEvent(pf::Ref<KRXDataItem> item, pf::Ref<RadioMutablePlayEvent> event)
    : _dataItem(std::move(item)), _radioPlayEvent(std::move(event)) {}

KRXRadioPlayEvent::~KRXRadioPlayEvent() = default;

pf::Ref<KRXRadioPlayEvent> KRXRadioPlayEvent::initWithDataItemTimedMetadata(const pf::Ref<KRXDataItem>& item,
                                                                            const pf::Value& timedMetadata) {
    // A null item gives a null event, so callers check the result before use.
    if (!item) return nullptr;
    auto event = pf::make<RadioMutablePlayEvent>();
    if (auto track = pf::dynamicCast<KRXRadioItem>(item)) {
        event->type = kTypeSong;
        event->storeID = storeIDOf(*track);
        // A station item without a radio track still gets an event; its track info just stays
        // unset.
        if (track->radioTrack()) event->trackInfo = track->radioTrack()->trackInfo();
    } else if (auto clip = pf::dynamicCast<KRXRadioClipItem>(item)) {
        event->type = kTypeAudioClip;
        event->storeID = storeIDOf(*clip);
        event->trackInfo = clip->trackInfo();
    } else if (auto ad = pf::dynamicCast<KRXRadioAdItem>(item)) {
        if (ad->adType() == KRXRadioAdItem::kAudioAd)
            event->type = kTypeAudioAd;
        else if (ad->adType() == KRXRadioAdItem::kVideoAd)
            event->type = kTypeVideoAd;
        else
            event->type = kTypeAd;
        // Ads are identified by a string from their ad data, so storeID is not filled in on this
        // branch.
        event->externalIdentifier = ad->adData()["uniqueIdentifier"].stringValue();
    } else if (auto stream = pf::dynamicCast<KRXRadioStreamingItem>(item)) {
        // The same streaming item yields two kinds of event: without metadata it stands for the
        // stream itself, with metadata for one ping inside it.
        event->type = timedMetadata.isNull() ? kTypeStream : kTypeTimedMetadataPing;
        event->timedMetadata = timedMetadata;
        event->storeID = storeIDOf(*stream);
        if (auto track = stream->radioStreamTrack()) event->trackInfo = track->trackInfo();
    } else {
        return nullptr;
    }
    return pf::make<KRXRadioPlayEvent>(item, event);
}

bool KRXRadioPlayEvent::isClosed() const { return _radioPlayEvent->datePlayed.has_value(); }

std::string KRXRadioPlayEvent::_trackTypeStr() const {
    switch (_radioPlayEvent->type) {
    case kTypeSong: return "Song";
    case kTypeAudioClip: return "Audio Clip";
    case kTypeAd: return "Ad";
    case kTypeTimedMetadataPing: return "Timed Metadata Ping";
    default: return "Unknown";
    }
}

pf::Value KRXRadioPlayEvent::_endReasonStr() const {
    static const char* const names[] = {"Other",      "Skipped", "Paused", "Interrupted",     "Changed Item",
                                        "Inactivity", "PlayedToEnd", "Session Timeout", "Banned", "Failed To Load"};
    // Reasons count from 1 while the table counts from 0: reason 1 reads names[0], "Other", and
    // reason 10 reads names[9], "Failed To Load". Zero and anything above 10 give null instead of
    // reading past the table.
    int64_t reason = _radioPlayEvent->endReason;
    if (reason < 1 || reason > 10) return pf::Value();
    return pf::Value(names[reason - 1]);
}

std::string KRXRadioPlayEvent::_formatedDuration() const {
    // Whole seconds only: a negative or non-finite duration counts as none.
    double whole = std::isfinite(_trackDuration) && _trackDuration > 0 ? std::floor(_trackDuration) : 0;
    // A duration of 245.7 floors to 245, which prints as 04:05 followed by the raw 245.700000.
    // Flooring after the finite check keeps NaN and infinity out of the integer cast.
    auto seconds = static_cast<unsigned long>(whole);
    return pf::format("%02lu:%02lu (%f)", (seconds / 60) % 60, seconds % 60, _trackDuration);
}

std::string KRXRadioPlayEvent::description() const {
    const RadioMutablePlayEvent& event = *_radioPlayEvent;
    pf::Value identifier = event.type == kTypeAd ? pf::Value(event.externalIdentifier) : pf::Value(int64_t(event.storeID));
    pf::Value date = event.datePlayed ? pf::Value(*event.datePlayed) : pf::Value();
    return pf::format("[PlayEvent] %p Name [%@] ID [%@] Type [%@] EndReason [%@] StartTime [%f] EndTime [%f] Date Played [%@] "
                      "Duration [%@]",
                      static_cast<const void*>(this), _dataItem->valueForProperty(kKRXDataPropertyName), identifier,
                      _trackTypeStr(), _endReasonStr(), event.startTimeInTrack, event.endTimeInTrack, date,
                      _formatedDuration());
}
