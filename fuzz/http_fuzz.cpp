// HTTP messages from any bytes, fed in two pieces: the header parser, and the readers of what a
// response's fields carry (cookies, cache control, authentication challenges), never crash.
#include "platform/foundation/HTTPAuthentication.h"
#include "platform/foundation/HTTPCacheControl.h"
#include "platform/foundation/HTTPCookie.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/URL.h"

#include <cstddef>
#include <cstdint>

// The low bit of the first byte picks request or response and the second byte picks the split, yet
// both bytes are also parsed as part of the message. Once the header is complete, its fields feed
// the cookie, cache and authentication readers, whose results are dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool isRequest = data[0] & 1;
    pf::Ref<pf::HTTPMessage> message = pf::HTTPMessage::createEmpty(isRequest);
    // The remainder is below size, so the second piece is never empty: size 10 with a second byte
    // of 23 gives pieces of 3 and 7 bytes.
    size_t split = size > 1 ? data[1] % size : 0;
    if (!message->appendBytes(data, split) || !message->appendBytes(data + split, size - split)) return 0;
    if (!message->isHeaderComplete()) return 0;
    (void)message->serializedMessage();
    (void)message->description();

    pf::HTTPHeaderFields fields = pf::HTTPHeaderFields::fromDictionary(message->allHeaderFields());
    static const pf::URL origin = pf::URL::URLWithString("https://www.a.example/path/page");
    // The date is a constant, not the clock's, so it cannot vary between runs of one input.
    auto cookies = pf::HTTPCookie::cookiesWithResponseHeaderFieldsForURL(fields, origin, pf::Date(0));
    (void)pf::HTTPCookie::requestHeaderFieldsWithCookies(cookies);
    pf::HTTPCacheControl cacheControl(fields);
    (void)cacheControl.seconds("max-age");
    if (!isRequest) {
        if (pf::Ref<pf::HTTPAuthentication> challenge = pf::HTTPAuthentication::createFromResponse(*message)) {
            pf::Ref<pf::HTTPMessage> request = pf::HTTPMessage::createRequest("GET", "/path");
            (void)challenge->applyCredentials(*request, "user", "password");
        }
    }
    return 0;
}
