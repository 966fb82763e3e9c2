#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The parameters of one call of the photo-sharing service's REST interface, and the query string
// they make. Every key and value is percent-encoded on its own, so an identifier from a reply or
// a stored account ("12345678@N00") can never add or split a parameter.
class KRXFlickrParameters : public pf::Object {
public:
    explicit KRXFlickrParameters(std::optional<std::string> method = std::nullopt);
    static pf::Ref<KRXFlickrParameters> parametersWithMethod(std::optional<std::string> method);

    const std::optional<std::string>& method() const { return _method; }
    void setMethod(std::optional<std::string> method) { _method = std::move(method); }
    // Sent as "per_page" only when not 0.
    uint32_t fetchLimit() const { return _fetchLimit; }
    void setFetchLimit(uint32_t limit) { _fetchLimit = limit; }
    const std::optional<std::vector<std::string>>& extras() const { return _extras; }
    void setExtras(std::optional<std::vector<std::string>> extras) { _extras = std::move(extras); }
    const std::optional<std::string>& username() const { return _username; }
    void setUsername(std::optional<std::string> name) { _username = std::move(name); }
    const std::optional<std::string>& accountIdentifier() const { return _accountIdentifier; }
    void setAccountIdentifier(std::optional<std::string> identifier) { _accountIdentifier = std::move(identifier); }
    const std::optional<std::string>& searchTerm() const { return _searchTerm; }
    void setSearchTerm(std::optional<std::string> term) { _searchTerm = std::move(term); }
    const std::optional<std::string>& photoIdentifier() const { return _photoIdentifier; }
    void setPhotoIdentifier(std::optional<std::string> identifier) { _photoIdentifier = std::move(identifier); }
    const std::optional<std::string>& photosetIdentifier() const { return _photosetIdentifier; }
    void setPhotosetIdentifier(std::optional<std::string> identifier) { _photosetIdentifier = std::move(identifier); }

    // The pairs that are sent, in a fixed order, unencoded.
    std::vector<std::pair<std::string, std::string>> queryItems() const;
    // "key=value" pairs joined with "&", each side percent-encoded.
    std::string stringValue() const;

protected:
    ~KRXFlickrParameters() override;

private:
    std::optional<std::string> _method;
    uint32_t _fetchLimit = 0;
    std::optional<std::vector<std::string>> _extras;
    std::optional<std::string> _username;
    std::optional<std::string> _accountIdentifier;
    std::optional<std::string> _searchTerm;
    std::optional<std::string> _photoIdentifier;
    std::optional<std::string> _photosetIdentifier;
};
