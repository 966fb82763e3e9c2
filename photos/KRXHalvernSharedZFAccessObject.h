#pragma once

#include "photos/KRXHalvernAccessObject.h"
#include "platform/base/Date.h"
#include "platform/cloudphotos/CloudAlbumModelObserver.h"
#include "platform/services/KRXPushNotificationListener.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pf {
class CloudAlbumInvitation;
class CloudAlbumSharingDaemon;
class CloudComment;
class Error;
}  // namespace pf
class KRXHalvernMediaURLCacheRecord;
class KRXHalvernSharedZFAccessObject;
class KRXHalvernSharedZFAsset;

// Told of the model's changes, on the synchronizer's queue (new albums: on the framework's).
class KRXHalvernSharedZFAccessObjectDelegate {
public:
    virtual ~KRXHalvernSharedZFAccessObjectDelegate() = default;
    using AccessObject = KRXHalvernSharedZFAccessObject;
    virtual void sharedZFAccessObjectAlbumsDidAddByAlsoAddingViewableAlbums(AccessObject*, bool viewable) = 0;
    virtual void sharedZFAccessObjectAlbumsDidRemoveForAlbumIDsByAlsoRemovingViewableAlbums(
        AccessObject*, const std::vector<std::string>& albumIDs, bool viewable) = 0;
    virtual void sharedZFAccessObjectAlbumMetadataDidChangeForAlbumID(AccessObject*, const std::string& albumID) = 0;
    virtual void sharedZFAccessObjectSubsribersDidChangeForAlbumIDSubscriptionStatusDidChange(
        AccessObject*, const std::string& albumID, bool subscriptionStatusDidChange) = 0;
    virtual void sharedZFAccessObjectIsAlbumUnviewedDidChangeForAlbumID(AccessObject*, const std::string& albumID) = 0;
    virtual void sharedZFAccessObjectAssetsDidAddForAlbumID(AccessObject*, const std::string& albumID) = 0;
    virtual void sharedZFAccessObjectAssetsDidRemoveForAssetIDsAlbumID(AccessObject*, const std::vector<std::string>& assetIDs,
                                                                      const std::string& albumID) = 0;
    virtual void sharedZFAccessObjectCommentsDidChangeForAssetIDAlbumIDLikeStatusDidChange(
        AccessObject*, const std::string& assetID, const std::string& albumID, bool likeStatusDidChange) = 0;
    virtual void sharedZFAccessObjectIsAssetUnviewedDidChangeForAssetIDAlbumID(AccessObject*, const std::string& assetID,
                                                                              const std::string& albumID) = 0;
};

// The box's side of the signed-in cloud account's shared albums: the album-sharing daemon's
// plug-in and an observer of the account's server-side model. It answers from the model,
// forwards the user's actions, fetches images through the fetch queue, resolves shared videos'
// playback URLs with a small cache, and turns the model's reports into delegate calls.
// Why an invitation's acceptance failed on the box, before the service was asked or answered.
inline constexpr const char* KRXHalvernInvitationErrorDomain = "KRXHalvernInvitationErrorDomain";
inline constexpr int64_t kKRXHalvernInvitationErrorGone = 1;
inline constexpr int64_t kKRXHalvernInvitationErrorReplaced = 2;

class KRXHalvernSharedZFAccessObject final : public KRXHalvernAccessObject,
                                             public pf::CloudAlbumModelObserver,
                                             public KRXPushNotificationListener {
public:
    static constexpr const char* kSharedStreamsPushTopic = "com.zelto.sharedstreams";
    static constexpr size_t kMediaURLCacheLimit = 10;
    using InvitationHandler = std::function<void(pf::Ref<pf::Error> error)>;
    using MediaURLHandler = std::function<void(std::optional<std::string> url, pf::Ref<pf::Error> error)>;

    static pf::Ref<KRXHalvernSharedZFAccessObject> accessObjectWithZeltoAccount(const pf::Ref<pf::SystemAccount>& account);
    static pf::Ref<KRXHalvernSharedZFAccessObject> currentInstance();
    // A new model of the person's albums, observed by the current instance.
    static pf::Ref<pf::CloudAlbumModel> delegatePluginForPersonID(const std::string& personID);
    static pf::Ref<pf::CloudAlbumSharingDaemon> albumSharingDaemon();

    explicit KRXHalvernSharedZFAccessObject(pf::Ref<pf::SystemAccount> zeltoAccount);

    void setDelegate(const pf::IWeak<KRXHalvernSharedZFAccessObjectDelegate>& delegate) { _delegate = delegate; }
    void tearDown() override;

    // Queries and actions, on the synchronizer's queue.
    std::vector<std::string> albumIDs();
    std::vector<pf::Ref<pf::CloudAlbum>> albums();
    pf::Ref<pf::CloudAlbum> albumForAlbumID(const std::string& albumID);
    void removeAlbumForAlbumID(const std::string& albumID);
    pf::Ref<pf::CloudAlbumInvitation> invitationForAlbumID(const std::string& albumID);
    std::vector<pf::Ref<pf::CloudAccessControl>> accessControlsForAlbumID(const std::string& albumID);
    bool isAlbumUnviewedForAlbumID(const std::string& albumID);
    void setAlbumIsViewedForAlbumID(const std::string& albumID);
    // The handler is always answered: when the model finishes, at once with
    // kKRXHalvernInvitationErrorGone when there is no invitation (withdrawn, or no model) to
    // accept, and with kKRXHalvernInvitationErrorReplaced when a later acceptance takes its place
    // before the model finished.
    void acceptInvitationForAlbumIDCompletionHandler(const std::string& albumID, InvitationHandler handler);
    void rejectInvitationForAlbumID(const std::string& albumID);
    void unsubsribeFromAlbumForAlbumID(const std::string& albumID);
    size_t numberOfAssetsForAlbumID(const std::string& albumID);
    pf::Ref<pf::CloudAlbumAssetCollection> assetForAssetID(const std::string& assetID);
    std::vector<pf::Ref<pf::CloudAlbumAssetCollection>> assetsForAlbumID(const std::string& albumID);
    pf::Ref<pf::CloudAlbumAssetCollection> latestAssetForAlbumID(const std::string& albumID);
    void removeAssetForAssetID(const std::string& assetID);
    bool isAssetUnviewedForAssetID(const std::string& assetID);
    std::vector<pf::Ref<pf::CloudComment>> commentsForAssetID(const std::string& assetID);
    std::string captionForAssetID(const std::string& assetID);
    void addCommentForAssetID(const pf::Ref<pf::CloudComment>& comment, const std::string& assetID);
    void removeCommentForCommentID(const std::string& commentID);
    std::optional<pf::Date> lastViewedCommentDateForAssetID(const std::string& assetID);
    void setLastViewedCommentDateForAssetID(const pf::Date& date, const std::string& assetID);
    void resolveMediaURLForStreamAssetCompletionHandler(const pf::Ref<pf::CloudStreamAsset>& asset, MediaURLHandler handler);

    pf::Ref<KRXHalvernSharedZFAsset> _imageTokenForStreamAsset(const pf::Ref<pf::CloudStreamAsset>& asset);
    bool hasMediaURLCache() const { return _hasMediaURLCache; }

    // The model's reports.
    void modelDidFindNewAlbums(pf::CloudAlbumModel*, const std::vector<pf::Ref<pf::CloudAlbum>>& albums) override;
    void modelDidFindDeletedAlbums(pf::CloudAlbumModel*, const std::vector<pf::Ref<pf::CloudAlbum>>& albums) override;
    void modelDidFindAlbumMetadataChange(pf::CloudAlbumModel*, const pf::Ref<pf::CloudAlbum>& album) override;
    void modelDidFindNewAccessControlsForAlbum(pf::CloudAlbumModel*, const std::vector<pf::Ref<pf::CloudAccessControl>>& controls,
                                               const pf::Ref<pf::CloudAlbum>& album) override;
    void modelDidFindDeletedAccessControlsForAlbum(pf::CloudAlbumModel*,
                                                   const std::vector<pf::Ref<pf::CloudAccessControl>>& controls,
                                                   const pf::Ref<pf::CloudAlbum>& album) override;
    void modelDidFindAccessControlChangeForAlbum(pf::CloudAlbumModel*, const pf::Ref<pf::CloudAccessControl>& control,
                                                 const pf::Ref<pf::CloudAlbum>& album) override;
    void modelDidMarkAlbumAsHavingUnreadContent(pf::CloudAlbumModel*, const pf::Ref<pf::CloudAlbum>& album, bool) override;
    void modelDidFindNewAssetCollectionsForAlbum(pf::CloudAlbumModel*,
                                                 const std::vector<pf::Ref<pf::CloudAlbumAssetCollection>>& collections,
                                                 const pf::Ref<pf::CloudAlbum>& album) override;
    void modelDidFindDeletedAssetCollectionsForAlbum(pf::CloudAlbumModel*,
                                                     const std::vector<pf::Ref<pf::CloudAlbumAssetCollection>>& collections,
                                                     const pf::Ref<pf::CloudAlbum>& album) override;
    void modelDidMarkAssetCollectionAsHavingUnreadComments(pf::CloudAlbumModel*,
                                                           const pf::Ref<pf::CloudAlbumAssetCollection>& collection,
                                                           const pf::Ref<pf::CloudAlbum>& album, bool) override;
    void modelDidFindDeletedCommentsForAssetCollection(pf::CloudAlbumModel*, const std::vector<pf::Ref<pf::CloudComment>>& comments,
                                                       const pf::Ref<pf::CloudAlbumAssetCollection>& collection,
                                                       const pf::Ref<pf::CloudAlbum>& album) override;
    void modelDidFindNewCommentsForAssetCollection(pf::CloudAlbumModel*, const std::vector<pf::Ref<pf::CloudComment>>& comments,
                                                   const pf::Ref<pf::CloudAlbumAssetCollection>& collection,
                                                   const pf::Ref<pf::CloudAlbum>& album) override;
    void modelDidFindCommentChangeForAssetCollection(pf::CloudAlbumModel*, const pf::Ref<pf::CloudComment>& comment,
                                                     const pf::Ref<pf::CloudAlbumAssetCollection>& collection,
                                                     const pf::Ref<pf::CloudAlbum>& album) override;
    void modelDidFinishAcceptingInvitationForAlbumError(pf::CloudAlbumModel*, const std::string& albumGUID,
                                                        const pf::Ref<pf::Error>& error) override;
    void modelDidFinishRetrievingAssetInAlbumError(pf::CloudAlbumModel*, const pf::Ref<pf::CloudStreamAsset>& asset,
                                                   const pf::Ref<pf::CloudAlbum>& album, const pf::Ref<pf::Error>& error) override;

    void pushNotificationServerDidReceiveMessageForTopicUserInfo(KRXPushNotificationServer*, const std::string&,
                                                                const pf::Value&) override;

    void _runSetup() override;
    void _tearDown() override;
    pf::Ref<KRXImage> _imageForAssetIDCanLoad(const std::string& assetID, bool* canLoad) override;
    pf::Ref<KRXHalvernAsset> _imageTokenForAssetID(const std::string& assetID) override;
    void _loadImageForImageTokens(const std::vector<pf::Ref<KRXHalvernAsset>>& tokens) override;

protected:
    ~KRXHalvernSharedZFAccessObject() override;

private:
    pf::Ref<pf::CloudAlbumModel> _serverSideModel();
    void _didFinishRetrievingAssetInAlbumImageDataError(const pf::Ref<pf::CloudStreamAsset>& asset,
                                                        std::optional<pf::Bytes> data);
    void callDelegate(std::function<void(KRXHalvernSharedZFAccessObjectDelegate*)> call);
    bool accessControlsIncludeAccount(const std::vector<pf::Ref<pf::CloudAccessControl>>& controls) const;
    pf::Ref<KRXHalvernMediaURLCacheRecord> cachedMediaURL(const std::string& key);
    void cacheMediaURL(const std::string& key, pf::Ref<KRXHalvernMediaURLCacheRecord> record);

    pf::IWeak<KRXHalvernSharedZFAccessObjectDelegate> _delegate;
    InvitationHandler _completionHandler;
    bool _hasMediaURLCache = false;
    std::map<std::string, pf::Ref<KRXHalvernMediaURLCacheRecord>> _mediaURLCache;
    std::deque<std::string> _mediaURLCacheOrder;
};
