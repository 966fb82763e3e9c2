/*
 * Declares the interface through which a program reads and changes one person's shared albums.
 * Albums, asset collections and comments are addressed by GUID, and a caller typically goes from
 * an album's GUID to its collections and from there to their comments. Queries return their answer
 * directly, while most actions return nothing and their effect is learned through
 * CloudAlbumModelObserver. An observer should therefore be added before the first refresh or
 * action whose report matters.
 */
#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pf {

// Declared by name only, which suffices for references and pointers; code that looks inside these
// objects includes their own headers.
class CloudAccessControl;
class CloudAlbum;
class CloudAlbumAssetCollection;
class CloudAlbumInvitation;
class CloudAlbumModelObserver;
class CloudComment;
class CloudStreamAsset;
class Error;

// Stand-in for the platform cloud photo framework: a person's server-side model of shared
// albums, as the album-sharing daemon keeps it. Queries answer from the model; actions go to
// the service and come back as observer reports. Thread-safe.
class CloudAlbumModel : public Object {
public:
    using VideoURLsHandler = std::function<void(Ref<Error> error, std::vector<std::string> urls, Date expiry)>;

    // Returned by reference, so copy it if it must outlast the model.
    virtual const std::string& personID() const = 0;
    // Fetches the service's changes and reports them (everything again after `reset`).
    virtual void refreshWithReset(bool reset) = 0;

    virtual std::vector<std::string> albumGUIDs() const = 0;
    virtual std::vector<Ref<CloudAlbum>> albums() const = 0;
    virtual Ref<CloudAlbum> albumWithGUID(const std::string& guid) const = 0;
    // Returning says nothing about success; modelDidFindDeletedAlbums() reports albums found
    // deleted.
    virtual void deleteAlbumWithGUID(const std::string& guid) = 0;
    virtual Ref<CloudAlbumInvitation> invitationForAlbumWithGUID(const std::string& guid) const = 0;
    virtual std::vector<Ref<CloudAccessControl>> accessControlsForAlbumWithGUID(const std::string& guid) const = 0;
    virtual bool isAlbumWithGUIDMarkedAsUnviewed(const std::string& guid) const = 0;
    virtual void markAlbumGUIDAsViewed(const std::string& guid) = 0;
    // The result comes as modelDidFinishAcceptingInvitationForAlbumError(), which names the album
    // by its GUID.
    virtual void acceptInvitationWithGUID(const std::string& guid) = 0;
    virtual void rejectInvitationWithGUID(const std::string& guid) = 0;
    virtual void unsubscribeFromAlbumWithGUID(const std::string& guid) = 0;

    virtual std::vector<std::string> assetCollectionGUIDsInAlbumWithGUID(const std::string& guid) const = 0;
    // Takes the collection's own GUID, with no album needed; the plural queries beside it take the
    // album's.
    virtual Ref<CloudAlbumAssetCollection> assetCollectionWithGUID(const std::string& guid) const = 0;
    virtual std::vector<Ref<CloudAlbumAssetCollection>> assetCollectionsInAlbumWithGUID(const std::string& guid) const = 0;
    virtual void deleteAssetCollectionWithGUID(const std::string& guid) = 0;
    virtual bool isAssetCollectionWithGUIDMarkedAsUnviewed(const std::string& guid) const = 0;
    virtual void addCommentsToAssetCollectionWithGUID(const std::vector<Ref<CloudComment>>& comments,
                                                      const std::string& guid) = 0;
    virtual void deleteCommentWithGUID(const std::string& guid) = 0;
    // Optional, so that having no date to give is distinct from any real date.
    virtual std::optional<Date> lastViewedCommentDateForAssetCollectionWithGUID(const std::string& guid) const = 0;
    virtual void markCommentsForAssetCollectionWithGUIDAsViewedWithLastViewedDate(const std::string& guid,
                                                                                 const Date& date) = 0;

    // Each rendition's answer reaches the observers.
    virtual void retrieveAssetsInAlbumWithGUID(const std::vector<Ref<CloudStreamAsset>>& assets,
                                               const std::string& albumGUID) = 0;
    // Unlike the asset retrieval above, this answers its own handler and not the observers. The
    // URLs come with an expiry date, so ask again after it instead of storing them for good.
    virtual void videoURLsForAssetCollectionWithGUIDForMediaAssetTypeCompletionBlock(const std::string& guid,
                                                                                     int mediaAssetType,
                                                                                     VideoURLsHandler handler) = 0;

    // Observers are held weakly.
    virtual void addObserver(const IWeak<CloudAlbumModelObserver>& observer) = 0;
    // A plain pointer is enough to identify the observer, so no weak reference has to be kept for
    // the removal.
    virtual void removeObserver(const CloudAlbumModelObserver* observer) = 0;
};

}  // namespace pf
