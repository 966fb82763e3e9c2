// Bytes a client sends the sharing server: taken in as a connection does and, once their head is
// in, read as one request (header lines, Content-Length, body) through a socket pair, then the
// header made into a request message and its Authorization value parsed and checked as the server
// does.
#include "mediacore/runtime/LMHTTPMessageWrappers.h"
#include "mediacore/sharing/ShAuthentication.h"
#include "mediacore/sharing/ShContentBuffer.h"
#include "mediacore/sharing/ShSocket.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/URL.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 0;
    int bufferSize = 1 << 18;
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof(bufferSize));
    setsockopt(pair[0], SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof(bufferSize));
    if (size > 0) (void)!send(pair[1], data, size, MSG_NOSIGNAL);
    shutdown(pair[1], SHUT_WR);
    ShSocketReader reader;
    reader.socket = pair[0];
    for (int request = 0; request < 4; ++request) {
        char header[4097];
        size_t length = 0;
        ShDynamicBuffer body;
        ShSocketReadAvailable(&reader, 65536);
        if (!ShSocketHeadArrived(&reader, sizeof(header) - 1)) break;
        if (ShReadHTTPRequest(&reader, header, sizeof(header), &body, &length, 1 << 16) != 0 || length == 0) break;
        pf::Ref<pf::HTTPMessage> message = LMPFHTTPMessageCreateEmpty(true);
        if (!LMPFHTTPMessageAppendBytes(message.get(), reinterpret_cast<const uint8_t*>(header), int64_t(length)))
            continue;
        (void)LMPFHTTPMessageCopyRequestURL(message.get());
        pf::Value authorization = LMPFHTTPMessageCopyHeaderFieldValue(message.get(), pf::Value("Authorization"));
        for (bool legacy : {false, true}) {
            pf::Value record = ShAuthorizationParse(authorization, legacy);
            (void)ShDigestVerify(record, pf::Value("GET"), pf::Value("secret"), legacy);
        }
    }
    close(pair[0]);
    close(pair[1]);
    return 0;
}
