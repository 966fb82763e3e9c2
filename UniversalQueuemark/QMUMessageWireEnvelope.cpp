#include "UniversalQueuemark/QMUMessageWireEnvelope.h"

#include "UniversalQueuemark/QMULiveActivityEvent.h"
#include "UniversalQueuemark/QMUMessageHeaders.h"
#include "UniversalQueuemark/QMUOptInEvent.h"
#include "UniversalQueuemark/QMUOptOutEvent.h"
#include "UniversalQueuemark/QMUPlayEvent.h"
#include "platform/base/Object.h"

namespace {

pf::Ref<QMUMessage> makeQMULiveActivityEvent() { return pf::make<QMULiveActivityEvent>(); }
pf::Ref<QMUMessage> makeQMUMessageHeaders() { return pf::make<QMUMessageHeaders>(); }
pf::Ref<QMUMessage> makeQMUOptInEvent() { return pf::make<QMUOptInEvent>(); }
pf::Ref<QMUMessage> makeQMUOptOutEvent() { return pf::make<QMUOptOutEvent>(); }
pf::Ref<QMUMessage> makeQMUPlayEvent() { return pf::make<QMUPlayEvent>(); }

const QMUField kFields[] = {
    {1, "version", QMUFieldType::Int32, QMUFieldLabel::Required},
    {2, "headers", QMUFieldType::Message, QMUFieldLabel::Required, makeQMUMessageHeaders},
    {3, "play_events", QMUFieldType::Message, QMUFieldLabel::Repeated, makeQMUPlayEvent},
    {4, "opt_in_events", QMUFieldType::Message, QMUFieldLabel::Repeated, makeQMUOptInEvent},
    {5, "opt_out_events", QMUFieldType::Message, QMUFieldLabel::Repeated, makeQMUOptOutEvent},
    {6, "live_activity_events", QMUFieldType::Message, QMUFieldLabel::Repeated, makeQMULiveActivityEvent},
};

}  // namespace

QMUMessageWireEnvelope::~QMUMessageWireEnvelope() = default;

std::span<const QMUField> QMUMessageWireEnvelope::fields() const { return kFields; }

pf::Ref<QMUMessage> QMUMessageWireEnvelope::makeEmpty() const { return pf::make<QMUMessageWireEnvelope>(); }

pf::Ref<QMUMessageHeaders> QMUMessageWireEnvelope::headers() const { return pf::Ref<QMUMessageHeaders>(static_cast<QMUMessageHeaders*>(messageAt(kHeaders).get())); }
void QMUMessageWireEnvelope::setHeaders(pf::Ref<QMUMessageHeaders> value) { setMessageAt(kHeaders, std::move(value)); }

std::vector<pf::Ref<QMUPlayEvent>> QMUMessageWireEnvelope::playEvents() const { return listAt<QMUPlayEvent>(kPlayEvents); }
void QMUMessageWireEnvelope::setPlayEvents(const std::vector<pf::Ref<QMUPlayEvent>>& elements) { setListAt(kPlayEvents, elements); }
void QMUMessageWireEnvelope::addPlayEvents(pf::Ref<QMUPlayEvent> element) { addToListAt(kPlayEvents, std::move(element)); }
pf::Ref<QMUPlayEvent> QMUMessageWireEnvelope::playEventsAtIndex(size_t index) const { return listElementAt<QMUPlayEvent>(kPlayEvents, index); }
const std::type_info& QMUMessageWireEnvelope::playEventsType() { return typeid(QMUPlayEvent); }

std::vector<pf::Ref<QMUOptInEvent>> QMUMessageWireEnvelope::optInEvents() const { return listAt<QMUOptInEvent>(kOptInEvents); }
void QMUMessageWireEnvelope::setOptInEvents(const std::vector<pf::Ref<QMUOptInEvent>>& elements) { setListAt(kOptInEvents, elements); }
void QMUMessageWireEnvelope::addOptInEvents(pf::Ref<QMUOptInEvent> element) { addToListAt(kOptInEvents, std::move(element)); }
pf::Ref<QMUOptInEvent> QMUMessageWireEnvelope::optInEventsAtIndex(size_t index) const { return listElementAt<QMUOptInEvent>(kOptInEvents, index); }
const std::type_info& QMUMessageWireEnvelope::optInEventsType() { return typeid(QMUOptInEvent); }

std::vector<pf::Ref<QMUOptOutEvent>> QMUMessageWireEnvelope::optOutEvents() const { return listAt<QMUOptOutEvent>(kOptOutEvents); }
void QMUMessageWireEnvelope::setOptOutEvents(const std::vector<pf::Ref<QMUOptOutEvent>>& elements) { setListAt(kOptOutEvents, elements); }
void QMUMessageWireEnvelope::addOptOutEvents(pf::Ref<QMUOptOutEvent> element) { addToListAt(kOptOutEvents, std::move(element)); }
pf::Ref<QMUOptOutEvent> QMUMessageWireEnvelope::optOutEventsAtIndex(size_t index) const { return listElementAt<QMUOptOutEvent>(kOptOutEvents, index); }
const std::type_info& QMUMessageWireEnvelope::optOutEventsType() { return typeid(QMUOptOutEvent); }

std::vector<pf::Ref<QMULiveActivityEvent>> QMUMessageWireEnvelope::liveActivityEvents() const { return listAt<QMULiveActivityEvent>(kLiveActivityEvents); }
void QMUMessageWireEnvelope::setLiveActivityEvents(const std::vector<pf::Ref<QMULiveActivityEvent>>& elements) { setListAt(kLiveActivityEvents, elements); }
void QMUMessageWireEnvelope::addLiveActivityEvents(pf::Ref<QMULiveActivityEvent> element) { addToListAt(kLiveActivityEvents, std::move(element)); }
pf::Ref<QMULiveActivityEvent> QMUMessageWireEnvelope::liveActivityEventsAtIndex(size_t index) const { return listElementAt<QMULiveActivityEvent>(kLiveActivityEvents, index); }
const std::type_info& QMUMessageWireEnvelope::liveActivityEventsType() { return typeid(QMULiveActivityEvent); }
