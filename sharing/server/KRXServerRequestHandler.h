#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>

class KRXServerRequest;
struct LMAppNotification;
void VQLumoraCoreMessageCallback(LMAppNotification* notification);

// Posted (object: the handler) after each DACP request that starts or steers playback, so that a
// sleeping box wakes.
inline constexpr const char* KRXServerPlaybackRequestReceived = "KRXServerPlaybackRequestReceived";

// The one entry of the sharing server's requests into the shell: reads a request's kind, hands
// DAAP kinds to the DAAP handler and DACP kinds to the DACP handler, and answers every other kind
// 404. Main thread.
class KRXServerRequestHandler final : public pf::Object {
public:
    // Only the media core's callback can make one: every request reaches the handlers through the
    // sharing server, after its access checks, never around them.
    class RequestKey {
        RequestKey() = default;
        friend void VQLumoraCoreMessageCallback(LMAppNotification* notification);
    };

    // Made once, from any thread; each call also makes sure the DAAP and DACP handlers exist.
    static pf::Ref<KRXServerRequestHandler> sharedInstance();

    // Dispatches one request, which the caller keeps alive for the call; a handler that answers
    // later takes its own reference.
    void handleRequest(RequestKey key, KRXServerRequest* request);

    // Answers the request (once) with the code, no extra headers, the body and MIME type, the
    // body compressible, and the force-encryption flag.
    void respondToRequestHttpCodeBodyMimeTypeForceEncryption(KRXServerRequest* request, uint32_t httpCode,
                                                            const pf::Value& body, const pf::Value& mimeType,
                                                            bool forceEncryption);

    KRXServerRequestHandler() = default;

private:
    ~KRXServerRequestHandler() override = default;
};
