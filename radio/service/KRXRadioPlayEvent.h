#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <string>

class KRXDataItem;
class RadioMutablePlayEvent;
class RadioStation;

// One stretch of listening to one radio item, as the radio service learns of it: where in the
// item it started and ended, why it ended and when. Open while its play date is unset.
class KRXRadioPlayEvent final : public pf::Object {
public:
    // Null for an item that is not a station track, clip, ad or stream track.
    static pf::Ref<KRXRadioPlayEvent> initWithDataItemTimedMetadata(const pf::Ref<KRXDataItem>& item,
                                                                    const pf::Value& timedMetadata);
    static pf::Ref<KRXRadioPlayEvent> initWithDataItem(const pf::Ref<KRXDataItem>& item) {
        return initWithDataItemTimedMetadata(item, pf::Value());
    }

    KRXRadioPlayEvent(pf::Ref<KRXDataItem> item, pf::Ref<RadioMutablePlayEvent> event);

    const pf::Ref<KRXDataItem>& dataItem() const { return _dataItem; }
    void setDataItem(pf::Ref<KRXDataItem> item) { _dataItem = std::move(item); }
    const pf::Ref<RadioMutablePlayEvent>& radioPlayEvent() const { return _radioPlayEvent; }
    void setRadioPlayEvent(pf::Ref<RadioMutablePlayEvent> event) { _radioPlayEvent = std::move(event); }
    double trackDuration() const { return _trackDuration; }
    void setTrackDuration(double seconds) { _trackDuration = seconds; }
    // The station the item was heard on, whose batch the event goes with; null until queued.
    const pf::Ref<RadioStation>& station() const { return _station; }
    void setStation(pf::Ref<RadioStation> station) { _station = std::move(station); }
    // Where the event stands among those its client closed, earliest first: the events of
    // requests that were out at once come back in this order, whichever failed first.
    uint64_t closeOrder() const { return _closeOrder; }
    void setCloseOrder(uint64_t order) { _closeOrder = order; }

    bool isClosed() const;
    std::string description() const override;

    std::string _trackTypeStr() const;
    // Null for a value outside the end reasons.
    pf::Value _endReasonStr() const;
    std::string _formatedDuration() const;

private:
    ~KRXRadioPlayEvent() override;

    pf::Ref<KRXDataItem> _dataItem;
    pf::Ref<RadioMutablePlayEvent> _radioPlayEvent;
    double _trackDuration = 0;
    pf::Ref<RadioStation> _station;
    uint64_t _closeOrder = 0;
};
