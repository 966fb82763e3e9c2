/*
 * Derives what a response says about its body, namely MIME type, charset and expected length, from
 * its header fields, and puts status codes into words. The constructor passes the derived values
 * to the base class and then takes over the fields themselves. A header that is absent or unusable
 * gives an empty string or a length of -1 instead of an error.
 */
#include "platform/foundation/HTTPURLResponse.h"

#include "platform/foundation/HTTPHeaderFields.h"

#include <cstdlib>

namespace pf {

namespace {

std::string trimmed(std::string_view s) { return HTTPHeaderFields::trimmedValue(s); }

std::string lowered(std::string_view s) { return HTTPHeaderFields::lowercased(s); }

std::string mimeTypeOf(const HTTPHeaderFields& fields) {
    std::string type = fields.value("Content-Type").value_or("");
    // Text/HTML; charset=UTF-8 gives text/html. Without a semicolon find() returns npos and
    // substr() takes the whole text.
    return lowered(trimmed(std::string_view(type).substr(0, type.find(';'))));
}

std::string charsetOf(const HTTPHeaderFields& fields) {
    std::string type = fields.value("Content-Type").value_or("");
    size_t semicolon = type.find(';');
    while (semicolon != std::string::npos) {
        size_t next = type.find(';', semicolon + 1);
        // For the last parameter next is npos, and substr() cuts the huge count down to the end of
        // the text.
        std::string parameter = trimmed(std::string_view(type).substr(semicolon + 1, next - semicolon - 1));
        size_t equals = parameter.find('=');
        if (equals != std::string::npos && lowered(trimmed(parameter.substr(0, equals))) == "charset") {
            std::string value = trimmed(parameter.substr(equals + 1));
            // The size test keeps a single quote mark from counting as both the opening and the
            // closing one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return lowered(value);
        }
        semicolon = next;
    }
    return {};
}

int64_t lengthOf(const HTTPHeaderFields& fields) {
    std::optional<std::string> text = fields.value("Content-Length");
    // Any 18 digits fit in an int64_t, so strtoll() cannot overflow. A repeated field arrives
    // joined, as in 5, 5, and its comma fails the digit test, giving -1 too.
    if (!text || text->empty() || text->size() > 18) return -1;
    for (char c : *text)
        if (c < '0' || c > '9') return -1;
    return std::strtoll(text->c_str(), nullptr, 10);
}

}  // namespace

// The base class is initialized before the members, so the three helpers read headerFields while
// it is still whole; the last initializer then moves it away.
HTTPURLResponse::HTTPURLResponse(pf::URL url, int statusCode, std::string httpVersion,
                                 HTTPHeaderFields headerFields)
    : URLResponse(std::move(url), mimeTypeOf(headerFields), lengthOf(headerFields), charsetOf(headerFields)),
      _statusCode(statusCode),
      _httpVersion(std::move(httpVersion)),
      _headerFields(std::move(headerFields)) {}

HTTPURLResponse::~HTTPURLResponse() = default;

std::string HTTPURLResponse::localizedStringForStatusCode(int statusCode) {
    switch (statusCode) {
    case 100: return "continue";
    case 101: return "switching protocols";
    case 200: return "no error";
    case 201: return "created";
    case 202: return "accepted";
    case 203: return "non-authoritative information";
    case 204: return "no content";
    case 205: return "reset content";
    case 206: return "partial content";
    case 300: return "multiple choices";
    case 301: return "moved permanently";
    case 302: return "found";
    case 303: return "see other";
    case 304: return "not modified";
    case 305: return "use proxy";
    case 307: return "temporarily redirected";
    case 308: return "permanently redirected";
    case 400: return "bad request";
    case 401: return "unauthorized";
    case 402: return "payment required";
    case 403: return "forbidden";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 406: return "unacceptable";
    case 407: return "proxy authentication required";
    case 408: return "request timed out";
    case 409: return "conflict";
    case 410: return "no longer exists";
    case 411: return "length required";
    case 412: return "precondition failed";
    case 413: return "request too large";
    case 414: return "requested URL too long";
    case 415: return "unsupported media type";
    case 416: return "requested range not satisfiable";
    case 417: return "expectation failed";
    case 429: return "too many requests";
    case 500: return "internal server error";
    case 501: return "unimplemented";
    case 502: return "bad gateway";
    case 503: return "service unavailable";
    case 504: return "gateway timed out";
    case 505: return "unsupported version";
    default: break;
    }
    // Codes without a text of their own fall back to their class, so 418 gives client error.
    // Whatever is left after these ranges, 0 and 600 included, ends as server error.
    if (statusCode >= 100 && statusCode < 200) return "informational";
    if (statusCode >= 200 && statusCode < 300) return "success";
    if (statusCode >= 300 && statusCode < 400) return "redirected";
    if (statusCode >= 400 && statusCode < 500) return "client error";
    return "server error";
}

}  // namespace pf
