/*
 * Holds one fetched configuration and answers from it: the values in its dictionary, whether it
 * has gone stale, and whether it still belongs to the current user environment. It is stored and
 * restored in two ways, as a plain dictionary whose "response" is compact JSON bytes, or as a
 * keyed archive that takes the dictionary itself; both refuse to restore without a date and a
 * hash. Validity needs the dictionary, the date and the hash together. The fields are const, so
 * validity changes only with the clock and the current environment.
 */
#include "UniversalQueuemark/QMKServerConfigurationResponse.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "UniversalQueuemark/QMKLog.h"
#include "UniversalQueuemark/QMKUserEnvironment.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/JSON.h"

#include <functional>

QMKServerConfigurationResponse::QMKServerConfigurationResponse(pf::Value responseDictionary,
                                                               std::optional<pf::Date> expirationDate,
                                                               uint32_t environmentHash)
    : _responseDictionary(std::move(responseDictionary)), _expirationDate(expirationDate),
      _environmentHash(environmentHash) {}

pf::Ref<QMKServerConfigurationResponse> QMKServerConfigurationResponse::initWithDictionary(const pf::Value& dictionary) {
    pf::Value data = qmk_dataForKey(dictionary, "response");
    pf::Value expiration = qmk_dateForKey(dictionary, "expirationDate");
    pf::Value hash = qmk_numberForKey(dictionary, "environmentHash");
    // One missing entry refuses the whole dictionary, since isValid() could not judge a
    // configuration without its date or hash.
    if (data.isNull() || expiration.isNull() || hash.isNull()) return nullptr;
    std::optional<pf::Value> configuration = pf::JSONObjectWithData(data.dataValue());
    if (!configuration) return nullptr;
    return pf::make<QMKServerConfigurationResponse>(std::move(*configuration), expiration.dateValue(),
                                                    uint32_t(hash.intValue()));
}

pf::Value QMKServerConfigurationResponse::dictionaryRepresentation() const {
    std::optional<std::string> json = pf::JSONStringWithObject(_responseDictionary, pf::JSONWriting::Compact);
    if (!json) {
        QMKLog("[QMKServerConfigurationResponse]: Attempted to serialize an invalid JSON object.");
        return {};
    }
    // The hash is widened to 64 bits so that it stays positive: 4000000000 is stored as
    // 4000000000, and initWithDictionary() narrows it back without loss.
    pf::Value representation = pf::Value::dictionary({
        {"response", pf::Value(pf::Bytes(json->begin(), json->end()))},
        {"environmentHash", int64_t(_environmentHash)},
    });
    if (_expirationDate) representation.setObjectForKey(*_expirationDate, "expirationDate");
    return representation;
}

pf::Value QMKServerConfigurationResponse::endpointsDictionary() const {
    return qmk_dictionaryForKey(_responseDictionary, "endpoints");
}

pf::Value QMKServerConfigurationResponse::requiredRequestKeyValuePairsDictionary() const {
    pf::Value pairs = qmk_dictionaryForKey(_responseDictionary, "requiredRequestKeyValuePairs");
    if (pairs.isNull()) return {};
    // Keys of a value dictionary are always texts, so only the values can be of another kind.
    for (const auto& [key, value] : pairs.dictionaryValue()) {
        // One value of another kind, such as a number beside ten strings, discards all the pairs.
        if (value.isString()) continue;
        QMKLog("QMKServerConfigurationResponse: Unsupported type in rrkvp key:%@ obj:%@", std::string("string"),
               std::string(value.typeName()));
        QMKLog("QMKServerConfigurationResponse: Error: Non-string value encountered in rrkvp dictionary. Returning nil.");
        return {};
    }
    return pairs;
}

std::optional<std::string> QMKServerConfigurationResponse::utsk() const {
    // Read through the checked pairs, so a non-string value under another key there makes this one
    // empty too.
    return qmk_optionalStringForKey(requiredRequestKeyValuePairsDictionary(), "utsk");
}

std::optional<std::string> QMKServerConfigurationResponse::vppaStatusString() const {
    return qmk_optionalStringForKey(_responseDictionary, "vppaState");
}

int QMKServerConfigurationResponse::vppaStatus() const {
    std::optional<std::string> state = vppaStatusString();
    if (!state) return 0;
    // The place in the list gives the number: "Grace" matches index 1 and returns 2.
    const char* states[] = {"reminder", "grace", "expired"};
    for (int i = 0; i < 3; ++i)
        if (pf::equalsCaseInsensitive(*state, states[i])) return i + 1;
    return 0;
}

pf::URL QMKServerConfigurationResponse::playActivityURL() const {
    std::optional<std::string> url = qmk_optionalStringForKey(_responseDictionary, "activityRegistrationUrl");
    return url ? pf::URL::URLWithString(*url) : pf::URL();
}

bool QMKServerConfigurationResponse::isActiveUser() const {
    return qmk_boolForKeyDefaultValue(_responseDictionary, "activeUser", false);
}

pf::Value QMKServerConfigurationResponse::vppaSessionDurationInMillis() const {
    return qmk_numberForKey(_responseDictionary, "vppaSessionDurationInMillis");
}

std::optional<std::string> QMKServerConfigurationResponse::utsc() const {
    return qmk_optionalStringForKey(_responseDictionary, "utsc");
}

bool QMKServerConfigurationResponse::isValidIgnoringExpiration() const {
    // Once the current environment hashes differently, the configuration is refused however much
    // time it has left.
    return !_responseDictionary.isNull() && _environmentHash == QMKUserEnvironment::currentEnvironment()->stableHash();
}

double QMKServerConfigurationResponse::lifetimeOfConfiguration(const pf::Value& configuration) {
    const pf::Value& seconds = configuration["expirationInSeconds"];
    // Anything but a positive number gives 0, and isExpiredAt() then counts every date still ahead
    // as expired.
    return seconds.isNumber() && seconds.intValue() > 0 ? double(seconds.intValue()) : 0;
}

bool QMKServerConfigurationResponse::isExpiredAt(pf::Date now) const {
    // No date means not expired here; isValid() tests for the date itself and refuses such a
    // configuration.
    if (!_expirationDate) return false;
    // Negative once the date has passed. With a lifetime of 3600, 1800 seconds left is accepted,
    // while 7200 left is more than a fetch could have given and counts as expired.
    const double left = _expirationDate->timeIntervalSinceDate(now);
    return left < 0 || left > lifetimeOfConfiguration(_responseDictionary);
}

bool QMKServerConfigurationResponse::isValid() const {
    const pf::Date now = pf::Clock::currentDate();
    // The strict comparison settles the exact moment of expiry: with 0 seconds left isExpiredAt()
    // can still say no, but the configuration is no longer valid.
    return _expirationDate && *_expirationDate > now && !isExpiredAt(now) && isValidIgnoringExpiration();
}

bool QMKServerConfigurationResponse::isEqual(const pf::Object& other) const {
    auto* response = dynamic_cast<const QMKServerConfigurationResponse*>(&other);
    return response && response->_expirationDate == _expirationDate &&
           response->_responseDictionary == _responseDictionary && response->_environmentHash == _environmentHash;
}

size_t QMKServerConfigurationResponse::hash() const {
    // Built from the same three fields as isEqual(), so that equal objects hash alike; a missing
    // date adds 0, which leaves the XOR unchanged.
    size_t dateHash = _expirationDate ? std::hash<double>()(_expirationDate->timeIntervalSince1970()) : 0;
    return _environmentHash ^ _responseDictionary.hash() ^ dateHash;
}

std::string QMKServerConfigurationResponse::description() const {
    pf::Value fields = pf::Value::dictionary({{"environment hash", int64_t(_environmentHash)}});
    if (_expirationDate) fields.setObjectForKey(*_expirationDate, "expiration");
    return pf::format("%@ %@", pf::Object::description(), fields);
}

void QMKServerConfigurationResponse::encodeWithCoder(pf::KeyedArchiver& coder) const {
    coder.encodeDictionaryForKey(_responseDictionary, "response");
    // Without a date the key is left out, and the archive then decodes to null.
    if (_expirationDate) coder.encodeDateForKey(*_expirationDate, "expirationDate");
    // The hash keeps its 32 bits through the archive's signed integer.
    coder.encodeInt32ForKey(static_cast<int32_t>(_environmentHash), "environmentHash");
}

pf::KeyedArchiveClass QMKServerConfigurationResponse::archiveClass() {
    return {"QMKServerConfigurationResponse", [](pf::KeyedUnarchiver& coder) -> pf::Ref<pf::Object> {
                pf::Value response = coder.decodeDictionaryForKey("response");
                std::optional<pf::Date> expiration = coder.decodeDateForKey("expirationDate");
                // An integer has no null of its own, so the presence of the hash is asked for
                // separately.
                if (response.isNull() || !expiration || !coder.containsValueForKey("environmentHash")) return nullptr;
                // Undoes the signed cast of encodeWithCoder(): 4000000000 was written as
                // -294967296 and comes back as 4000000000.
                const auto hash = static_cast<uint32_t>(coder.decodeInt32ForKey("environmentHash"));
                return pf::make<QMKServerConfigurationResponse>(std::move(response), expiration, hash);
            }};
}
