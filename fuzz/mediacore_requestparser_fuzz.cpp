// A request as the sharing server's main context parses it: the bytes become a request message
// (request line, headers, body) and the box's parser reads its path, arguments, headers,
// credentials and query expressions, then the access check runs against a server with no
// sessions.
#include "mediacore/runtime/LMHTTPMessageWrappers.h"
#include "mediacore/sharing/KRXSharingAdapter.h"
#include "mediacore/sharing/LMShRequestParser.h"
#include "mediacore/sharing/ShServer.h"
#include "platform/foundation/HTTPMessage.h"

#include <cstddef>
#include <cstdint>
#include <string.h>

#include <cstring>

namespace {

// A password and a Lanshare group, so that the credentials and the group check run too.
class FuzzAdapter : public KRXSharingAdapter {
public:
    FuzzAdapter() : KRXSharingAdapter(nullptr) { setLanshareProofKey("key"); }
    pf::Value password() override { return pf::Value("secret"); }
    bool passwordRequired(int32_t) override { return true; }
    bool lanshareActive() override { return true; }
    bool isLanshareGroup(const std::string& group) override { return group == "group"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    static auto* adapter = new FuzzAdapter();
    static auto* server = new ShServer(adapter, ShServerSettings());
    (void)server;
    const uint8_t* end = static_cast<const uint8_t*>(::memmem(data, size, "\r\n\r\n", 4));
    size_t headerLength = end ? size_t(end - data) + 4 : size;
    pf::Ref<pf::HTTPMessage> message = LMPFHTTPMessageCreateEmpty(true);
    if (!LMPFHTTPMessageAppendBytes(message.get(), data, int64_t(headerLength))) return 0;
    if (headerLength < size) LMPFHTTPMessageSetBody(message.get(), pf::Value::data(data + headerLength, size - headerLength));
    LMShRequestParser request(adapter);
    request.parse(message.get(), pf::Value("Remote/1.1.3 (dt:3;)"), 0, 0, "127.0.0.1");
    (void)request.propertyMask();
    (void)adapter->verifyLanshareProof(&request);
    return 0;
}
