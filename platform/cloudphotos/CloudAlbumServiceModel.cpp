/*
 * Keeps one person's shared albums in memory and talks to the sharing service about them. Getters
 * answer from the held state under a mutex, while requests are prepared on a serial queue that is
 * also handed to the loader for the answers. A refresh turns the service's answer into a whole new
 * state, swaps it in and tells the observers what differs from the one before. Actions such as
 * deleting or unsubscribing are only posted, so their effect on the held records shows with a
 * later refresh. Viewed marks are the exception: they change the held state at once and are then
 * posted.
 */
#include "platform/cloudphotos/CloudAlbumServiceModel.h"

#include "platform/base/Digest.h"
#include "platform/base/Error.h"
#include "platform/cloudphotos/CloudAlbumModelObserver.h"
#include "platform/cloudphotos/CloudAlbumObjects.h"
#include "platform/cloudphotos/CloudAlbumPlatform.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/cloudphotos/CloudStreamDaemon.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"

#include <algorithm>

namespace pf {

namespace {

// Linear search that returns the first record with this GUID, or null when there is none. It takes
// no lock, so a caller passing a list out of the shared state must already hold the mutex.
template <typename T> Ref<T> findByGUID(const std::vector<Ref<T>>& list, const std::string& guid) {
    for (const auto& item : list)
        if (item->GUID == guid) return item;
    return nullptr;
}

// One-way difference by GUID alone, in the order of the first list. With A, B, C against B, D it
// gives A, C; with the arguments swapped it gives D. Callers use the two directions to tell
// additions from deletions, so the argument order decides which event is reported. Changed fields
// under an equal GUID go unnoticed here.
template <typename T>
std::vector<Ref<T>> missingFrom(const std::vector<Ref<T>>& list, const std::vector<Ref<T>>& other) {
    std::vector<Ref<T>> result;
    for (const auto& item : list)
        if (!findByGUID(other, item->GUID)) result.push_back(item);
    return result;
}

// Folds transport and HTTP failures into one error, null meaning success. A transport error wins
// over the status. Only 200 counts as success, so a 204 is an error, and so is the status 0 that
// callers pass when there was no response.
Ref<Error> answerError(int status, const Ref<Error>& error) {
    if (error) return error;
    if (status == 200) return nullptr;
    return Error::withDescription(kCloudPhotoErrorDomain, status == 401 ? kCloudPhotoErrorUnauthorized : kCloudPhotoErrorHTTPStatus,
                                  "The sharing service answered " + std::to_string(status));
}

}  // namespace

// The state starts out empty and nothing is fetched here, so the getters find nothing until a
// refresh has been answered, and that first answer is reported as all new.
CloudAlbumServiceModel::CloudAlbumServiceModel(std::string personID)
    : _personID(std::move(personID)), _queue(DispatchQueue::serial("pf.cloudphotos.albums")) {}

// Defined here, where DispatchQueue is a complete type; the header only declares it. Queued blocks
// hold a strong reference to the model, so it can't run while one of them is pending.
CloudAlbumServiceModel::~CloudAlbumServiceModel() = default;

// Builds a complete state from one answer without touching the model, so it needs no lock. The
// lists keep the order of the answer.
CloudAlbumServiceModel::State CloudAlbumServiceModel::stateFromAnswer(const Value& answer) {
    State state;
    for (const Value& entry : answer["albums"].arrayValue()) {
        // The GUID is the key for comparing, looking up and flagging albums, so an entry without a
        // usable one is dropped rather than failing the whole answer.
        if (!entry["guid"].isString() || entry["guid"].stringValue().empty()) continue;
        auto album = make<CloudAlbum>();
        album->GUID = entry["guid"].stringValue();
        album->name = entry["name"].stringValue();
        album->relationshipState = int(entry["relationshipState"].intValue());
        album->hasMultipleContributors = entry["multipleContributors"].boolValue();
        album->invitationEmail = entry["invitationEmail"].stringValue();
        album->fullName = entry["fullName"].stringValue();
        // The unviewed flag goes into a set beside the records instead of onto the album. That
        // lets it be cleared locally while the album object, which callers may share, stays
        // unchanged.
        if (entry["unviewed"].boolValue()) state.unviewedAlbums.insert(album->GUID);
        state.albums.push_back(album);
    }
    for (const Value& entry : answer["invitations"].arrayValue()) {
        auto invitation = make<CloudAlbumInvitation>();
        invitation->GUID = entry["guid"].stringValue();
        invitation->albumGUID = entry["albumGUID"].stringValue();
        invitation->email = entry["email"].stringValue();
        invitation->fullName = entry["fullName"].stringValue();
        // Keyed by album GUID, not by the invitation's own. If the answer holds two invitations
        // for one album, the later entry replaces the earlier one.
        if (!invitation->GUID.empty()) state.invitations[invitation->albumGUID] = invitation;
    }
    for (const Value& entry : answer["accessControls"].arrayValue()) {
        auto control = make<CloudAccessControl>();
        control->GUID = entry["guid"].stringValue();
        control->albumGUID = entry["albumGUID"].stringValue();
        control->personID = entry["personID"].stringValue();
        control->state = int(entry["state"].intValue());
        control->fullName = entry["fullName"].stringValue();
        control->email = entry["email"].stringValue();
        if (!control->GUID.empty()) state.accessControls.push_back(control);
    }
    // Comments arrive as one flat list. They are grouped by collection GUID first, so that each
    // collection below can pick up its own group; this loop therefore has to run before the one
    // over the collections.
    std::map<std::string, std::vector<Ref<CloudComment>>> comments;
    for (const Value& entry : answer["comments"].arrayValue()) {
        auto comment = make<CloudComment>();
        comment->GUID = entry["guid"].stringValue();
        comment->assetCollectionGUID = entry["assetCollectionGUID"].stringValue();
        comment->text = entry["text"].stringValue();
        // A missing or unreadable timestamp leaves a default Date in the record, so hasTimestamp
        // has to be checked before the value is used.
        std::optional<Date> timestamp = Date::fromISO8601(entry["timestamp"].stringValue());
        comment->timestamp = timestamp.value_or(Date());
        comment->hasTimestamp = timestamp.has_value();
        comment->isLike = entry["isLike"].boolValue();
        comment->isCaption = entry["isCaption"].boolValue();
        comment->authorPersonID = entry["authorPersonID"].stringValue();
        comment->authorFullName = entry["authorFullName"].stringValue();
        if (!comment->GUID.empty()) comments[comment->assetCollectionGUID].push_back(comment);
    }
    for (const Value& entry : answer["assetCollections"].arrayValue()) {
        if (!entry["guid"].isString() || entry["guid"].stringValue().empty()) continue;
        auto collection = make<CloudAlbumAssetCollection>();
        collection->GUID = entry["guid"].stringValue();
        collection->albumGUID = entry["albumGUID"].stringValue();
        collection->caption = entry["caption"].stringValue();
        for (const Value& name : entry["contributors"].arrayValue()) collection->contributors.push_back(name.stringValue());
        // The two dates stay optional: text that can't be parsed gives nullopt, not a made-up
        // date.
        collection->dateCreated = Date::fromISO8601(entry["dateCreated"].stringValue());
        collection->batchGUID = entry["batchGUID"].stringValue();
        collection->batchDateCreated = Date::fromISO8601(entry["batchDateCreated"].stringValue());
        collection->contributorPersonID = entry["contributorPersonID"].stringValue();
        collection->contributorFullName = entry["contributorFullName"].stringValue();
        collection->isMine = entry["isMine"].boolValue();
        collection->mediaAssetType = int(entry["mediaAssetType"].intValue());
        collection->videoDuration = entry["videoDuration"].doubleValue();
        for (const Value& json : entry["assets"].arrayValue()) {
            Ref<CloudStreamAsset> asset = CloudStreamAsset::assetWithJSON(json, std::nullopt);
            // An asset that can't be built from its JSON is left out, and the collection is kept
            // with the others.
            if (!asset) continue;
            // The asset is told which collection and album it belongs to from the enclosing entry,
            // not from its own JSON.
            asset->setAssetCollectionGUID(collection->GUID);
            asset->setAlbumGUID(collection->albumGUID);
            collection->assets.push_back(asset);
        }
        // For a collection without comments the lookup inserts and returns an empty list. Comments
        // whose collection isn't in the answer are never picked up and vanish with the local map.
        collection->comments = comments[collection->GUID];
        if (entry["unviewed"].boolValue()) state.unviewedCollections.insert(collection->GUID);
        state.collections.push_back(collection);
    }
    return state;
}

// Turns the weak references into strong ones under the lock and leaves out observers that are
// gone. Callers invoke the result after the lock is released, since an observer may well ask the
// model something and the mutex is not recursive.
std::vector<IRef<CloudAlbumModelObserver>> CloudAlbumServiceModel::observers() const {
    std::lock_guard lock(_mutex);
    std::vector<IRef<CloudAlbumModelObserver>> result;
    for (const auto& [key, weak] : _observers)
        if (auto observer = weak.strongRef()) result.push_back(observer);
    return result;
}

// Replaces the state and reports the differences in a fixed order: new albums, deleted albums,
// then, for each album still listed, its metadata, unread flag, access controls, collections and
// comments. An observer thus hears of an album before it hears of the album's contents.
void CloudAlbumServiceModel::apply(State next) {
    State previous;
    {
        // The swap happens before any report, so an observer that queries the model from its
        // callback sees the new state. The old one is copied out in the same locked step, so a
        // viewed mark set from another thread falls either before or after the swap as a whole.
        std::lock_guard lock(_mutex);
        previous = _state;
        _state = next;
    }
    // One snapshot serves the whole pass. Its strong references keep the observers alive until the
    // end, and one that is added or removed during a callback changes the recipients only from the
    // next pass on.
    auto listeners = observers();
    auto report = [&](const std::function<void(CloudAlbumModelObserver*)>& call) {
        for (const auto& observer : listeners) call(observer.get());
    };
    auto added = missingFrom(next.albums, previous.albums);
    if (!added.empty()) report([&](auto* o) { o->modelDidFindNewAlbums(this, added); });
    // Deleted albums get this single event. The loop below covers only albums in the new state, so
    // their collections and access controls are not reported one by one.
    auto removed = missingFrom(previous.albums, next.albums);
    if (!removed.empty()) report([&](auto* o) { o->modelDidFindDeletedAlbums(this, removed); });
    for (const auto& album : next.albums) {
        Ref<CloudAlbum> old = findByGUID(previous.albums, album->GUID);
        // Only the name and the relationship state count as metadata here. An invitation going
        // from state 1 to 2 once accepted raises the event; a change in another field of the album
        // does not.
        if (old && (old->name != album->name || old->relationshipState != album->relationshipState))
            report([&](auto* o) { o->modelDidFindAlbumMetadataChange(this, album); });
        bool wasUnviewed = previous.unviewedAlbums.count(album->GUID) > 0;
        bool unviewed = next.unviewedAlbums.count(album->GUID) > 0;
        // Compared against the held set, which local viewed marks also alter. If the album was
        // marked viewed here and the service still calls it unviewed, the flag goes from false to
        // true and is reported again. A new album gets no such event.
        if (old && wasUnviewed != unviewed)
            report([&](auto* o) { o->modelDidMarkAlbumAsHavingUnreadContent(this, album, unviewed); });

        // Narrows a state's controls to this album. For an album that has just appeared the old
        // list is empty, so all its controls are reported as new right after the album itself.
        auto controlsOf = [&](const State& state) {
            std::vector<Ref<CloudAccessControl>> controls;
            for (const auto& control : state.accessControls)
                if (control->albumGUID == album->GUID) controls.push_back(control);
            return controls;
        };
        auto nowControls = controlsOf(next), oldControls = controlsOf(previous);
        auto newControls = missingFrom(nowControls, oldControls);
        if (!newControls.empty()) report([&](auto* o) { o->modelDidFindNewAccessControlsForAlbum(this, newControls, album); });
        auto goneControls = missingFrom(oldControls, nowControls);
        if (!goneControls.empty())
            report([&](auto* o) { o->modelDidFindDeletedAccessControlsForAlbum(this, goneControls, album); });
        // Controls present on both sides are compared by state alone; a different name or email
        // raises nothing.
        for (const auto& control : nowControls)
            if (auto before = findByGUID(oldControls, control->GUID); before && before->state != control->state)
                report([&](auto* o) { o->modelDidFindAccessControlChangeForAlbum(this, control, album); });

        auto collectionsOf = [&](const State& state) {
            std::vector<Ref<CloudAlbumAssetCollection>> collections;
            for (const auto& collection : state.collections)
                if (collection->albumGUID == album->GUID) collections.push_back(collection);
            return collections;
        };
        // As with the controls, an album that is new in this answer has no old collections, so
        // everything in it counts as new.
        auto nowCollections = collectionsOf(next), oldCollections = collectionsOf(previous);
        auto newCollections = missingFrom(nowCollections, oldCollections);
        if (!newCollections.empty())
            report([&](auto* o) { o->modelDidFindNewAssetCollectionsForAlbum(this, newCollections, album); });
        auto goneCollections = missingFrom(oldCollections, nowCollections);
        if (!goneCollections.empty())
            report([&](auto* o) { o->modelDidFindDeletedAssetCollectionsForAlbum(this, goneCollections, album); });
        for (const auto& collection : nowCollections) {
            Ref<CloudAlbumAssetCollection> before = findByGUID(oldCollections, collection->GUID);
            // A new collection was reported above with its comments already inside it, so comment
            // and unread events are raised only for collections that were in this album before.
            if (!before) continue;
            bool wasUnread = previous.unviewedCollections.count(collection->GUID) > 0;
            bool unread = next.unviewedCollections.count(collection->GUID) > 0;
            if (wasUnread != unread)
                report([&](auto* o) { o->modelDidMarkAssetCollectionAsHavingUnreadComments(this, collection, album, unread); });
            auto newComments = missingFrom(collection->comments, before->comments);
            if (!newComments.empty())
                report([&](auto* o) { o->modelDidFindNewCommentsForAssetCollection(this, newComments, collection, album); });
            auto goneComments = missingFrom(before->comments, collection->comments);
            if (!goneComments.empty())
                report([&](auto* o) { o->modelDidFindDeletedCommentsForAssetCollection(this, goneComments, collection, album); });
            // An edited comment keeps its GUID and is therefore in neither difference list;
            // comparing the text is what finds it.
            for (const auto& comment : collection->comments)
                if (auto old = findByGUID(before->comments, comment->GUID); old && old->text != comment->text)
                    report([&](auto* o) { o->modelDidFindCommentChangeForAssetCollection(this, comment, collection, album); });
        }
    }
}

// Posts one action and hands the outcome to the optional callback. Everything happens in a queued
// block, so the caller returns at once and actions are prepared in the order they were sent. The
// strong self reference keeps the model alive until the block has run; a callback that needs the
// model later must capture its own.
void CloudAlbumServiceModel::sendAction(const std::string& action, Value body,
                                        std::function<void(int, const Bytes&, Ref<Error>)> done) {
    Ref<CloudAlbumServiceModel> self(this);
    _queue->async([self, action, body, done]() mutable {
        // The platform and the sharing URL are asked for anew with each action, so nothing about
        // them is cached in the model.
        IRef<CloudAlbumPlatform> box = CloudAlbumSharingDaemon::platform();
        std::optional<std::string> base = box ? box->baseSharingURLForPersonID(self->_personID) : std::nullopt;
        std::optional<URLRequest> request =
            base ? CloudStreamDaemon::authorizedRequest(*base + "/" + action, self->_personID) : std::nullopt;
        // Reached when there is no platform, no sharing URL, or no authorized request for it. The
        // callback still runs, with status 0 and an error, so whoever waits for an outcome gets
        // one.
        if (!request) {
            if (done) done(0, {}, Error::withDescription(kCloudPhotoErrorDomain, kCloudPhotoErrorRefusedURL, "No usable sharing URL."));
            return;
        }
        // Added here for all actions, so callers supply only their own fields. This write is why
        // the block is mutable: it changes the block's copy of the body.
        body.setObjectForKey(self->_personID, "personID");
        std::optional<std::string> text = JSONStringWithObject(body);
        request->setHTTPMethod("POST");
        request->setValueForHTTPHeaderField("application/json", "Content-Type");
        request->setHTTPBody(text ? Bytes(text->begin(), text->end()) : Bytes());
        URLLoader::sharedLoader()->loadRequest(
            *request,
            [done](Bytes data, Ref<HTTPURLResponse> response, Ref<Error> error) {
                // Status 0 stands for no response, which answerError treats as a failure even when
                // no error object came with it.
                if (done) done(response ? response->statusCode() : 0, data, error);
            },
            self->_queue);
    });
}

// Without a reset, the answer is compared with the held state and only differences are reported.
// With one, the state is emptied before the request is queued, so getters find nothing until the
// answer is applied, and everything in it is then reported as new. The last viewed comment dates
// and the observers survive a reset.
void CloudAlbumServiceModel::refreshWithReset(bool reset) {
    Ref<CloudAlbumServiceModel> self(this);
    if (reset) {
        std::lock_guard lock(_mutex);
        _state = State();
    }
    sendAction("changes", Value::dictionary(), [self](int status, const Bytes& body, Ref<Error> error) {
        // After a failure, or an answer that isn't a JSON dictionary, the held state stays as it
        // is and no observer is called.
        if (answerError(status, error)) return;
        std::optional<Value> answer = JSONObjectWithData(body);
        if (answer && answer->isDictionary()) self->apply(stateFromAnswer(*answer));
    });
}

std::vector<std::string> CloudAlbumServiceModel::albumGUIDs() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> guids;
    for (const auto& album : _state.albums) guids.push_back(album->GUID);
    return guids;
}

// Returns a copy of the list that shares the album objects. A later refresh builds new objects
// instead of changing these, so a caller can go on reading them without the lock.
std::vector<Ref<CloudAlbum>> CloudAlbumServiceModel::albums() const {
    std::lock_guard lock(_mutex);
    return _state.albums;
}

Ref<CloudAlbum> CloudAlbumServiceModel::albumWithGUID(const std::string& guid) const {
    std::lock_guard lock(_mutex);
    return findByGUID(_state.albums, guid);
}

// The album stays in the held state for now. It goes, and observers hear of it, when a refresh
// brings an answer that no longer lists it.
void CloudAlbumServiceModel::deleteAlbumWithGUID(const std::string& guid) {
    sendAction("deleteAlbum", Value::dictionary({{"guid", guid}}));
}

// Takes the album's GUID, whereas accepting and rejecting take the invitation's own. Null when the
// album has no invitation.
Ref<CloudAlbumInvitation> CloudAlbumServiceModel::invitationForAlbumWithGUID(const std::string& guid) const {
    std::lock_guard lock(_mutex);
    auto found = _state.invitations.find(guid);
    return found == _state.invitations.end() ? nullptr : found->second;
}

std::vector<Ref<CloudAccessControl>> CloudAlbumServiceModel::accessControlsForAlbumWithGUID(const std::string& guid) const {
    std::lock_guard lock(_mutex);
    std::vector<Ref<CloudAccessControl>> controls;
    for (const auto& control : _state.accessControls)
        if (control->albumGUID == guid) controls.push_back(control);
    return controls;
}

bool CloudAlbumServiceModel::isAlbumWithGUIDMarkedAsUnviewed(const std::string& guid) const {
    std::lock_guard lock(_mutex);
    return _state.unviewedAlbums.count(guid) > 0;
}

// Clears the flag before posting, so the getter answers false at once without waiting for the
// service. As the held state already agrees, a refresh that also says viewed raises no event.
void CloudAlbumServiceModel::markAlbumGUIDAsViewed(const std::string& guid) {
    {
        std::lock_guard lock(_mutex);
        _state.unviewedAlbums.erase(guid);
    }
    sendAction("markAlbumViewed", Value::dictionary({{"guid", guid}}));
}

void CloudAlbumServiceModel::acceptInvitationWithGUID(const std::string& guid) {
    std::string albumGUID;
    {
        std::lock_guard lock(_mutex);
        // Observers are told the album GUID but the caller gives the invitation's, so the map is
        // searched by value. This happens before sending because a refresh may have replaced the
        // invitations by the time the answer comes. For an unknown invitation the album GUID stays
        // empty and the action is still posted.
        for (const auto& [album, invitation] : _state.invitations)
            if (invitation->GUID == guid) albumGUID = album;
    }
    Ref<CloudAlbumServiceModel> self(this);
    sendAction("acceptInvitation", Value::dictionary({{"guid", guid}}),
               [self, albumGUID](int status, const Bytes&, Ref<Error> error) {
                   // Success and failure go through the same callback, a null error meaning
                   // accepted. The album's new relationship state is not set here; it comes with a
                   // refresh.
                   Ref<Error> failure = answerError(status, error);
                   for (const auto& observer : self->observers())
                       observer->modelDidFinishAcceptingInvitationForAlbumError(self.get(), albumGUID, failure);
               });
}

void CloudAlbumServiceModel::rejectInvitationWithGUID(const std::string& guid) {
    sendAction("rejectInvitation", Value::dictionary({{"guid", guid}}));
}

void CloudAlbumServiceModel::unsubscribeFromAlbumWithGUID(const std::string& guid) {
    sendAction("unsubscribe", Value::dictionary({{"guid", guid}}));
}

// Takes no lock of its own because the method it calls does; locking here as well would deadlock
// on the non-recursive mutex.
std::vector<std::string> CloudAlbumServiceModel::assetCollectionGUIDsInAlbumWithGUID(const std::string& guid) const {
    std::vector<std::string> guids;
    for (const auto& collection : assetCollectionsInAlbumWithGUID(guid)) guids.push_back(collection->GUID);
    return guids;
}

Ref<CloudAlbumAssetCollection> CloudAlbumServiceModel::assetCollectionWithGUID(const std::string& guid) const {
    std::lock_guard lock(_mutex);
    return findByGUID(_state.collections, guid);
}

std::vector<Ref<CloudAlbumAssetCollection>> CloudAlbumServiceModel::assetCollectionsInAlbumWithGUID(
    const std::string& guid) const {
    std::lock_guard lock(_mutex);
    std::vector<Ref<CloudAlbumAssetCollection>> collections;
    for (const auto& collection : _state.collections)
        if (collection->albumGUID == guid) collections.push_back(collection);
    return collections;
}

void CloudAlbumServiceModel::deleteAssetCollectionWithGUID(const std::string& guid) {
    sendAction("deleteAssetCollection", Value::dictionary({{"guid", guid}}));
}

bool CloudAlbumServiceModel::isAssetCollectionWithGUIDMarkedAsUnviewed(const std::string& guid) const {
    std::lock_guard lock(_mutex);
    return _state.unviewedCollections.count(guid) > 0;
}

// Sends only the text, the kind flags and the author fields; GUID and timestamp are left out. The
// comments are not added to the held collection, so they appear there once a refresh returns them.
void CloudAlbumServiceModel::addCommentsToAssetCollectionWithGUID(const std::vector<Ref<CloudComment>>& comments,
                                                                  const std::string& guid) {
    Value list = Value::array();
    for (const auto& comment : comments)
        list.append(Value::dictionary({{"text", comment->text}, {"isLike", comment->isLike}, {"isCaption", comment->isCaption},
                                       {"authorPersonID", comment->authorPersonID},
                                       {"authorFirstName", comment->authorFirstName},
                                       {"authorLastName", comment->authorLastName}}));
    sendAction("addComments", Value::dictionary({{"guid", guid}, {"comments", list}}));
}

void CloudAlbumServiceModel::deleteCommentWithGUID(const std::string& guid) {
    sendAction("deleteComment", Value::dictionary({{"guid", guid}}));
}

// Known only for collections marked through this model object: the date is not read from the
// service's answers, so nullopt means not marked here yet.
std::optional<Date> CloudAlbumServiceModel::lastViewedCommentDateForAssetCollectionWithGUID(const std::string& guid) const {
    std::lock_guard lock(_mutex);
    auto found = _lastViewedCommentDates.find(guid);
    if (found == _lastViewedCommentDates.end()) return std::nullopt;
    return found->second;
}

// Stores the date and clears the unread flag in one locked step, so no reader sees one without the
// other, then posts the date as seconds since 1970.
void CloudAlbumServiceModel::markCommentsForAssetCollectionWithGUIDAsViewedWithLastViewedDate(const std::string& guid,
                                                                                             const Date& date) {
    {
        std::lock_guard lock(_mutex);
        _lastViewedCommentDates[guid] = date;
        _state.unviewedCollections.erase(guid);
    }
    sendAction("markCommentsViewed", Value::dictionary({{"guid", guid}, {"date", date.timeIntervalSince1970()}}));
}

// Downloads each asset into the album folder and gives observers one result per asset, successful
// or not. The album is looked up once, before the loads start, so the reports name the same object
// even if a refresh replaces it meanwhile; it is null for an unknown GUID.
void CloudAlbumServiceModel::retrieveAssetsInAlbumWithGUID(const std::vector<Ref<CloudStreamAsset>>& assets,
                                                           const std::string& albumGUID) {
    Ref<CloudAlbumServiceModel> self(this);
    _queue->async([self, assets, albumGUID] {
        IRef<CloudAlbumPlatform> box = CloudAlbumSharingDaemon::platform();
        std::optional<std::string> base = box ? box->baseSharingURLForPersonID(self->_personID) : std::nullopt;
        Ref<CloudAlbum> album = self->albumWithGUID(albumGUID);
        for (const auto& asset : assets) {
            auto finish = [self, asset, album](int status, const Bytes& body, Ref<Error> error) {
                Ref<Error> failure = answerError(status, error);
                // The path is set on a copy, so the object the caller passed in is not changed. On
                // failure observers get the copy without a newly set path.
                Ref<CloudStreamAsset> delivered = asset->copy();
                if (!failure) {
                    IRef<CloudAlbumPlatform> box = CloudAlbumSharingDaemon::platform();
                    std::string folder = box ? box->pathAlbumSharingDir() : std::string();
                    Ref<Error> fileError;
                    // The file is named after the asset's hash in hex, so assets with equal hashes
                    // share one path.
                    std::string path = folder.empty() ? "" : childPath(folder, hexString(asset->fileHash()), &fileError);
                    // The order matters, as each step runs only if the one before succeeded: a
                    // path, then the folder, then its private mode, then the file. With no folder
                    // the chain stops at the empty path, no file error has been set, and the
                    // general error is used instead.
                    if (path.empty() || !createDirectory(folder, true, &fileError, 0700) ||
                        !createPrivateDirectory(folder, &fileError) || !writeFileAtomically(path, body, &fileError, 0600))
                        failure = fileError ? fileError
                                            : Error::withDescription(kCloudPhotoErrorDomain, kCloudPhotoErrorNoURL, "No album folder.");
                    else
                        delivered->setPath(path);
                }
                for (const auto& observer : self->observers())
                    observer->modelDidFinishRetrievingAssetInAlbumError(self.get(), delivered, album, failure);
            };
            std::optional<URLRequest> request =
                base ? CloudStreamDaemon::authorizedRequest(*base + "/asset/" + hexString(asset->fileHash()), self->_personID)
                     : std::nullopt;
            if (!request) {
                // Reports this asset through the same path as a finished load, then goes on, so
                // each remaining asset still gets its own result.
                finish(0, {}, Error::withDescription(kCloudPhotoErrorDomain, kCloudPhotoErrorRefusedURL, "No usable sharing URL."));
                continue;
            }
            URLLoader::sharedLoader()->loadRequest(
                *request,
                [finish](Bytes data, Ref<HTTPURLResponse> response, Ref<Error> error) {
                    finish(response ? response->statusCode() : 0, data, error);
                },
                self->_queue);
        }
    });
}

// Asks the service for the playable URLs of one collection and calls the handler once, on failure
// too, with an error and an empty list.
void CloudAlbumServiceModel::videoURLsForAssetCollectionWithGUIDForMediaAssetTypeCompletionBlock(
    const std::string& guid, int mediaAssetType, VideoURLsHandler handler) {
    sendAction("videourl", Value::dictionary({{"guid", guid}, {"mediaType", int64_t(mediaAssetType)}}),
               [handler](int status, const Bytes& body, Ref<Error> error) {
                   Ref<Error> failure = answerError(status, error);
                   std::vector<std::string> urls;
                   Date expiry;
                   if (!failure) {
                       std::optional<Value> answer = JSONObjectWithData(body);
                       if (answer) {
                           for (const Value& url : (*answer)["urls"].arrayValue())
                               if (url.isString()) urls.push_back(url.stringValue());
                           // Without a readable expiry the handler gets a default Date, the same
                           // value it gets on failure, so the error has to be looked at first.
                           expiry = Date::fromISO8601((*answer)["expiry"].stringValue()).value_or(Date());
                       }
                   }
                   if (handler) handler(failure, urls, expiry);
               });
}

// The raw address is kept beside the weak reference purely as a key. Adding the same observer
// twice makes two entries, and each event then reaches it twice.
void CloudAlbumServiceModel::addObserver(const IWeak<CloudAlbumModelObserver>& observer) {
    std::lock_guard lock(_mutex);
    _observers.emplace_back(observer.unsafePtr(), observer);
}

// Matches by address without dereferencing it, so this works even when the weak reference no
// longer yields an object. All entries for the observer go at once.
void CloudAlbumServiceModel::removeObserver(const CloudAlbumModelObserver* observer) {
    std::lock_guard lock(_mutex);
    std::erase_if(_observers, [&](const auto& entry) { return entry.first == observer; });
}

// An empty synchronous block on a serial queue returns once the blocks queued before it have run.
// It doesn't wait for network answers that haven't been queued yet, and calling it from the queue
// itself would deadlock.
void CloudAlbumServiceModel::waitUntilQueuedWorkRanForTesting() { _queue->sync([] {}); }

}  // namespace pf
