/*
 * Turns dictionaries into HTTP request bodies and undoes gzip on bodies that come back.
 * LMHTTPRequestSetBody builds the bytes and the content type for the chosen kind, then hands the
 * bytes to LMHTTPRequestSetBodyData, which may compress them and writes the length and coding
 * fields to fit what is really sent. LMHTTPResponseDecodeBody works on a caller's body or on the
 * response's own. Nothing is kept between calls; the results land in the message or value passed
 * in.
 */
#include "mediacore/net/LMHTTPBody.h"

#include "mediacore/net/LMGzip.h"
#include "mediacore/runtime/LMPFUtilities.h"
#include "mediacore/runtime/LMSystemInfo.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/PropertyList.h"

#include <cctype>
#include <charconv>

namespace {

constexpr const char* kPreformattedKey = "preformatted-data";

void append(pf::Bytes& body, std::string_view text) { body.insert(body.end(), text.begin(), text.end()); }

// Shared by the multipart and form encoders. Data values arrive here only from formBody, since
// multipartBody writes them as raw bytes itself; they end in the default branch as their
// description text.
std::string partValueText(const pf::Value& value) {
    switch (value.type()) {
    case pf::Value::Type::String:
        return value.stringValue();
    case pf::Value::Type::Date:
        return LMPFDateCreateISO8601String(nullptr, value).stringValue();
    case pf::Value::Type::Dictionary:
        return LMPlistCopyXMLDictElement(nullptr, value).stringValue();
    case pf::Value::Type::Array:
        return LMPlistCopyXMLArrayElement(nullptr, value).stringValue();
    default:
        return value.description();
    }
}

// Appends to both outputs, so they must come in empty. The boundary is 16 identifier bytes as two
// upper-case hex digits each, 32 characters in all; the caller needs the same text for the content
// type.
OSStatus multipartBody(const pf::Value& dictionary, uint32_t flags, pf::Bytes* body, std::string* boundary) {
    uint8_t identifier[16];
    LMGenerateUniqueID(identifier);
    for (uint8_t b : identifier) *boundary += pf::format("%02X", b);
    if (flags & kLMHTTPBodyPlistAsOnePart) {
        auto xml = pf::dataWithPropertyList(dictionary, pf::PropertyListFormat::XML);
        if (!xml) return kLMMemFullErr;
        append(*body, pf::format("--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n\r\n", boundary->c_str(), "plist"));
        body->insert(body->end(), xml->begin(), xml->end());
        append(*body, "\r\n");
    } else {
        for (const auto& [key, value] : dictionary.dictionaryValue()) {
            if (value.isData()) {
                append(*body, pf::format("--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n"
                                         "Content-Type: application/octet-stream\r\n\r\n",
                                         boundary->c_str(), key.c_str()));
                const pf::Bytes& raw = value.dataValue();
                body->insert(body->end(), raw.begin(), raw.end());
                append(*body, "\r\n");
            } else {
                append(*body, pf::format("--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n\r\n%s\r\n",
                                         boundary->c_str(), key.c_str(), partValueText(value).c_str()));
            }
        }
    }
    // The two trailing dashes mark the end of the last part. The delimiter has to start a line,
    // which holds because each part above ends with CRLF.
    append(*body, pf::format("--%s--\r\n", boundary->c_str()));
    return kLMNoErr;
}

std::string formBody(const pf::Value& dictionary) {
    std::string body;
    for (const auto& [key, value] : dictionary.dictionaryValue()) {
        // No separator before the first pair. Testing the text itself is enough, because even an
        // empty key with an empty value has already added "=".
        if (!body.empty()) body += '&';
        body += LMHTTPFormEscape(key) + "=" + LMHTTPFormEscape(partValueText(value));
    }
    return body;
}

}  // namespace

// A space becomes "%20" here, not "+": "a b&c" gives "a%20b%26c".
std::string LMHTTPFormEscape(const std::string& text) { return pf::percentEncode(text, "-._*"); }

OSStatus LMHTTPRequestSetBodyData(pf::HTTPMessage* request, const pf::Value& data, uint32_t flags) {
    if (!request || !data.isData()) return kLMParamErr;
    pf::Value body = data;
    if (flags & kLMHTTPBodyGzipWhenSmaller) {
        pf::Value compressed = LMGzipCompressData(nullptr, data);
        // Compression has to win outright: 100 bytes that pack into 100 go out plain and without
        // the coding field. A failed compression gives a null Value and likewise falls back to the
        // plain bytes.
        if (compressed.isData() && compressed.dataValue().size() < data.dataValue().size()) {
            body = compressed;
            request->setHeaderFieldValue("Content-Encoding", "gzip");
        }
    } else if (flags & kLMHTTPBodyAlreadyGzipped) {
        request->setHeaderFieldValue("Content-Encoding", "gzip");
    }
    // Taken from `body`, not `data`, so that the length counts the bytes after any compression.
    request->setHeaderFieldValue("Content-Length", pf::format("%lu", static_cast<unsigned long>(body.dataValue().size())));
    request->setBody(body.dataValue());
    return kLMNoErr;
}

OSStatus LMHTTPRequestSetBody(pf::HTTPMessage* request, const pf::Value& dictionary, int kind, uint32_t flags) {
    if (!request || !dictionary.isDictionary()) return kLMParamErr;
    pf::Bytes body;
    std::string contentType;
    switch (kind) {
    case kLMHTTPBodyMultipart: {
        // An empty dictionary counts as success here and for the form kind, and the request is
        // left untouched. The XML plist kind still sends a body for it.
        if (dictionary.count() == 0) return kLMNoErr;
        std::string boundary;
        OSStatus status = multipartBody(dictionary, flags, &body, &boundary);
        if (status != kLMNoErr) return status;
        contentType = "multipart/form-data; boundary=" + boundary;
        break;
    }
    case kLMHTTPBodyXMLPlist: {
        pf::Value element = LMPlistCopyXMLPlistElement(nullptr, dictionary);
        if (!element.isString()) return kLMMemFullErr;
        append(body, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        append(body, element.stringValue());
        contentType = "application/x-zelto-plist";
        break;
    }
    case kLMHTTPBodyForm:
        if (dictionary.count() == 0) return kLMNoErr;
        append(body, formBody(dictionary));
        contentType = "application/x-www-form-urlencoded";
        break;
    case kLMHTTPBodyPreformattedPlist:
    case kLMHTTPBodyJSON:
    case kLMHTTPBodyRaw: {
        // These three kinds take finished bytes from this one entry and ignore the dictionary's
        // others; without data there the call fails before the request is changed.
        pf::Value data = LMPFDictionaryGetData(dictionary, pf::Value(kPreformattedKey));
        if (!data.isData()) return kLMParamErr;
        body = data.dataValue();
        if (kind == kLMHTTPBodyPreformattedPlist) contentType = "application/x-zelto-plist";
        if (kind == kLMHTTPBodyJSON) contentType = "application/json";
        break;
    }
    default:
        return kLMParamErr;
    }
    OSStatus status = LMHTTPRequestSetBodyData(request, pf::Value(std::move(body)), flags);
    // Written only once the body is in place. The raw kind leaves contentType empty, so whatever
    // type the request already carries stays.
    if (status == kLMNoErr && !contentType.empty()) request->setHeaderFieldValue("Content-Type", contentType);
    return status;
}

OSStatus LMHTTPResponseDecodeBody(pf::HTTPMessage* response, pf::Value* body) {
    if (!response) return kLMParamErr;
    pf::Value current = body && !body->isNull() ? *body : pf::Value(response->body());
    // An empty body has nothing to undo, whatever coding the fields name (a HEAD or 204 answer
    // keeps the fields of the coded body it stands for).
    if (!current.isData() || current.dataValue().empty()) return kLMNoErr;
    std::optional<std::string> coding = response->headerFieldValue("Content-Encoding");
    if (!coding) return kLMNoErr;
    std::vector<std::string> codings = pf::split(*coding, ",");
    // Codings are listed in the order they were applied, so the last is undone first: for "gzip,
    // identity" the identity entry is passed over, then the gzip one inflated.
    for (auto it = codings.rbegin(); it != codings.rend(); ++it) {
        std::string name = pf::HTTPHeaderFields::lowercased(pf::HTTPHeaderFields::trimmedValue(*it));
        // "identity" names the absence of a coding: there is nothing to undo.
        if (name == "identity") continue;
        if (name != "gzip" && name != "x-gzip") return kLMParamErr;
        current = LMGunzipData(nullptr, current);
        if (!current.isData()) return kLMParamErr;
    }
    // Only the bytes are replaced; the Content-Encoding field stays. Decoding the same body a
    // second time would therefore try to inflate plain data and fail.
    if (body) *body = current;
    else response->setBody(current.dataValue());
    return kLMNoErr;
}

int64_t LMHTTPMessageGetContentLength(const pf::HTTPMessage* message) {
    if (!message) return -1;
    std::optional<std::string> value = message->headerFieldValue("Content-Length");
    if (!value) return -1;
    std::string text = pf::HTTPHeaderFields::trimmedValue(*value);
    int64_t length = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    // The whole text must be one number: "12, 12" stops early at the comma and gives -1, as do an
    // empty field and a value too large for 64 bits.
    if (error != std::errc() || end != text.data() + text.size() || length < 0) return -1;
    return length;
}
