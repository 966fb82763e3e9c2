#include "UniversalQueuemark/QMUOptInEvent.h"

#include "platform/base/Object.h"

namespace {

const QMUField kFields[] = {
    {1, "brand_id", QMUFieldType::String, QMUFieldLabel::Optional},
};

}  // namespace

QMUOptInEvent::~QMUOptInEvent() = default;

std::span<const QMUField> QMUOptInEvent::fields() const { return kFields; }

pf::Ref<QMUMessage> QMUOptInEvent::makeEmpty() const { return pf::make<QMUOptInEvent>(); }
