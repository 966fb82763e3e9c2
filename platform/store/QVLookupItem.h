#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>

// The profile of a lookup that answers the full product data.
inline constexpr const char* QVLookupKeyProfileProduct = "product";

// One item of a store lookup answer, read from its dictionary.
class QVLookupItem final : public pf::Object {
public:
    explicit QVLookupItem(pf::Value dictionary) : _dictionary(std::move(dictionary)) {}

    // The store identifier ("id", a number or decimal text); 0 when there is none.
    int64_t LumoraStoreIdentifier() const;
    // Artwork entries, each {"height", "url"}; those without a URL are left out.
    pf::Value artwork() const;
    std::string kind() const { return _dictionary["kind"].stringValue(); }
    std::string name() const { return _dictionary["name"].stringValue(); }
    std::string displayName() const { return _dictionary["displayName"].stringValue(name()); }
    std::string artistName() const { return _dictionary["artistName"].stringValue(); }
    // Each {"offerType", "buyParameters", "formattedPrice", "price"}.
    pf::Value offers() const { return _dictionary["offers"]; }
    // The whole record ("collectionName", "artwork", "contentRating" …).
    const pf::Value& lookupDictionary() const { return _dictionary; }
    pf::Value valueForProperty(const std::string& key) const { return _dictionary[key]; }
    const pf::Value& dictionary() const { return _dictionary; }

private:
    ~QVLookupItem() override = default;
    const pf::Value _dictionary;
};
