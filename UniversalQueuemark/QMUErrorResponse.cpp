#include "UniversalQueuemark/QMUErrorResponse.h"

#include "platform/base/Object.h"

namespace {

const QMUField kFields[] = {
    {1, "retry_period_in_seconds", QMUFieldType::Int32, QMUFieldLabel::Required},
};

}  // namespace

QMUErrorResponse::~QMUErrorResponse() = default;

std::span<const QMUField> QMUErrorResponse::fields() const { return kFields; }

pf::Ref<QMUMessage> QMUErrorResponse::makeEmpty() const { return pf::make<QMUErrorResponse>(); }
