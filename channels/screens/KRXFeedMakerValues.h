#pragma once

#include "channels/pages/KRXFeedImageElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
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

// The standard text shadow of channel controls: blur 5 of the 1920 x 1080 layout space, black
// at 0.3 (headers over a picture use other alphas), no offset; entries to merge into text
// attributes.
pf::Value KRXFeedStandardTextShadow(double alpha = 0.3);

// Whether the factory's current template is one of these.
inline bool KRXFeedInTemplate(std::initializer_list<const char*> names) {
    const std::optional<std::string>& current = KRXFeedControlFactory::currentTemplateName();
    if (!current) return false;
    for (const char* name : names)
        if (*current == name) return true;
    return false;
}
