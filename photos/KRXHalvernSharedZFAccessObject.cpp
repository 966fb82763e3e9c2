/*
 * Connects the photo data source to the platform's shared-album daemon on behalf of one account,
 * with a single current instance for the process. Queries and actions fetch the daemon's model for
 * the account on each call and forward to it, falling back to an empty answer or to doing nothing
 * when there is none. In the other direction the model reports changes through the modelDid
 * methods, which hand IDs and flags to a weakly held delegate or finish a pending request. The
 * state kept here is a size-limited cache of video URLs and one waiting invitation handler. Setup
 * opens the cache and teardown closes it, so URLs that arrive outside that span aren't stored.
 */
#include "photos/KRXHalvernSharedZFAccessObject.h"

#include "photos/KRXHalvernAsset.h"
#include "photos/KRXHalvernMediaURLCacheRecord.h"
#include "photos/KRXHalvernSharedZFPlatform.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/cloudphotos/CloudAlbumModel.h"
#include "platform/cloudphotos/CloudAlbumObjects.h"
#include "platform/cloudphotos/CloudAlbumPlatform.h"
#include "platform/cloudphotos/CloudAlbumServiceModel.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPushNotificationServer.h"
#include "ui/core/foundation/ErrorGXAdditions.h"

#include <mutex>
#include <utility>

namespace {

constexpr const char* kHalvernLog = "HALVERN";
constexpr int32_t kNoAssetError = 300;

// Guards the slot below. It isn't recursive, so code that holds it must not call currentInstance,
// which locks it too.
std::mutex currentInstanceMutex;
// The slot is built so that it isn't destroyed at exit, which keeps it usable by threads still
// running then. Each use in this source holds currentInstanceMutex.
pf::Ref<KRXHalvernSharedZFAccessObject>& currentInstanceSlot() {
    static pf::Ref<KRXHalvernSharedZFAccessObject>& slot = pf::neverDestroyed<KRXHalvernSharedZFAccessObject>();
    return slot;
}

// Called from both the constructor and albumSharingDaemon, so the order in which they run doesn't
// matter. The stream framework is set up first on each call; the album part runs once.
void initializeAlbumFramework() {
    KRXHalvernAccessObject::initializeStreamFramework();
    static std::once_flag once;
    std::call_once(once, [] {
        // A platform that is already installed is kept, and the daemon is started whichever
        // platform is in place.
        if (!pf::CloudAlbumSharingDaemon::platform())
            pf::CloudAlbumSharingDaemon::initializeWithPlatform(pf::make<KRXHalvernSharedZFPlatform>());
        if (auto platform = pf::CloudAlbumSharingDaemon::platform()) platform->albumSharingDaemon()->start();
    });
}

// The same test as KRXHalvernSharedFotorill::isViewableAlbum, and the two must agree: otherwise
// the delegate would be told about albums the collections don't treat as viewable, or miss some
// that they do. It also covers null, so the handlers below dereference the album right after it.
bool isViewable(const pf::CloudAlbum* album) {
    return album && (album->relationshipState == 0 || album->relationshipState == 2);
}

}  // namespace

KRXHalvernSharedZFAccessObject::KRXHalvernSharedZFAccessObject(pf::Ref<pf::SystemAccount> zeltoAccount)
    : KRXHalvernAccessObject(std::move(zeltoAccount)) {
    initializeAlbumFramework();
}

KRXHalvernSharedZFAccessObject::~KRXHalvernSharedZFAccessObject() = default;

// Static, so it may run before an instance exists; hence it initialises the framework itself. The
// result is null when no platform is installed, and the callers test for that.
pf::Ref<pf::CloudAlbumSharingDaemon> KRXHalvernSharedZFAccessObject::albumSharingDaemon() {
    initializeAlbumFramework();
    pf::IRef<pf::CloudAlbumPlatform> platform = pf::CloudAlbumSharingDaemon::platform();
    return platform ? platform->albumSharingDaemon() : nullptr;
}

// Hands out a strong reference taken under the lock, so the object stays alive for the caller even
// if the slot is cleared straight afterwards.
pf::Ref<KRXHalvernSharedZFAccessObject> KRXHalvernSharedZFAccessObject::currentInstance() {
    std::lock_guard lock(currentInstanceMutex);
    return currentInstanceSlot();
}

// Gives the existing object when it belongs to the same person and otherwise replaces it. A
// request for "a" while "a" is current returns that instance; a request for "b" tears it down,
// builds a new one and puts that in the slot. A null account counts as the empty ID, so it matches
// an instance whose ID is empty.
pf::Ref<KRXHalvernSharedZFAccessObject> KRXHalvernSharedZFAccessObject::accessObjectWithZeltoAccount(
    const pf::Ref<pf::SystemAccount>& account) {
    pf::Ref<KRXHalvernSharedZFAccessObject> current = currentInstance();
    std::string personID = account ? account->personID() : "";
    if (current && current->personID() == personID) return current;
    // Must run without currentInstanceMutex held, because tearDown takes the mutex itself and
    // would deadlock.
    if (current) current->tearDown();
    auto made = pf::make<KRXHalvernSharedZFAccessObject>(account);
    std::lock_guard lock(currentInstanceMutex);
    currentInstanceSlot() = made;
    return made;
}

pf::Ref<pf::CloudAlbumModel> KRXHalvernSharedZFAccessObject::delegatePluginForPersonID(const std::string& personID) {
    auto model = pf::make<pf::CloudAlbumServiceModel>(personID);
    // The observer is the current access object, held weakly, so the model doesn't keep it alive
    // after a change of account. With no current instance the model is returned without this
    // observer.
    if (pf::Ref<KRXHalvernSharedZFAccessObject> current = currentInstance())
        model->addObserver(pf::IWeak<pf::CloudAlbumModelObserver>(current));
    return model;
}

void KRXHalvernSharedZFAccessObject::tearDown() {
    // The slot may hold the last reference, and it is cleared at the end; this one keeps the
    // object alive until the method returns.
    pf::Ref<KRXHalvernSharedZFAccessObject> self(this);
    // An instance that is no longer current does nothing, which also makes a repeated call
    // harmless to the one that replaced it.
    if (currentInstance() != this) return;
    // Cleared before the base class tears down, so delegate steps already queued find no delegate
    // when they run and do nothing.
    _delegate.clear();
    KRXHalvernAccessObject::tearDown();
    std::lock_guard lock(currentInstanceMutex);
    // Compared again under the lock, since the lock isn't held during the base teardown and the
    // slot may have changed meanwhile; a newer instance must not be wiped out.
    if (currentInstanceSlot() == this) currentInstanceSlot() = nullptr;
}

// Starts listening before asking for the refresh, so a change announced while the refresh is under
// way still triggers another one. The cache starts empty, and cacheMediaURL stores nothing until
// the flag set here is true.
void KRXHalvernSharedZFAccessObject::_runSetup() {
    KRXPushNotificationServer::sharedInstance()->addListenerForTopic(pf::IWeak<KRXPushNotificationListener>(this),
                                                                     kSharedStreamsPushTopic);
    _mediaURLCache.clear();
    _mediaURLCacheOrder.clear();
    _hasMediaURLCache = true;
    if (pf::Ref<pf::CloudAlbumSharingDaemon> daemon = albumSharingDaemon())
        daemon->refreshResetSyncPersonIDInfo(false, personID());
}

// Undoes _runSetup. Clearing the flag as well as the entries matters because a URL request may
// still be outstanding: its answer reaches cacheMediaURL later and is dropped there. The daemon is
// told last to forget the account.
void KRXHalvernSharedZFAccessObject::_tearDown() {
    KRXPushNotificationServer::sharedInstance()->removeListener(this);
    _mediaURLCache.clear();
    _mediaURLCacheOrder.clear();
    _hasMediaURLCache = false;
    if (pf::Ref<pf::CloudAlbumSharingDaemon> daemon = albumSharingDaemon()) daemon->forgetEverythingAboutPersonID(personID());
}

void KRXHalvernSharedZFAccessObject::pushNotificationServerDidReceiveMessageForTopicUserInfo(KRXPushNotificationServer*,
                                                                                            const std::string&,
                                                                                            const pf::Value&) {
    pf::Ref<KRXHalvernSharedZFAccessObject> self(this);
    // The message's content isn't looked at: whatever it says, the daemon is asked to refresh. The
    // captured reference keeps the object alive until the step runs.
    _queueOperation([self] {
        if (pf::Ref<pf::CloudAlbumSharingDaemon> daemon = albumSharingDaemon())
            daemon->refreshResetSyncPersonIDInfo(false, self->personID());
    });
}

// Looked up on each call and not stored, so the methods below don't hold on to a model the daemon
// has since dropped. It asks for an existing model, and null is an ordinary result that each
// caller handles.
pf::Ref<pf::CloudAlbumModel> KRXHalvernSharedZFAccessObject::_serverSideModel() {
    pf::Ref<pf::CloudAlbumSharingDaemon> daemon = albumSharingDaemon();
    return daemon ? daemon->existingModelForPersonID(personID()) : nullptr;
}

// Queries and actions.

std::vector<std::string> KRXHalvernSharedZFAccessObject::albumIDs() {
    // Without a model the answer is an empty list, so a caller can't tell "not loaded" from "no
    // albums" here. The other list queries below behave the same way.
    auto model = _serverSideModel();
    return model ? model->albumGUIDs() : std::vector<std::string>{};
}
std::vector<pf::Ref<pf::CloudAlbum>> KRXHalvernSharedZFAccessObject::albums() {
    auto model = _serverSideModel();
    return model ? model->albums() : std::vector<pf::Ref<pf::CloudAlbum>>{};
}
pf::Ref<pf::CloudAlbum> KRXHalvernSharedZFAccessObject::albumForAlbumID(const std::string& albumID) {
    auto model = _serverSideModel();
    return model ? model->albumWithGUID(albumID) : nullptr;
}
// Without a model this does nothing and reports nothing, as do the other actions that take no
// handler.
void KRXHalvernSharedZFAccessObject::removeAlbumForAlbumID(const std::string& albumID) {
    if (auto model = _serverSideModel()) model->deleteAlbumWithGUID(albumID);
}
pf::Ref<pf::CloudAlbumInvitation> KRXHalvernSharedZFAccessObject::invitationForAlbumID(const std::string& albumID) {
    auto model = _serverSideModel();
    return model ? model->invitationForAlbumWithGUID(albumID) : nullptr;
}
std::vector<pf::Ref<pf::CloudAccessControl>> KRXHalvernSharedZFAccessObject::accessControlsForAlbumID(
    const std::string& albumID) {
    auto model = _serverSideModel();
    return model ? model->accessControlsForAlbumWithGUID(albumID) : std::vector<pf::Ref<pf::CloudAccessControl>>{};
}
// With no model an album counts as viewed, so no news mark appears before the data is there.
bool KRXHalvernSharedZFAccessObject::isAlbumUnviewedForAlbumID(const std::string& albumID) {
    auto model = _serverSideModel();
    return model && model->isAlbumWithGUIDMarkedAsUnviewed(albumID);
}
void KRXHalvernSharedZFAccessObject::setAlbumIsViewedForAlbumID(const std::string& albumID) {
    if (auto model = _serverSideModel()) model->markAlbumGUIDAsViewed(albumID);
}
void KRXHalvernSharedZFAccessObject::acceptInvitationForAlbumIDCompletionHandler(const std::string& albumID,
                                                                                 InvitationHandler handler) {
    // The model accepts by the invitation's own GUID, not the album's, so the invitation has to be
    // found first. The outcome comes back later through
    // modelDidFinishAcceptingInvitationForAlbumError.
    auto model = _serverSideModel();
    pf::Ref<pf::CloudAlbumInvitation> invitation = model ? model->invitationForAlbumWithGUID(albumID) : nullptr;
    if (!invitation) {
        // Nothing will ever finish: the asker hears so now rather than waiting for good.
        if (handler) handler(pf::make<pf::Error>(KRXHalvernInvitationErrorDomain, kKRXHalvernInvitationErrorGone));
        return;
    }
    // There is room for one waiting handler. Accepting a second invitation while the first is
    // pending ends the first handler with the "replaced" error, so it isn't left waiting. The new
    // handler is in place before the old one is called, so an old handler that calls back into
    // this object finds the current state. Passing an empty handler also displaces the old one.
    if (InvitationHandler replaced = std::exchange(_completionHandler, std::move(handler)))
        replaced(pf::make<pf::Error>(KRXHalvernInvitationErrorDomain, kKRXHalvernInvitationErrorReplaced));
    model->acceptInvitationWithGUID(invitation->GUID);
}
void KRXHalvernSharedZFAccessObject::rejectInvitationForAlbumID(const std::string& albumID) {
    auto model = _serverSideModel();
    pf::Ref<pf::CloudAlbumInvitation> invitation = model ? model->invitationForAlbumWithGUID(albumID) : nullptr;
    // A found invitation implies a model, so the model needs no test of its own.
    if (invitation) model->rejectInvitationWithGUID(invitation->GUID);
}
void KRXHalvernSharedZFAccessObject::unsubsribeFromAlbumForAlbumID(const std::string& albumID) {
    if (auto model = _serverSideModel()) model->unsubscribeFromAlbumWithGUID(albumID);
}
size_t KRXHalvernSharedZFAccessObject::numberOfAssetsForAlbumID(const std::string& albumID) {
    auto model = _serverSideModel();
    // Counted from the GUID list, so the asset collections themselves needn't be fetched.
    return model ? model->assetCollectionGUIDsInAlbumWithGUID(albumID).size() : 0;
}
pf::Ref<pf::CloudAlbumAssetCollection> KRXHalvernSharedZFAccessObject::assetForAssetID(const std::string& assetID) {
    auto model = _serverSideModel();
    return model ? model->assetCollectionWithGUID(assetID) : nullptr;
}
std::vector<pf::Ref<pf::CloudAlbumAssetCollection>> KRXHalvernSharedZFAccessObject::assetsForAlbumID(
    const std::string& albumID) {
    auto model = _serverSideModel();
    return model ? model->assetCollectionsInAlbumWithGUID(albumID) : std::vector<pf::Ref<pf::CloudAlbumAssetCollection>>{};
}
pf::Ref<pf::CloudAlbumAssetCollection> KRXHalvernSharedZFAccessObject::latestAssetForAlbumID(const std::string& albumID) {
    auto model = _serverSideModel();
    if (!model) return nullptr;
    std::vector<std::string> guids = model->assetCollectionGUIDsInAlbumWithGUID(albumID);
    // The last GUID is taken as the latest, which relies on the model listing assets from oldest
    // to newest: [a, b, c] gives c. An album without assets gives null.
    return guids.empty() ? nullptr : model->assetCollectionWithGUID(guids.back());
}
void KRXHalvernSharedZFAccessObject::removeAssetForAssetID(const std::string& assetID) {
    if (auto model = _serverSideModel()) model->deleteAssetCollectionWithGUID(assetID);
}
bool KRXHalvernSharedZFAccessObject::isAssetUnviewedForAssetID(const std::string& assetID) {
    auto model = _serverSideModel();
    return model && model->isAssetCollectionWithGUIDMarkedAsUnviewed(assetID);
}
std::vector<pf::Ref<pf::CloudComment>> KRXHalvernSharedZFAccessObject::commentsForAssetID(const std::string& assetID) {
    // Comments are read off the asset collection, so an unknown asset and one without comments
    // both give an empty list.
    pf::Ref<pf::CloudAlbumAssetCollection> collection = assetForAssetID(assetID);
    return collection ? collection->comments : std::vector<pf::Ref<pf::CloudComment>>{};
}
std::string KRXHalvernSharedZFAccessObject::captionForAssetID(const std::string& assetID) {
    pf::Ref<pf::CloudAlbumAssetCollection> collection = assetForAssetID(assetID);
    return collection ? collection->caption : std::string();
}
void KRXHalvernSharedZFAccessObject::addCommentForAssetID(const pf::Ref<pf::CloudComment>& comment,
                                                          const std::string& assetID) {
    // The model takes a list, so the single comment is wrapped in one; a null comment is ignored
    // rather than sent.
    if (auto model = _serverSideModel(); model && comment) model->addCommentsToAssetCollectionWithGUID({comment}, assetID);
}
void KRXHalvernSharedZFAccessObject::removeCommentForCommentID(const std::string& commentID) {
    if (auto model = _serverSideModel()) model->deleteCommentWithGUID(commentID);
}
std::optional<pf::Date> KRXHalvernSharedZFAccessObject::lastViewedCommentDateForAssetID(const std::string& assetID) {
    auto model = _serverSideModel();
    return model ? model->lastViewedCommentDateForAssetCollectionWithGUID(assetID) : std::nullopt;
}
void KRXHalvernSharedZFAccessObject::setLastViewedCommentDateForAssetID(const pf::Date& date, const std::string& assetID) {
    // The model takes the asset ID first and the date second, the reverse of this method's order.
    if (auto model = _serverSideModel()) model->markCommentsForAssetCollectionWithGUIDAsViewedWithLastViewedDate(assetID, date);
}

// Video URLs.

pf::Ref<KRXHalvernMediaURLCacheRecord> KRXHalvernSharedZFAccessObject::cachedMediaURL(const std::string& key) {
    // A plain lookup that doesn't judge age: the record may have expired, and
    // resolveMediaURLForStreamAssetCompletionHandler checks that.
    auto found = _mediaURLCache.find(key);
    return found == _mediaURLCache.end() ? nullptr : found->second;
}

void KRXHalvernSharedZFAccessObject::cacheMediaURL(const std::string& key, pf::Ref<KRXHalvernMediaURLCacheRecord> record) {
    // Covers an answer that arrives after _tearDown, which must not refill the emptied cache.
    if (!_hasMediaURLCache) return;
    // The map and the order list must hold the same keys, each listed once, so a key is added to
    // the order just when it is new. Storing a known key again replaces the record but keeps its
    // place.
    if (!_mediaURLCache.count(key)) _mediaURLCacheOrder.push_back(key);
    _mediaURLCache[key] = std::move(record);
    // Drops the entries that were added first, not those used least. If a, b and c fill the cache,
    // adding d removes a, even if a was read a moment ago.
    while (_mediaURLCache.size() > kMediaURLCacheLimit) {
        _mediaURLCache.erase(_mediaURLCacheOrder.front());
        _mediaURLCacheOrder.pop_front();
    }
}

// Answers from the cache while the stored URL is still valid and otherwise asks the model. A
// cached or failed answer reaches the handler before this method returns, a fresh one later from a
// queued step, so callers must cope with both.
void KRXHalvernSharedZFAccessObject::resolveMediaURLForStreamAssetCompletionHandler(const pf::Ref<pf::CloudStreamAsset>& asset,
                                                                                  MediaURLHandler handler) {
    if (!asset) {
        if (handler) handler(std::nullopt, errorWithGXError(kNoAssetError));
        return;
    }
    // The media type is part of the key because one collection can have several video files, each
    // with its own URL; the GUID alone would mix them up.
    std::string key = pf::format("%@_%lu", asset->assetCollectionGUID(), uint64_t(asset->mediaAssetType()));
    if (pf::Ref<KRXHalvernMediaURLCacheRecord> record = cachedMediaURL(key);
        record && record->expiration() > pf::Clock::currentDate()) {
        if (handler) handler(record->url(), nullptr);
        return;
    }
    // Reached with an expired record or none. Removing the key from both the map and the order
    // list keeps them in step, and the renewed URL then joins the end of the order instead of
    // inheriting the old, soon-to-be-dropped place. For an unknown key both calls do nothing.
    _mediaURLCache.erase(key);
    std::erase(_mediaURLCacheOrder, key);
    pf::Ref<pf::CloudAlbumModel> model = _serverSideModel();
    if (!model) {
        if (handler) handler(std::nullopt, errorWithGXError(kNoAssetError));
        return;
    }
    pf::Ref<KRXHalvernSharedZFAccessObject> self(this);
    model->videoURLsForAssetCollectionWithGUIDForMediaAssetTypeCompletionBlock(
        asset->assetCollectionGUID(), asset->mediaAssetType(),
        [self, key, handler](pf::Ref<pf::Error> error, std::vector<std::string> urls, pf::Date expiry) {
            // The model's answer is moved onto this object's queue before the cache or the handler
            // is touched, so the cache isn't changed from whatever thread the model answers on.
            // The values are captured by copy because the step outlives the callback.
            self->_queueOperation([self, key, handler, error, urls, expiry] {
                std::optional<std::string> url;
                // The service may offer several URLs; the first is used and the rest are ignored.
                if (!urls.empty()) url = urls.front();
                // A URL that came with an error isn't cached, so the next request asks the service
                // again.
                if (!error && url) self->cacheMediaURL(key, pf::make<KRXHalvernMediaURLCacheRecord>(*url, expiry));
                if (handler) handler(url, error);
            });
        });
}

// Images.

pf::Ref<KRXHalvernSharedZFAsset> KRXHalvernSharedZFAccessObject::_imageTokenForStreamAsset(
    const pf::Ref<pf::CloudStreamAsset>& asset) {
    // The token is identified by the collection's GUID, the same ID callers use for assets here,
    // while the asset it carries is the particular rendition to fetch. Null in gives null out.
    if (!asset) return nullptr;
    auto token = pf::make<KRXHalvernSharedZFAsset>();
    token->setAsset(asset);
    token->setAssetID(asset->assetCollectionGUID());
    return token;
}

pf::Ref<KRXImage> KRXHalvernSharedZFAccessObject::_imageForAssetIDCanLoad(const std::string&, bool* canLoad) {
    // This class holds no images of its own, so there is nothing to return at once; the flag tells
    // the caller that a load can be tried.
    if (canLoad) *canLoad = true;
    return nullptr;
}

pf::Ref<KRXHalvernAsset> KRXHalvernSharedZFAccessObject::_imageTokenForAssetID(const std::string& assetID) {
    pf::Ref<pf::CloudAlbumAssetCollection> collection = assetForAssetID(assetID);
    if (!collection) return nullptr;
    // One rendition is chosen from the collection's files for the whole fetch. If the filter finds
    // none, the token is null as well, just as for an unknown asset.
    pf::Ref<pf::CloudStreamAsset> rendition = _filterAppositePhotoAssetFromAssets(collection->assets);
    return _imageTokenForStreamAsset(rendition);
}

// The model retrieves files album by album, so the tokens are grouped by their album first. Tokens
// from albums A, B and A lead to two requests: one for both files of A, then one for B. The
// results arrive one file at a time in modelDidFinishRetrievingAssetInAlbumError.
void KRXHalvernSharedZFAccessObject::_loadImageForImageTokens(const std::vector<pf::Ref<KRXHalvernAsset>>& tokens) {
    std::vector<pf::Ref<KRXHalvernAsset>> remaining = tokens;
    pf::Ref<pf::CloudAlbumModel> model = _serverSideModel();
    while (!remaining.empty()) {
        // A reference of its own rather than an alias into the list: the token is still needed
        // after its entry has been erased below.
        pf::Ref<KRXHalvernAsset> first = remaining.front();
        pf::Ref<pf::CloudAlbumAssetCollection> collection = assetForAssetID(first->assetID());
        std::string albumGUID = collection ? collection->albumGUID : "";
        // A token whose collection, album or model is gone can't be fetched. It leaves the list so
        // that the loop moves on, and its fetch is cancelled so that nobody waits for a file that
        // won't be requested.
        if (albumGUID.empty() || !model || !model->albumWithGUID(albumGUID)) {
            remaining.erase(remaining.begin());
            _cancelFetchForAccessObjectAssetID(this, first->assetID());
            continue;
        }
        std::vector<pf::Ref<pf::CloudStreamAsset>> batch;
        // Collecting and removing happen in one pass, so a token can't land in two batches. Tokens
        // of other albums, and those whose collection is no longer found, stay for a later round,
        // where the latter are cancelled.
        std::erase_if(remaining, [&](const pf::Ref<KRXHalvernAsset>& token) {
            pf::Ref<pf::CloudAlbumAssetCollection> other = assetForAssetID(token->assetID());
            if (!other || other->albumGUID != albumGUID) return false;
            if (pf::Ref<pf::CloudStreamAsset> asset = token->asset()) batch.push_back(asset);
            return true;
        });
        model->retrieveAssetsInAlbumWithGUID(batch, albumGUID);
    }
}

void KRXHalvernSharedZFAccessObject::_didFinishRetrievingAssetInAlbumImageDataError(
    const pf::Ref<pf::CloudStreamAsset>& asset, std::optional<pf::Bytes> data) {
    // The token is rebuilt from the retrieved file so that the base class can match it to the
    // waiting fetch by asset ID.
    _postProcessFetchForAccessObjectImageTokenWithHandler(this, _imageTokenForStreamAsset(asset), [&](bool* flag) {
        // The image is decoded while the flag is set, and the flag is cleared afterwards, so a
        // further call with the same flag gives no image. Missing data leads to a null image,
        // which is how a failed download or read ends up here.
        if (!*flag) return pf::Ref<KRXImage>();
        pf::Ref<KRXImage> image = data ? KRXImage::initWithData(*data) : nullptr;
        *flag = false;
        return image;
    });
}

// The model's reports.

void KRXHalvernSharedZFAccessObject::callDelegate(std::function<void(KRXHalvernSharedZFAccessObjectDelegate*)> call) {
    // The delegate is looked up when the step runs, not when it is queued, so one that was cleared
    // or destroyed in between isn't called. The strong reference then keeps it alive for the
    // length of the call.
    pf::Ref<KRXHalvernSharedZFAccessObject> self(this);
    _queueOperation([self, call] {
        if (auto delegate = self->_delegate.strongRef()) call(delegate.get());
    });
}

bool KRXHalvernSharedZFAccessObject::accessControlsIncludeAccount(
    const std::vector<pf::Ref<pf::CloudAccessControl>>& controls) const {
    // An empty own ID matches nothing; otherwise controls without a person would pass for the
    // user's own.
    std::string me = personID();
    for (const auto& control : controls)
        if (control && !me.empty() && control->personID == me) return true;
    return false;
}

void KRXHalvernSharedZFAccessObject::modelDidFindNewAlbums(pf::CloudAlbumModel*,
                                                           const std::vector<pf::Ref<pf::CloudAlbum>>& albums) {
    _KRXLog(5, kHalvernLog, "didFindNewAlbums");
    bool viewable = false;
    // One viewable album is enough: new albums in states 1 and 2 give true, while a lone
    // invitation gives false and is still reported.
    for (const auto& album : albums) viewable |= isViewable(album.get());
    pf::Ref<KRXHalvernSharedZFAccessObject> self(this);
    if (auto delegate = _delegate.strongRef()) delegate->sharedZFAccessObjectAlbumsDidAddByAlsoAddingViewableAlbums(this, viewable);
}

void KRXHalvernSharedZFAccessObject::modelDidFindDeletedAlbums(pf::CloudAlbumModel*,
                                                               const std::vector<pf::Ref<pf::CloudAlbum>>& albums) {
    _KRXLog(5, kHalvernLog, "didFindDeletedAlbums");
    bool viewable = false;
    std::vector<std::string> guids;
    for (const auto& album : albums) {
        viewable |= isViewable(album.get());
        // The GUIDs are collected now because the step runs later, when the deleted albums may no
        // longer be found in the model.
        guids.push_back(album->GUID);
    }
    pf::Ref<KRXHalvernSharedZFAccessObject> self(this);
    callDelegate([self, guids, viewable](auto* d) {
        d->sharedZFAccessObjectAlbumsDidRemoveForAlbumIDsByAlsoRemovingViewableAlbums(self.get(), guids, viewable);
    });
}

void KRXHalvernSharedZFAccessObject::modelDidFindAlbumMetadataChange(pf::CloudAlbumModel*, const pf::Ref<pf::CloudAlbum>& album) {
    // Changes to invitations and to albums the user has left aren't passed on. The ID is copied
    // out so that the queued step doesn't depend on the album.
    if (!isViewable(album.get())) return;
    _KRXLog(5, kHalvernLog, "didFindAlbumMetadataChange");
    pf::Ref<KRXHalvernSharedZFAccessObject> self(this);
    std::string guid = album->GUID;
    callDelegate([self, guid](auto* d) { d->sharedZFAccessObjectAlbumMetadataDidChangeForAlbumID(self.get(), guid); });
}

void KRXHalvernSharedZFAccessObject::modelDidFindNewAccessControlsForAlbum(
    pf::CloudAlbumModel*, const std::vector<pf::Ref<pf::CloudAccessControl>>& controls, const pf::Ref<pf::CloudAlbum>& album) {
    std::string guid = album ? album->GUID : "";
    _KRXLog(5, kHalvernLog, "didFindNewAccessControls albumID: %@", guid);
    // Whether the user is among the new subscribers is settled here, before queueing, and travels
    // as a flag. The album isn't tested for being viewable, so this is reported for invitations
    // too, and a missing album gives an empty ID.
    bool mine = accessControlsIncludeAccount(controls);
    pf::Ref<KRXHalvernSharedZFAccessObject> self(this);
    callDelegate([self, guid, mine](auto* d) {
        d->sharedZFAccessObjectSubsribersDidChangeForAlbumIDSubscriptionStatusDidChange(self.get(), guid, mine);
    });
}

void KRXHalvernSharedZFAccessObject::modelDidFindDeletedAccessControlsForAlbum(
    pf::CloudAlbumModel*, const std::vector<pf::Ref<pf::CloudAccessControl>>& controls, const pf::Ref<pf::CloudAlbum>& album) {
    std::string guid = album ? album->GUID : "";
    _KRXLog(5, kHalvernLog, "didFindDeletedAccessControls albumID: %@", guid);
    bool mine = accessControlsIncludeAccount(controls);
    pf::Ref<KRXHalvernSharedZFAccessObject> self(this);
    // The same delegate call as for added controls: the delegate learns that the subscribers
    // changed, not in which direction, and has to query them again.
    callDelegate([self, guid, mine](auto* d) {
        d->sharedZFAccessObjectSubsribersDidChangeForAlbumIDSubscriptionStatusDidChange(self.get(), guid, mine);
    });
}

void KRXHalvernSharedZFAccessObject::modelDidFindAccessControlChangeForAlbum(pf::CloudAlbumModel*,
                                                                            const pf::Ref<pf::CloudAccessControl>& control,
                                                                            const pf::Ref<pf::CloudAlbum>& album) {
    // Unlike the two list reports above, a change to a single control is passed on for viewable
    // albums alone.
    if (!isViewable(album.get())) return;
    std::string guid = album->GUID;
    _KRXLog(5, kHalvernLog, "didFindAccessControlChange albumID: %@", guid);
    pf::Ref<KRXHalvernSharedZFAccessObject> self(this);
    pf::Ref<pf::CloudAccessControl> changed = control;
    callDelegate([self, guid, changed](auto* d) {
        // Whose control changed is judged when the step runs, against the account then.
        bool mine = self->accessControlsIncludeAccount({changed});
        d->sharedZFAccessObjectSubsribersDidChangeForAlbumIDSubscriptionStatusDidChange(self.get(), guid, mine);
    });
}

void KRXHalvernSharedZFAccessObject::modelDidMarkAlbumAsHavingUnreadContent(pf::CloudAlbumModel*,
                                                                            const pf::Ref<pf::CloudAlbum>& album, bool) {
    if (!isViewable(album.get())) return;
    std::string guid = album->GUID;
    _KRXLog(5, kHalvernLog, "didMarkAlbumAsHavingUnreadContent albumID: %@", guid);
    pf::Ref<KRXHalvernSharedZFAccessObject> self(this);
    // The new state isn't part of the call. The delegate is told that it changed and can ask
    // isAlbumUnviewedForAlbumID.
    callDelegate([self, guid](auto* d) { d->sharedZFAccessObjectIsAlbumUnviewedDidChangeForAlbumID(self.get(), guid); });
}

void KRXHalvernSharedZFAccessObject::modelDidFindNewAssetCollectionsForAlbum(
    pf::CloudAlbumModel*, const std::vector<pf::Ref<pf::CloudAlbumAssetCollection>>&, const pf::Ref<pf::CloudAlbum>& album) {
    if (!isViewable(album.get())) return;
    std::string guid = album->GUID;
    _KRXLog(5, kHalvernLog, "didFindNewAssetCollections albumID: %@", guid);
    pf::Ref<KRXHalvernSharedZFAccessObject> self(this);
    // Only the album's ID is passed on, so the delegate has to fetch the assets again to learn
    // which ones are new.
    callDelegate([self, guid](auto* d) { d->sharedZFAccessObjectAssetsDidAddForAlbumID(self.get(), guid); });
}

void KRXHalvernSharedZFAccessObject::modelDidFindDeletedAssetCollectionsForAlbum(
    pf::CloudAlbumModel*, const std::vector<pf::Ref<pf::CloudAlbumAssetCollection>>& collections,
    const pf::Ref<pf::CloudAlbum>& album) {
    if (!isViewable(album.get())) return;
    std::string guid = album->GUID;
    _KRXLog(5, kHalvernLog, "didFindDeletedAssetCollections albumID: %@", guid);
    std::vector<std::string> assetIDs;
    // Removed assets are named one by one, since the delegate can't look them up in the model once
    // they are gone.
    for (const auto& collection : collections) assetIDs.push_back(collection->GUID);
    pf::Ref<KRXHalvernSharedZFAccessObject> self(this);
    callDelegate([self, guid, assetIDs](auto* d) {
        d->sharedZFAccessObjectAssetsDidRemoveForAssetIDsAlbumID(self.get(), assetIDs, guid);
    });
}

void KRXHalvernSharedZFAccessObject::modelDidMarkAssetCollectionAsHavingUnreadComments(
    pf::CloudAlbumModel*, const pf::Ref<pf::CloudAlbumAssetCollection>& collection, const pf::Ref<pf::CloudAlbum>& album, bool) {
    // Both the album and the collection supply an ID below, so both have to be there.
    if (!isViewable(album.get()) || !collection) return;
    std::string guid = album->GUID, assetID = collection->GUID;
    _KRXLog(5, kHalvernLog, "didMarkAssetCollectionAsHavingUnreadComments assetID: %@ albumID: %@", assetID, guid);
    pf::Ref<KRXHalvernSharedZFAccessObject> self(this);
    callDelegate([self, guid, assetID](auto* d) {
        d->sharedZFAccessObjectIsAssetUnviewedDidChangeForAssetIDAlbumID(self.get(), assetID, guid);
    });
}

namespace {

// Tells the comment reports below whether the like state may have changed too; null entries are
// skipped, and an empty list gives false.
bool someLike(const std::vector<pf::Ref<pf::CloudComment>>& comments) {
    for (const auto& comment : comments)
        if (comment && comment->isLike) return true;
    return false;
}

}  // namespace

void KRXHalvernSharedZFAccessObject::modelDidFindDeletedCommentsForAssetCollection(
    pf::CloudAlbumModel*, const std::vector<pf::Ref<pf::CloudComment>>& comments,
    const pf::Ref<pf::CloudAlbumAssetCollection>& collection, const pf::Ref<pf::CloudAlbum>& album) {
    if (!isViewable(album.get()) || !collection) return;
    std::string guid = album->GUID, assetID = collection->GUID;
    _KRXLog(5, kHalvernLog, "didFindDeletedComments assetID: %@ albumID: %@", assetID, guid);
    // Judged from the deleted comments themselves: removing one text comment and one like gives
    // true, removing two text comments gives false.
    bool like = someLike(comments);
    pf::Ref<KRXHalvernSharedZFAccessObject> self(this);
    callDelegate([self, guid, assetID, like](auto* d) {
        d->sharedZFAccessObjectCommentsDidChangeForAssetIDAlbumIDLikeStatusDidChange(self.get(), assetID, guid, like);
    });
}

void KRXHalvernSharedZFAccessObject::modelDidFindNewCommentsForAssetCollection(
    pf::CloudAlbumModel*, const std::vector<pf::Ref<pf::CloudComment>>& comments,
    const pf::Ref<pf::CloudAlbumAssetCollection>& collection, const pf::Ref<pf::CloudAlbum>& album) {
    if (!isViewable(album.get()) || !collection) return;
    std::string guid = album->GUID, assetID = collection->GUID;
    _KRXLog(5, kHalvernLog, "didFindNewComments assetID: %@ albumID: %@", assetID, guid);
    // New and deleted comments end in the same delegate call, so the receiver reloads the comments
    // instead of applying a difference.
    bool like = someLike(comments);
    pf::Ref<KRXHalvernSharedZFAccessObject> self(this);
    callDelegate([self, guid, assetID, like](auto* d) {
        d->sharedZFAccessObjectCommentsDidChangeForAssetIDAlbumIDLikeStatusDidChange(self.get(), assetID, guid, like);
    });
}

void KRXHalvernSharedZFAccessObject::modelDidFindCommentChangeForAssetCollection(
    pf::CloudAlbumModel*, const pf::Ref<pf::CloudComment>& comment, const pf::Ref<pf::CloudAlbumAssetCollection>& collection,
    const pf::Ref<pf::CloudAlbum>& album) {
    if (!isViewable(album.get()) || !collection) return;
    std::string guid = album->GUID, assetID = collection->GUID;
    _KRXLog(5, kHalvernLog, "didFindCommentChange assetID: %@ albumID: %@", assetID, guid);
    // A missing comment counts as no like, but the change is still reported for the asset.
    bool like = comment && comment->isLike;
    pf::Ref<KRXHalvernSharedZFAccessObject> self(this);
    callDelegate([self, guid, assetID, like](auto* d) {
        d->sharedZFAccessObjectCommentsDidChangeForAssetIDAlbumIDLikeStatusDidChange(self.get(), assetID, guid, like);
    });
}

void KRXHalvernSharedZFAccessObject::modelDidFinishAcceptingInvitationForAlbumError(pf::CloudAlbumModel*,
                                                                                    const std::string& albumGUID,
                                                                                    const pf::Ref<pf::Error>& error) {
    _KRXLog(5, kHalvernLog, "didFinishAcceptingInvitation albumID: %@ error: %@", albumGUID, error);
    pf::Ref<KRXHalvernSharedZFAccessObject> self(this);
    pf::Ref<pf::Error> failure = error;
    // The handler is taken on the queue, not on the thread that reports. A null error is passed on
    // as it is and means the invitation was accepted.
    _queueOperation([self, failure] {
        if (!self->_completionHandler) return;
        // The slot is emptied before the call, so a handler that accepts another invitation can
        // store its successor without having it wiped. The explicit null is needed because a
        // moved-from std::function isn't guaranteed to be empty. Each handler is thus called once.
        InvitationHandler handler = std::move(self->_completionHandler);
        self->_completionHandler = nullptr;
        handler(failure);
    });
}

void KRXHalvernSharedZFAccessObject::modelDidFinishRetrievingAssetInAlbumError(pf::CloudAlbumModel*,
                                                                              const pf::Ref<pf::CloudStreamAsset>& asset,
                                                                              const pf::Ref<pf::CloudAlbum>&,
                                                                              const pf::Ref<pf::Error>& error) {
    // Stays empty after an error, a failed read or a missing asset. The step at the end is queued
    // in each of these cases, so the failure also reaches the image code.
    std::optional<pf::Bytes> data;
    std::string assetID = asset ? asset->assetCollectionGUID() : "";
    if (error) {
        _KRXLog(3, kHalvernLog, "Couldn't retrieve image for asset %@: %@", assetID, error);
    } else if (asset) {
        pf::Ref<pf::Error> readError;
        // The whole file is read here, before queueing, so the queue isn't held up by disk access
        // and the step gets the bytes rather than a path.
        data = pf::readFile(asset->path(), &readError);
        if (!data) _KRXLog(3, kHalvernLog, "Couldn't read image file data into memory for asset %@: %@", assetID, readError);
    }
    pf::Ref<KRXHalvernSharedZFAccessObject> self(this);
    pf::Ref<pf::CloudStreamAsset> retrieved = asset;
    _queueOperation([self, retrieved, data] { self->_didFinishRetrievingAssetInAlbumImageDataError(retrieved, data); });
}
