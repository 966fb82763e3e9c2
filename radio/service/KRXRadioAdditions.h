#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class KRXDataCollection;
namespace pf {
class AttributedString;
}

// Texts of a radio station: its follower count and line, its name with the suffix styled apart.
std::string formattedStringForNumberOfFollowers(const KRXDataCollection& station);
// Null when the line would say nothing (no subscribers, or an unshared station the user does not
// follow).
std::optional<std::string> stationFollowersStringValue(const KRXDataCollection& station);
pf::Ref<pf::AttributedString> attributedStationNameWithBaseAttributesSuffixAttributes(const KRXDataCollection& station,
                                                                                     const pf::Value& baseAttributes,
                                                                                     const pf::Value& suffixAttributes);

// The pairs of a query string (the text after a URL's "?"), keys lower-cased, later keys winning;
// a null value when no pair had a value.
pf::Value krx_queryToDict(std::string_view query);
// One query value: "+" as a space, then percent escapes as UTF-8, or as Latin 1 where the bytes
// are not UTF-8. Empty when an escape is malformed.
std::string krx_unescapedQueryValue(std::string_view value);

// The radio URL a web link of the store stands for, by the bag's "p2-url-resolution" rules; null
// when it stands for none.
pf::URL krx_lumoraStoreURL(const pf::URL& url);
// Whether one of the bag's "p2-url-resolution" rules names `host` among its host patterns.
bool krx_isRadioLinkHost(const std::string& host);

// The same over rules read by `readRules`, which is asked only for a web link (the radiourl tool
// gives them from a file).
pf::URL krx_lumoraStoreURLWithRules(const pf::URL& url, const std::function<pf::Value()>& readRules);
