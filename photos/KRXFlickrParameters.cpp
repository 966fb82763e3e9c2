/*
 * Collects the values set for one service call as key and value pairs, then encodes and joins them
 * into the query string.
 */
#include "photos/KRXFlickrParameters.h"

#include "platform/base/Strings.h"

KRXFlickrParameters::KRXFlickrParameters(std::optional<std::string> method) : _method(std::move(method)) {}
KRXFlickrParameters::~KRXFlickrParameters() = default;

pf::Ref<KRXFlickrParameters> KRXFlickrParameters::parametersWithMethod(std::optional<std::string> method) {
    return pf::make<KRXFlickrParameters>(std::move(method));
}

std::vector<std::pair<std::string, std::string>> KRXFlickrParameters::queryItems() const {
    std::vector<std::pair<std::string, std::string>> items;
    // The method is sent even when unset, then with an empty value.
    items.emplace_back("method", _method.value_or(""));
    if (_fetchLimit != 0) items.emplace_back("per_page", std::to_string(_fetchLimit));
    if (_extras) items.emplace_back("extras", pf::join(*_extras, ","));
    // Here and below, unset values are left out, but one set to an empty text is still sent.
    if (_username) items.emplace_back("username", *_username);
    if (_accountIdentifier) items.emplace_back("user_id", *_accountIdentifier);
    if (_searchTerm) items.emplace_back("text", *_searchTerm);
    if (_photoIdentifier) items.emplace_back("photo_id", *_photoIdentifier);
    if (_photosetIdentifier) items.emplace_back("photoset_id", *_photosetIdentifier);
    return items;
}

std::string KRXFlickrParameters::stringValue() const {
    std::vector<std::string> pairs;
    // Encoding comes before joining, so a search for "a&b" gives "text=a%26b" and stays one pair.
    for (const auto& [key, value] : queryItems()) pairs.push_back(pf::percentEncode(key) + "=" + pf::percentEncode(value));
    return pf::join(pairs, "&");
}
