/*
 * Builds error objects from a domain, a code and a user-info dictionary, and renders them either
 * as a readable sentence or as a full dump of the three fields.
 */
#include "platform/base/Error.h"

#include <cstring>

namespace pf {

Error::Error(std::string domain, int64_t code, Value userInfo)
    : _domain(std::move(domain)), _code(code), _userInfo(std::move(userInfo)) {}

Ref<Error> Error::errorWithDomainCodeUserInfo(std::string domain, int64_t code, Value userInfo) {
    return make<Error>(std::move(domain), code, std::move(userInfo));
}

Ref<Error> Error::withDescription(std::string domain, int64_t code, std::string description) {
    return make<Error>(std::move(domain), code,
                       Value::dictionary({{PFLocalizedDescriptionKey, std::move(description)}}));
}

Ref<Error> Error::posix(int errnoValue, const std::string& path) {
    Value info = Value::dictionary({{PFLocalizedDescriptionKey, std::strerror(errnoValue)}});
    // An empty path adds no file key at all, so the key's presence tells that a file was named.
    if (!path.empty()) info.setObjectForKey(path, PFFilePathErrorKey);
    return make<Error>(PFPOSIXErrorDomain, errnoValue, std::move(info));
}

std::string Error::localizedDescription() const {
    const Value& text = _userInfo[PFLocalizedDescriptionKey];
    // A missing or non-string entry falls through to the generic sentence.
    if (text.isString()) return text.stringValue();
    return "The operation couldn't be completed. (" + _domain + " error " + std::to_string(_code) +
           ".)";
}

bool Error::isEqual(const Object& other) const {
    auto* e = dynamic_cast<const Error*>(&other);
    return e && e->_domain == _domain && e->_code == _code && e->_userInfo == _userInfo;
}

// Leaving user info out still agrees with isEqual: equal errors share domain and code. Errors that
// differ just in user info land on the same hash.
size_t Error::hash() const { return std::hash<std::string>()(_domain) ^ size_t(_code); }

std::string Error::description() const {
    std::string out = "Error Domain=" + _domain + " Code=" + std::to_string(_code);
    if (_userInfo.count()) out += " UserInfo=" + _userInfo.description();
    return out;
}

}  // namespace pf
