#pragma once

#include "UniversalQueuemark/QMUMessage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>
// The service's error reply: how long to wait before trying again.
class QMUErrorResponse final : public QMUMessage {
public:
    enum Field : size_t { kRetryPeriodInSeconds };

    QMUErrorResponse() = default;
    std::span<const QMUField> fields() const override;

    int32_t retryPeriodInSeconds() const { return int32_t(scalarAt(kRetryPeriodInSeconds)); }
    void setRetryPeriodInSeconds(int32_t value) { setScalarAt(kRetryPeriodInSeconds, value); }

private:
    ~QMUErrorResponse() override;
    pf::Ref<QMUMessage> makeEmpty() const override;
};
