#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <string>

namespace pf {

// What a load learnt about its resource before the body: the final URL (after redirects), the
// MIME type and the length announced. Immutable, so it may be shared between threads.
class URLResponse : public Object {
public:
    URLResponse(pf::URL url, std::string mimeType, int64_t expectedContentLength,
                std::string textEncodingName);

    const pf::URL& url() const { return _url; }
    // Lower-case "type/subtype", "" when unknown.
    const std::string& mimeType() const { return _mimeType; }
    // -1 when the length is not known.
    int64_t expectedContentLength() const { return _expectedContentLength; }
    // The charset parameter of the content type, "" when none.
    const std::string& textEncodingName() const { return _textEncodingName; }

    std::string description() const override;

protected:
    ~URLResponse() override;

private:
    pf::URL _url;
    std::string _mimeType;
    int64_t _expectedContentLength;
    std::string _textEncodingName;
};

}  // namespace pf
