#pragma once

#include "photos/KRXHalvernMyZFAccessObject.h"
#include "photos/KRXHalvernSharedZFAccessObject.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataQuery.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace pf {
class Notification;
}
class KRXDataItem;
class KRXDataType;
class KRXHalvernAOSynchronizer;
class KRXHalvernDataQueryContext;
class KRXHalvernSharedFotorillItem;
class KRXParvelAccount;

// The cloud photo service as a data client (type 16): the personal stream and the shared albums
// of the signed-in cloud account, each reached through the synchronizer of its access object,
// each set up while its switch in the settings is on. It answers collections (2), items (1),
// delete (14), update (15) and artwork (16) queries, at most 3 at once besides artwork, and
// resolves the playback URLs of shared videos.
class KRXHalvernDataClient final : public KRXDataClient,
                                   public KRXHalvernMyZFAccessObjectDelegate,
                                   public KRXHalvernSharedZFAccessObjectDelegate {
public:
    static constexpr int32_t kQueryTypeDelete = 14;
    static constexpr int32_t kQueryTypeUpdate = 15;
    static constexpr int32_t kQueryTypeArtwork = 16;
    static constexpr int kMaximumConcurrentQueries = 3;
    // The feature switches of the settings.
    static constexpr int64_t kFeaturePersonalStream = 0;
    static constexpr int64_t kFeatureSharedAlbums = 1;

    using MediaURLHandler = std::function<void(std::optional<std::string> url, pf::Ref<pf::Error> error)>;

    // Makes the client the start-up step "cloud photo data client" registers and connects.
    static void installStartupService();

    KRXHalvernDataClient();

    // The current account of the cloud account type's manager.
    pf::Ref<KRXParvelAccount> halvernAccount() const;
    pf::Ref<KRXHalvernAOSynchronizer> myZFAOSynchronizer() const;
    pf::Ref<KRXHalvernAOSynchronizer> sharedZFAOSynchronizer() const;

    bool supportsProperty(const std::string& property) const override;
    bool processQueryAsync(KRXDataQuery* query) const override;
    bool canProcessQueryConcurrently(KRXDataQuery* query) const override;

    // The handler gets the URL of a shared video once: on the main thread when asked of the
    // service, at once otherwise (error 300 while disconnected or without the shared albums,
    // neither URL nor error for an item of another kind).
    void resolveMediaURLForItemCompletionHandler(const pf::Ref<KRXDataItem>& item, MediaURLHandler handler);

    // Told by the access objects; turned into data-update notifications.
    void assetsDidChangeForMyZFAccessObject(KRXHalvernMyZFAccessObject* accessObject) override;
    void sharedZFAccessObjectAlbumsDidAddByAlsoAddingViewableAlbums(AccessObject*, bool viewable) override;
    void sharedZFAccessObjectAlbumsDidRemoveForAlbumIDsByAlsoRemovingViewableAlbums(
        AccessObject*, const std::vector<std::string>& albumIDs, bool viewable) override;
    void sharedZFAccessObjectAlbumMetadataDidChangeForAlbumID(AccessObject*, const std::string& albumID) override;
    void sharedZFAccessObjectSubsribersDidChangeForAlbumIDSubscriptionStatusDidChange(
        AccessObject*, const std::string& albumID, bool subscriptionStatusDidChange) override;
    void sharedZFAccessObjectIsAlbumUnviewedDidChangeForAlbumID(AccessObject*, const std::string& albumID) override;
    void sharedZFAccessObjectAssetsDidAddForAlbumID(AccessObject*, const std::string& albumID) override;
    void sharedZFAccessObjectAssetsDidRemoveForAssetIDsAlbumID(AccessObject*, const std::vector<std::string>& assetIDs,
                                                              const std::string& albumID) override;
    void sharedZFAccessObjectCommentsDidChangeForAssetIDAlbumIDLikeStatusDidChange(
        AccessObject*, const std::string& assetID, const std::string& albumID, bool likeStatusDidChange) override;
    void sharedZFAccessObjectIsAssetUnviewedDidChangeForAssetIDAlbumID(AccessObject*, const std::string& assetID,
                                                                      const std::string& albumID) override;

    // Building items, for queries and notifications; on the access object's queue.
    pf::Ref<KRXDataItem> _myFotorillItemForAsset(const pf::Ref<KRXHalvernMyZFAsset>& asset,
                                                 KRXHalvernMyZFAccessObject* accessObject);
    pf::Ref<KRXDataItem> _sharedFotorillItemForAssetInAlbum(const pf::Ref<pf::CloudAlbumAssetCollection>& asset,
                                                            const pf::Ref<pf::CloudAlbum>& album,
                                                            KRXHalvernSharedZFAccessObject* accessObject);
    pf::Ref<KRXDataItem> _sharedFotorillItemForAssetIDInAlbumWithAlbumID(const std::string& assetID,
                                                                       const std::string& albumID,
                                                                       KRXHalvernSharedZFAccessObject* accessObject);

protected:
    ~KRXHalvernDataClient() override;

    void concreteDataClientConnect() override;
    void concreteDataClientDisconnect() override;
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override;

private:
    using Context = pf::Ref<KRXHalvernDataQueryContext>;
    using Step = std::function<void(const Context& context)>;
    struct Gathered;

    void _accountActivityHandler(pf::Notification* notification);
    void _performConnection();
    void _onConnect();
    void _onDisconnect();
    void _parvelPhotosSettingsDidChange();
    void _setupMyZF();
    void _setupSharedZF();
    void _tearDownMyZF();
    void _tearDownSharedZF();
    // The services follow the two switches.
    void matchServicesToSettings();
    using AccessObjectMaker = std::function<pf::Ref<KRXHalvernAccessObject>(const pf::Ref<pf::SystemAccount>& account)>;
    void setUpService(pf::Ref<KRXHalvernAOSynchronizer>& slot, const AccessObjectMaker& make);
    void tearDownService(pf::Ref<KRXHalvernAOSynchronizer>& slot, const std::function<void(KRXHalvernAccessObject*)>& clearDelegate);

    // Runs the steps one after the other, each with a context of its own, then completes `context`.
    void runSteps(const Context& context, std::shared_ptr<std::vector<Step>> steps, size_t index);
    // Runs `work` with the access object on the service's queue; a skipped step fails the query.
    template <typename AccessObjectType>
    void onService(const pf::Ref<KRXHalvernAOSynchronizer>& synchronizer, const Context& context,
                   std::function<void(AccessObjectType*)> work);
    void fail(const Context& context);

    void _handleCollectionsQueryWithContext(const Context& context);
    void _handleItemsQueryWithContext(const Context& context);
    void _handleUpdateQueryWithContext(const Context& context);
    void _handleDeleteQueryWithContext(const Context& context);
    void _handleArtworkQueryWithContext(const Context& context);

    void _collectMyFotorill(const std::string& collectionID, const std::string& type, bool includeItems,
                            const std::shared_ptr<Gathered>& gathered, const Context& context);
    void _collectRecentUpdatesStream(const std::string& collectionID, const std::string& type, bool includeItems,
                                     const std::shared_ptr<Gathered>& gathered, const Context& context);
    void _collectSharedFotorills(const std::string& collectionID, const std::string& type, bool includeItems,
                                 const std::shared_ptr<Gathered>& gathered, const Context& context);
    void _collectMyFotorillItems(const std::string& collectionID, KRXDataQueryRange range,
                                 const std::shared_ptr<Gathered>& gathered, const Context& context);
    void _collectRecentUpdatesItems(const std::string& collectionID, const pf::Ref<KRXDataType>& mediaType,
                                    KRXDataQueryRange range, const std::shared_ptr<Gathered>& gathered,
                                    const Context& context);
    void _collectSharedFotorillItems(const std::string& collectionID, const pf::Ref<KRXDataType>& mediaType,
                                     KRXDataQueryRange range, const std::shared_ptr<Gathered>& gathered,
                                     const Context& context);

    void _updateLastAccessedItemForAssetID(const std::string& assetID, const Context& context);
    void _updateLikedForAssetID(const std::string& assetID, const Context& context);
    void _updateHasNewContentForCollectionID(const std::string& collectionID, const Context& context);
    void _updateZFCollectionTypeForCollectionID(const std::string& collectionID, const Context& context);

    // The notifications.
    bool isConnected() const;
    // Merges the records (null for none) into one data info, posted through the access object's
    // synchronizer with the client as sender.
    void postDataInfo(KRXHalvernAccessObject* accessObject, pf::Value changed, pf::Value added = {},
                      pf::Value deleted = {});
    pf::Value recentUpdatesChange(AccessObject* accessObject);
    pf::Value albumRecord(AccessObject* accessObject, const char* idKey, const std::string& albumID);
    pf::Value albumItemsChange(AccessObject* accessObject, const std::string& albumID);
    // Rebuilds the item; nothing is posted when its photo or album is gone.
    void postItemChange(AccessObject* accessObject, const std::string& assetID, const std::string& albumID,
                        pf::Value changedProperties);

    std::string personalStreamID() const;
    std::string recentUpdatesID() const;

    // Serialises setting the services up and tearing them down.
    std::mutex _servicesMutex;
    // Guards the two slots only: held for a copy, never across a queued operation.
    mutable std::mutex _slotsMutex;
    pf::Ref<KRXHalvernAOSynchronizer> _myZFAOSynchronizer;
    pf::Ref<KRXHalvernAOSynchronizer> _sharedZFAOSynchronizer;
    pf::Ref<pf::Object> _accountObservation;
    pf::Ref<pf::Object> _settingsObservation;
};
