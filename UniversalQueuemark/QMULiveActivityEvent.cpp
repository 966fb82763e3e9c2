#include "UniversalQueuemark/QMULiveActivityEvent.h"

#include "platform/base/Object.h"

namespace {

}  // namespace

QMULiveActivityEvent::~QMULiveActivityEvent() = default;

std::span<const QMUField> QMULiveActivityEvent::fields() const { return {}; }

pf::Ref<QMUMessage> QMULiveActivityEvent::makeEmpty() const { return pf::make<QMULiveActivityEvent>(); }
