#include "UniversalQueuemark/QMUOptOutEvent.h"

#include "platform/base/Object.h"

namespace {

const QMUField kFields[] = {
    {1, "brand_id", QMUFieldType::String, QMUFieldLabel::Optional},
};

}  // namespace

QMUOptOutEvent::~QMUOptOutEvent() = default;

std::span<const QMUField> QMUOptOutEvent::fields() const { return kFields; }

pf::Ref<QMUMessage> QMUOptOutEvent::makeEmpty() const { return pf::make<QMUOptOutEvent>(); }
