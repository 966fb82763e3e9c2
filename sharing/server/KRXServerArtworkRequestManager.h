#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/base/Object.h"

#include <map>
#include <string>
#include <vector>

class KRXServerArtworkRequest;
class KRXServerRequest;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// Answers artwork requests of remote apps with the image of an image proxy as PNG: at once when
// the image cache has it, else when the image manager announces it (or its absence). Requests for
// the same image wait together and are answered together; a request that hears nothing within the
// time-out is answered 204, so no waiting request outlives its connection. Main thread.
class KRXServerArtworkRequestManager final : public pf::Object {
public:
    static constexpr double kDefaultTimeout = 30;

    KRXServerArtworkRequestManager();

    // Returns at once; the caller may drop its own reference on the request afterwards.
    void startArtworkRequestForImageProxyWithServerRequest(const pf::IRef<GXImageProxy>& proxy,
                                                           KRXServerRequest* serverRequest);

    // Seconds a request may wait for its image.
    double timeout() const { return _timeout; }
    void setTimeout(double seconds) { _timeout = seconds; }
    // How many requests wait for images, for tests.
    size_t waitingRequestCount() const;

private:
    ~KRXServerArtworkRequestManager() override;

    void _imageUpdated(pf::Notification* notification);
    void _imageUnavailable(pf::Notification* notification);
    void _timedOut(const std::string& imageID, KRXServerArtworkRequest* request);
    // Answers and drops every request waiting under the id, each with the image when there is one.
    void _completeWaitingRequests(const std::string& imageID, const pf::Ref<KRXImage>& image, int32_t responseCode);
    void _completeArtworkRequest(KRXServerArtworkRequest* request);
    // Scaling is never done here, so the answer never comes later for it.
    bool _startScalingIfNessecary(KRXServerArtworkRequest*) { return false; }

    struct Waiting {
        pf::Ref<KRXServerArtworkRequest> request;
        pf::Ref<pf::Timer> timer;
    };
    std::map<std::string, std::vector<Waiting>> _inflightArtworkRequests;
    std::vector<pf::Ref<pf::Object>> _observerTokens;
    double _timeout = kDefaultTimeout;
};
