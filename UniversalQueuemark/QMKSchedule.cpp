#include "UniversalQueuemark/QMKSchedule.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "UniversalQueuemark/QMKModelList.h"
#include "UniversalQueuemark/QMKEvent.h"
#include "platform/base/Format.h"

pf::Ref<QMKSchedule> QMKSchedule::initWithDictionary(const pf::Value& dictionary) {
    if (!dictionary.isDictionary() || dictionary.count() == 0) return nullptr;
    return pf::make<QMKSchedule>(dictionary);
}

QMKSchedule::QMKSchedule(const pf::Value& dictionary)
    : _dictionary(dictionary.isDictionary() ? dictionary : pf::Value::dictionary()) {
    const pf::Value& d = _dictionary;
    _events = qmk_modelsWithDictionaries<QMKEvent>(qmk_arrayForKey(d, "events"), QMKEvent::initWithDictionary);
    if (!_events.empty()) {
        _earliestEventDate = _events.front()->startDate();
        _latestEventDate = _events.back()->endDate();
    }
    _channelID = qmk_optionalStringForKey(d, "channelId");
    _serviceID = qmk_optionalStringForKey(d, "serviceId");
    _externalServiceID = qmk_optionalStringForKey(d, "externalServiceId");
    pf::Value cleanup = qmk_numberForKey(d, "tuneCleanupTime");
    if (!cleanup.isNull()) _cleanupTime = cleanup.doubleValue();
    _startDate = qmk_dateFromMillisecondsSince1970ForKey(d, "scheduleStartTime");
    _endDate = qmk_dateFromMillisecondsSince1970ForKey(d, "scheduleEndTime");
}

QMKSchedule::~QMKSchedule() = default;

std::vector<pf::Ref<QMKEvent>> QMKSchedule::events() const {
    std::lock_guard lock(_mutex);
    return _events;
}

pf::Ref<QMKEvent> QMKSchedule::eventForDate(pf::Date date) const {
    for (const auto& event : events()) {
        if (event->spansDate(date)) return event;
    }
    return nullptr;
}

std::vector<pf::Ref<QMKEvent>> QMKSchedule::adjacentEventsForDateFuzziness(pf::Date date, double fuzziness) const {
    std::vector<pf::Ref<QMKEvent>> adjacent;
    for (const auto& event : events()) {
        if (event->spansDate(date, fuzziness)) adjacent.push_back(event);
    }
    return adjacent;
}

pf::Ref<QMKEvent> QMKSchedule::eventAfterDate(pf::Date date) const {
    for (const auto& event : events()) {
        if (event->startDate() && *event->startDate() > date) return event;
    }
    return nullptr;
}

void QMKSchedule::prune() {
    pf::Date now = pf::Date::now();
    std::lock_guard lock(_mutex);
    std::erase_if(_events, [&](const pf::Ref<QMKEvent>& event) { return event->endDate() && *event->endDate() < now; });
}

bool QMKSchedule::isEqual(const pf::Object& other) const {
    if (&other == this) return true;
    auto schedule = dynamic_cast<const QMKSchedule*>(&other);
    return schedule && schedule->_dictionary == _dictionary;
}

std::string QMKSchedule::description() const {
    return pf::format("%@ channelID: %@ serviceID: %@ events: %lu", pf::Object::description(),
                      _channelID.value_or("(null)"), _serviceID.value_or("(null)"), events().size());
}
