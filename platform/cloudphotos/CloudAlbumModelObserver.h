/*
 * Declares the callbacks by which a CloudAlbumModel tells what changed in its albums, access
 * controls, asset collections and comments, and how accepting an invitation or retrieving an asset
 * ended. Each call passes the model first and then the objects concerned, with their collection
 * and album where they belong to one, so an observer can place a change without querying. Since
 * calls come on the framework's threads, an observer must guard its own state or pass the work on
 * to the thread that owns it.
 */
#pragma once

#include "platform/base/Object.h"

#include <string>
#include <vector>

namespace pf {

// Names suffice here, as the callbacks pass these types only by pointer or inside Ref.
class CloudAccessControl;
class CloudAlbum;
class CloudAlbumAssetCollection;
class CloudAlbumModel;
class CloudComment;
class CloudStreamAsset;
class Error;

// Stand-in for the platform cloud photo framework: what the server-side model reports to its
// observers, on the framework's threads.
class CloudAlbumModelObserver {
public:
    // Virtual, so that deleting an observer through this interface runs the derived destructor.
    virtual ~CloudAlbumModelObserver() = default;

    // Every callback is pure, so an observer must define them all, with an empty body for those it
    // does not need. The model comes as a bare pointer that hands over no ownership.
    virtual void modelDidFindNewAlbums(CloudAlbumModel* model, const std::vector<Ref<CloudAlbum>>& albums) = 0;
    // Deleted albums come as objects, not GUIDs, so an observer can still read from them which
    // ones to drop.
    virtual void modelDidFindDeletedAlbums(CloudAlbumModel* model, const std::vector<Ref<CloudAlbum>>& albums) = 0;
    // Reports one album per call, where additions and deletions come as lists.
    virtual void modelDidFindAlbumMetadataChange(CloudAlbumModel* model, const Ref<CloudAlbum>& album) = 0;
    virtual void modelDidFindNewAccessControlsForAlbum(CloudAlbumModel* model,
                                                       const std::vector<Ref<CloudAccessControl>>& controls,
                                                       const Ref<CloudAlbum>& album) = 0;
    virtual void modelDidFindDeletedAccessControlsForAlbum(CloudAlbumModel* model,
                                                           const std::vector<Ref<CloudAccessControl>>& controls,
                                                           const Ref<CloudAlbum>& album) = 0;
    // Concerns a control that already exists; added and removed ones have their own callbacks
    // above.
    virtual void modelDidFindAccessControlChangeForAlbum(CloudAlbumModel* model, const Ref<CloudAccessControl>& control,
                                                         const Ref<CloudAlbum>& album) = 0;
    // Reports both directions: `unread` is true when the album gains unread content and false when
    // the mark is cleared, so do not take the call itself as news.
    virtual void modelDidMarkAlbumAsHavingUnreadContent(CloudAlbumModel* model, const Ref<CloudAlbum>& album,
                                                        bool unread) = 0;
    virtual void modelDidFindNewAssetCollectionsForAlbum(CloudAlbumModel* model,
                                                         const std::vector<Ref<CloudAlbumAssetCollection>>& collections,
                                                         const Ref<CloudAlbum>& album) = 0;
    // The album is the one the collections belonged to; it is passed once for the whole list, so a
    // list never spans albums.
    virtual void modelDidFindDeletedAssetCollectionsForAlbum(
        CloudAlbumModel* model, const std::vector<Ref<CloudAlbumAssetCollection>>& collections,
        const Ref<CloudAlbum>& album) = 0;
    // The mark is about the collection's comments, separate from the album's own unread mark
    // above. As there, `unread` gives the new value.
    virtual void modelDidMarkAssetCollectionAsHavingUnreadComments(CloudAlbumModel* model,
                                                                   const Ref<CloudAlbumAssetCollection>& collection,
                                                                   const Ref<CloudAlbum>& album, bool unread) = 0;
    // All comments in one call belong to the one collection passed with them.
    virtual void modelDidFindDeletedCommentsForAssetCollection(CloudAlbumModel* model,
                                                               const std::vector<Ref<CloudComment>>& comments,
                                                               const Ref<CloudAlbumAssetCollection>& collection,
                                                               const Ref<CloudAlbum>& album) = 0;
    virtual void modelDidFindNewCommentsForAssetCollection(CloudAlbumModel* model,
                                                           const std::vector<Ref<CloudComment>>& comments,
                                                           const Ref<CloudAlbumAssetCollection>& collection,
                                                           const Ref<CloudAlbum>& album) = 0;
    // For a comment already there whose content or state differs; it comes singly, unlike new and
    // deleted ones.
    virtual void modelDidFindCommentChangeForAssetCollection(CloudAlbumModel* model, const Ref<CloudComment>& comment,
                                                             const Ref<CloudAlbumAssetCollection>& collection,
                                                             const Ref<CloudAlbum>& album) = 0;
    // Gives the album's GUID where the other callbacks give album objects; an observer that needs
    // the object can ask the model's albumWithGUID(). Check `error` first, as this reports the end
    // of the attempt, failed or not.
    virtual void modelDidFinishAcceptingInvitationForAlbumError(CloudAlbumModel* model, const std::string& albumGUID,
                                                                const Ref<Error>& error) = 0;
    // `asset` carries the downloaded file's path when `error` is null.
    virtual void modelDidFinishRetrievingAssetInAlbumError(CloudAlbumModel* model, const Ref<CloudStreamAsset>& asset,
                                                           const Ref<CloudAlbum>& album, const Ref<Error>& error) = 0;
};

}  // namespace pf
