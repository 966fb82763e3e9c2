// Item queries: the routing to the library handlers, and a station's next tracks.
#include "radio/service/KRXRadioDataClient.h"

#include "accounts/GXAccountType.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "media/model/GXMediaPlayer.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/radio/RadioRecords.h"
#include "platform/radio/RadioRequests.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "radio/service/KRXRadioClipItem.h"
#include "radio/service/KRXRadioConnectionController.h"
#include "radio/service/KRXRadioItem.h"
#include "radio/service/KRXRadioPlayEvent.h"
#include "radio/service/KRXRadioStation.h"
#include "radio/service/KRXRadioStreamingItem.h"
#include "radio/service/KRXRadioUtilites.h"
#include "radio/service/KRXStoreGenreRadioStation.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"

#include <memory>
#include <utility>

namespace {

constexpr const char* kLog = kKRXRadioLogComponent;
// The wait before a request that failed with kRetryOnce is started again.
constexpr double kRetryDelay = 3;

// Reasons the service is told a request is made for.
constexpr int64_t kReasonFirstTracks = 1;
constexpr int64_t kReasonQueuedTracks = 2;
constexpr int64_t kReasonNextItem = 3;
constexpr int64_t kReasonPreview = 4;

// Error codes of a tracks request.
constexpr int64_t kStationDeleted = 130;
// Handled exactly like a deleted station: the player stops and the query gets the error for a
// station that doesn't exist.
constexpr int64_t kStationUnknown = 132;
constexpr int64_t kTermsNotAccepted = 134;
constexpr int64_t kRetryOnce = 135;

// Player states.
constexpr int32_t kStopped = 0;
constexpr int32_t kPaused = 1;
constexpr int32_t kPlaying = 3;

// Sets the state with no error, and does nothing when there is no active player.
void setActivePlayerState(int32_t state) {
    if (auto player = GXMediaPlayerManager::sharedInstance()->activePlayer()) player->setStateWithError(state, nullptr);
}

}  // namespace

// One station-tracks query from its request to its end: kept alive by the request's completion
// until the query is completed.
struct KRXRadioTracksQuery {
    pf::Ref<KRXRadioDataClient> client;
    pf::Ref<KRXDataQuery> query;
    pf::Ref<pf::DispatchQueue> queue;
    KRXDataClient::CompletionHandler handler;
    pf::Ref<RadioGetTracksRequest> request;
    // Used to pick this station's tracks out of the response and to note a skip against it.
    pf::Ref<RadioStation> station;
    std::string name;
    KRXRadioDataClient::PendingPlayEvents playEvents;  // carried by each start of the request
    bool preview = false;
    // Set before the repeat is scheduled and never cleared, so a query is repeated on kRetryOnce
    // at most once.
    bool retried = false;
    bool delivered = false;  // some start reached the service, with the events

    // Can run several times on the same request: at first, after a dialog's action, after the
    // terms are accepted and for the repeat. It needs keep to be set, because the callback reaches
    // this object through a copy of it.
    void start() {
        auto self = keep;
        request->startWithCompletionHandler([self](const pf::Ref<RadioGetTracksResponse>& response) {
            KRXPerformBlockOnMainThread([self, response] { self->answered(response); });
        });
    }
    // Must run once, at the very end, since it completes the query. Every path through answered()
    // ends here or leads to another start().
    void finish(int32_t status) {
        // The exchange leaves the member empty, so the events are handed over a single time,
        // together with whether any start delivered them.
        client->_settlePendingPlayEvents(std::exchange(playEvents, {}), delivered);
        client->_completeQueryWithStatusQueueCompletionHandler(query, status, queue, handler);
        // Ends the self-reference, so it comes last. The callbacks that lead here hold their own
        // copy, which keeps the members valid until they return.
        keep.reset();
    }
    void answered(const pf::Ref<RadioGetTracksResponse>& response);

    std::shared_ptr<KRXRadioTracksQuery> keep;  // itself, until finished
};

// Runs on the main thread for each answer. A path that neither finishes, starts again nor waits
// for a callback would leave the query open and this object referring to itself for good.
void KRXRadioTracksQuery::answered(const pf::Ref<RadioGetTracksResponse>& response) {
    int64_t status = request->status();
    // Only ever set, never cleared. If the first start completes with a dialog and the second one
    // fails, the events still count as delivered.
    if (status == kRadioRequestStatusCompleted) delivered = true;
    // A dialog goes before everything else in the response; tracks that came with it are not used.
    if (status == kRadioRequestStatusCompleted && response && response->dialogDictionary().isDictionary() &&
        response->dialogDictionary().count()) {
        auto self = keep;
        KRXRadioUtilites::displayDialogWithDictionaryCompletionHandler(response->dialogDictionary(), [self](const pf::Value& action) {
            // Only a getTracks action with a parameter dictionary sends the request again, with
            // those parameters added. Any other choice ends the query as failed.
            if (action["kind"].stringValue() == "getTracks" && action["additionalData"].isDictionary()) {
                self->request->setAdditionalRequestParameters(action["additionalData"]);
                self->start();
                return;
            }
            self->finish(kKRXDataQueryStatusFailed);
        });
        return;
    }
    if (status == kRadioRequestStatusCompleted) {
        if (response && response->shouldIncrementSkipCount())
            RadioModel::sharedModel()->noteTrackWasSkippedForStationOnDate(*station, response->skipDate());
        // A completed request without a response counts as one without tracks, and the query then
        // fails. An error set by an earlier answer stays on the query in that case, as it is
        // cleared only when there are items.
        RadioTracks tracks = response ? response->tracksForStation(*station) : RadioTracks();
        KRXRadioDataClient::Items items = client->krxTracksForStationWithTracksForPreview(station, tracks, preview);
        pf::Value results = pf::Value::array();
        for (const auto& item : items) results.append(pf::Value(item));
        _KRXLog(5, kLog, "Radio client finished items query for station [%@] Items [%@].", name, results);
        if (items.empty()) {
            finish(kKRXDataQueryStatusFailed);
            return;
        }
        query->setResults(results);
        // An answer after the terms were accepted or a repeated request is a success; the error
        // of the first answer no longer holds.
        query->setError(nullptr);
        finish(kKRXDataQueryStatusFinished);
        return;
    }
    // Sign-in is started if an authenticator is available, but its result is not awaited. The
    // query fails at once, and the tracks have to be asked for again with a new query.
    if (status == kRadioRequestStatusAuthenticationRequired) {
        if (auto* manager = GXAuthenticationManagerInterface::managerForAccountType(GXAccountType::lumora().get()))
            if (auto authenticator = manager->authenticatorWithAccount(nullptr)) authenticator->authenticate();
        finish(kKRXDataQueryStatusFailed);
        return;
    }
    // The error code below is read only for a request that failed; any other status ends the query
    // without an error.
    if (status != kRadioRequestStatusFailed) {
        finish(kKRXDataQueryStatusFailed);
        return;
    }
    int64_t code = request->errorCode();
    pf::Ref<pf::Error> error = KRXRadioUtilites::playbackErrorForStationWithName(name);
    if (code == kStationDeleted || code == kStationUnknown) {
        setActivePlayerState(kStopped);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXDataClientUpdateRequestNotification, client.get());
        query->setError(KRXRadioUtilites::errorForNonexistentStationWithName(name));
        finish(kKRXDataQueryStatusFailed);
        return;
    }
    if (code == kTermsNotAccepted) {
        // Set before the terms are shown, so that a refusal ends with this error. If they are
        // accepted and tracks arrive, the success path clears it.
        query->setError(error);
        // The player is paused while the terms are open, then set to playing on acceptance or
        // stopped on refusal.
        setActivePlayerState(kPaused);
        auto self = keep;
        auto terms = KRXRadioConnectionController::termsCheckConnectionControllerWithCompletionHandler([self](bool accepted) {
            // The screen leaves its stack on its own; the modal dialog around it goes here.
            GXDialog::dismissDialogWithIdentifier("RadioTermsController");
            if (accepted) {
                setActivePlayerState(kPlaying);
                self->start();
                return;
            }
            setActivePlayerState(kStopped);
            self->finish(kKRXDataQueryStatusFailed);
        });
        // A connection already running on a stack answers this caller too, where it stands.
        if (!terms->stack()) GXDialog::postModalDialogWithControllerIdentifier(terms, "RadioTermsController");
        return;
    }
    query->setError(error);
    // For example, a first 135 sets retried and starts again after a delay of 3; a second 135
    // finds retried set and goes on to finish as failed.
    if (code == kRetryOnce && !retried) {
        retried = true;
        auto self = keep;
        pf::DispatchQueue::main()->after(kRetryDelay, [self] { self->start(); });
        return;
    }
    finish(kKRXDataQueryStatusFailed);
}

// The first filter that matches decides the route, and a false value ends the search with the
// station's items. History and wish list filters count only with a number; one with another value
// is passed over and the next filter is read. The likes and bans filter has no such check.
void KRXRadioDataClient::handleItemQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                                         const Handler& handler) {
    for (const auto& filter : query->dataQueryFilters()) {
        if (!filter->isQueryFilter()) continue;
        const pf::Value& value = filter->value();
        if (filter->property() == kKRXDataPropertyHistory && value.isNumber()) {
            if (value.boolValue()) return handleHistoryItemsQueryCompletionQueueCompletionHandler(query, queue, handler);
            break;
        }
        if (filter->property() == kKRXDataPropertyInWishList && value.isNumber()) {
            if (value.boolValue()) return handleWishListItemsQueryCompletionQueueCompletionHandler(query, queue, handler);
            break;
        }
        if (filter->property() == kKRXDataPropertyStationLikesBans) {
            if (value.boolValue()) return handleLikesBansQueryCompletionQueueCompletionHandler(query, queue, handler);
            break;
        }
    }
    handleStationItemsQueryCompletionQueueCompletionHandler(query, queue, handler);
}

void KRXRadioDataClient::handleStationItemsQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                                                 const Handler& handler) {
    pf::Value stationValue, rating;
    for (const auto& filter : query->dataQueryFilters()) {
        if (!filter->isQueryFilter()) continue;
        // No break here, so the last station filter and the last rating filter win.
        if (filter->property() == kKRXDataPropertyStation) stationValue = filter->value();
        if (filter->property() == kKRXDataPropertyContentRating) rating = filter->value();
    }
    pf::Ref<KRXRadioStation> station = stationValue.objectValueAs<KRXRadioStation>();
    bool preview = false;
    // A genre station has no station of its own to ask tracks for, so a preview station is made
    // from its dictionary. The model's earlier previews are deleted first, so they don't pile up.
    if (auto genre = stationValue.objectValueAs<KRXStoreGenreRadioStation>()) {
        pf::Ref<RadioModel> model = RadioModel::sharedModel();
        for (const auto& old : model->previewStations()) model->deletePreviewStation(*old);
        if (auto made = model->newPreviewStationWithDictionary(genre->radioStation())) {
            station = pf::make<KRXRadioStation>(pf::Ref<KRXDataClient>(this), made, genre->radioStation());
            preview = true;
        } else {
            _KRXLog(5, kLog, "Items query submitted for a genre station with nil dictionary");
        }
    }
    // Also catches a value of another type and a genre station from which no preview could be
    // made.
    if (!station || !station->radioStation()) {
        _KRXLog(5, kLog, "Radio failed to execute items query since the station is invalid.");
        _completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFailed, queue, handler);
        return;
    }
    pf::Ref<RadioModel> model = _radioModel ? _radioModel : RadioModel::sharedModel();
    auto request = pf::make<RadioGetTracksRequest>(station->radioStation(), model->globalVersion());
    // A range of length 0 still asks for 1 track and a length of 5 asks for 5. This holds for
    // previews and next item requests; the last branch below replaces the number with 2.
    request->setNumberOfTracks(std::max<int64_t>(int64_t(query->range().length), 1));
    if (std::optional<pf::Bytes> token = _heartBeatTokenData()) request->setHeartbeatTokenData(*token);
    PendingPlayEvents playEvents = _pendingPlayEventsByClearingQueue();
    request->setPlayEventCollection(playEvents.collection);
    request->setIncludeCleanTracksOnly(rating.intValue() == 2);
    int64_t reason;
    if (preview) {
        request->setShouldIncludeAsset(false);
        reason = kReasonPreview;
    } else if (query->objectForKey("RadioNextItem").boolValue()) {
        reason = kReasonNextItem;
    } else {
        auto context = request->playbackContext();
        // The reason depends on whether the request's playback context already has tracks queued;
        // having no context counts as having none.
        reason = context && !context->trackPlaybackDescriptorQueue().empty() ? kReasonQueuedTracks : kReasonFirstTracks;
        request->setNumberOfTracks(2);
    }
    request->setReasonType(reason);

    auto tracks = std::make_shared<KRXRadioTracksQuery>();
    tracks->client = pf::Ref<KRXRadioDataClient>(this);
    tracks->query = query;
    tracks->queue = queue;
    tracks->handler = handler;
    tracks->request = request;
    tracks->station = station->radioStation();
    tracks->name = station->valueForProperty(kKRXDataPropertyName).stringValue();
    tracks->preview = preview;
    tracks->playEvents = std::move(playEvents);
    // Must be set before start(), which copies it into the callback. From here the object owns
    // itself until finish() resets it.
    tracks->keep = tracks;
    _KRXLog(5, kLog, "Radio client started executing items query for station [%@].", tracks->name);
    tracks->start();
}

// Turns service tracks into data items in playing order: a track's intro clip, the track, then its
// outro clip. One track with both clips gives three items. The preview flag affects only plain
// tracks, not clips or streams.
KRXRadioDataClient::Items KRXRadioDataClient::krxTracksForStationWithTracksForPreview(
    const pf::Ref<RadioStation>& station, const std::vector<pf::Ref<RadioTrack>>& tracks, bool preview) {
    pf::Ref<KRXDataClient> self(this);
    // A station ID of 0 and an empty hash are stored as null, so an item doesn't carry them as if
    // they were real values.
    pf::Value stationID = station && station->stationID() ? pf::Value(station->stationID()) : pf::Value();
    pf::Value stationHash = station && !station->stationHash().empty() ? pf::Value(station->stationHash()) : pf::Value();
    Items items;
    // Every item goes through this helper, so clips carry the same station ID and hash as the
    // tracks around them.
    auto add = [&](pf::Ref<KRXDataItem> item) {
        item->setObjectForKey(stationID, kKRXDataPropertyStationID);
        item->setObjectForKey(stationHash, kKRXDataPropertyStationHash);
        items.push_back(std::move(item));
    };
    for (const auto& track : tracks) {
        if (!track) continue;
        if (auto intro = track->beforePromoAudioClip()) {
            auto clip = pf::make<KRXRadioClipItem>(self, intro, track);
            clip->setObjectForKey(true, kKRXDataPropertyRadioAssetIsIntro);
            add(clip);
        }
        // The type of the track picks the item class: audio clips first, then streams, and a plain
        // radio item for the rest.
        if (auto clip = pf::dynamicCast<RadioAudioClip>(track))
            add(pf::make<KRXRadioClipItem>(self, clip, track));
        else if (auto stream = pf::dynamicCast<RadioStreamTrack>(track))
            add(pf::make<KRXRadioStreamingItem>(self, station, stream));
        else
            add(pf::make<KRXRadioItem>(self, track, preview));
        if (auto outro = track->afterPromoAudioClip()) {
            auto clip = pf::make<KRXRadioClipItem>(self, outro, track);
            clip->setObjectForKey(true, kKRXDataPropertyRadioAssetIsOutro);
            add(clip);
        }
    }
    return items;
}
