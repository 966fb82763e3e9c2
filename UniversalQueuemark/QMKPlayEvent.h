#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>

// The service's record of one play of an item by the user. Read-only.
class QMKPlayEvent final : public pf::Object {
public:
    // Null for a null dictionary.
    static pf::Ref<QMKPlayEvent> initWithDictionary(const pf::Value& dictionary);
    explicit QMKPlayEvent(const pf::Value& dictionary);

    const std::optional<std::string>& bundleID() const { return _bundleID; }
    const std::optional<std::string>& channelID() const { return _channelID; }
    const std::optional<std::string>& externalPlayableID() const { return _externalPlayableID; }
    const std::optional<std::string>& showID() const { return _showID; }
    bool isPlayed() const { return _played; }
    // Whole seconds.
    double duration() const { return _duration; }
    double elapsedTime() const { return _elapsedTime; }
    const std::optional<pf::Date>& occurrenceDate() const { return _occurrenceDate; }

    std::string description() const override;

private:
    ~QMKPlayEvent() override;

    std::optional<std::string> _bundleID;
    std::optional<std::string> _channelID;
    std::optional<std::string> _externalPlayableID;
    std::optional<std::string> _showID;
    bool _played = false;
    double _duration = 0;
    double _elapsedTime = 0;
    std::optional<pf::Date> _occurrenceDate;
};
