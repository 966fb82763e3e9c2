#include "UniversalQueuemark/DictionaryQMKAdditions.h"

#include "UniversalQueuemark/DateQueuemarkKit.h"

namespace {

pf::Value valueOfKind(const pf::Value& dictionary, std::string_view key, bool (pf::Value::*isKind)() const) {
    const pf::Value& value = dictionary[key];
    return (value.*isKind)() ? value : pf::Value();
}

}  // namespace

pf::Value qmk_numberForKey(const pf::Value& dictionary, std::string_view key) {
    return valueOfKind(dictionary, key, &pf::Value::isNumber);
}

pf::Value qmk_stringForKey(const pf::Value& dictionary, std::string_view key) {
    return valueOfKind(dictionary, key, &pf::Value::isString);
}

pf::Value qmk_dateForKey(const pf::Value& dictionary, std::string_view key) {
    return valueOfKind(dictionary, key, &pf::Value::isDate);
}

pf::Value qmk_dictionaryForKey(const pf::Value& dictionary, std::string_view key) {
    return valueOfKind(dictionary, key, &pf::Value::isDictionary);
}

pf::Value qmk_arrayForKey(const pf::Value& dictionary, std::string_view key) {
    return valueOfKind(dictionary, key, &pf::Value::isArray);
}

pf::Value qmk_dataForKey(const pf::Value& dictionary, std::string_view key) {
    return valueOfKind(dictionary, key, &pf::Value::isData);
}

std::optional<std::string> qmk_optionalStringForKey(const pf::Value& dictionary, std::string_view key) {
    const pf::Value& value = dictionary[key];
    if (!value.isString()) return std::nullopt;
    return value.stringValue();
}

bool qmk_boolForKeyDefaultValue(const pf::Value& dictionary, std::string_view key, bool defaultValue) {
    pf::Value number = qmk_numberForKey(dictionary, key);
    return number.isNull() ? defaultValue : number.boolValue();
}

std::optional<pf::Date> qmk_dateFromMillisecondsSince1970ForKey(const pf::Value& dictionary,
                                                                std::string_view key) {
    return qmk_dateWithMillisecondsSince1970(dictionary[key]);
}

void qmk_setObjectUnlessNilForKey(pf::Value& dictionary, const pf::Value& object, std::string_view key) {
    if (!object.isNull()) dictionary.setObjectForKey(object, key);
}
