#include "UniversalQueuemark/QMULiveActivityEvent.h"

#include "platform/base/Format.h"
#include "platform/base/Object.h"

namespace {

pf::Ref<QMUMessage> makeChannel() { return pf::make<QMULiveActivityEventChannel>(); }
pf::Ref<QMUMessage> makeContent() { return pf::make<QMULiveActivityEventContent>(); }

const QMUField kEventFields[] = {
    {1, "bundle_id", QMUFieldType::String, QMUFieldLabel::Optional},
    {2, "milliseconds_since_event", QMUFieldType::Int64, QMUFieldLabel::Optional},
    {3, "profile_id", QMUFieldType::String, QMUFieldLabel::Optional},
    {4, "channel", QMUFieldType::Message, QMUFieldLabel::Optional, makeChannel},
    {5, "content", QMUFieldType::Message, QMUFieldLabel::Optional, makeContent},
    {6, "cause", QMUFieldType::Enumeration, QMUFieldLabel::Optional, nullptr, QMULiveActivityEvent::causeAsString},
    {7, "expected_start_time_epoch_millis", QMUFieldType::Int64, QMUFieldLabel::Optional},
    {8, "cleanup_time_epoch_millis", QMUFieldType::Int64, QMUFieldLabel::Optional},
};

const QMUField kChannelFields[] = {
    {1, "channel_canonical_id", QMUFieldType::String, QMUFieldLabel::Optional},
    {2, "channel_brand_id", QMUFieldType::String, QMUFieldLabel::Optional},
    {3, "channel_external_live_service_id", QMUFieldType::String, QMUFieldLabel::Optional},
    {4, "channel_internal_leg_id", QMUFieldType::String, QMUFieldLabel::Optional},
};

const QMUField kContentFields[] = {
    {1, "content_canonical_id", QMUFieldType::String, QMUFieldLabel::Optional},
    {2, "content_brand_id", QMUFieldType::String, QMUFieldLabel::Optional},
    {3, "content_external_playable_id", QMUFieldType::String, QMUFieldLabel::Optional},
    {4, "content_media_length_in_milliseconds", QMUFieldType::Int64, QMUFieldLabel::Optional},
    {5, "content_is_done", QMUFieldType::Bool, QMUFieldLabel::Optional},
    {6, "content_internal_leg_id", QMUFieldType::String, QMUFieldLabel::Optional},
};

}  // namespace

QMULiveActivityEvent::~QMULiveActivityEvent() = default;

std::span<const QMUField> QMULiveActivityEvent::fields() const { return kEventFields; }

pf::Ref<QMUMessage> QMULiveActivityEvent::makeEmpty() const { return pf::make<QMULiveActivityEvent>(); }

pf::Ref<QMULiveActivityEventChannel> QMULiveActivityEvent::channel() const {
    return pf::Ref<QMULiveActivityEventChannel>(static_cast<QMULiveActivityEventChannel*>(messageAt(kChannel).get()));
}
void QMULiveActivityEvent::setChannel(pf::Ref<QMULiveActivityEventChannel> value) { setMessageAt(kChannel, std::move(value)); }

pf::Ref<QMULiveActivityEventContent> QMULiveActivityEvent::content() const {
    return pf::Ref<QMULiveActivityEventContent>(static_cast<QMULiveActivityEventContent*>(messageAt(kContent).get()));
}
void QMULiveActivityEvent::setContent(pf::Ref<QMULiveActivityEventContent> value) { setMessageAt(kContent, std::move(value)); }

std::string QMULiveActivityEvent::causeAsString(int32_t value) {
    switch (value) {
    case Tune_In: return "Tune_In";
    case Event_End: return "Event_End";
    case Event_Start: return "Event_Start";
    case Tune_Out: return "Tune_Out";
    }
    return pf::format("(unknown: %i)", value);
}

int32_t QMULiveActivityEvent::StringAsCause(const std::string& name) {
    if (name == "Event_End") return Event_End;
    if (name == "Event_Start") return Event_Start;
    if (name == "Tune_Out") return Tune_Out;
    return Tune_In;
}

QMULiveActivityEventChannel::~QMULiveActivityEventChannel() = default;

std::span<const QMUField> QMULiveActivityEventChannel::fields() const { return kChannelFields; }

pf::Ref<QMUMessage> QMULiveActivityEventChannel::makeEmpty() const { return pf::make<QMULiveActivityEventChannel>(); }

QMULiveActivityEventContent::~QMULiveActivityEventContent() = default;

std::span<const QMUField> QMULiveActivityEventContent::fields() const { return kContentFields; }

pf::Ref<QMUMessage> QMULiveActivityEventContent::makeEmpty() const { return pf::make<QMULiveActivityEventContent>(); }
