#include "platform/cloudphotos/CloudStreamDaemon.h"

#include "platform/base/Digest.h"
#include "platform/base/Error.h"
#include "platform/cloudphotos/CloudAssetCollection.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/cloudphotos/CloudStreamPlatform.h"
#include "platform/cloudphotos/CloudStreamSubscriberPlugin.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"

#include <condition_variable>

namespace pf {

namespace {

std::mutex platformMutex;
// Lives until exit: a worker of the daemon's queue may still be handling an answer while the
// process ends, and it asks the platform for the person's URLs and plug-ins; a slot torn down by
// the exit code would hand it an object half destroyed.
IRef<CloudStreamPlatform>& platformSlot() {
    static auto* slot = new IRef<CloudStreamPlatform>;  // lives until exit
    return *slot;
}

Ref<Error> cloudError(int code, const std::string& description) {
    return Error::withDescription(kCloudPhotoErrorDomain, code, description);
}

Bytes jsonBody(const Value& value) {
    std::optional<std::string> text = JSONStringWithObject(value);
    return text ? Bytes(text->begin(), text->end()) : Bytes();
}

// Calls `answer` on `queue` with the status (0 without a response), body and error.
void send(URLRequest request, const Ref<DispatchQueue>& queue,
          std::function<void(int status, const Bytes& body, const Ref<Error>& error)> answer) {
    URLLoader::sharedLoader()->loadRequest(
        request,
        [answer = std::move(answer)](Bytes data, Ref<HTTPURLResponse> response, Ref<Error> error) {
            answer(response ? response->statusCode() : 0, data, error);
        },
        queue);
}

// The error of an answer that is not a 200, or null.
Ref<Error> errorForAnswer(int status, const Ref<Error>& error) {
    if (error) return error;
    if (status == 401) return cloudError(kCloudPhotoErrorUnauthorized, "The service refused the account's token.");
    if (status != 200) return cloudError(kCloudPhotoErrorHTTPStatus, "The service answered " + std::to_string(status));
    return nullptr;
}

}  // namespace

void CloudStreamDaemon::initializeWithPlatform(const IRef<CloudStreamPlatform>& platform) {
    std::lock_guard lock(platformMutex);
    platformSlot() = platform;
}

IRef<CloudStreamPlatform> CloudStreamDaemon::platform() {
    std::lock_guard lock(platformMutex);
    return platformSlot();
}

CloudStreamDaemon::CloudStreamDaemon(const IWeak<CloudStreamDaemonDelegate>& delegate)
    : _delegate(delegate), _queue(DispatchQueue::serial("pf.cloudphotos.stream")) {}

CloudStreamDaemon::~CloudStreamDaemon() = default;

bool CloudStreamDaemon::mayCarryToken(const std::string& text) {
    return URL::URLWithString(text).mayCarrySecrets();
}

std::optional<URLRequest> CloudStreamDaemon::authorizedRequest(const std::string& url, const std::string& personID) {
    if (!mayCarryToken(url)) return std::nullopt;
    URLRequest request(URL::URLWithString(url), URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    request.setHTTPShouldHandleCookies(false);
    IRef<CloudStreamPlatform> box = platform();
    if (box) {
        if (std::optional<std::string> token = box->authTokenForPersonID(personID))
            request.setValueForHTTPHeaderField("Token " + *token, "Authorization");
    }
    return request;
}

Ref<CloudStreamSubscriber> CloudStreamDaemon::subscriberForPersonID(const std::string& personID) {
    auto found = _subscribers.find(personID);
    if (found != _subscribers.end()) return found->second;
    IRef<CloudStreamPlatform> box = platform();
    IRef<CloudStreamSubscriberPlugin> plugin = box ? box->subscriberPluginForPersonID(personID) : nullptr;
    if (!plugin) return nullptr;
    auto subscriber = make<CloudStreamSubscriber>(Ref<CloudStreamDaemon>(this), personID);
    subscriber->_plugin = plugin;
    _subscribers[personID] = subscriber;
    plugin->subscriberWillAssignPluginAsDelegateOfSubscriber(subscriber.get());
    return subscriber;
}

void CloudStreamDaemon::pollForSubscriptionUpdatesForPersonID(const std::string& personID) {
    Ref<CloudStreamDaemon> self(this);
    _queue->async([self, personID] {
        IRef<CloudStreamPlatform> box = platform();
        std::optional<std::string> base = box ? box->baseURLForPersonID(personID) : std::nullopt;
        std::optional<URLRequest> request =
            base ? authorizedRequest(*base + "/poll", personID) : std::nullopt;
        if (!request) {
            Ref<CloudStreamSubscriber> subscriber = self->subscriberForPersonID(personID);
            IRef<CloudStreamSubscriberPlugin> plugin = subscriber ? subscriber->_plugin.strongRef() : nullptr;
            if (plugin)
                plugin->subscriberDidFailToRetriveSubscriptionUpdateWithError(
                    subscriber.get(), base ? cloudError(kCloudPhotoErrorRefusedURL, "The stream URL may not carry the token.")
                                           : cloudError(kCloudPhotoErrorNoURL, "The account has no stream URL."));
            return;
        }
        request->setHTTPMethod("POST");
        request->setValueForHTTPHeaderField("application/json", "Content-Type");
        request->setHTTPBody(jsonBody(Value::dictionary({{"personID", personID}})));
        send(*request, self->_queue, [self, personID](int status, const Bytes& body, const Ref<Error>& error) {
            self->handlePollAnswer(personID, status, body, error);
        });
    });
}

void CloudStreamDaemon::handlePollAnswer(const std::string& personID, int status, const Bytes& body,
                                         const Ref<Error>& error) {
    if (status == 401) {
        didReceiveAuthenticationFailureForPersonID(personID);
        return;
    }
    Ref<CloudStreamSubscriber> subscriber = subscriberForPersonID(personID);
    IRef<CloudStreamSubscriberPlugin> plugin = subscriber ? subscriber->_plugin.strongRef() : nullptr;
    if (!plugin) return;
    std::optional<Value> answer = errorForAnswer(status, error) ? std::nullopt : JSONObjectWithData(body);
    if (!answer || !answer->isDictionary()) {
        Ref<Error> failure = errorForAnswer(status, error);
        plugin->subscriberDidFailToRetriveSubscriptionUpdateWithError(
            subscriber.get(), failure ? failure : cloudError(kCloudPhotoErrorBadAnswer, "The poll answer is not JSON."));
        return;
    }
    std::set<std::string>& known = _knownCollections[personID];
    std::vector<Ref<CloudAssetCollection>> added;
    for (const Value& entry : (*answer)["collections"].arrayValue()) {
        Ref<CloudAssetCollection> collection = CloudAssetCollection::collectionWithJSON(entry);
        if (!collection || !known.insert(collection->identifier()).second) continue;
        added.push_back(collection);
    }
    std::vector<Ref<CloudAssetCollection>> deleted;
    for (const Value& entry : (*answer)["deleted"].arrayValue()) {
        std::optional<Bytes> hash = entry.isString() ? bytesFromHexString(entry.stringValue()) : std::nullopt;
        if (!hash || hash->empty()) continue;
        auto master = make<CloudStreamAsset>();
        master->setFileHash(*hash);
        master->setMasterAssetHash(*hash);
        deleted.push_back(CloudAssetCollection::collectionWithMasterAssetFileName(master, {}));
    }
    const std::string streamID = personID;
    if (!added.empty())
        plugin->subscriberDidRequestAssetRetrievalForAssetCollectionsStreamID(subscriber.get(), added, streamID);
    if (!deleted.empty())
        plugin->subscriberDidReceiveDeleteForAssetCollectionsStreamID(subscriber.get(), deleted, streamID);
    plugin->subscriberDidFinishRequestingAssetRetrievalForStreamID(subscriber.get(), streamID);
}

void CloudStreamDaemon::forgetPersonID(const std::string& personID) {
    Ref<CloudStreamDaemon> self(this);
    _queue->async([self, personID] {
        self->_subscribers.erase(personID);
        self->_knownCollections.erase(personID);
    });
}

void CloudStreamDaemon::deleteAssetCollectionsForPersonID(const std::vector<Ref<CloudAssetCollection>>& collections,
                                                          const std::string& personID) {
    if (collections.empty()) return;
    Ref<CloudStreamDaemon> self(this);
    _queue->async([self, collections, personID] {
        IRef<CloudStreamPlatform> box = platform();
        auto finish = [self, collections, personID](const Ref<Error>& failure) {
            IRef<CloudStreamPlatform> box = platform();
            IRef<CloudStreamDeleterPlugin> deleter = box ? box->deleterPluginForPersonID(personID) : nullptr;
            if (!deleter) return;
            for (const auto& collection : collections)
                deleter->deleterDidFinishDeletingAssetCollectionError(self.get(), collection, failure);
        };
        if (box && !box->policyMaySendDelete()) {
            finish(cloudError(kCloudPhotoErrorRefusedURL, "The box may not send deletions."));
            return;
        }
        std::optional<std::string> base = box ? box->baseURLForPersonID(personID) : std::nullopt;
        std::optional<URLRequest> request = base ? authorizedRequest(*base + "/delete", personID) : std::nullopt;
        if (!request) {
            finish(cloudError(base ? kCloudPhotoErrorRefusedURL : kCloudPhotoErrorNoURL, "No usable stream URL."));
            return;
        }
        Value hashes = Value::array();
        for (const auto& collection : collections)
            if (collection->masterAsset()) hashes.append(hexString(collection->masterAsset()->masterAssetHash()));
        request->setHTTPMethod("POST");
        request->setValueForHTTPHeaderField("application/json", "Content-Type");
        request->setHTTPBody(jsonBody(Value::dictionary({{"personID", personID}, {"hashes", hashes}})));
        send(*request, self->_queue, [self, personID, finish](int status, const Bytes&, const Ref<Error>& error) {
            if (status == 401) self->didReceiveAuthenticationFailureForPersonID(personID);
            finish(errorForAnswer(status, error));
        });
    });
}

void CloudStreamDaemon::didReceiveAuthenticationFailureForPersonID(const std::string& personID) {
    // The stand-in keeps no session to end; the subscriber's next poll tries again.
}

void CloudStreamDaemon::waitUntilQueuedWorkRanForTesting() { _queue->sync([] {}); }

CloudStreamSubscriber::CloudStreamSubscriber(const Ref<CloudStreamDaemon>& daemon, std::string personID)
    : _daemon(daemon), _personID(std::move(personID)) {}

void CloudStreamSubscriber::retrieveAssets(const std::vector<Ref<CloudStreamAsset>>& assets) {
    Ref<CloudStreamDaemon> daemon = _daemon.strongRef();
    if (!daemon) return;
    Ref<CloudStreamSubscriber> self(this);
    daemon->queue()->async([self, daemon, assets] {
        IRef<CloudStreamPlatform> box = CloudStreamDaemon::platform();
        std::optional<std::string> content = box ? box->contentURLForPersonID(self->_personID) : std::nullopt;
        for (const auto& asset : assets) {
            std::optional<URLRequest> request =
                content ? CloudStreamDaemon::authorizedRequest(*content + "/" + hexString(asset->fileHash()), self->_personID)
                        : std::nullopt;
            if (!request || (box && !box->policyMayDownload())) {
                self->finishDownload(asset, 0, {}, cloudError(content ? kCloudPhotoErrorRefusedURL : kCloudPhotoErrorNoURL,
                                                              "No usable content URL."));
                continue;
            }
            send(*request, daemon->queue(), [self, asset](int status, const Bytes& body, const Ref<Error>& error) {
                self->finishDownload(asset, status, body, error);
            });
        }
    });
}

void CloudStreamSubscriber::finishDownload(const Ref<CloudStreamAsset>& asset, int status, const Bytes& body,
                                           const Ref<Error>& error) {
    Ref<CloudStreamDaemon> daemon = _daemon.strongRef();
    if (status == 401 && daemon) daemon->didReceiveAuthenticationFailureForPersonID(_personID);
    IRef<CloudStreamSubscriberPlugin> plugin = _plugin.strongRef();
    if (!plugin) return;
    Ref<Error> failure = errorForAnswer(status, error);
    Ref<CloudStreamAsset> delivered = asset->copy();
    if (!failure) {
        IRef<CloudStreamPlatform> box = CloudStreamDaemon::platform();
        std::string folder = box ? box->streamFolder() : std::string();
        Ref<Error> fileError;
        std::string path = folder.empty() ? std::string() : childPath(folder, hexString(asset->fileHash()), &fileError);
        if (path.empty() || !createDirectory(folder, true, &fileError, 0700) || !createPrivateDirectory(folder, &fileError) ||
            !writeFileAtomically(path, body, &fileError, 0600))
            failure = fileError ? fileError : cloudError(kCloudPhotoErrorNoURL, "The box has no stream folder.");
        else
            delivered->setPath(path);
    }
    plugin->subscriberDidFinishRetrievingAssetError(this, delivered, failure);
}

}  // namespace pf
