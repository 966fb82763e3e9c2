/*
 * Turns the challenge in a 401 or 407 response into an object that can answer it on later
 * requests. createFromResponse splits the header field into schemes with their parameters, picks
 * one and copies its realm, nonce, opaque and qop into the new object; applyCredentials combines
 * these with the user's name and password. The request's method and URL must be final before
 * applyCredentials runs, because a Digest answer hashes both. The nonce count lives in the object
 * and rises with each qop answer, so requests that reuse a nonce must share one object.
 */
#include "platform/foundation/HTTPAuthentication.h"

#include "platform/base/Digest.h"
#include "platform/base/Strings.h"
#include "platform/base/UUID.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/URL.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace pf {

namespace {

// The scheme keeps the spelling it was sent with, so it has to be compared without regard to case.
struct Challenge {
    std::string scheme;
    std::map<std::string, std::string> parameters;  // names lower-cased
};

// Commas are skipped like spaces, so empty list elements disappear, and a comma says nothing about
// whether a parameter or a new scheme follows.
void skipSpace(std::string_view& s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == ',')) s.remove_prefix(1);
}

// Stops in front of the delimiter and leaves it for the caller to inspect. The result is empty,
// with nothing consumed, when the text starts with a delimiter.
std::string token(std::string_view& s) {
    size_t n = 0;
    while (n < s.size() && s[n] != ' ' && s[n] != '\t' && s[n] != ',' && s[n] != '=') ++n;
    std::string out(s.substr(0, n));
    s.remove_prefix(n);
    return out;
}

// "value" with backslash escapes, or a bare token; nullopt for an unterminated quote.
std::optional<std::string> parameterValue(std::string_view& s) {
    if (s.empty() || s.front() != '"') return token(s);
    std::string out;
    for (size_t i = 1; i < s.size(); ++i) {
        // The character after a backslash is taken literally, so an escaped quote does not end the
        // value: "a\"b" reads as a"b.
        if (s[i] == '\\' && i + 1 < s.size()) {
            out += s[++i];
        } else if (s[i] == '"') {
            s.remove_prefix(i + 1);
            return out;
        } else {
            out += s[i];
        }
    }
    return std::nullopt;
}

// Challenges of one field: "Scheme name=value, name="value", Scheme2 …"; none when malformed.
std::vector<Challenge> parseChallenges(std::string_view field) {
    std::vector<Challenge> challenges;
    while (true) {
        skipSpace(field);
        if (field.empty()) break;
        std::string name = token(field);
        // The text starts with "=" here and token() consumed nothing, so going on would loop
        // forever.
        if (name.empty()) break;
        while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
        // The "=" alone tells a parameter from a scheme. In `Basic realm="a", Digest nonce="b"`,
        // "Basic" is followed by "r" and opens a challenge, "realm" is followed by "=" and joins
        // it, and "Digest" opens the second.
        if (!field.empty() && field.front() == '=') {
            if (challenges.empty()) return {};  // a parameter before any scheme: malformed
            field.remove_prefix(1);
            std::optional<std::string> value = parameterValue(field);
            if (!value) return {};  // a malformed field answers nothing rather than part of itself
            challenges.back().parameters[lowercase(name)] = *value;
        } else {
            challenges.push_back({name, {}});
        }
    }
    return challenges;
}

// The digits must be lower case: digestResponse hashes this text again, so another spelling would
// give another result.
std::string md5Hex(std::string_view text) {
    Digest md5(DigestAlgorithm::MD5);
    md5.update(text);
    Bytes digest = md5.finish();
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : digest) {
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

// Escapes what parameterValue unescapes, so a realm or nonce holding a quote goes back in the form
// the server can read.
std::string quoted(std::string_view value) {
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The request target as a Digest "uri": the path and query of an absolute URL, or the target as sent.
std::string requestTarget(const HTTPMessage& request) {
    URL url = URL::URLWithString(request.requestURL());
    if (!url) return request.requestURL();
    std::string target = url.percentEncodedPath().empty() ? "/" : url.percentEncodedPath();
    if (url.hasQuery()) target += "?" + url.query();
    return target;
}

}  // namespace

HTTPAuthentication::~HTTPAuthentication() = default;

Ref<HTTPAuthentication> HTTPAuthentication::createFromResponse(const HTTPMessage& response) {
    int status = response.responseStatusCode();
    if (response.isRequest() || (status != 401 && status != 407)) return nullptr;
    bool proxy = status == 407;
    std::optional<std::string> field = response.headerFieldValue(proxy ? "Proxy-Authenticate" : "WWW-Authenticate");
    if (!field) return nullptr;
    const Challenge* basic = nullptr;
    const Challenge* digest = nullptr;
    // `basic`, `digest` and `chosen` point into this vector, so it must stay unchanged until the
    // parameters are copied out.
    std::vector<Challenge> challenges = parseChallenges(*field);
    for (const Challenge& c : challenges) {
        if (equalsCaseInsensitive(c.scheme, "Basic") && !basic) basic = &c;
        if (equalsCaseInsensitive(c.scheme, "Digest") && !digest) {
            // A missing algorithm means MD5. A Digest challenge with another one is passed over,
            // which leaves room for a later MD5 challenge or for Basic.
            auto algorithm = c.parameters.find("algorithm");
            bool md5 = algorithm == c.parameters.end() || equalsCaseInsensitive(algorithm->second, "MD5");
            if (md5 && c.parameters.count("nonce")) digest = &c;
        }
    }
    const Challenge* chosen = digest ? digest : basic;
    if (!chosen) return nullptr;
    Ref<HTTPAuthentication> authentication = make<HTTPAuthentication>();
    authentication->_forProxy = proxy;
    authentication->_scheme = chosen == digest ? Scheme::Digest : Scheme::Basic;
    auto get = [&](const char* name) {
        auto found = chosen->parameters.find(name);
        return found == chosen->parameters.end() ? std::string() : found->second;
    };
    authentication->_realm = get("realm");
    authentication->_nonce = get("nonce");
    authentication->_opaque = get("opaque");
    // The server may offer a list such as "auth,auth-int"; "auth" is the one looked for.
    for (const std::string& option : split(get("qop"), ","))
        if (equalsCaseInsensitive(trim(option), "auth")) authentication->_qopAuth = true;
    return authentication;
}

// The inputs are the raw values, without the quotes and backslashes of the header field. The hex
// text of both inner hashes, not their bytes, goes into the outer hash.
std::string HTTPAuthentication::digestResponse(std::string_view user, std::string_view realm,
                                               std::string_view password, std::string_view method,
                                               std::string_view uri, std::string_view nonce, std::string_view qop,
                                               std::string_view nonceCount, std::string_view clientNonce) {
    std::string ha1 = md5Hex(std::string(user) + ":" + std::string(realm) + ":" + std::string(password));
    std::string ha2 = md5Hex(std::string(method) + ":" + std::string(uri));
    if (qop.empty()) return md5Hex(ha1 + ":" + std::string(nonce) + ":" + ha2);
    return md5Hex(ha1 + ":" + std::string(nonce) + ":" + std::string(nonceCount) + ":" + std::string(clientNonce) +
                  ":" + std::string(qop) + ":" + ha2);
}

bool HTTPAuthentication::applyCredentials(HTTPMessage& request, std::string_view user, std::string_view password) {
    if (!_valid || !request.isRequest()) return false;
    const char* field = _forProxy ? "Proxy-Authorization" : "Authorization";
    if (_scheme == Scheme::Basic) {
        // User "a" with password "b" is sent as "Basic YTpi". This is an encoding, not encryption.
        request.setHeaderFieldValue(field, "Basic " + base64Encode(std::string(user) + ":" + std::string(password)));
        return true;
    }
    std::string uri = requestTarget(request);
    std::string value = "Digest username=" + quoted(user) + ", realm=" + quoted(_realm) + ", nonce=" +
                        quoted(_nonce) + ", uri=" + quoted(uri);
    if (_qopAuth) {
        // Eight hex digits and the closing NUL. The count is raised before it is printed, so the
        // first answer carries 00000001.
        char count[9];
        std::snprintf(count, sizeof count, "%08x", ++_nonceCount);
        // A new random value for each answer: the UUID without its hyphens, 32 hex digits.
        std::string clientNonce = lowercase(UUID::random().UUIDString());
        clientNonce.erase(std::remove(clientNonce.begin(), clientNonce.end(), '-'), clientNonce.end());
        // The count and client nonce in the field must be the very ones that were hashed, since
        // the server repeats the calculation from the field.
        value += ", qop=auth, nc=" + std::string(count) + ", cnonce=" + quoted(clientNonce) + ", response=" +
                 quoted(digestResponse(user, _realm, password, request.requestMethod(), uri, _nonce, "auth", count,
                                       clientNonce));
    } else {
        value += ", response=" +
                 quoted(digestResponse(user, _realm, password, request.requestMethod(), uri, _nonce, "", "", ""));
    }
    value += ", algorithm=MD5";
    // The opaque value goes back to the server as it was received.
    if (!_opaque.empty()) value += ", opaque=" + quoted(_opaque);
    request.setHeaderFieldValue(field, value);
    return true;
}

}  // namespace pf
