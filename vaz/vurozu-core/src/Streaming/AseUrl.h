#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace duzuraz::ase {

// A URL split into its parts by position, with scheme and host lower-cased and the port read or
// taken from the scheme's default. Only "http" has a default port; any other scheme without an
// explicit port, https included, has port 65535.
class AseUrl {
public:
    static constexpr size_t npos = std::string::npos;
    static constexpr uint16_t kNoPort = 65535;

    AseUrl() = default;
    explicit AseUrl(const std::string& text) { (void)Parse(text); }

    // Fails only on a bracketed host without its "]"; the URL is then invalid.
    [[nodiscard]] bool Parse(const std::string& text);

    bool IsValid() const { return valid_; }
    const std::string& str() const { return text_; }
    std::string GetScheme() const;
    std::string GetPort() const;
    uint16_t GetPortNumber() const { return port_; }
    std::string GetHost() const;
    // Scheme, host, port and path: the text before the query and the fragment (which may carry
    // signed tokens that must not reach a log).
    std::string GetWithoutQuery() const;

    // Orders by the text up to the port, then the port, then the text up to the fragment: a
    // fragment or an explicit default port makes no difference. Invalid URLs are unordered.
    bool operator<(const AseUrl& other) const;

private:
    bool valid_ = false;
    bool authority_ = false;
    std::string text_;
    size_t schemeEnd_ = 0;
    size_t hostStart_ = 0;
    size_t portStart_ = npos;
    size_t pathStart_ = 0;
    size_t queryStart_ = npos;
    size_t fragmentStart_ = npos;
    uint16_t port_ = kNoPort;
};

}  // namespace duzuraz::ase
