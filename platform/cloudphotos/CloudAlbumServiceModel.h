#pragma once

#include "platform/base/Value.h"
#include "platform/cloudphotos/CloudAlbumModel.h"

#include <map>
#include <mutex>
#include <set>

namespace pf {

class DispatchQueue;

// The album model over the service's small JSON protocol at the person's sharing URL:
//   POST <sharing>/changes  {"personID"} -> {"albums", "invitations", "accessControls",
//                                            "assetCollections", "comments"}
//   POST <sharing>/<action> {"personID", "guid", ...} for each action
//   POST <sharing>/videourl {"personID", "guid", "mediaType"} -> {"urls", "expiry"}
//   GET  <sharing>/asset/<file hash> -> the file
// A refresh compares the answer with what the model holds and reports the differences. The token
// travels under the stream daemon's rules. Work runs on the model's serial queue.
class CloudAlbumServiceModel final : public CloudAlbumModel {
public:
    explicit CloudAlbumServiceModel(std::string personID);

    const std::string& personID() const override { return _personID; }
    void refreshWithReset(bool reset) override;

    std::vector<std::string> albumGUIDs() const override;
    std::vector<Ref<CloudAlbum>> albums() const override;
    Ref<CloudAlbum> albumWithGUID(const std::string& guid) const override;
    void deleteAlbumWithGUID(const std::string& guid) override;
    Ref<CloudAlbumInvitation> invitationForAlbumWithGUID(const std::string& guid) const override;
    std::vector<Ref<CloudAccessControl>> accessControlsForAlbumWithGUID(const std::string& guid) const override;
    bool isAlbumWithGUIDMarkedAsUnviewed(const std::string& guid) const override;
    void markAlbumGUIDAsViewed(const std::string& guid) override;
    void acceptInvitationWithGUID(const std::string& guid) override;
    void rejectInvitationWithGUID(const std::string& guid) override;
    void unsubscribeFromAlbumWithGUID(const std::string& guid) override;
    std::vector<std::string> assetCollectionGUIDsInAlbumWithGUID(const std::string& guid) const override;
    Ref<CloudAlbumAssetCollection> assetCollectionWithGUID(const std::string& guid) const override;
    std::vector<Ref<CloudAlbumAssetCollection>> assetCollectionsInAlbumWithGUID(const std::string& guid) const override;
    void deleteAssetCollectionWithGUID(const std::string& guid) override;
    bool isAssetCollectionWithGUIDMarkedAsUnviewed(const std::string& guid) const override;
    void addCommentsToAssetCollectionWithGUID(const std::vector<Ref<CloudComment>>& comments,
                                              const std::string& guid) override;
    void deleteCommentWithGUID(const std::string& guid) override;
    std::optional<Date> lastViewedCommentDateForAssetCollectionWithGUID(const std::string& guid) const override;
    void markCommentsForAssetCollectionWithGUIDAsViewedWithLastViewedDate(const std::string& guid,
                                                                         const Date& date) override;
    void retrieveAssetsInAlbumWithGUID(const std::vector<Ref<CloudStreamAsset>>& assets,
                                       const std::string& albumGUID) override;
    void videoURLsForAssetCollectionWithGUIDForMediaAssetTypeCompletionBlock(const std::string& guid,
                                                                             int mediaAssetType,
                                                                             VideoURLsHandler handler) override;
    void addObserver(const IWeak<CloudAlbumModelObserver>& observer) override;
    void removeObserver(const CloudAlbumModelObserver* observer) override;

    // Runs on the model's queue after the work queued so far (tests).
    void waitUntilQueuedWorkRanForTesting();

private:
    ~CloudAlbumServiceModel() override;

    struct State {
        std::vector<Ref<CloudAlbum>> albums;
        std::map<std::string, Ref<CloudAlbumInvitation>> invitations;  // by album GUID
        std::vector<Ref<CloudAccessControl>> accessControls;
        std::vector<Ref<CloudAlbumAssetCollection>> collections;
        std::set<std::string> unviewedAlbums;
        std::set<std::string> unviewedCollections;
    };
    static State stateFromAnswer(const Value& answer);
    void apply(State next);
    void sendAction(const std::string& action, Value body,
                    std::function<void(int status, const Bytes& answer, Ref<Error> error)> done = nullptr);
    std::vector<IRef<CloudAlbumModelObserver>> observers() const;

    const std::string _personID;
    Ref<DispatchQueue> _queue;
    mutable std::mutex _mutex;
    State _state;
    std::map<std::string, Date> _lastViewedCommentDates;
    std::vector<std::pair<const CloudAlbumModelObserver*, IWeak<CloudAlbumModelObserver>>> _observers;
};

}  // namespace pf
