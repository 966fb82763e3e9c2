#include "UniversalQueuemark/QMKLocale.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "platform/base/Value.h"

namespace {

std::optional<std::string> textForKey(const pf::Value& dictionary, std::string_view key) {
    pf::Value text = qmk_stringForKey(dictionary, key);
    if (text.isNull()) return std::nullopt;
    return text.stringValue();
}

}  // namespace

QMKLocale::QMKLocale(std::optional<std::string> displayName, std::optional<std::string> locale)
    : _displayName(std::move(displayName)), _locale(std::move(locale)) {}

pf::Ref<QMKLocale> QMKLocale::initWithDictionary(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    return pf::make<QMKLocale>(textForKey(dictionary, "displayName"), textForKey(dictionary, "locale"));
}
