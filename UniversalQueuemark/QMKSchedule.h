#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QMKEvent;

// A live channel's broadcast schedule: its events in the order the service listed them (not
// sorted), and the channel's identifiers. Immutable apart from `prune`.
class QMKSchedule final : public pf::Object {
public:
    // None for a missing, non-dictionary or empty dictionary.
    static pf::Ref<QMKSchedule> initWithDictionary(const pf::Value& dictionary);
    explicit QMKSchedule(const pf::Value& dictionary);

    std::vector<pf::Ref<QMKEvent>> events() const;
    const std::optional<std::string>& channelID() const { return _channelID; }
    const std::optional<std::string>& serviceID() const { return _serviceID; }
    const std::optional<std::string>& externalServiceID() const { return _externalServiceID; }
    // Milliseconds.
    const std::optional<double>& cleanupTime() const { return _cleanupTime; }
    const std::optional<pf::Date>& startDate() const { return _startDate; }
    const std::optional<pf::Date>& endDate() const { return _endDate; }
    // The first listed event's start and the last listed event's end, as received.
    const std::optional<pf::Date>& earliestEventDate() const { return _earliestEventDate; }
    const std::optional<pf::Date>& latestEventDate() const { return _latestEventDate; }
    const pf::Value& dictionary() const { return _dictionary; }

    // The first listed event whose span holds the date, both ends included.
    pf::Ref<QMKEvent> eventForDate(pf::Date date) const;
    // Every listed event whose span, widened by `fuzziness` seconds on each side, holds the date.
    std::vector<pf::Ref<QMKEvent>> adjacentEventsForDateFuzziness(pf::Date date, double fuzziness) const;
    // The first listed event that starts strictly later (list order, not the soonest).
    pf::Ref<QMKEvent> eventAfterDate(pf::Date date) const;
    // Drops the events that ended strictly before now; an event without an end is kept. The
    // earliest and latest dates stay as they were.
    void prune();

    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override { return _dictionary.hash(); }
    std::string description() const override;

private:
    ~QMKSchedule() override;

    mutable std::mutex _mutex;
    std::vector<pf::Ref<QMKEvent>> _events;
    std::optional<std::string> _channelID;
    std::optional<std::string> _serviceID;
    std::optional<std::string> _externalServiceID;
    std::optional<double> _cleanupTime;
    std::optional<pf::Date> _startDate;
    std::optional<pf::Date> _endDate;
    std::optional<pf::Date> _earliestEventDate;
    std::optional<pf::Date> _latestEventDate;
    const pf::Value _dictionary;
};
