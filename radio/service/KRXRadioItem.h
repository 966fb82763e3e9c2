#pragma once

#include "platform/services/KRXDataItem.h"
#include "store/catalog/KRXDataItemAcquisitionMonitor.h"

class RadioTrack;

// One track of a station, answering the data properties from the radio framework's track.
class KRXRadioItem : public KRXDataItem, public KRXDataItemAcquisitionDelegate {
public:
    KRXRadioItem(const pf::Ref<KRXDataClient>& dataClient, pf::Ref<RadioTrack> radioTrack, bool isPreview = false);

    const pf::Ref<RadioTrack>& radioTrack() const { return _radioTrack; }
    bool isPreview() const { return _isPreview; }
    pf::Ref<KRXDataItemAcquisitionMonitor> acquisitionMonitor() const { return _acquisitionMonitor; }
    pf::Value lookupOffers() const;
    // Announces the change (kKRXDataItemPropertySetNotification) when the array differs.
    void setLookupOffers(const pf::Value& offers);

    // Asks the store for the bought track's offers, which then replace the track's own.
    void acquisitionMonitorDidAcquireItemWithIdentifier(KRXDataItemAcquisitionMonitor& monitor,
                                                       const pf::Value& identifier) override;

    std::string description() const override;
    // What the track itself answers, without the values stored on the item.
    pf::Value trackValueForProperty(const std::string& property) const { return concreteValueForProperty(property); }

protected:
    ~KRXRadioItem() override;
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "KRXRadioItem"; }

    // The offers in use, and the preferred one (redownload, else buy); null when none.
    pf::Value offers() const;
    pf::Value redownloadOffer() const;
    pf::Value buyOffer() const;
    pf::Value preferredOffer() const;

private:
    const pf::Ref<RadioTrack> _radioTrack;
    const bool _isPreview;
    pf::Ref<KRXDataItemAcquisitionMonitor> _acquisitionMonitor;
    mutable std::mutex _offersLock;
    pf::Value _lookupOffers;
};
