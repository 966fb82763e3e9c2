#pragma once

#include "channels/pages/KRXFeedImageElement.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

// Reading the values makers take from page dictionaries and elements.

// The string under the key; none for a missing key or another kind of value.
inline std::optional<std::string> KRXFeedStringForKey(const pf::Value& dictionary, const char* key) {
    const pf::Value& value = dictionary[key];
    if (!value.isString()) return std::nullopt;
    return value.stringValue();
}

// A number, or the leading digits of a text; 0 for anything else.
inline int64_t KRXFeedIntegerForKey(const pf::Value& dictionary, const char* key) {
    const pf::Value& value = dictionary[key];
    if (value.isNumber()) return value.intValue();
    if (value.isString()) return std::strtoll(value.stringValue().c_str(), nullptr, 10);
    return 0;
}

// The image element's URL as an image spec; null without one.
inline pf::Value KRXFeedImageURLSpec(const pf::Ref<KRXFeedImageElement>& image) {
    std::optional<std::string> url = image ? image->url() : std::nullopt;
    return url ? pf::Value(*url) : pf::Value();
}
