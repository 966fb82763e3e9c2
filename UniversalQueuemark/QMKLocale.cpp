/*
 * Builds a locale from two optional texts of a dictionary. Both fields are const, so they are read
 * before construction and do not change afterwards.
 */
#include "UniversalQueuemark/QMKLocale.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "platform/base/Value.h"

QMKLocale::QMKLocale(std::optional<std::string> displayName, std::optional<std::string> locale)
    : _displayName(std::move(displayName)), _locale(std::move(locale)) {}

pf::Ref<QMKLocale> QMKLocale::initWithDictionary(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    return pf::make<QMKLocale>(qmk_optionalStringForKey(dictionary, "displayName"), qmk_optionalStringForKey(dictionary, "locale"));
}
