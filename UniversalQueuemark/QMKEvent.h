#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyedArchiver.h"

#include <cstdint>
#include <optional>
#include <string>

// One broadcast slot of a live channel's schedule, as the watch-list service describes it.
// Immutable; archived as its source dictionary.
class QMKEvent final : public pf::Object, public pf::KeyedCoding {
public:
    enum AiringType : uint32_t { Unknown = 0, Live = 1, Replay = 2 };

    // Always an event; missing or mistyped values stay empty (a non-dictionary reads as empty).
    explicit QMKEvent(const pf::Value& dictionary);
    static pf::Ref<QMKEvent> initWithDictionary(const pf::Value& dictionary) { return pf::make<QMKEvent>(dictionary); }

    const std::optional<std::string>& canonicalID() const { return _canonicalID; }
    const std::optional<std::string>& legID() const { return _legID; }
    const std::optional<std::string>& externalPlayableID() const { return _externalPlayableID; }
    const std::optional<std::string>& channelID() const { return _channelID; }
    const std::optional<std::string>& serviceID() const { return _serviceID; }
    const std::optional<std::string>& externalServiceID() const { return _externalServiceID; }
    const std::optional<std::string>& airingTypeString() const { return _airingTypeString; }
    uint32_t airingType() const { return _airingType; }
    const std::optional<pf::Date>& canonicalStartDate() const { return _canonicalStartDate; }
    const std::optional<pf::Date>& startDate() const { return _startDate; }
    const std::optional<pf::Date>& endDate() const { return _endDate; }
    // Milliseconds.
    const std::optional<double>& cleanupTime() const { return _cleanupTime; }
    const pf::Value& dictionary() const { return _dictionary; }

    // Whether the date lies in [start − fuzziness, end + fuzziness]; never for an event that lacks
    // either date, so such an event is on the air at no moment.
    bool spansDate(pf::Date date, double fuzziness = 0) const;

    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override { return _dictionary.hash(); }
    std::string description() const override;

    static constexpr const char* kArchiveClassName = "QMKEvent";
    static constexpr const char* kJSONDictionaryKey = "_QMKEventCoderKeyJSONDictionary";
    static bool supportsSecureCoding() { return true; }
    std::string classNameForArchiver() const override { return kArchiveClassName; }
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    // Only a dictionary under the key rebuilds an event.
    static pf::Ref<QMKEvent> initWithCoder(pf::KeyedUnarchiver& coder);
    static void registerArchiveClass(pf::KeyedArchiveClassRegistry& registry);
    static const pf::KeyedArchiveClassRegistry& archiveClasses();

private:
    ~QMKEvent() override;

    std::optional<std::string> _canonicalID;
    std::optional<std::string> _legID;
    std::optional<std::string> _externalPlayableID;
    std::optional<std::string> _channelID;
    std::optional<std::string> _serviceID;
    std::optional<std::string> _externalServiceID;
    std::optional<std::string> _airingTypeString;
    uint32_t _airingType = Unknown;
    std::optional<pf::Date> _canonicalStartDate;
    std::optional<pf::Date> _startDate;
    std::optional<pf::Date> _endDate;
    std::optional<double> _cleanupTime;
    pf::Value _dictionary;
};
