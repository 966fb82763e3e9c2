#pragma once

#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The framework's conventions for URL query strings.

// The query as a dictionary, not decoded: parts split at "&", each at "="; the second piece is
// the value ("" when missing, pieces after a second "=" dropped); a later key wins; empty parts
// are skipped. No query gives an empty dictionary.
pf::Value queryParameters(const pf::URL& url);
// The same with names and values percent-decoded as UTF-8 (a part that does not decode is kept
// as written).
pf::Value decodedQueryParameters(const pf::URL& url);
// The value of the last part that is exactly name=value with that name; nullopt otherwise.
std::optional<std::string> valueForParam(const pf::URL& url, std::string_view name);

// The URL with the parameter set, rebuilt from its parts: the new name and value are
// percent-encoded, the pairs already in the query are written back as they were, and the
// fragment stays. An empty value writes the bare name.
pf::URL URLWithQueryParameterValue(const pf::URL& url, std::string_view name, std::string_view value);
// The string with "?" and the dictionary's query string appended when there is one.
pf::URL URLWithStringQueryParameters(std::string_view string, const pf::Value& parameters);
// "k=v&…" of every entry: encoded key and encoded description of the value.
std::string queryParametersFromDictionary(const pf::Value& parameters);
// "k=v&…" for the keys in order (all keys when null) whose value is a string or a number;
// nullopt for an empty dictionary.
std::optional<std::string> URLQueryStringWithKeyOrder(const pf::Value& parameters,
                                                      const std::vector<std::string>* keyOrder);
std::optional<std::string> URLQueryString(const pf::Value& parameters);

// The box's URL encoding: every byte except the unreserved characters A-Z a-z 0-9 - . _ ~.
std::string GXURLEncode(std::string_view text);
// nullopt for a bad escape or text that is not UTF-8 once decoded.
std::optional<std::string> GXURLDecode(std::string_view text);
