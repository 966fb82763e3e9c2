/*
 * Reads a store lookup item leniently: a malformed identifier becomes 0 and artwork entries
 * without a usable URL are skipped.
 */
#include "platform/store/QVLookupItem.h"

#include <charconv>

int64_t QVLookupItem::LumoraStoreIdentifier() const {
    const pf::Value& id = _dictionary["id"];
    if (id.isInteger()) return id.intValue();
    const std::string& text = id.stringValue();
    int64_t value = 0;
    // The whole text must be a number that fits: "123" gives 123, while "12a", empty text and an
    // overflow give 0.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

pf::Value QVLookupItem::artwork() const {
    pf::Value entries = pf::Value::array();
    for (const auto& entry : _dictionary["artwork"].arrayValue())
        if (entry["url"].isString() && !entry["url"].stringValue().empty()) entries.append(entry);
    return entries;
}
