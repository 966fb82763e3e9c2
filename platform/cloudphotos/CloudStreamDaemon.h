#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pf {

class CloudAssetCollection;
class CloudStreamDaemonDelegate;
class CloudStreamPlatform;
class CloudStreamSubscriber;
class DispatchQueue;
class Error;
class URLRequest;

// The error domain of the stand-in framework's failures; kCloudPhotoErrorUnauthorized is a 401.
inline constexpr const char* kCloudPhotoErrorDomain = "CloudPhotoErrorDomain";
inline constexpr int kCloudPhotoErrorNoURL = 1;
inline constexpr int kCloudPhotoErrorRefusedURL = 2;
inline constexpr int kCloudPhotoErrorBadAnswer = 3;
inline constexpr int kCloudPhotoErrorHTTPStatus = 4;
inline constexpr int kCloudPhotoErrorUnauthorized = 401;

// Stand-in for the platform cloud photo framework's stream daemon: polls a person's stream,
// hands new and deleted collections to the person's subscriber plug-in, downloads files and
// sends deletions. It speaks a small JSON protocol over HTTP:
//   POST <base>/poll    {"personID"}            -> {"collections": [...], "deleted": [hash...]}
//   GET  <content>/<file hash>                   -> the file
//   POST <base>/delete  {"personID", "hashes"}  -> {}
// The authentication token goes only to https URLs (whose certificates the loader checks) or to
// http://127.0.0.1; a request that would carry it anywhere else is not sent. Work runs on the
// daemon's serial queue; answers come back on it.
class CloudStreamDaemon : public Object {
public:
    // The stream part's one platform object, handed over once by the box.
    static void initializeWithPlatform(const IRef<CloudStreamPlatform>& platform);
    static IRef<CloudStreamPlatform> platform();

    explicit CloudStreamDaemon(const IWeak<CloudStreamDaemonDelegate>& delegate);

    void pollForSubscriptionUpdatesForPersonID(const std::string& personID);
    // Drops the person's subscriber and what the daemon knew of the stream.
    void forgetPersonID(const std::string& personID);
    void deleteAssetCollectionsForPersonID(const std::vector<Ref<CloudAssetCollection>>& collections,
                                           const std::string& personID);

    // A 401 from the service for the person.
    virtual void didReceiveAuthenticationFailureForPersonID(const std::string& personID);

    // Runs on the daemon's queue after the work queued so far (tests).
    void waitUntilQueuedWorkRanForTesting();

    // A request for `url` with the person's token when the URL may carry it; nullopt when it may not.
    static std::optional<URLRequest> authorizedRequest(const std::string& url, const std::string& personID);
    static bool mayCarryToken(const std::string& url);

protected:
    ~CloudStreamDaemon() override;

    const IWeak<CloudStreamDaemonDelegate>& delegate() const { return _delegate; }

private:
    friend class CloudStreamSubscriber;

    Ref<CloudStreamSubscriber> subscriberForPersonID(const std::string& personID);
    void handlePollAnswer(const std::string& personID, int status, const Bytes& body, const Ref<Error>& error);
    const Ref<DispatchQueue>& queue() const { return _queue; }

    IWeak<CloudStreamDaemonDelegate> _delegate;
    Ref<DispatchQueue> _queue;
    // Touched on the queue only.
    std::map<std::string, Ref<CloudStreamSubscriber>> _subscribers;
    std::map<std::string, std::set<std::string>> _knownCollections;
};

// A person's subscription: the plug-in it reports to and the downloads it was asked for.
class CloudStreamSubscriber final : public Object {
public:
    CloudStreamSubscriber(const Ref<CloudStreamDaemon>& daemon, std::string personID);

    const std::string& personID() const { return _personID; }
    // retrieveAssets: downloads each rendition; each answer reaches the plug-in.
    void retrieveAssets(const std::vector<Ref<class CloudStreamAsset>>& assets);

private:
    friend class CloudStreamDaemon;
    ~CloudStreamSubscriber() override = default;

    void finishDownload(const Ref<CloudStreamAsset>& asset, int status, const Bytes& body, const Ref<Error>& error);

    Weak<CloudStreamDaemon> _daemon;
    const std::string _personID;
    IWeak<class CloudStreamSubscriberPlugin> _plugin;
};

}  // namespace pf
