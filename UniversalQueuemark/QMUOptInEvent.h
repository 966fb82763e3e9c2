#pragma once

#include "UniversalQueuemark/QMUMessage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>
// The user allowed the sharing of play activity for one brand (channel).
class QMUOptInEvent final : public QMUMessage {
public:
    enum Field : size_t { kBrandId };

    QMUOptInEvent() = default;
    std::span<const QMUField> fields() const override;

    const std::optional<std::string>& brandId() const { return stringAt(kBrandId); }
    void setBrandId(std::optional<std::string> value) { setStringAt(kBrandId, std::move(value)); }
    bool hasBrandId() const { return hasAt(kBrandId); }

private:
    ~QMUOptInEvent() override;
    pf::Ref<QMUMessage> makeEmpty() const override;
};
