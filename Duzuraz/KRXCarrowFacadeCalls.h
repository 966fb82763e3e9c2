#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URLRequest.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class KRXReadWriteFeedResource;
struct DuzurazMovieAccessLogEvent;

// The facade operations the channel's merchant, sign-in and media asset make, each on the shared
// Duzuraz facade. The glue reaches the facade only through shared(), so its tests put a recording one
// in its place.
class KRXCarrowFacadeCalls {
public:
    virtual ~KRXCarrowFacadeCalls() = default;

    virtual void start(const std::string& deviceIdentifier, const std::string& vendorIdentifier,
                       pf::IRef<KRXReadWriteFeedResource> feedStorage, const pf::Value& params);
    // The CA file the ZADO service (and, with `forApiHost`, the configuration service) is
    // checked against; the developer keys of the main preferences name it.
    virtual void trustCAFile(const std::string& path, bool forApiHost);
    virtual void setLogToConsole(bool on);
    virtual void debugHttp(bool on);
    virtual void debugDzhlsProtocol(bool on);
    virtual void mediaTrickplay(bool on);
    // None until the facade has started.
    virtual std::optional<pf::URLRequest> urlRequest(const std::string& url, const pf::Value& params,
                                                     const std::optional<std::string>& method);
    // The configuration service's host (and port) the facade talks to; none when unset.
    virtual std::optional<std::string> apiServerHostname();
    virtual void registerDzhlsProtocol(bool on);
    virtual void stopToTerminate(bool wait);
    virtual void loginRequired();
    virtual void login(const std::string& user, const std::string& password);
    virtual void logout();

    // The media calls of the channel's asset and its open and close queue.
    virtual void mediaOpenParams(const std::string& url, const pf::Value& params);
    virtual void mediaClose();
    virtual void mediaPlay(double seconds);
    virtual void mediaPause(double seconds);
    virtual void mediaUnpause(double seconds);
    virtual void mediaStop(double seconds);
    virtual void mediaReposition(double seconds);
    virtual void mediaEndReason(double seconds, const std::optional<std::string>& reason);
    virtual void mediaBuffering(double seconds);
    virtual void mediaBufferingComplete(double seconds);
    virtual void mediaUpdatePts(double seconds);
    virtual void mediaUpdatePtsAccessLogEvents(double seconds, const std::vector<DuzurazMovieAccessLogEvent>& events);
    virtual pf::Value mediaHlsFlags();

    static std::shared_ptr<KRXCarrowFacadeCalls> shared();
    // Left empty on the box: a test's calls stand in here. Tests only; null puts the facade's own calls back.
    static void setShared(std::shared_ptr<KRXCarrowFacadeCalls> calls);
};
