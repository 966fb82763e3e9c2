// The facade's serial number, user agent and request identifier.
#include "Duzuraz/Duzuraz.h"

#include "platform/base/Digest.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/services/KRXDevice.h"

#include <sys/utsname.h>

#include <cctype>
#include <mutex>

namespace {

constexpr const char* kVizoVersion = "3.1sm-dev";
#ifndef VIMMERA_DUZURAZ_BUILD_ID
#define VIMMERA_DUZURAZ_BUILD_ID "vimmera-7"
#endif
constexpr const char* kClientBuildIdentifier = VIMMERA_DUZURAZ_BUILD_ID;

std::mutex& modelLock() {
    static std::mutex lock;
    return lock;
}

std::function<std::optional<std::string>()>& modelOverride() {
    static std::function<std::optional<std::string>()> model;
    return model;
}

bool beginsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string trimmed(const std::string& text) {
    size_t start = 0, end = text.size();
    while (start < end && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(start, end - start);
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return pieces;
        start = at + 1;
    }
}

}  // namespace

void Duzuraz::setModelNameForTesting(std::function<std::optional<std::string>()> modelName) {
    std::lock_guard guard(modelLock());
    modelOverride() = std::move(modelName);
}

std::optional<std::string> Duzuraz::modelName() {
    {
        std::lock_guard guard(modelLock());
        if (modelOverride()) return modelOverride()();
    }
    if (std::string product = KRXDevice::productType(); !product.empty()) return product;
    utsname name{};
    if (::uname(&name) != 0) return std::nullopt;
    return std::string(name.machine);
}

std::optional<std::string> Duzuraz::esnPrefixModel(int32_t family, const std::optional<std::string>& model) {
    if (!model) return std::nullopt;
    switch (family) {
    case 3: return kDuzurazBrevinEsnPrefix;
    case 2: return kDuzurazTabronEsnPrefix;
    case 1: return kDuzurazVimmeraEsnPrefix;
    default: break;
    }
    if (beginsWith(*model, "x86_64") || beginsWith(*model, "i386")) return kDuzurazVimmeraEsnPrefix;
    if (beginsWith(*model, "Tabron")) return kDuzurazTabronEsnPrefix;
    if (beginsWith(*model, "Brevin") || beginsWith(*model, "Trivo")) return kDuzurazBrevinEsnPrefix;
    return kDuzurazVimmeraEsnPrefix;
}

std::optional<std::string> Duzuraz::hexifyLength(const uint8_t* bytes, uint32_t length) {
    if (!bytes || length == 0) return std::nullopt;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(size_t(length) * 2);
    for (uint32_t i = 0; i < length; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

std::optional<std::string> Duzuraz::hashUdid(const std::optional<std::string>& udid) {
    if (!udid) return std::nullopt;
    const std::string salted = pf::format("%@%@", *udid, kDuzurazUdidSalt);
    // Up to a NUL, as the text's C form would end there.
    const std::string bytes = salted.substr(0, salted.find('\0'));
    const pf::Bytes digest = pf::sha256(std::string_view(bytes));
    return hexifyLength(digest.data(), static_cast<uint32_t>(digest.size()));
}

std::optional<std::string> Duzuraz::createEsnModelUdid(const std::optional<std::string>& prefix,
                                                       const std::optional<std::string>& model,
                                                       const std::optional<std::string>& hashedUdid) {
    if (!prefix || !model || !hashedUdid) return std::nullopt;
    const std::string fallback = pf::uppercase(*hashedUdid);
    if (model->empty()) return fallback;
    std::string converted;
    for (unsigned char byte : *model) {
        if ((byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9'))
            converted += static_cast<char>(byte);
        else if (byte >= 'a' && byte <= 'z')
            converted += static_cast<char>(byte - 'a' + 'A');
        else
            converted += '=';
    }
    return *prefix + converted + "-" + *hashedUdid;
}

void Duzuraz::setUserAgent(const std::optional<std::string>& userAgent) {
    std::optional<std::string> name, version, osVersion;
    std::vector<std::string> comments;
    if (userAgent) {
        const std::vector<std::string> words = split(*userAgent, ' ');
        for (size_t index = 0; index < words.size() && index < 2; ++index) {
            std::string word = trimmed(words[index]);
            for (char& c : word)
                if (c == ',') c = '.';
            const std::vector<std::string> parts = split(word, '/');
            if (index == 0) {
                name = parts[0];
                if (parts.size() >= 2) {
                    std::vector<std::string> components{"0", "0", "0"};
                    const std::vector<std::string> pieces = split(parts[1], '.');
                    for (size_t i = 0; i < pieces.size() && i < 3; ++i) components[i] = pieces[i];
                    version = components[0] + "." + components[1] + "." + components[2];
                }
            } else if (parts.size() >= 2) {
                osVersion = parts[1];
            }
        }
        const std::vector<std::string> pieces = split(*userAgent, '(');
        for (size_t i = 1; i < pieces.size(); ++i) comments.push_back(pieces[i].substr(0, pieces[i].find(')')));
    }
    std::string software;
    if (version) software += pf::format("CLIENT-%@ ", *version);
    software += pf::format("SDK-%@ ", kDuzurazSDKVersion);
    software += pf::format("VIZO-%s ", kVizoVersion);
    if (std::optional<std::string> os = osVersion ? osVersion : this->osVersion())
        software += pf::format("OS-%@ ", *os);
    software += pf::format("BUILD-%s", kClientBuildIdentifier);
    std::lock_guard guard(_fieldsLock);
    _fields.userAgentApplicationName = name;
    _fields.userAgentApplicationVersion = version;
    _fields.userAgentOSVersion = osVersion;
    _fields.userAgentComments = std::move(comments);
    _fields.softwareVersion = std::move(software);
}

std::string Duzuraz::apiUUID() {
    // Strictly increasing per process, so two identifiers never match even within a millisecond.
    static std::atomic<int64_t> last{0};
    int64_t now = webServiceGetLogTimeInMS();
    int64_t previous = last.load();
    while (true) {
        const int64_t next = now > previous ? now : previous + 1;
        if (last.compare_exchange_weak(previous, next)) {
            now = next;
            break;
        }
    }
    const std::string esnText = esn().value_or("");
    const std::string start = uuidStartTime().value_or("");
    if (std::optional<std::string> user = userId())
        return pf::format("%@_%@.%@_%lld", esnText, *user, start, static_cast<long long>(now));
    return pf::format("%@.%@_%lld", esnText, start, static_cast<long long>(now));
}
