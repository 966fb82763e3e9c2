#pragma once

#include "UniversalQueuemark/QMUMessage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>
// What happens while a live channel plays. Its fields come with the live reporting;
// until then it has none and writes nothing.
class QMULiveActivityEvent final : public QMUMessage {
public:

    QMULiveActivityEvent() = default;
    std::span<const QMUField> fields() const override;


private:
    ~QMULiveActivityEvent() override;
    pf::Ref<QMUMessage> makeEmpty() const override;
};
