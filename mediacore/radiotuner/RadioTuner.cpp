/*
 * Keeps the internet-radio source: a playlist whose groups are genres and whose entries are
 * stations, filled from the directory client. A load runs on a cooperative thread and collects
 * records in TunerState; a deferred call then merges them into the playlist. A wish for a genre's
 * stations is a mark on the genre, which the idle handler answers by starting a worker when none
 * is busy. Deferred calls carry the context and the playlist's ID instead of the state, because
 * the source may close before they run. Closing cancels the worker, waits until `busy` falls and
 * then frees the state.
 */
#include "mediacore/radiotuner/RadioTuner.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMPlaylistOrder.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/radiotuner/LMSourceInfo.h"
#include "mediacore/radiotuner/RadioDirectoryClient.h"
#include "mediacore/runtime/LMCoopManager.h"
#include "mediacore/runtime/LMDeferredCall.h"
#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "mediacore/runtime/LMString.h"
#include "mediacore/runtime/LMStrCompare.h"
#include "mediacore/runtime/LMThread.h"
#include "mediacore/store/MusicStoreReachability.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr LMFourCharCode kTuneKind = LMFourCC("tune");
constexpr uint32_t kSourceCreateFlags = 23;
constexpr uint32_t kSourceSpecialKind = 4;
constexpr uint32_t kReadinessAfterStations = 20;
constexpr uint32_t kBitRateProperty = 5;

// Copies, because the client reuses its one menu record for the next genre.
struct PendingGenre {
    std::string name;
    uint32_t tuningID;
    uint32_t stationCount;
};

// One for each playable URL, so a station with three of them becomes three playlist entries.
struct PendingStation {
    uint32_t genreID;
    std::string url;
    std::string name;
    std::string sortName;
    std::string description;
    std::string grouping;
    std::string category;
    uint32_t bitRate;
};

// One per source, held by the database's handler refcon and freed on 'tdcl'. The fields have no
// lock: a worker yields inside the record handler, so whatever it read before a request may have
// changed after it.
struct TunerState {
    AppContext* context;
    LMDatabase* database;
    LMPlaylist* source;
    uint32_t sourceID;
    RadioDirectoryClient* client;
    // Keeps the latest failure; a later success does not clear it.
    OSStatus lastError;
    // True from startWorker until the worker's last statement. It bars a second worker and keeps a
    // closing source from freeing the state.
    bool busy;
    bool cancelRequested;
    // Tells the idle handler to look for requested genres. It is set again when a run leaves some
    // of them unserved.
    bool stationsPending;
    bool directoryLoaded;
    // Outlasts `busy`: it falls in the deferred step, so no second directory load can start
    // between a worker's end and the merge of its genres.
    bool directoryLoading;
    // Set when a refresh of all genres has to load the directory first; directoryLoaded then goes
    // on with the stations.
    bool stationsAfterDirectory;
    bool notifyWhenDone;
    LMMessageReceiverRecord idleReceiver;
    // Says that `idleReceiver` is initialised and has to be disposed before the state is deleted.
    bool receiverLinked;
    uint32_t currentGenre;
    std::string currentGenreName;
    uint32_t recordsTaken;
    uint32_t readiness;
    // Entry object ID to what the source keeps about that genre.
    std::map<uint32_t, RadioTunerGenre> genres;
    // What the running worker took from the directory, merged by the deferred step after it.
    std::vector<PendingGenre> pendingGenres;
    std::vector<PendingStation> pendingStations;
    // Genres whose load came out empty, announced by the deferred step.
    std::vector<uint32_t> emptiedGenres;
};

// Atomic, because a worker reads it while another thread may set it.
std::atomic<RadioTunerWorkObserver> workObserver{nullptr};

OSStatus sourceMessageHandler(LMDatabase* database, LMFourCharCode message, void* block, uintptr_t refcon);

// The database's handler is compared before the cast, as it alone shows that the refcon is a
// TunerState. The refcon is 0 once the source is closing, so later lookups answer null.
TunerState* stateOf(LMPlaylist* playlist) {
    if (!LMPlaylistIsValid(playlist) || playlist->kindCode != kTuneKind || !LMDatabaseIsValid(playlist->database))
        return nullptr;
    LMDatabase* database = playlist->database;
    if (database->handler != sourceMessageHandler || !database->handlerRefcon) return nullptr;
    auto* state = reinterpret_cast<TunerState*>(database->handlerRefcon);
    return state->source == playlist ? state : nullptr;
}

TunerState* stateOfContext(AppContext* context) {
    LMPlaylist* source = RadioTunerFirstSource(context);
    return source ? stateOf(source) : nullptr;
}

LMString ustrText(const std::string& utf8) { return LMString(utf8.data(), utf8.size()); }

std::string entryName(LMPlaylistEntry* entry) {
    UStr255 name{};
    if (LMPlaylistEntryGetName(entry, name) != kLMNoErr) return {};
    return LMString(name).getUTF8CString();
}

// The genre entries in playlist order.
std::vector<LMPlaylistGroup*> genreEntries(TunerState* state) {
    // Groups without a record in `genres` are passed over. The result is a snapshot, so callers
    // can remove or move entries while they go through it without losing the next one.
    std::vector<LMPlaylistGroup*> entries;
    if (!state->source->root) return entries;
    for (LMPlaylistEntry* entry = state->source->root->firstChild; entry; entry = entry->next)
        if ((entry->flags & kLMEntryGroup) && state->genres.count(entry->objectID))
            entries.push_back(static_cast<LMPlaylistGroup*>(entry));
    return entries;
}

void postDeferred(std::function<void()> function) {
    LMDeferredCallDescriptor call;
    call.function = std::move(function);
    call.priority = 1;
    (void)LMDeferredCallPost(call);
}

void postSourceChanged(TunerState* state) {
    AppContext* context = state->context;
    // Copied by value: the state may be freed before the deferred call runs.
    uint32_t id = state->sourceID;
    postDeferred([context, id] { RadioTunerNotifySourceChanged(context, id); });
}

void observeWorkEnd(const char* work, OSStatus result, uint32_t records) {
    if (RadioTunerWorkObserver observer = workObserver.load()) observer(work, result, records);
}

OSStatus ensureClient(TunerState* state);
void loadDirectoryWork(void* argument);
void loadStationsWork(void* argument);

// Callers must have seen `busy` false. The flag is set before the thread is created, so no other
// start can slip in, and is taken back when there is no thread to clear it.
bool startWorker(TunerState* state, LMCoopThreadProc work, const char* name) {
    state->busy = true;
    state->cancelRequested = false;
    state->notifyWhenDone = true;
    state->recordsTaken = 0;
    uint32_t id = 0;
    if (LMCoopThreadCreate(work, state, name, &id, false) != kLMNoErr) {
        state->busy = false;
        return false;
    }
    return true;
}

// Both flags are set before the worker starts, since its deferred step reads them. Without a
// worker no such step would come, so `directoryLoading` is taken back at once.
void startDirectoryLoad(TunerState* state, bool stationsAfter) {
    state->directoryLoading = true;
    state->stationsAfterDirectory = stationsAfter;
    if (!startWorker(state, loadDirectoryWork, "Radio directory")) state->directoryLoading = false;
}

void startStationsLoad(TunerState* state) { (void)startWorker(state, loadStationsWork, "Radio stations"); }

// ---- The directory client's records (worker thread) ----

OSStatus directoryRecordHandler(int type, const void* record, void* context) {
    auto* state = static_cast<TunerState*>(context);
    // Ends the wait or parse with -128, which becomes the request's result. This is how
    // waitForWorker stops a running load.
    if (state->cancelRequested) return -128;
    if (type == kRadioDirectoryMenuRecord) {
        auto* menu = static_cast<const RadioDirectoryMenuRecord*>(record);
        state->pendingGenres.push_back({menu->name, menu->menuID, menu->stationCount});
        ++state->recordsTaken;
    } else if (type == kRadioDirectoryStationRecord) {
        auto* station = static_cast<const RadioDirectoryStationRecord*>(record);
        const RadioDirectoryURLRecord& url = station->urls[station->currentURL];
        // Counts every record received, also one whose URL is then skipped as too long or not
        // playable.
        ++state->recordsTaken;
        if (!url.tooLong && RadioTunerIsPlayableURL(url.url)) {
            // The three empty braces are the name, sort name and description, filled in below. The
            // ESID goes into the grouping and the genre's name into the category.
            PendingStation pending{state->currentGenre, url.url, {}, {}, {}, station->esid, state->currentGenreName,
                                   url.bandwidthKbps};
            RadioTunerParseStationText(station->station, &pending.name, &pending.sortName);
            pending.description = !station->longDescription.empty() ? station->longDescription : station->description;
            state->pendingStations.push_back(std::move(pending));
        }
    }
    (void)LMCoopYieldIfSliceUsed();
    // Asked again because the flag may have been set during the yield just before.
    return state->cancelRequested ? -128 : kLMNoErr;
}

// The client is made on the first load and reused by later ones. A failed attempt leaves the
// pointer null, so the next load tries again.
OSStatus ensureClient(TunerState* state) {
    if (state->client) return kLMNoErr;
    return RadioDirectoryClientCreate(directoryRecordHandler, state, &state->client);
}

// ---- Workers ----

void directoryLoaded(AppContext* context, uint32_t playlistID, OSStatus result);
void stationsLoaded(AppContext* context, uint32_t playlistID);

void loadDirectoryWork(void* argument) {
    auto* state = static_cast<TunerState*>(argument);
    // Drops records that an earlier load collected and no deferred step took.
    state->pendingGenres.clear();
    OSStatus result = ensureClient(state);
    if (result == kLMNoErr) result = RadioDirectoryRequestRoot(state->client);
    if (result != kLMNoErr) state->lastError = result;
    // Read before `busy` falls, after which the state may no longer exist.
    AppContext* context = state->context;
    uint32_t id = state->sourceID;
    observeWorkEnd("directory", result, state->recordsTaken);
    postDeferred([context, id, result] { directoryLoaded(context, id, result); });
    state->busy = false;  // the last touch: a closing source frees the state once it sees this
}

// Looks at the entries already in the playlist and at the stations still waiting for the merge,
// since a worker adds nothing to the playlist itself.
bool genreHasStations(TunerState* state, LMPlaylistGroup* genre) {
    if (genre->firstChild) return true;
    for (const PendingStation& station : state->pendingStations)
        if (station.genreID == genre->objectID) return true;
    return false;
}

void loadStationsWork(void* argument) {
    auto* state = static_cast<TunerState*>(argument);
    LMPreventIdleSleep();
    OSStatus result = ensureClient(state);
    // Searches from the first genre again on each round, because genres may be requested or
    // removed while a request yields. The first failure ends the run.
    while (result == kLMNoErr) {
        LMPlaylistGroup* next = nullptr;
        for (LMPlaylistGroup* entry : genreEntries(state)) {
            if (state->genres[entry->objectID].marks & kRadioTunerGenreRequested) {
                next = entry;
                break;
            }
        }
        if (!next) break;
        RadioTunerGenre& genre = state->genres[next->objectID];
        // Cleared before the test below; otherwise a genre already handled in this run would be
        // picked again without end.
        genre.marks &= uint8_t(~kRadioTunerGenreRequested);
        if (genre.marks & kRadioTunerGenreLoading) continue;
        // Stays until the run is over, so a genre requested again meanwhile is passed over instead
        // of being fetched twice.
        genre.marks |= kRadioTunerGenreLoading;
        state->currentGenre = next->objectID;
        state->currentGenreName = entryName(next);
        // Copied out before the request: if the genre is erased while it yields, `genre` refers to
        // nothing.
        uint32_t tuningID = genre.tuningID;
        result = RadioDirectoryRequestStations(state->client, tuningID);
        // The request yielded: the genre may have gone meanwhile.
        auto it = state->genres.find(next->objectID);
        if (it == state->genres.end()) continue;
        // The outcome of this request replaces that of the previous one, so a genre is not marked
        // loaded and failed at once.
        it->second.marks &= uint8_t(~(kRadioTunerGenreLoaded | kRadioTunerGenreFailed));
        it->second.marks |= result == kLMNoErr ? kRadioTunerGenreLoaded : kRadioTunerGenreFailed;
        if (result != kLMNoErr) state->lastError = result;
        // Stations received before a failure count too. A genre left with none is remembered, and
        // the 'pllf' handler then declines to request it again.
        if (!genreHasStations(state, next)) {
            it->second.noStations = true;
            state->emptiedGenres.push_back(next->objectID);
        }
    }
    state->currentGenre = 0;
    state->currentGenreName.clear();
    bool requestedLeft = false;
    for (auto& [id, genre] : state->genres) {
        // Lifted for the whole map at once, which lets the next run load these genres again.
        genre.marks &= uint8_t(~kRadioTunerGenreLoading);
        requestedLeft = requestedLeft || (genre.marks & kRadioTunerGenreRequested);
    }
    // The genres a failure kept from loading stay requested for the next idle run.
    if (requestedLeft) state->stationsPending = true;
    AppContext* context = state->context;
    uint32_t id = state->sourceID;
    observeWorkEnd("stations", result, state->recordsTaken);
    postDeferred([context, id] { stationsLoaded(context, id); });
    // Done while `busy` is still true, like the sleep call below that balances the one at the
    // start.
    state->stationsAfterDirectory = false;
    LMAllowIdleSleep();
    // Has to stay last, as in loadDirectoryWork: a closing source frees the state as soon as it
    // sees this.
    state->busy = false;
}

// ---- Deferred steps (main run loop) ----

TunerState* deferredState(AppContext* context, uint32_t playlistID) {
    // Finds the source again by its ID; null means it has closed and the deferred step has nothing
    // to do.
    LMPlaylist* playlist = LMContextFindPlaylistByID(context, playlistID);
    return playlist ? stateOf(playlist) : nullptr;
}

// The cached sort order is dropped before the commit, as entries were added, moved or removed.
void finishChanges(TunerState* state) {
    LMPlaylistInvalidateSortCache(state->source);
    LMDatabaseCommitChanges(state->database, false);
}

// Matches the new menu against the groups of the last one by name. The from-reply mark notes which
// groups this menu has claimed; the unclaimed ones are removed at the end, and the mark is cleared
// for the next merge.
void mergeGenres(TunerState* state) {
    std::vector<PendingGenre> pending;
    // Takes the records out of the state, so that they cannot be merged twice.
    pending.swap(state->pendingGenres);
    for (const PendingGenre& record : pending) {
        if (record.name.empty()) continue;
        LMString name = ustrText(record.name);
        UStr255 newName{};
        name.getUStr(newName);
        // A genre of the last load with this name takes the new record in its place: it keeps
        // its object ID and request, and loses the stations of the old load.
        LMPlaylistGroup* reused = nullptr;
        for (LMPlaylistGroup* entry : genreEntries(state)) {
            // A claimed group is not offered again. If the reply names "Jazz" twice and one such
            // group exists, the first record reuses it and the second gets a new one.
            if (state->genres[entry->objectID].marks & kRadioTunerGenreFromReply) continue;
            UStr255 oldName{};
            if (LMPlaylistEntryGetName(entry, oldName) == kLMNoErr && LMUStrEqual(oldName, newName, 0)) {
                reused = entry;
                break;
            }
        }
        if (reused) {
            while (reused->firstChild) {
                // Without the break a child that cannot be removed would keep this loop running
                // for good.
                if (LMPlaylistEntryRemove(reused->firstChild) != kLMNoErr) break;
            }
            (void)LMPlaylistEntryMove(reused, nullptr);
            RadioTunerGenre& genre = state->genres[reused->objectID];
            genre.tuningID = record.tuningID;
            genre.stationCount = record.stationCount;
            // Drops the loaded and failed marks, as the group's stations have just been removed
            // and must be fetched anew. An open request survives.
            genre.marks = uint8_t(kRadioTunerGenreFromReply | (genre.marks & kRadioTunerGenreRequested));
            continue;
        }
        LMPlaylistGroup* made = LMPlaylistInsertGroup(state->source, newName, nullptr, 0, 0);
        if (!made) {
            state->lastError = kLMMemFullErr;
            break;
        }
        state->genres[made->objectID] = RadioTunerGenre{record.tuningID, record.stationCount,
                                                        kRadioTunerGenreFromReply, false};
    }
    for (LMPlaylistGroup* entry : genreEntries(state)) {
        if (state->genres[entry->objectID].marks & kRadioTunerGenreFromReply) continue;
        // Read before the removal, after which the entry may not be touched.
        uint32_t id = entry->objectID;
        (void)LMPlaylistEntryRemove(entry);
        state->genres.erase(id);
    }
    // The next load matches every genre by name again.
    for (auto& [id, genre] : state->genres) genre.marks &= uint8_t(~kRadioTunerGenreFromReply);
}

void directoryLoaded(AppContext* context, uint32_t playlistID, OSStatus result) {
    TunerState* state = deferredState(context, playlistID);
    if (!state) return;
    if (result != kLMNoErr) {
        // A failed load may have delivered part of the menu. Merging it would remove the genres
        // that had not arrived yet, so it is thrown away and the old groups stay.
        state->pendingGenres.clear();
        finishChanges(state);
        state->directoryLoaded = false;
    } else {
        mergeGenres(state);
        // Requests that survived the merge are picked up on the next idle run.
        state->stationsPending = true;
        finishChanges(state);
        // A reply without genres does not count as loaded, so a later start asks the directory
        // again.
        state->directoryLoaded = state->source->root && state->source->root->firstChild;
    }
    state->directoryLoading = false;
    if (state->stationsAfterDirectory) {
        state->stationsAfterDirectory = false;
        // No notice is posted here: the station worker sets `notifyWhenDone` and its own deferred
        // step reports the change.
        if (state->directoryLoaded) RadioTunerRefreshSource(state->source, true);
    } else if (state->notifyWhenDone) {
        state->notifyWhenDone = false;
        RadioTunerNotifySourceChanged(context, playlistID);
    }
}

// An empty name, sort name or description leaves the track's text alone, while grouping and
// category are written even when empty.
void applyStationInfo(LMTrack* track, const PendingStation& station) {
    UStr255 text{};
    if (!station.name.empty()) {
        ustrText(station.name).getUStr(text);
        (void)LMTrackSetName(track, text);
    }
    if (!station.sortName.empty()) {
        ustrText(station.sortName).getUStr(text);
        (void)LMTrackSetSortText(track, LMTrackSortSlot::name, text);
    }
    if (!station.description.empty()) {
        ustrText(station.description).getUStr(text);
        (void)LMTrackSetText(track, LMTrackText::comment, text);
    }
    ustrText(station.grouping).getUStr(text);
    (void)LMTrackSetText(track, LMTrackText::grouping, text);
    ustrText(station.category).getUStr(text);
    (void)LMTrackSetText(track, LMTrackText::category, text);
    if (station.bitRate != 0 && track->locations) {
        // The field has 16 bits. 70000 is held at 65535, where a plain cast would wrap it to 4464.
        track->locations->bitRate = uint16_t(std::min<uint32_t>(station.bitRate, UINT16_MAX));
        LMTrackNoteChangedProperty(track, kBitRateProperty);
    }
}

void stationsLoaded(AppContext* context, uint32_t playlistID) {
    TunerState* state = deferredState(context, playlistID);
    if (!state) return;
    std::vector<PendingStation> pending;
    // Stations received before a failure or cancellation are in this list as well and are added
    // like the others.
    pending.swap(state->pendingStations);
    std::vector<uint32_t> emptied;
    emptied.swap(state->emptiedGenres);
    LMPlaylist* source = state->source;
    // Entries keep no changed mark here: this library reads a marked entry as one to remove when
    // the playlist is noted modified, which would drop the stations just loaded.
    for (const PendingStation& station : pending) {
        // Looked up anew for each station, since the genre may have been removed since its
        // request; the position then has no group.
        LMPlaylistEntry* genre = state->genres.count(station.genreID) ? LMPlaylistFindEntryByID(source, station.genreID)
                                                                      : nullptr;
        LMPlaylistEntryPosition at{genre && (genre->flags & kLMEntryGroup) ? static_cast<LMPlaylistGroup*>(genre) : nullptr,
                                   kLMEntryAfterLast};
        LMPlaylistEntry* entry = LMPlaylistAddTrackForURL(source, station.url.c_str(), &at);
        if (!entry) {
            state->lastError = kLMMemFullErr;
            // Ends the adding but not the step: the stations added so far are still committed and
            // announced below.
            break;
        }
        applyStationInfo(entry->track, station);
    }
    for (uint32_t id : emptied) {
        // An empty genre gains no entry that would show its load is over, so it is notified by
        // itself. It is found by ID, as it may be gone.
        if (LMPlaylistEntry* genre = LMPlaylistFindEntryByID(source, id)) LMPlaylistEntryNotify(genre, 0);
    }
    LMPlaylistInvalidateSortCache(source);
    (void)LMPlaylistNoteModified(source, 0);
    LMDatabaseCommitChanges(state->database, false);
    if (state->notifyWhenDone) {
        LMMessageBroadcast(&context->sender, LMFourCC("tldd"), reinterpret_cast<uintptr_t>(state->database));
        LMSourceInfoPostChanged(state->database);
        state->notifyWhenDone = false;
    }
    // The first station load to finish raises the value to 20 and later ones find it there, so the
    // call below is made once per source.
    if (state->readiness < kReadinessAfterStations) {
        state->readiness = kReadinessAfterStations;
        (void)LMContextUseMainDatabase(context);
    }
}

// Runs deferred after 'plrv' on an empty playlist. The refresh with false loads the directory
// without stations when it is not loaded yet.
void reachabilityCallback(AppContext* context, uint32_t playlistID) {
    TunerState* state = deferredState(context, playlistID);
    if (!state) return;
    if (MusicStoreIsAssetHostReachable() == 1) RadioTunerRefreshSource(state->source, false);
}

// ---- Handlers ----

void idleHandler(LMFourCharCode code, uintptr_t, uintptr_t, uintptr_t, void* refcon) {
    if (code != LMFourCC("idle")) return;
    auto* state = static_cast<TunerState*>(refcon);
    // While a worker is busy `stationsPending` is kept, so the request is served on an idle call
    // after it.
    if (state->busy || !state->stationsPending) return;
    bool requested = false;
    for (LMPlaylistGroup* entry : genreEntries(state))
        if (state->genres[entry->objectID].marks & kRadioTunerGenreRequested) requested = true;
    // Cleared before a worker starts. Nothing is lost, as the end of a station run and the merge
    // of a directory both set it again.
    state->stationsPending = false;
    if (!requested) return;
    if (state->directoryLoaded) startStationsLoad(state);
    else if (!state->directoryLoading) startDirectoryLoad(state, false);
}

OSStatus playlistHandler(LMPlaylist* playlist, LMFourCharCode selector, uintptr_t argument, uintptr_t refcon) {
    auto* state = reinterpret_cast<TunerState*>(refcon);
    switch (selector) {
    // Marks a genre and leaves the start to the idle handler. An invalid entry, an unknown genre
    // or a loaded one is answered with success and no change.
    case LMFourCC("pllf"): {
        auto* entry = reinterpret_cast<LMPlaylistEntry*>(argument);
        auto it = LMPlaylistEntryIsValid(entry) ? state->genres.find(entry->objectID) : state->genres.end();
        if (it == state->genres.end() || (it->second.marks & kRadioTunerGenreLoaded)) return kLMNoErr;
        // A genre that is not loaded but known to have come out empty, as after a failed request,
        // is not asked for again. RadioTunerStartLoadingStations lifts this.
        if (it->second.noStations) {
            it->second.marks &= uint8_t(~kRadioTunerGenreRequested);
        } else {
            it->second.marks |= kRadioTunerGenreRequested;
            state->stationsPending = true;
        }
        return kLMNoErr;
    }
    case LMFourCC("plcl"): return kLMNoErr;
    case LMFourCC("plrt"): return kLMParamErr;
    case LMFourCC("plrv"): {
        if (!playlist->root || !playlist->root->firstChild) {
            AppContext* context = state->context;
            uint32_t id = state->sourceID;
            // Deferred, so that the reachability test and a possible load do not run inside the
            // playlist's message handler.
            postDeferred([context, id] { reachabilityCallback(context, id); });
        }
        return kLMNoErr;
    }
    default: return LMPlaylistDefaultHandler(playlist, selector, argument, refcon);
    }
}

// The flag is set on every round, because startWorker clears it and a new worker may start during
// the yield. Yielding lets the worker reach the record handler, which answers the flag with -128.
void waitForWorker(TunerState* state) {
    while (state->busy) {
        state->cancelRequested = true;
        (void)LMYieldToAnyThread();
    }
}

void freeState(TunerState* state) {
    // The receiver lies inside the state and points back to it, so it goes before the state is
    // deleted.
    if (state->receiverLinked) LMMessageReceiverDispose(&state->idleReceiver);
    RadioDirectoryClientFree(state->client);
    delete state;
}

OSStatus sourceMessageHandler(LMDatabase* database, LMFourCharCode message, void* block, uintptr_t refcon) {
    auto* state = reinterpret_cast<TunerState*>(refcon);
    switch (message) {
    case LMFourCC("tdao"):
        waitForWorker(state);
        return kLMNoErr;
    case LMFourCC("tdcl"):
        waitForWorker(state);
        // Cleared before the state is freed, so that stateOf answers null from here on.
        database->handlerRefcon = 0;
        freeState(state);
        return kLMNoErr;
    default: return LMDatabaseDefaultHandler(database, message, block);
    }
}

bool startsWithNoCase(const std::string& text, const char* prefix) {
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

}  // namespace

// Until the database has its handler the state is deleted directly; from then on it belongs to the
// database, and each failure goes through LMDatabaseDispose.
OSStatus RadioTunerCreateSource(AppContext* context) {
    if (!context) return kLMParamErr;
    auto* state = new (std::nothrow) TunerState{};
    if (!state) return kLMMemFullErr;
    state->context = context;
    OSStatus status = LMDatabaseCreate(context, kTuneKind, &state->database);
    if (status != kLMNoErr) {
        delete state;
        return status;
    }
    LMDatabase* database = state->database;
    LMDatabaseSetHandler(database, sourceMessageHandler, reinterpret_cast<uintptr_t>(state));
    LMDatabasePublish(database);
    status = LMPlaylistCreate(database, kTuneKind, kSourceCreateFlags, nullptr, &state->source);
    if (status == kLMNoErr) {
        LMPlaylist* source = state->source;
        state->sourceID = source->objectID;
        LMBitSet256Clear(&source->dependentFields);
        for (uint32_t field : {1u, 2u, 14u, 5u, 9u}) LMBitSet256Add(&source->dependentFields, field);
        // The default fields start as the dependent ones and get two more, so this copy has to
        // come after the loop.
        source->defaultFields = source->dependentFields;
        LMBitSet256Add(&source->defaultFields, 55);
        LMBitSet256Add(&source->defaultFields, 15);
        source->specialKind = kSourceSpecialKind;
        LMPlaylistSetHandler(source, playlistHandler, reinterpret_cast<uintptr_t>(state));
        status = LMMessageReceiverInit(&state->idleReceiver, idleHandler, state);
    }
    if (status == kLMNoErr) {
        // Set before the receiver is added to the sender, so a failure there still disposes it.
        state->receiverLinked = true;
        status = LMMessageSenderAddReceiver(&context->sender, &state->idleReceiver);
    }
    if (status != kLMNoErr) {
        // Disposing sends 'tdcl', which frees the state.
        LMDatabaseDispose(database);
        return status;
    }
    LMDatabaseSetState(database, 6, 0);
    // Comes last, when the handler and the idle receiver are already in place.
    LMPlaylistPublish(state->source);
    return kLMNoErr;
}

LMPlaylist* RadioTunerFirstSource(AppContext* context) {
    if (!context) return nullptr;
    for (LMDatabase* database = LMContextGetFirstDatabase(context); database; database = LMDatabaseGetNext(database))
        for (LMPlaylist* playlist = LMDatabaseGetFirstPlaylist(database); playlist; playlist = LMPlaylistGetNext(playlist))
            if (playlist->kindCode == kTuneKind) return playlist;
    return nullptr;
}

// Answers success in each case with a valid source. A loaded directory is announced again, so the
// caller gets its notice without a load, and a load already running is not doubled.
OSStatus RadioTunerStartLoadingSource(LMPlaylist* playlist) {
    TunerState* state = stateOf(playlist);
    if (!state) return kLMParamErr;
    if (state->directoryLoaded) {
        postSourceChanged(state);
    } else if (!state->busy && !state->directoryLoading) {
        startDirectoryLoad(state, false);
    }
    return kLMNoErr;
}

OSStatus RadioTunerStartLoadingStations(LMPlaylistEntry* entry) {
    if (!LMPlaylistEntryIsValid(entry)) return kLMParamErr;
    TunerState* state = stateOf(entry->playlist);
    if (!state) return kLMParamErr;
    auto it = state->genres.find(entry->objectID);
    if (it == state->genres.end()) return kLMParamErr;
    if (it->second.marks & kRadioTunerGenreLoaded) {
        postSourceChanged(state);
        return kLMNoErr;
    }
    // An explicit request gives a genre that came out empty another try; without this the 'pllf'
    // handler would drop it.
    it->second.noStations = false;
    return LMPlaylistSendMessage(state->source, LMFourCC("pllf"), reinterpret_cast<uintptr_t>(entry));
}

// With `allGenres` every genre is requested, otherwise those loaded or failed before. While a
// worker runs the call has no effect.
void RadioTunerRefreshSource(LMPlaylist* playlist, bool allGenres) {
    TunerState* state = stateOf(playlist);
    if (!state || state->busy) return;
    if (state->directoryLoaded) {
        for (auto& [id, genre] : state->genres)
            if (allGenres || (genre.marks & (kRadioTunerGenreLoaded | kRadioTunerGenreFailed)))
                genre.marks |= kRadioTunerGenreRequested;
        startStationsLoad(state);
    } else if (!state->directoryLoading) {
        // The genres are not known yet, so the wish for all of them is passed on and honoured
        // after the directory arrives.
        startDirectoryLoad(state, allGenres);
    }
}

void RadioTunerNotifySourceChanged(AppContext* context, uint32_t playlistID) {
    LMPlaylist* playlist = LMContextFindPlaylistByID(context, playlistID);
    if (playlist && playlist->kindCode == kTuneKind) LMSourceInfoPostChanged(playlist->database);
}

// Splits the first line at "###" and takes the first non-empty part as the name.
// "Blue###s=12###MP3" gives the name "Blue" and the sort name "A.00012 Blue"; without a position
// the sort name stays empty.
void RadioTunerParseStationText(const std::string& text, std::string* name, std::string* sortName) {
    name->clear();
    sortName->clear();
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    std::vector<std::string> parts(1);
    for (size_t at = 0; at < line.size();) {
        if (line.compare(at, 3, "###") == 0) {
            parts.emplace_back();
            at += 3;
        } else {
            // A "#" outside a separator becomes a blank: "Jazz#1" reads "Jazz 1".
            parts.back() += line[at] == '#' ? ' ' : line[at];
            ++at;
        }
    }
    uint32_t sortPosition = 0;
    bool named = false;
    for (const std::string& part : parts) {
        if (!named) {
            if (!part.empty()) {
                *name = part;
                named = true;
            }
            continue;
        }
        // A part that names an audio format is skipped whole, even if it also holds a position.
        bool format = false;
        for (const char* label : {"AAC+", "HE-AAC", "AAC", "MP3"}) format = format || part.find(label) != std::string::npos;
        if (format) continue;
        if (part.size() > 2 && part.compare(0, 2, "s=") == 0) {
            const char* digits = part.c_str() + 2;
            // "s=0x1F" is read in base 16 from behind the "0x" and gives 31. A value beyond 32
            // bits counts as no position, and the last position in the line stands.
            bool hex = std::strncmp(digits, "0x", 2) == 0;
            char* end = nullptr;
            unsigned long long value = std::strtoull(hex ? digits + 2 : digits, &end, hex ? 16 : 10);
            sortPosition = value > UINT32_MAX ? 0 : uint32_t(value);
        }
    }
    if (named && sortPosition != 0) {
        char prefix[32];
        // Padding to five digits makes text order agree with numeric order up to 99999: 00009
        // sorts before 00012, where 9 would follow 12.
        std::snprintf(prefix, sizeof(prefix), "A.%05u ", sortPosition);
        *sortName = prefix + *name;
    }
}

bool RadioTunerIsPlayableURL(const std::string& url) {
    // Measured in bytes here, while the directory client cuts at the same number of characters, so
    // a URL with multi-byte characters may pass there and be refused here.
    if (url.empty() || url.size() > kRadioDirectoryTextLimit) return false;
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

// Answers a copy, which stays valid when the genre is later removed from the source.
std::optional<RadioTunerGenre> RadioTunerGetGenre(LMPlaylist* source, uint32_t entryID) {
    TunerState* state = stateOf(source);
    if (!state) return std::nullopt;
    auto it = state->genres.find(entryID);
    if (it == state->genres.end()) return std::nullopt;
    return it->second;
}

bool RadioTunerIsDirectoryLoaded(LMPlaylist* source) {
    TunerState* state = stateOf(source);
    return state && state->directoryLoaded;
}

bool RadioTunerIsBusy(LMPlaylist* source) {
    TunerState* state = stateOf(source);
    return state && state->busy;
}

// A playlist that is no radio source gives kLMParamErr, which can also be a load's own error.
OSStatus RadioTunerGetLastError(LMPlaylist* source) {
    TunerState* state = stateOf(source);
    return state ? state->lastError : kLMParamErr;
}

// Counts from 0 again with each worker, so it tells the progress of the current or latest load.
uint32_t RadioTunerGetRecordsTaken(LMPlaylist* source) {
    TunerState* state = stateOf(source);
    return state ? state->recordsTaken : 0;
}

uint32_t RadioTunerGetContextReadiness(AppContext* context) {
    TunerState* state = stateOfContext(context);
    return state ? state->readiness : 0;
}

// Clears the flag alone: genres and stations stay, and the next directory load is merged with them
// by name.
void RadioTunerSetDirectoryNotLoadedForTesting(LMPlaylist* source) {
    if (TunerState* state = stateOf(source)) state->directoryLoaded = false;
}

// Null turns the reports off. The observer is called on the worker's thread before the deferred
// step is posted, so the playlist does not hold the new records yet.
void RadioTunerSetWorkObserver(RadioTunerWorkObserver observer) { workObserver.store(observer); }
