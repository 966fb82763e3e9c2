#include "platform/markupkit/URLLKAdditions.h"

#include "platform/base/Strings.h"
#include "platform/foundation/URL.h"

namespace {

constexpr std::string_view kResourcePrefix = "resource://";

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

}  // namespace

std::string krx_resourceName(const std::string& text) {
    if (text.size() <= kResourcePrefix.size() || !pf::hasPrefixCaseInsensitive(text, kResourcePrefix)) return {};
    std::string_view name = std::string_view(text).substr(kResourcePrefix.size());
    if (!name.empty() && name.back() == '/') name.remove_suffix(1);
    if (name.empty() || name == "." || name == "..") return {};
    for (char c : name) {
        if (!isNameCharacter(c)) return {};
    }
    return std::string(name);
}

bool krx_isResourceURL(const std::string& text) { return !krx_resourceName(text).empty(); }

std::string krx_resourceName(const pf::URL& url) { return krx_resourceName(url.absoluteString()); }

bool krx_isResourceURL(const pf::URL& url) { return krx_isResourceURL(url.absoluteString()); }
