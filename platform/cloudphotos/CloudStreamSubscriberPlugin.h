#pragma once

#include "platform/base/Object.h"

#include <string>
#include <vector>

namespace pf {

class CloudAssetCollection;
class CloudStreamAsset;
class CloudStreamDaemon;
class CloudStreamSubscriber;
class Error;

// Stand-in for the platform cloud photo framework: the plug-in a person's stream subscriber
// reports to. Called on the framework's threads.
class CloudStreamSubscriberPlugin {
public:
    virtual ~CloudStreamSubscriberPlugin() = default;

    virtual void subscriberWillAssignPluginAsDelegateOfSubscriber(CloudStreamSubscriber* subscriber) = 0;
    virtual void subscriberDidRequestAssetRetrievalForAssetCollectionsStreamID(
        CloudStreamSubscriber* subscriber, const std::vector<Ref<CloudAssetCollection>>& collections,
        const std::string& streamID) = 0;
    // `asset` carries the downloaded file's path when `error` is null.
    virtual void subscriberDidFinishRetrievingAssetError(CloudStreamSubscriber* subscriber,
                                                         const Ref<CloudStreamAsset>& asset,
                                                         const Ref<Error>& error) = 0;
    virtual void subscriberDidReceiveDeleteForAssetCollectionsStreamID(
        CloudStreamSubscriber* subscriber, const std::vector<Ref<CloudAssetCollection>>& collections,
        const std::string& streamID) = 0;
    virtual void subscriberDidFinishRequestingAssetRetrievalForStreamID(CloudStreamSubscriber* subscriber,
                                                                       const std::string& streamID) = 0;
    virtual void subscriberDidFailToRetriveSubscriptionUpdateWithError(CloudStreamSubscriber* subscriber,
                                                                      const Ref<Error>& error) = 0;
};

// The plug-in told when a deletion the daemon was asked for has finished.
class CloudStreamDeleterPlugin {
public:
    virtual ~CloudStreamDeleterPlugin() = default;
    virtual void deleterDidFinishDeletingAssetCollectionError(CloudStreamDaemon* deleter,
                                                              const Ref<CloudAssetCollection>& collection,
                                                              const Ref<Error>& error) = 0;
};

}  // namespace pf
