/*
 * Reads a schedule slot's fields once from its dictionary and keeps that dictionary as the source
 * for equality, hash and archiving. Decoding therefore goes through the same constructor as a
 * fresh reply, and the typed fields need no archive keys of their own.
 */
#include "UniversalQueuemark/QMKEvent.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "platform/base/Format.h"

namespace {

// Keeps a missing number apart from a real 0, which a plain doubleValue() could not do.
std::optional<double> optionalNumber(const pf::Value& dictionary, const char* key) {
    pf::Value number = qmk_numberForKey(dictionary, key);
    if (number.isNull()) return std::nullopt;
    return number.doubleValue();
}

}  // namespace

// _dictionary is declared last, so the other fields are filled in the body, once it is set and
// sure to be a dictionary.
QMKEvent::QMKEvent(const pf::Value& dictionary)
    : _dictionary(dictionary.isDictionary() ? dictionary : pf::Value::dictionary()) {
    const pf::Value& d = _dictionary;
    _canonicalID = qmk_optionalStringForKey(d, "canonicalId");
    _legID = qmk_optionalStringForKey(d, "legId");
    _externalPlayableID = qmk_optionalStringForKey(d, "playableExternalId");
    _channelID = qmk_optionalStringForKey(d, "channelId");
    _serviceID = qmk_optionalStringForKey(d, "serviceId");
    _externalServiceID = qmk_optionalStringForKey(d, "externalServiceId");
    _airingTypeString = qmk_optionalStringForKey(d, "airingType");
    // An absent type equals neither text, and an unlisted one leaves Unknown here while
    // _airingTypeString still holds the text as received.
    if (_airingTypeString == "Live") _airingType = Live;
    if (_airingTypeString == "Replay") _airingType = Replay;
    _canonicalStartDate = qmk_dateFromMillisecondsSince1970ForKey(d, "startTime");
    _startDate = qmk_dateFromMillisecondsSince1970ForKey(d, "startAirTime");
    _endDate = qmk_dateFromMillisecondsSince1970ForKey(d, "endAirTime");
    _cleanupTime = optionalNumber(d, "cleanupTime");
}

QMKEvent::~QMKEvent() = default;

bool QMKEvent::spansDate(pf::Date date, double fuzziness) const {
    if (!_startDate || !_endDate) return false;
    // Both ends count: a slot from 1000 to 2000 with a fuzziness of 30 covers 970 up to and
    // including 2030.
    return date >= _startDate->dateByAddingTimeInterval(-fuzziness) && date <= _endDate->dateByAddingTimeInterval(fuzziness);
}

bool QMKEvent::isEqual(const pf::Object& other) const {
    auto event = dynamic_cast<const QMKEvent*>(&other);
    // Compares the whole source dictionaries, so a difference in a key that no field reads also
    // makes events unequal; hash() uses the same dictionary and so agrees with this.
    return event && event->_dictionary == _dictionary;
}

std::string QMKEvent::description() const {
    return pf::format("%@ canonicalID: %@ start: %@ end: %@", pf::Object::description(),
                      _canonicalID.value_or("(null)"), _startDate ? _startDate->iso8601String() : "(null)",
                      _endDate ? _endDate->iso8601String() : "(null)");
}

void QMKEvent::encodeWithCoder(pf::KeyedArchiver& coder) const { coder.encodeDictionaryForKey(_dictionary, kJSONDictionaryKey); }

pf::Ref<QMKEvent> QMKEvent::initWithCoder(pf::KeyedUnarchiver& coder) {
    pf::Value dictionary = coder.decodeDictionaryForKey(kJSONDictionaryKey);
    // Checked here because the constructor would turn a non-dictionary into an empty event instead
    // of failing.
    if (coder.hasFailed() || !dictionary.isDictionary()) return nullptr;
    return pf::make<QMKEvent>(dictionary);
}

void QMKEvent::registerArchiveClass(pf::KeyedArchiveClassRegistry& registry) {
    registry.registerClass({kArchiveClassName, [](pf::KeyedUnarchiver& coder) -> pf::Ref<pf::Object> {
                                return QMKEvent::initWithCoder(coder);
                            }});
}

const pf::KeyedArchiveClassRegistry& QMKEvent::archiveClasses() {
    // The registry is built on the first call and then shared by all later ones.
    static const pf::Ref<pf::KeyedArchiveClassRegistry>& registry = pf::neverDestroyed([] {
        auto made = pf::make<pf::KeyedArchiveClassRegistry>();
        registerArchiveClass(*made);
        return made;
    }());
    return *registry;
}
