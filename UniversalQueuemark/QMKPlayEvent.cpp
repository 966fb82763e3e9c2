#include "UniversalQueuemark/QMKPlayEvent.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "platform/base/Format.h"

namespace {
// An unsigned whole number of seconds: the fraction dropped, a negative or absent value 0.
double wholeSeconds(const pf::Value& dictionary, const char* key) {
    double value = qmk_numberForKey(dictionary, key).doubleValue(0);
    return value > 0 && value < 1.8e19 ? double(uint64_t(value)) : 0;
}
}  // namespace

pf::Ref<QMKPlayEvent> QMKPlayEvent::initWithDictionary(const pf::Value& dictionary) {
    if (dictionary.isNull()) return nullptr;
    return pf::make<QMKPlayEvent>(dictionary);
}

QMKPlayEvent::QMKPlayEvent(const pf::Value& dictionary)
    : _bundleID(qmk_optionalStringForKey(dictionary, "bundleId")),
      _channelID(qmk_optionalStringForKey(dictionary, "channelId")),
      _externalPlayableID(qmk_optionalStringForKey(dictionary, "externalPlayableId")),
      _showID(qmk_optionalStringForKey(dictionary, "showId")),
      _played(qmk_boolForKeyDefaultValue(dictionary, "isDone", false)),
      _duration(wholeSeconds(dictionary, "mediaLengthInSeconds")),
      _elapsedTime(wholeSeconds(dictionary, "playCursorInSeconds")),
      _occurrenceDate(qmk_dateFromMillisecondsSince1970ForKey(dictionary, "occurredAt")) {}

QMKPlayEvent::~QMKPlayEvent() = default;

std::string QMKPlayEvent::description() const {
    return pf::format("<%@: %p playableID:%@ played:%@ elapsed:%lu Date:%@>", "QMKPlayEvent", static_cast<const void*>(this),
                      _externalPlayableID.value_or("(null)"), _played ? "YES" : "NO", (unsigned long)_elapsedTime,
                      _occurrenceDate ? _occurrenceDate->iso8601String() : std::string("(null)"));
}
