/*
 * Turns shared-album records and their asset collections into data objects that answer property
 * requests by key. The two factory methods query the access object up front and store counts,
 * subscribers, comments, likes and news flags on the new object under property keys. Values that
 * can be read straight off the record are left to concreteValueForProperty, which works them out
 * on request from the reference held since construction. Stored values are therefore a snapshot
 * taken when the factory ran, and a fresh object is needed to see later comments or likes.
 */
#include "photos/KRXHalvernSharedFotorill.h"

#include "photos/KRXHalvernSharedZFAccessObject.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/base/Error.h"
#include "platform/cloudphotos/CloudAlbumObjects.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"

#include <algorithm>

namespace {

// A missing date becomes a null value, so a reader can tell "no date" from a real one.
pf::Value optionalDate(const std::optional<pf::Date>& date) { return date ? pf::Value(*date) : pf::Value(); }

// An empty author ID matches nobody, so a comment without an author isn't credited to an account
// whose own ID is empty too.
bool isOwnComment(const pf::CloudComment& comment, const pf::SystemAccount* account) {
    return account && !comment.authorPersonID.empty() && comment.authorPersonID == account->personID();
}

}  // namespace

// Albums.

pf::Value KRXHalvernSharedFotorill::collectionTypeForAlbum(const pf::CloudAlbum* album) {
    if (!album) return {};
    // The numbers are the service's relationship states. isViewableAlbum below and isViewable in
    // the access object's source test the same 0 and 2, so a change to this mapping has to be
    // carried over to both.
    switch (album->relationshipState) {
    case 0: return kKRXDataPropertyFotorillSharedCollectionType;
    case 1: return kKRXDataPropertyFotorillInvitationCollectionType;
    case 2: return kKRXDataPropertyFotorillSubscribedCollectionType;
    case 3: return kKRXDataPropertyFotorillUnsubscribedCollectionType;
    case 4: return kKRXDataPropertyFotorillRejectedCollectionType;
    default: return {};
    }
}

// An invitation (state 1) doesn't count, nor does an album the user left or turned down (3 and 4).
// A null album gives false, so callers needn't check first.
bool KRXHalvernSharedFotorill::isViewableAlbum(const pf::CloudAlbum* album) {
    return album && (album->relationshipState == 0 || album->relationshipState == 2);
}

pf::Ref<KRXHalvernSharedFotorill> KRXHalvernSharedFotorill::collectionWithDataClientAlbumAccessObject(
    const pf::Ref<KRXDataClient>& dataClient, const pf::Ref<pf::CloudAlbum>& album,
    KRXHalvernSharedZFAccessObject* accessObject) {
    if (!album || !accessObject) return nullptr;
    auto collection = pf::make<KRXHalvernSharedFotorill>(dataClient, album, accessObject->zeltoAccount());
    // The same number goes under both count keys, because each asset collection of the album
    // stands for one item. It is 0 when the access object has no model for the account.
    uint64_t count = accessObject->numberOfAssetsForAlbumID(album->GUID);
    collection->setObjectForKey(count, kKRXDataPropertyCollectionItemCount);
    collection->setObjectForKey(count, kKRXDataPropertyCollectionCount);
    // Without an invitation both keys stay unset rather than holding empty strings.
    if (pf::Ref<pf::CloudAlbumInvitation> invitation = accessObject->invitationForAlbumID(album->GUID)) {
        collection->setObjectForKey(invitation->email, kKRXDataPropertyEmail);
        collection->setObjectForKey(invitation->fullName, kKRXDataPropertyFullName);
    }
    pf::Value subscribers = pf::Value::array();
    // Just controls in state 2 that carry a name are listed. Three controls with state 2 and name
    // "A", state 1 and name "B", and state 2 without a name give the array ["A"]. The array is
    // stored even when it ends up empty, so the key is present on each collection built here.
    for (const auto& control : accessObject->accessControlsForAlbumID(album->GUID))
        if (control->state == 2 && !control->fullName.empty()) subscribers.append(control->fullName);
    collection->setObjectForKey(subscribers, kKRXDataPropertyFotorillSubscribers);
    collection->setObjectForKey(accessObject->isAlbumUnviewedForAlbumID(album->GUID), kKRXDataPropertyHasNewContent);
    return collection;
}

// Constructing directly leaves counts, subscribers and news unset;
// collectionWithDataClientAlbumAccessObject is what fills them in.
KRXHalvernSharedFotorill::KRXHalvernSharedFotorill(const pf::Ref<KRXDataClient>& dataClient,
                                                   pf::Ref<pf::CloudAlbum> album, pf::Ref<pf::SystemAccount> zeltoAccount)
    : KRXDataCollection(dataClient), _album(std::move(album)), _zeltoAccount(std::move(zeltoAccount)) {}

KRXHalvernSharedFotorill::~KRXHalvernSharedFotorill() = default;

// The first two answers are the same for each shared album and come before the null check, so they
// hold even without a record. The others need the album, and an unknown key yields null.
pf::Value KRXHalvernSharedFotorill::concreteValueForProperty(const std::string& property) const {
    if (property == kKRXDataPropertyCollectionType) return kKRXDataPropertyCollectionTypePhotoAlbum;
    if (property == kKRXDataPropertyMediaType) return kKRXDataTypePhoto;
    if (!_album) return {};
    if (property == kKRXDataPropertyName) return _album->name;
    if (property == kKRXDataPropertyID) return _album->GUID;
    if (property == kKRXDataPropertyFotorillCollectionType) return collectionTypeForAlbum(_album.get());
    if (property == kKRXDataPropertyFotorillAllowsMultipleContributors) return _album->hasMultipleContributors;
    return {};
}

// Items.

pf::Value KRXHalvernSharedFotorillItem::_commentDictionaryFromAlbumComment(const pf::CloudComment* comment) {
    if (!comment) return {};
    // The order of the tests matters when a comment has both flags: a like wins over a caption.
    // The factory's caption search looks at isCaption alone, so such a comment would serve as the
    // description but carry the like type.
    const char* type = comment->isLike      ? kKRXDataPropertyFotorillLikeCommentType
                       : comment->isCaption ? kKRXDataPropertyFotorillCaptionCommentType
                                            : kKRXDataPropertyFotorillRegularCommentType;
    pf::Value record = pf::Value::dictionary({{kKRXDataPropertyDescription, comment->text},
                                              {kKRXDataPropertyID, comment->GUID},
                                              {kKRXDataPropertyFullName, comment->authorFullName},
                                              {kKRXDataPropertyFotorillCommentType, type}});
    // A comment without a timestamp gets no date key at all, so its unset date can't be mistaken
    // for a real one.
    if (comment->hasTimestamp) record.setObjectForKey(comment->timestamp, kKRXDataPropertyDateCreated);
    return record;
}

pf::Value KRXHalvernSharedFotorillItem::_userDictionaryFromAlbumComment(const pf::CloudComment* comment) {
    if (!comment) return {};
    return pf::Value::dictionary({{kKRXDataPropertyFullName, comment->authorFullName}});
}

pf::Value KRXHalvernSharedFotorillItem::_commentGUIDForLastViewedCommentDateComments(
    const pf::Date& date, const std::vector<pf::Ref<pf::CloudComment>>& comments) {
    pf::Value found;
    for (const auto& comment : comments) {
        if (!comment) continue;
        // Stopping at the first later comment relies on the list running from oldest to newest.
        // With timestamps 10, 20 and 30 and a date of 20, the result is the second comment's GUID,
        // since an equal time counts as viewed. With a date of 5 the loop stops at once and the
        // result stays null.
        if (comment->timestamp > date) break;
        found = comment->GUID;
    }
    return found;
}

pf::Ref<KRXHalvernSharedFotorillItem> KRXHalvernSharedFotorillItem::itemWithDataClientAssetAccessObject(
    const pf::Ref<KRXDataClient>& dataClient, const pf::Ref<pf::CloudAlbumAssetCollection>& asset,
    KRXHalvernSharedZFAccessObject* accessObject) {
    if (!asset || !accessObject) return nullptr;
    const pf::SystemAccount* account = accessObject->zeltoAccount().get();
    auto item = pf::make<KRXHalvernSharedFotorillItem>(dataClient, asset, accessObject->zeltoAccount());
    // Fetched once and reused for the caption, the records, the likes and the last read comment,
    // so all of them describe the same list.
    std::vector<pf::Ref<pf::CloudComment>> comments = accessObject->commentsForAssetID(asset->GUID);

    // The caption is the caption comment when the service sent one, else the collection's text.
    pf::Value description;
    // The first caption comment wins; later ones still show up among the records below.
    for (const auto& comment : comments)
        if (comment && comment->isCaption) {
            description = _commentDictionaryFromAlbumComment(comment.get());
            break;
        }
    if (description.isNull()) {
        std::string caption = accessObject->captionForAssetID(asset->GUID);
        if (!caption.empty()) {
            // A temporary comment carries the caption text through the same dictionary code, so
            // both sources give a description of the same shape. It is credited to the contributor
            // and, with hasTimestamp false, gets no date. It isn't added to the comment list, so
            // it doesn't raise the total.
            auto captionComment = pf::make<pf::CloudComment>();
            captionComment->text = caption;
            captionComment->isCaption = true;
            captionComment->hasTimestamp = false;
            captionComment->authorFullName = asset->contributorFullName;
            description = _commentDictionaryFromAlbumComment(captionComment.get());
        }
    }
    if (!description.isNull()) item->setObjectForKey(description, kKRXDataPropertyDescription);

    pf::Value records = pf::Value::array();
    uint64_t likes = 0;
    bool liked = false;
    std::vector<pf::Ref<pf::CloudComment>> likers;
    // Likes and captions are records too, so the total counts them: one caption, two likes and
    // three plain comments give a total of 6 and a like count of 2. A null comment yields a null
    // record and is skipped, which is also what allows the plain dereference of the comment
    // further down.
    for (const auto& comment : comments) {
        pf::Value record = _commentDictionaryFromAlbumComment(comment.get());
        if (record.isNull()) continue;
        records.append(record);
        if (!comment->isLike) continue;
        ++likes;
        // The user's own like raises the count and sets the liked flag but stays out of the list
        // of names, so a display can word it separately.
        if (isOwnComment(*comment, account))
            liked = true;
        else
            likers.push_back(comment);
    }
    // Newest likes come first. The stable sort keeps the service's order for likes with equal
    // timestamps, so the shown names don't shuffle between builds of the item.
    std::stable_sort(likers.begin(), likers.end(),
                     [](const auto& a, const auto& b) { return a->timestamp > b->timestamp; });
    pf::Value users = pf::Value::array();
    // With nine likes from others and one of the user's own, the like count is 10, liked is true
    // and six names are listed. The list is thus no measure of how many people liked the item.
    for (size_t i = 0; i < likers.size() && i < kMaximumLikers; ++i)
        users.append(_userDictionaryFromAlbumComment(likers[i].get()));
    uint32_t total = uint32_t(records.count());
    item->setObjectForKey(records, kKRXDataPropertyComments);
    item->setObjectForKey(total, kKRXDataPropertyTotalCommentCount);
    item->setObjectForKey(likes, kKRXDataPropertyLikesCount);
    item->setObjectForKey(liked, kKRXDataPropertyLiked);
    item->setObjectForKey(users, kKRXDataPropertyUsersWhoLikeThisItem);

    // The key stays unset when no viewing date is known, and also when even the first comment is
    // later than that date.
    if (std::optional<pf::Date> lastViewed = accessObject->lastViewedCommentDateForAssetID(asset->GUID)) {
        pf::Value lastRead = _commentGUIDForLastViewedCommentDateComments(*lastViewed, comments);
        if (!lastRead.isNull()) item->setObjectForKey(lastRead, kKRXDataPropertyLastAccessedItem);
    }
    item->setObjectForKey(accessObject->isAssetUnviewedForAssetID(asset->GUID), kKRXDataPropertyHasNewContent);
    return item;
}

KRXHalvernSharedFotorillItem::KRXHalvernSharedFotorillItem(const pf::Ref<KRXDataClient>& dataClient,
                                                           pf::Ref<pf::CloudAlbumAssetCollection> asset,
                                                           pf::Ref<pf::SystemAccount> zeltoAccount)
    : KRXDataItem(dataClient), _asset(std::move(asset)), _zeltoAccount(std::move(zeltoAccount)) {}

KRXHalvernSharedFotorillItem::~KRXHalvernSharedFotorillItem() = default;

// False without an asset, in which case the item has no media type either.
bool KRXHalvernSharedFotorillItem::isVideo() const {
    return _asset && _asset->mediaAssetType == pf::CloudAlbumAssetCollection::kMediaAssetTypeVideo;
}

pf::Value KRXHalvernSharedFotorillItem::concreteValueForProperty(const std::string& property) const {
    if (property == kKRXDataPropertyFotorillIsLegacyItem) return false;
    if (!_asset) return {};
    if (property == kKRXDataPropertyMediaType) return isVideo() ? kKRXDataTypeVideoClip : kKRXDataTypePhoto;
    if (property == kKRXDataPropertyID) return _asset->GUID;
    if (property == kKRXDataPropertyParentContainerID) return _asset->albumGUID;
    // The size is that of the widest still rendition; the video files are passed over so that a
    // clip reports its poster image. Widths of 300 and 2000 for stills and 2500 for a video file
    // give 2000. The strict comparison keeps the earlier one of two equally wide stills. Without
    // any still, a default-constructed size is returned.
    if (property == kKRXDataPropertyAssetImageSize) {
        pf::Ref<pf::CloudStreamAsset> widest;
        for (const auto& rendition : _asset->assets)
            if (rendition && !representsVideo(*rendition) && (!widest || rendition->pixelWidth() > widest->pixelWidth()))
                widest = rendition;
        pf::Size size;
        if (widest) size = {double(widest->pixelWidth()), double(widest->pixelHeight())};
        return pf::valueWithSize(size);
    }
    if (property == kKRXDataPropertyDateCreated) return optionalDate(_asset->dateCreated);
    if (property == kKRXDataPropertyFotorillBatchID) return _asset->batchGUID;
    if (property == kKRXDataPropertyFotorillBatchCreationDate) return optionalDate(_asset->batchDateCreated);
    if (property == kKRXDataPropertyFullName) return _asset->contributorFullName;
    // The keys below describe video, so a photo answers null to them rather than false or a zero
    // length.
    if (!isVideo()) return {};
    if (property == kKRXDataPropertyIsHD) {
        // Judged by the file the shared filter picks, the same choice
        // resolveMediaURLWithAccessObjectCompletionHandler makes, so the flag describes what would
        // actually play. No suitable file means false.
        pf::Ref<pf::CloudStreamAsset> video = KRXHalvernAccessObject::_filterAppositeVideoAssetFromAssets(_asset->assets);
        return video && video->mediaAssetType() == pf::CloudStreamAsset::kMediaAssetTypeVideoHigh;
    }
    if (property == kKRXDataPropertyDuration) return _asset->videoDuration;
    return {};
}

void KRXHalvernSharedFotorillItem::resolveMediaURLWithAccessObjectCompletionHandler(
    KRXHalvernSharedZFAccessObject* accessObject, MediaURLHandler handler) const {
    pf::Ref<pf::CloudStreamAsset> video =
        _asset ? KRXHalvernAccessObject::_filterAppositeVideoAssetFromAssets(_asset->assets) : nullptr;
    // A null video is passed on as it is, because the access object answers it with an error; the
    // handler then hears back even when there is nothing to play. The handler is tested inside the
    // wrapper since calling an empty std::function throws. The access object itself must not be
    // null.
    accessObject->resolveMediaURLForStreamAssetCompletionHandler(
        video, [handler](std::optional<std::string> url, pf::Ref<pf::Error> error) {
            if (handler) handler(std::move(url), std::move(error));
        });
}
