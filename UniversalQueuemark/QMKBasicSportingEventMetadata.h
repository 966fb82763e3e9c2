/*
 * Declares the sporting event model, whose one field beyond the common ones is its start time.
 */
#pragma once

#include "UniversalQueuemark/QMKBasicContentMetadata.h"
#include "platform/base/Date.h"

#include <optional>
#include <string>
#include <vector>

// A sporting event.
class QMKBasicSportingEventMetadata final : public QMKBasicContentMetadata {
public:
    // SportingEvent is only the fallback; a dictionary naming another kind gives that kind's
    // model.
    static pf::Ref<QMKBasicContentMetadata> initWithDictionary(const pf::Value& dictionary) {
        return initWithDictionaryAsType(dictionary, SportingEvent);
    }
    explicit QMKBasicSportingEventMetadata(const pf::Value& dictionary);

    const std::optional<pf::Date>& startGameTime() const { return _startGameTime; }

private:
    ~QMKBasicSportingEventMetadata() override;
    std::optional<pf::Date> _startGameTime;
};
