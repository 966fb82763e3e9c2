#pragma once

#include "platform/radio/RadioRequests.h"
#include "platform/services/KRXDataItem.h"
#include "platform/store/QVLookupItem.h"

#include <cstdint>
#include <mutex>

class GXPeriodicMetadataRetrieval;
class KRXRadioItem;

// A track of a streaming station: its titles come from the stream's timed metadata, and the store
// record of the song now playing offers it for sale.
class KRXRadioStreamingItem : public KRXDataItem {
public:
    KRXRadioStreamingItem(const pf::Ref<KRXDataClient>& dataClient, const pf::Ref<RadioStation>& station,
                          pf::Ref<RadioStreamTrack> streamTrack);

    pf::Ref<RadioStation> station() const { return _station.strongRef(); }
    const pf::Ref<KRXRadioItem>& streamTrackItem() const { return _streamTrackItem; }
    pf::Ref<RadioStreamTrack> radioStreamTrack() const;
    pf::Ref<QVLookupItem> platformLookupItem() const { return _platformLookupItem; }
    pf::Ref<RadioFetchMetadataRequest> metadataRequest() const { return _metadataRequest; }
    // The latest value of a timed-metadata type; null when none.
    pf::Value _valueForPeriodicMetadataType(int32_t type) const;
    void _setValueForPeriodicMetadataType(pf::Value value, int32_t type);

    // Re-reads the stream's timed metadata from the player; main thread.
    void updateValuesWithPeriodicMetadataSource(GXPeriodicMetadataRetrieval& player);

protected:
    ~KRXRadioStreamingItem() override;
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "KRXRadioStreamingItem"; }

private:
    bool _hasPeriodicMetadataForAnyDisplayProperties() const;
    pf::Value _buyOffer() const;
    pf::Value _platformExplicitValue() const;
    void storeIdentifierLoaded(const pf::Value& identifier);

    const pf::Weak<RadioStation> _station;
    const pf::Ref<KRXRadioItem> _streamTrackItem;
    mutable std::mutex _metadataLock;
    pf::Value _periodicMetadata = pf::Value::dictionary();
    pf::Ref<RadioFetchMetadataRequest> _metadataRequest;
    pf::Ref<QVLookupItem> _platformLookupItem;
};
