#pragma once

#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <string_view>

// Typed reads of a dictionary value: each answers null (or nullopt) when the key is missing or its
// value is of another kind, so that replies of the service are read without trusting their shape.
pf::Value qmk_numberForKey(const pf::Value& dictionary, std::string_view key);
pf::Value qmk_stringForKey(const pf::Value& dictionary, std::string_view key);
pf::Value qmk_dateForKey(const pf::Value& dictionary, std::string_view key);
pf::Value qmk_dictionaryForKey(const pf::Value& dictionary, std::string_view key);
pf::Value qmk_arrayForKey(const pf::Value& dictionary, std::string_view key);
pf::Value qmk_dataForKey(const pf::Value& dictionary, std::string_view key);
// qmk_stringForKey as a text, for fields kept as optional texts.
std::optional<std::string> qmk_optionalStringForKey(const pf::Value& dictionary, std::string_view key);
bool qmk_boolForKeyDefaultValue(const pf::Value& dictionary, std::string_view key, bool defaultValue);
std::optional<pf::Date> qmk_dateFromMillisecondsSince1970ForKey(const pf::Value& dictionary,
                                                                std::string_view key);
// Sets the object only when it is not null.
void qmk_setObjectUnlessNilForKey(pf::Value& dictionary, const pf::Value& object, std::string_view key);
