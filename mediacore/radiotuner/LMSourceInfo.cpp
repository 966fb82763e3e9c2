/*
 * Turns a background load of the radio source into a list handed to the application.
 * LMSourceInfoObserverStart and LMSourceInfoObserverQuery record the request, register for the
 * source-information notification and only then start the load. When LMSourceInfoPostChanged
 * announces a radio database, `received` clears the request and walks the playlist for genres or
 * stations. The outcome, a list or an error, leaves through `deliver` as an app notification. One
 * shared ObserverState holds the request, which is why a conflicting second request is refused.
 */
#include "mediacore/radiotuner/LMSourceInfo.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMPlaylistOrder.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/library/LMTrackLocationCodecs.h"
#include "mediacore/radiotuner/LMTunerLists.h"
#include "mediacore/radiotuner/RadioTunerServices.h"
#include "mediacore/runtime/LMContextInterface.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

constexpr LMFourCharCode kTunerDatabaseKind = LMFourCC("tune");
// The station order of a genre: sorted as the directory lists them, grouped by their grouping.
constexpr uint32_t kStationSortKey = 43;
constexpr uint32_t kGroupingField = 39;

// Has no content: the object serves only as an identity to post notifications from.
class Sources final : public pf::Object {};

enum class Waiting { nothing, genres, stations };

// One request at a time, for the whole process; requests, the notification and the delivery all
// run on the main thread.
struct ObserverState {
    AppContext* context = nullptr;
    int32_t genreID = 0;
    Waiting waiting = Waiting::nothing;
    pf::Ref<pf::Object> token;
};

// Allocated on first use and deliberately not freed, so no destructor runs at process exit while a
// notification could still refer to it.
ObserverState& observer() {
    static auto* state = new ObserverState;
    return *state;
}

// The observer is removed first because resetting the state drops the token needed to remove it.
// With no token this just clears the state, so calling it after a finished request does no harm.
void stopObserving() {
    ObserverState& state = observer();
    if (state.token) pf::NotificationCenter::defaultCenter()->removeObserver(state.token.get());
    state = ObserverState();
}

bool isTunerDatabase(const LMDatabase* database) {
    return database && database->tag == kLMDatabaseTag && database->kind == kTunerDatabaseKind;
}

// Accepts a track of any tagged database, not just a radio one; the kind is tested separately by
// isTunerDatabase.
bool inDatabase(const LMTrack* track) { return track && track->database && track->database->tag == kLMDatabaseTag; }

// On failure the value is empty, and an empty value alone does not say why, so callers decide by
// the status.
pf::Value nameOf(LMPlaylistEntry* entry, OSStatus* status) {
    UStr255 name;
    *status = LMPlaylistEntryGetName(entry, name);
    return *status == kLMNoErr ? LMPFStringCreateWithUStr(name) : pf::Value();
}

// What a walk made of the entries of a list. An entry that cannot be used is skipped; memory
// running out spoils the whole list, since the user would see it short without knowing. The list
// goes out when nothing failed or at least one entry made it in, else with the entries' failure.
class ListOutcome {
public:
    // Only the last ordinary failure is kept. Two failures in a row report the second, and one
    // success among them makes the result kLMNoErr. A walk that adds nothing also gives kLMNoErr,
    // so an empty list is delivered as a success.
    void add(OSStatus status) {
        if (status == kLMNoErr) _built = true;
        else if (status == kLMMemFullErr) _outOfMemory = true;
        else _skipped = status;
    }
    bool outOfMemory() const { return _outOfMemory; }
    OSStatus result() const {
        if (_outOfMemory) return kLMMemFullErr;
        return _built ? kLMNoErr : _skipped;
    }

private:
    bool _built = false;
    bool _outOfMemory = false;
    OSStatus _skipped = kLMNoErr;
};

// Statuses reach the words through intptr_t so that the sign survives: -50 becomes
// 0xFFFFFFFFFFFFFFCE in a 64-bit word and reads as -50 again when narrowed. A list travels as its
// address and is not freed here after posting, as the receiver needs it.
void deliver(AppContext* context, uintptr_t kind, uintptr_t first, uintptr_t second = 0) {
    LMAppNotification notification{};
    notification.words[1] = kind;
    notification.words[2] = first;
    notification.words[3] = second;
    (void)LMContextPostAppNotification(context, &notification);
}

// The genres are the playlist's top-level group entries.
void deliverGenres(AppContext* context, LMPlaylist* playlist) {
    if (!playlist->root) return deliver(context, kLMAppNotificationRadioCategoriesFailed, uintptr_t(intptr_t(kLMParamErr)));
    LMTunerCategoryList* list = LMTunerCategoryListCreate();
    if (!list) return deliver(context, kLMAppNotificationRadioCategoriesFailed, uintptr_t(intptr_t(kLMMemFullErr)));
    ListOutcome outcome;
    for (LMPlaylistEntry* entry = playlist->root->firstChild; entry && !outcome.outOfMemory(); entry = entry->next) {
        // An entry that is not a group is no genre and is passed over without counting as a
        // failure.
        if (!(entry->flags & kLMEntryGroup)) continue;
        if (!LMPlaylistEntryIsValid(entry)) {
            outcome.add(kLMParamErr);
            continue;
        }
        OSStatus named = kLMNoErr;
        pf::Value name = nameOf(entry, &named);
        if (named != kLMNoErr) {
            outcome.add(named);
            continue;
        }
        outcome.add(LMTunerCategoryListPrepend(list, int32_t(entry->objectID), name) ? kLMNoErr : kLMMemFullErr);
    }
    if (OSStatus result = outcome.result(); result != kLMNoErr) {
        LMSourceInfoListFree(list);
        return deliver(context, kLMAppNotificationRadioCategoriesFailed, uintptr_t(intptr_t(result)));
    }
    deliver(context, kLMAppNotificationRadioCategories, reinterpret_cast<uintptr_t>(list));
}

// A station of an entry whose track has a first location in a library database.
OSStatus addStation(LMTunerStationInfo* group, LMPlaylistEntry* entry) {
    // The entry is validated before its track is read, so the order of the two tests matters.
    if (!LMPlaylistEntryIsValid(entry) || !inDatabase(entry->track)) return kLMParamErr;
    LMTrackLocation* location = entry->track->locations;
    // Only the first location is tried; an entry whose first location cannot be used is skipped
    // even if it has others.
    if (!location || !inDatabase(location->track)) return kLMParamErr;
    pf::Value url;
    if (OSStatus status = LMTrackLocationCopyURLString(location, &url); status != kLMNoErr) return status;
    return LMTunerStationPrependStreamURL(group, url, location->bitRate) ? kLMNoErr : kLMMemFullErr;
}

// A new group named after its first station, with that station's track comment.
OSStatus addGroup(LMTunerStationList* list, LMPlaylistEntry* entry) {
    if (!LMPlaylistEntryIsValid(entry)) return kLMParamErr;
    OSStatus status = kLMNoErr;
    pf::Value name = nameOf(entry, &status);
    if (status != kLMNoErr) return status;
    UStr255 comment;
    // The first element holds the length, so this makes an empty string for an entry without a
    // track.
    comment[0] = 0;
    if (entry->track && (status = LMTrackGetText(entry->track, LMTrackText::comment, comment)) != kLMNoErr) return status;
    // Prepending makes the new group the list's first, which both the drop below and
    // deliverStations depend on. It also reverses the order: groups made as A, B end up as B, A.
    LMTunerStationInfo* group = LMTunerStationListPrependGroup(list, name, LMPFStringCreateWithUStr(comment));
    if (!group) return kLMMemFullErr;
    status = addStation(group, entry);
    // A group is kept only with its first station in it, so the list never gains an empty one from
    // here.
    if (status != kLMNoErr) LMTunerStationListDropFirstGroup(list);
    return status;
}

void deliverStations(AppContext* context, LMPlaylist* playlist, int32_t genreID) {
    auto failed = [&](OSStatus status) {
        deliver(context, kLMAppNotificationRadioStationsFailed, uintptr_t(intptr_t(genreID)), uintptr_t(intptr_t(status)));
    };
    // Looked up afresh by ID, because the load may have changed the playlist since the request;
    // the state keeps only the number.
    LMPlaylistEntry* genre = LMPlaylistFindEntryByID(playlist, uint32_t(genreID));
    if (!genre || !(genre->flags & kLMEntryGroup)) return failed(kLMParamErr);
    LMTunerStationList* list = LMTunerStationListCreate(genreID);
    if (!list) return failed(kLMMemFullErr);
    // Grouping compares neighbours only, so the items must come sorted: groupings A, A, B give two
    // groups, while A, B, A would give three.
    LMItemList* items = LMPlaylistCopySortedItems(static_cast<LMPlaylistGroup*>(genre), kStationSortKey);
    if (!items) {
        LMTunerStationListFree(list);
        return failed(kLMMemFullErr);
    }
    ListOutcome outcome;
    LMTunerStationInfo* current = nullptr;
    LMPlaylistEntry* previous = nullptr;
    for (uint32_t i = 0, count = LMItemListGetCount(items); i < count && !outcome.outOfMemory(); ++i) {
        LMPlaylistEntry* item = LMItemListGetItemAtIndex(items, i);
        const bool startsGroup =
            !previous || LMPlaylistEntryCompare(context, previous, item, kGroupingField, 0) != 0;
        // Moves on even if this station is then skipped, so one unusable station does not split
        // its group.
        previous = item;
        if (startsGroup) {
            // A group that could not be made takes nothing more: the next item starts one.
            const OSStatus made = addGroup(list, item);
            outcome.add(made);
            current = made == kLMNoErr ? list->first : nullptr;
            if (!current) previous = nullptr;
        } else {
            // `current` is not null here: whenever it is cleared, `previous` is cleared too, and
            // the next item takes the other branch.
            outcome.add(addStation(current, item));
        }
    }
    LMItemListRelease(items);
    if (OSStatus result = outcome.result(); result != kLMNoErr) {
        LMTunerStationListFree(list);
        return failed(result);
    }
    deliver(context, kLMAppNotificationRadioStations, reinterpret_cast<uintptr_t>(list));
}

void received(pf::Notification* notification) {
    ObserverState& state = observer();
    if (state.waiting == Waiting::nothing || !state.context || notification->name() != kLMSourceInfoNotification) return;
    const pf::Value& info = notification->userInfo();
    const pf::Value& persistentID = info[kLMSourceInfoPersistentIDKey];
    if (!info.isDictionary() || !persistentID.isNumber()) return;
    // The ID was posted as a signed number, and the cast restores the same 64 bits. The lookup
    // takes the halves separately, low first: 0x0000000200000001 is looked up as 1 and 2.
    const uint64_t id = uint64_t(persistentID.intValue());
    LMDatabase* database = LMContextFindDatabaseByKeys(state.context, uint32_t(id), uint32_t(id >> 32));
    // A load in some other database does not end the request; it goes on waiting.
    if (!isTunerDatabase(database)) return;
    LMPlaylist* playlist = RadioTunerFindSource(state.context);
    if (!playlist) return;
    // `state` refers to the shared object that stopObserving clears, so the request is copied
    // first. Clearing before delivery lets the receiver start a new request straight away.
    const ObserverState request = state;
    stopObserving();
    if (request.waiting == Waiting::genres) deliverGenres(request.context, playlist);
    else deliverStations(request.context, playlist, request.genreID);
}

// Runs before the load is started, so a load that finishes at once still finds its request
// recorded.
void startObserving(AppContext* context, Waiting waiting, int32_t genreID) {
    ObserverState& state = observer();
    state.context = context;
    state.waiting = waiting;
    state.genreID = genreID;
    state.token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kLMSourceInfoNotification, nullptr, nullptr, received);
}

}  // namespace

// Keeps one reference for the life of the process, so every call returns the same address and
// senders can be compared by pointer.
const pf::Object* LMSourceInfoSources() {
    static auto* sources = pf::make<Sources>().leakRef();
    return sources;
}

void LMSourceInfoPostChanged(LMDatabase* database) {
    if (!database) return;
    pf::Value info = pf::Value::dictionary({{kLMSourceInfoPersistentIDKey, int64_t(database->persistentID)}});
    UStr255 name;
    // Set to empty beforehand, so the name is well defined; the name key is left out when there is
    // no library playlist, the lookup fails or the name is empty.
    name[0] = 0;
    if (LMPlaylist* library = LMDatabaseGetLibraryPlaylist(database); library && LMPlaylistGetName(library, name) == kLMNoErr &&
                                                                          name[0] != 0)
        info.setObjectForKey(LMPFStringCreateWithUStr(name), kLMSourceInfoNameKey);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(kLMSourceInfoNotification,
                                                                              LMSourceInfoSources(), info);
}

OSStatus LMSourceInfoObserverStart(AppContext* context) {
    ObserverState& state = observer();
    if (!context || state.waiting == Waiting::stations) return kLMParamErr;
    // A repeated request joins the one under way: one load and one delivery serve both callers.
    if (state.waiting == Waiting::genres) return kLMNoErr;
    startObserving(context, Waiting::genres, 0);
    LMPlaylist* playlist = RadioTunerFindSource(context);
    OSStatus status = playlist ? RadioTunerLoadSource(playlist) : kLMParamErr;
    // A load that did not start will announce nothing, so the request is withdrawn; otherwise it
    // would block later requests for stations.
    if (status != kLMNoErr) stopObserving();
    return status;
}

OSStatus LMSourceInfoObserverQuery(AppContext* context, int32_t genreID) {
    ObserverState& state = observer();
    if (!context || state.waiting == Waiting::genres) return kLMParamErr;
    // While genre 7 is awaited, asking for 7 again returns kLMNoErr and asking for 8 returns
    // kLMParamErr, because the state has room for one genre ID.
    if (state.waiting == Waiting::stations) return state.genreID == genreID ? kLMNoErr : kLMParamErr;
    startObserving(context, Waiting::stations, genreID);
    LMPlaylist* playlist = RadioTunerFindSource(context);
    LMPlaylistEntry* genre = playlist ? LMPlaylistFindEntryByID(playlist, uint32_t(genreID)) : nullptr;
    OSStatus status = LMPlaylistEntryIsValid(genre) ? RadioTunerLoadStationList(genre) : kLMParamErr;
    if (status != kLMNoErr) stopObserving();
    return status;
}
