// Starting radio: playing, creating and adding stations, radio links, explicit-content approval,
// likes, deleting stations, and the radio's start-up registration.
#include "radio/service/KRXRadioUtilites.h"

#include "channels/pages/KRXCatalogSeams.h"
#include "channels/script/KRXNativeMerchant.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/Clock.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "radio/service/KRXRadioAdditions.h"
#include "radio/service/KRXRadioConnectionController.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioMonitor.h"
#include "radio/service/KRXRadioScreensInterface.h"
#include "radio/service/KRXRadioStationsDataSource.h"
#include "radio/service/KRXRadioStoreMetricsController.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/parental/GXParentalControlsPasscodeController.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXMenuSavedState.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <memory>

namespace {

// Log lines in this file share the radio's component name.
constexpr const char* kLog = kKRXRadioLogComponent;
constexpr int32_t kAddPriority = 1;
constexpr int32_t kLikePriority = 2;
constexpr int32_t kSelectionSound = 1;
constexpr int64_t kExplicitRating = 1;
// Explicit access modes of songs under parental restrictions.
constexpr int32_t kExplicitModeHide = 1;
constexpr int32_t kExplicitModeAskPasscode = 2;
// Start statuses of the data client's playback.
constexpr int64_t kStartFailed = 0;
// Kept apart from a failure because it is no error to the listener: startPlayback shows no dialog
// for it, yet still reports the station as not started.
constexpr int64_t kStartSuperseded = 2;
constexpr int64_t kBadParameter = -50;

GXControllerStack* applicationStack() { return GXApplicationStackManager::sharedInstance()->stack(); }

pf::Ref<KRXRadioDataClient> radioClient() { return KRXRadioDataClient::radioDataClient(); }

// Tells the monitor which operation is about to start, if a monitor exists; without one the call
// does nothing.
void tellMonitor(const std::string& operation) {
    if (auto monitor = KRXRadioMonitor::existingInstance()) monitor->startingPlaybackOperation(operation);
}

pf::Ref<KRXDataQueryFilter> equals(const char* property, pf::Value value) {
    return KRXDataQueryFilter::filterWithPropertyOpValue(property, kKRXDataQueryFilterOpEqual, std::move(value));
}

// A wait prompt on the application's stack until the step that pushed it removes it: exactly that
// screen goes, whatever came above it meanwhile.
class WaitPrompt {
public:
    // Always returns an object, even when there is no application stack to push onto, so callers
    // can call remove() without checking. The screen does not go away when the last pointer is
    // dropped: each path that ends the wait has to call remove().
    static std::shared_ptr<WaitPrompt> push() {
        auto prompt = std::make_shared<WaitPrompt>();
        prompt->_controller = GXController::controllerWithContentControl(pf::make<GXWaitPromptControl>());
        if (GXControllerStack* stack = applicationStack()) stack->pushController(prompt->_controller);
        return prompt;
    }
    void remove() {
        if (!_controller) return;
        if (GXControllerStack* stack = applicationStack()) stack->removeController(_controller);
        // Clearing the reference makes a second remove() harmless, so two paths may both end the
        // same wait.
        _controller = nullptr;
    }

private:
    pf::Ref<GXController> _controller;
};

// The station and tracks of a finished add-station query.
struct AddedStation {
    pf::Ref<KRXDataCollection> station;
    // Absent when the result carries no track list at all, which differs from a list that is
    // present but empty. _playbackMyStationInitialTracksDelay treats both alike and shows a wait
    // prompt.
    std::optional<KRXRadioUtilites::Tracks> tracks;
};

// Reads the last result of the query: with three results that is index 2. No results give an empty
// AddedStation, and the early return also keeps the index below from going under zero. Track
// entries that are not data items are left out, so the list can be shorter than the one received.
AddedStation addedStationOf(const KRXDataQuery& query) {
    AddedStation added;
    pf::Value results = query.results();
    if (results.count() == 0) return added;
    const pf::Value& last = results[results.count() - 1];
    added.station = last[kKRXDataPropertyStation].objectValueAs<KRXDataCollection>();
    if (last.containsKey(kKRXDataPropertyDataItems)) {
        KRXRadioUtilites::Tracks tracks;
        for (const pf::Value& entry : last[kKRXDataPropertyDataItems].arrayValue())
            if (auto item = entry.objectValueAs<KRXDataItem>()) tracks.push_back(item);
        added.tracks = std::move(tracks);
    }
    return added;
}

// A failed query without an error of its own still gets a dialog: the add failed.
pf::Ref<pf::Error> errorOf(const KRXDataQuery& query) {
    return query.error() ? query.error() : KRXRadioUtilites::addStationError();
}

// The source is what the station is made from: callers pass a data item, a station or the text of
// a link. The callback runs on the main queue for success and failure alike, so it has to check
// the query's status before it reads results. It may therefore touch the controller stack
// directly.
void submitAddStationQuery(pf::Value source, bool artistBased, std::function<void(const pf::Ref<KRXDataQuery>&)> done) {
    auto query = pf::make<KRXDataQuery>(kKRXRadioQueryTypeAddStation);
    query->addDataQueryFilter(equals(kKRXDataPropertyQueryFilterData, std::move(source)));
    if (artistBased) query->addDataQueryFilter(equals(kKRXDataPropertyArtistName, pf::Value(true)));
    auto client = KRXDataServer::defaultServer()->dataClientOfType(kKRXDataClientTypeRadio);
    // Falls back to the radio's own client when the data server has none registered for the radio
    // type.
    if (!client) client = radioClient();
    // The completion captures the query itself, so its status, results and error can still be read
    // when the callback runs.
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, kAddPriority, pf::DispatchQueue::main(),
                                                                        [query, done] { done(query); });
}

// Stations are compared in two ways. One of the listener's own is matched by its ID, while a store
// station, which comes here without an ID, is matched by its hash, and then only if the playing
// station is a preview.
bool isSameStationAsPlaying(const pf::Ref<KRXDataCollection>& station, bool storeStation) {
    pf::Ref<KRXDataCollection> playing = radioClient()->currentPlayingStation();
    if (!playing || !station) return false;
    if (!storeStation) {
        pf::Value playingID = playing->valueForProperty(kKRXDataPropertyID);
        // A missing ID must not count as a match, or two stations without IDs would be taken for
        // the same one.
        return !playingID.isNull() && playingID == station->valueForProperty(kKRXDataPropertyID);
    }
    if (!playing->valueForProperty(kKRXDataPropertyStationIsPreview).boolValue()) return false;
    pf::Value hash = playing->valueForProperty(kKRXDataPropertyStationHash);
    // The string check does the same job for hashes: two absent values would otherwise compare as
    // equal.
    return hash.isString() && hash == station->valueForProperty(kKRXDataPropertyStationHash);
}

// Brings up the player that is already running instead of starting the station again, so choosing
// the current station does not interrupt the sound.
void presentRunningStation() {
    GXSoundHandler::playSound(kSelectionSound);
    auto manager = GXMediaPlayerManager::sharedInstance();
    manager->presentPlayer(manager->activeAudioPlayer(), pf::Value::dictionary({{"nonWindowedMode", true}}));
}

// Starts the station and takes the wait prompt away whatever the outcome: a superseded start
// (another station took its place) shows no dialog.
void startPlayback(const pf::Ref<KRXDataCollection>& station, std::optional<KRXRadioUtilites::Tracks> tracks,
                   std::shared_ptr<WaitPrompt> prompt, std::function<void(bool started)> then = nullptr) {
    radioClient()->startPlaybackWithStationStartupTracksCompletionHandler(
        station, std::move(tracks), [prompt, then](int64_t status, const pf::Ref<pf::Error>& error) {
            // The prompt goes first, so the wait screen is gone before a failure dialog or the
            // follow-up step appears. It is null when the caller had tracks to start with and
            // showed no wait screen.
            if (prompt) prompt->remove();
            if (status == kStartFailed) KRXRadioUtilites::displayFailureDialogForError(error ? error : KRXRadioUtilites::serviceUnavailableError());
            // Status 0 shows a dialog and reports false, status 2 reports false without a dialog,
            // and another value, such as 1, reports true.
            if (then) then(status != kStartFailed && status != kStartSuperseded);
        });
}

// What a log line may say of a radio link: no query, which may carry identifiers.
std::string loggableURL(const pf::URL& url) {
    return pf::format("%@://%@%@", url.scheme(), url.host(), url.percentEncodedPath());
}

// Holds what a passcode prompt answers to, in the prompt's user info.
class PasscodePrompt final : public pf::Object {
public:
    explicit PasscodePrompt(std::function<void(bool)> completion) : completion(std::move(completion)) {}
    // Emptied once answered; completePasscodePrompt takes an empty completion to mean that the
    // prompt is finished.
    std::function<void(bool)> completion;
    // Tokens of the two notification observers, kept so that both can be removed as soon as either
    // fires.
    std::vector<pf::Ref<pf::Object>> observations;

private:
    ~PasscodePrompt() override = default;
};

// Finds the prompt through the controller's user info and answers it once. The local reference
// keeps the prompt alive even if the completion leads to the controller being released.
void completePasscodePrompt(GXParentalControlsPasscodeController& controller, bool successfully) {
    auto prompt = controller.userInfo()[KRXRadioUtilites::kPasscodeCompletionKey].objectValueAs<PasscodePrompt>();
    if (!prompt || !prompt->completion) return;
    auto center = pf::NotificationCenter::defaultCenter();
    for (const auto& token : prompt->observations) center->removeObserver(token.get());
    prompt->observations.clear();
    // Moved out and cleared before the call, so a second notification that arrives while the
    // completion runs stops at the check above.
    auto completion = std::move(prompt->completion);
    prompt->completion = nullptr;
    completion(successfully);
}

}  // namespace

// ---- Start-up ---------------------------------------------------------------------------------

void KRXRadioUtilites::install() {
    // Radio links of channel pages ("load-url") open as channel content, so that links the radio
    // does not trust from there stay refused.
    struct ChannelLinks final : KRXRadioURLHandlerInterface {
        bool isRadioURL(const std::string& url) override { return KRXRadioUtilites::isRadioURL(pf::URL::URLWithString(url)); }
        void handleOpenRadioURL(const std::string& url) override {
            // The origin is fixed here and not taken from the caller. It is what makes
            // handleOpenRadioURL apply its scheme and host check and ask the listener before
            // adding a station.
            KRXRadioUtilites::handleOpenRadioURL(pf::URL::URLWithString(url), URLOrigin::ChannelContent);
        }
    };
    // Registered by address, so it has to outlive this function; static storage keeps it valid
    // until the program ends.
    static ChannelLinks channelLinks;
    KRXRadioURLHandlerInterface::setShared(&channelLinks);
    KRXNativeMerchant::registerRootControllerMaker("quenby", [] {
        return pf::Ref<GXController>(KRXRadioConnectionController::rootConnectionController());
    });
    // Registers a factory rather than an object: each call of the maker builds a new metrics
    // controller.
    KRXRadioMetricsController::setMaker(
        [] { return pf::IRef<KRXRadioMetricsController>(pf::make<KRXRadioStoreMetricsController>()); });
}

// ---- Playing stations ---------------------------------------------------------------------------

void KRXRadioUtilites::playbackStationInitialTracks(const pf::Ref<KRXDataCollection>& station,
                                                    std::optional<Tracks> initialTracks) {
    tellMonitor("Starting station playback");
    if (!station) return;
    // An ID marks a station that belongs to the listener. One without an ID is played as a store
    // station, and the initial tracks are not passed on in that case.
    if (!station->valueForProperty(kKRXDataPropertyID).isNull())
        _playbackMyStationInitialTracksDelay(station, std::move(initialTracks), false);
    else
        _playbackStoreStation(station);
}

// The delay flag says that a player of another library may be running and must be stopped before
// the radio starts. The station must not be null, because the approval step reads its content
// rating straight away.
void KRXRadioUtilites::_playbackMyStationInitialTracksDelay(const pf::Ref<KRXDataCollection>& station,
                                                            std::optional<Tracks> initialTracks, bool delay) {
    // Checked before approval, so returning to the station that is already playing asks the
    // listener nothing.
    if (isSameStationAsPlaying(station, false)) {
        presentRunningStation();
        return;
    }
    // The answer may come at once or only after a dialog or passcode screen, so the station and
    // tracks are captured by value. Stopping the other player waits for approval too: a refusal
    // leaves its music playing.
    _obtainApprovalIfNeededForPlayingStationWithCompletionHandler(station, [station, initialTracks, delay](bool approved) {
        if (!approved) return;
        std::shared_ptr<WaitPrompt> prompt;
        // With tracks in hand no wait screen is shown. Without them the listener waits under the
        // prompt, which startPlayback removes when the start has an outcome.
        if (!initialTracks || initialTracks->empty()) prompt = WaitPrompt::push();
        auto play = [station, initialTracks, prompt] { startPlayback(station, initialTracks, prompt); };
        if (!delay) {
            play();
            return;
        }
        // Another library's player stops first; the radio starts once it has let go.
        if (auto player = GXMediaPlayerManager::sharedInstance()->activePlayer())
            (void)player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);  // a stop cannot fail in a way we could act on
        pf::DispatchQueue::main()->after(kRestartDelay, play);
    });
}

// A store station has no initial tracks here, so the wait prompt is always shown, but not before
// the listener has approved.
void KRXRadioUtilites::_playbackStoreStation(const pf::Ref<KRXDataCollection>& station) {
    if (isSameStationAsPlaying(station, true)) {
        presentRunningStation();
        return;
    }
    _obtainApprovalIfNeededForPlayingStationWithCompletionHandler(station, [station](bool approved) {
        if (!approved) return;
        startPlayback(station, std::nullopt, WaitPrompt::push());
    });
}

// Makes a station from an item and plays it. The completion hears true once the query has
// finished, which is before playback has started and possibly while an approval question is still
// open. A later start failure is shown by startPlayback and does not reach the completion.
void KRXRadioUtilites::playbackCreatingStationWithItemArtistBasedDisplayFailureCompletionHandler(
    const pf::Ref<KRXDataObject>& item, bool artistBased, bool displayFailure, CreateCompletion completion) {
    if (!item) {
        // There is nothing to make a station from, so the caller gets its error right away, and
        // neither the sound nor the query is started.
        _KRXLog(4, kLog, "Unable to handle the create station request for data item %@", pf::Value());
        if (completion) completion(false, pf::Error::errorWithDomainCodeUserInfo(pf::PFOSStatusErrorDomain, kBadParameter));
        return;
    }
    tellMonitor("Creating and playing back station");
    GXSoundHandler::playSound(kSelectionSound);
    // Tracks of another library (the music library's) play on another player, which stops first.
    bool otherLibrary = item->clientType() != kKRXDataClientTypeRadio;
    submitAddStationQuery(pf::Value(pf::Ref<pf::Object>(item)), artistBased,
                          [otherLibrary, displayFailure, completion](const pf::Ref<KRXDataQuery>& query) {
                              if (query->status() == kKRXDataQueryStatusFinished) {
                                  AddedStation added = addedStationOf(*query);
                                  // The flag becomes the delay argument: an item from another
                                  // library has its player stopped and the radio held back by
                                  // kRestartDelay, while a radio item starts without a pause.
                                  if (added.station) _playbackMyStationInitialTracksDelay(added.station, added.tracks, otherLibrary);
                                  if (completion) completion(true, nullptr);
                                  return;
                              }
                              if (displayFailure) displayFailureDialogForError(errorOf(*query));
                              // The completion gets the query's own error, which can be null even
                              // though the add failed. The substitute from errorOf goes to the
                              // dialog only, so callers should judge by the boolean.
                              if (completion) completion(false, query->error());
                          });
}

// One wait prompt covers both the query and the start of playback. A failed query takes it down
// here; after a finished query, startPlayback does.
void KRXRadioUtilites::playbackAddingStation(const pf::Ref<KRXDataCollection>& station) {
    tellMonitor("Adding and playing back station");
    auto prompt = WaitPrompt::push();
    submitAddStationQuery(pf::Value(pf::Ref<pf::Object>(station)), false, [prompt](const pf::Ref<KRXDataQuery>& query) {
        if (query->status() != kKRXDataQueryStatusFinished) {
            prompt->remove();
            displayFailureDialogForError(errorOf(*query));
            return;
        }
        AddedStation added = addedStationOf(*query);
        startPlayback(added.station, added.tracks, prompt, [](bool started) {
            // A failed or superseded start leaves the listener on the current screen.
            if (!started) return;
            KRXRadioScreensInterface* screens = KRXRadioScreensInterface::shared();
            GXControllerStack* stack = applicationStack();
            if (!screens || !stack) return;
            // From the create-station screen the listener goes to the station playing.
            bool creating = false;
            pf::Ref<GXController> root;
            // Walks the whole stack, since the create-station screen may lie below other screens.
            // If several controllers count as a navigation root, the last one in the list is used.
            for (const auto& controller : stack->controllers()) {
                if (screens->isCreateStationScreen(*controller)) creating = true;
                if (screens->isNavigationRoot(*controller)) root = controller;
            }
            if (!creating || !root) return;
            // The pop comes before the switch, so the root is on top when it is told to show the
            // playing station. The local reference keeps the root alive across the pop.
            stack->popToController(root);
            screens->switchToShowNowPlaying(*root);
        });
    });
}

// ---- Explicit content ---------------------------------------------------------------------------

void KRXRadioUtilites::_obtainApprovalIfNeededForPlayingStationWithCompletionHandler(
    const pf::Ref<KRXDataCollection>& station, std::function<void(bool approved)> completion) {
    // Stations not rated explicit pass at once, before any setting is read. For the rest, parental
    // restrictions are asked first and the radio's own explicit-content setting second. The
    // completion can run before this method returns, so callers must have their state ready.
    if (station->valueForProperty(kKRXDataPropertyContentRating).intValue() != kExplicitRating) {
        completion(true);
        return;
    }
    // Restrictions fail closed: a hidden explicit station never plays, and a passcode screen's
    // answer is the only one that counts.
    auto parental = GXParentalControlManager::sharedInstance();
    if (parental->accessControlEnabled()) {
        int32_t mode = parental->explicitAccessModeForMediaType(*GXMediaType::song());
        // Mode 1 refuses and mode 2 asks for the passcode, and both return here. Other modes fall
        // through to the radio's setting, as does a device with access control turned off.
        if (mode == kExplicitModeHide) {
            _KRXLog(5, kLog, "Explicit station not played: explicit content is restricted");
            completion(false);
            return;
        }
        if (mode == kExplicitModeAskPasscode) {
            // The passcode answer is final: after a correct entry the radio's own setting is not
            // consulted and no second question follows.
            _promptForRestrictionsPasscodeWithCompletionHandler(std::move(completion));
            return;
        }
    }
    auto settings = KRXSettingsFacade::sharedInstance();
    if (settings->isExplicitRadioContentAllowed()) {
        completion(true);
        return;
    }
    presentConfirmationDialogWithIdentifierTitleMessageCancelButtonTitleConfirmationButtonTitleSelectionHandler(
        kExplicitRestrictedDialogIdentifier, localizedStoreString("RadioExplicitRestrictionAppTitle"),
        localizedStoreString("RadioExplicitRestrictionAppMessage"), localizedStoreString("RadioExplicitRestrictionAppCancel"),
        localizedStoreString("RadioExplicitRestrictionAppConfirm"), [completion](bool confirmed) {
            // Consent is stored before playback goes on, so the check above lets the next explicit
            // station through without asking. A refusal stores nothing, and the question comes
            // back next time.
            if (confirmed) KRXSettingsFacade::sharedInstance()->setExplicitRadioContentAllowed(true);
            completion(confirmed);
        });
}

// Pushes the passcode screen and turns its two notifications into one answer. Without a controller
// or a stack to show it on, the answer is false, so a prompt that cannot appear counts as a
// refusal.
void KRXRadioUtilites::_promptForRestrictionsPasscodeWithCompletionHandler(std::function<void(bool entered)> completion) {
    auto controller = GXParentalControlsPasscodeController::passcodeEntryControllerGuardingHideDigits(nullptr, true);
    GXControllerStack* stack = applicationStack();
    if (!controller || !stack) {
        completion(false);
        return;
    }
    auto prompt = pf::make<PasscodePrompt>(std::move(completion));
    // The controller's user info owns the prompt, which ties the prompt's life to the screen's and
    // lets completePasscodePrompt find it from the controller alone.
    controller->setUserInfo(pf::Value::dictionary({{kPasscodeCompletionKey, pf::Value(pf::Ref<pf::Object>(prompt))}}));
    auto center = pf::NotificationCenter::defaultCenter();
    // The observer blocks hold the controller weakly. A strong reference would close a circle,
    // since the controller holds the prompt and the prompt holds the observer tokens.
    pf::Weak<GXParentalControlsPasscodeController> weakController(controller.get());
    auto observe = [&](const char* name, bool successfully) {
        prompt->observations.push_back(center->addObserverForNameObjectQueueUsingBlock(
            name, controller.get(), nullptr, [weakController, successfully](pf::Notification*) {
                if (auto passcode = weakController.strongRef()) completePasscodePrompt(*passcode, successfully);
            }));
    };
    // Both observers are in place before the screen is pushed, so an answer cannot arrive unheard.
    observe(GXPasscodeSuccessfullyEnteredNotification, true);
    observe(GXPasscodeEntryCanceledNotification, false);
    stack->pushController(controller);
}

// ---- Radio links --------------------------------------------------------------------------------

bool KRXRadioUtilites::_isStationsURL(const pf::URL& url) { return url.host() == "stations"; }

// Opens the stations screen or adds the station a link names. An empty URL shows the add-station
// failure. Links from channel content are checked first, and adding a station from one also needs
// the listener's confirmation; other origins go straight to the account check.
void KRXRadioUtilites::handleOpenRadioURL(const pf::URL& url, URLOrigin origin) {
    if (!url) {
        displayFailureDialogForError(addStationError());
        return;
    }
    if (origin == URLOrigin::ChannelContent) {
        // Channel pages and scripts may name a radio link but not any station they like.
        bool known = _isRadioScheme(url.scheme()) && (_isStationsURL(url) || krx_isRadioLinkHost(url.host()));
        if (!known) {
            _KRXLog(3, kLog, "Refused a radio link from channel content: %@", loggableURL(url));
            return;
        }
    }
    if (_isStationsURL(url)) {
        // Stores row 0 as the chosen entry before the stack is replaced. This branch adds no
        // station, so it needs neither the confirmation nor the connection gate.
        GXMenuSavedState::saveSelection("RadioStations", 0, "RadioNavigationIdentifier");
        if (GXControllerStack* stack = applicationStack())
            stack->replaceAllControllersWithController(KRXRadioConnectionController::rootConnectionController());
        return;
    }
    // The steps are built from the inside out: addStep does the work, gatedAddStep puts the
    // account check before it, and the confirmation, when needed, comes before both. Each captures
    // by value, because dialogs and screens answer after this method has returned.
    auto addStep = [url] {
        _KRXLog(5, kLog, "Attempting to add station with url: %@", loggableURL(url));
        tellMonitor("Creating and playing back station");
        auto prompt = WaitPrompt::push();
        // The query gets the full link, including the query part that loggableURL keeps out of the
        // log.
        submitAddStationQuery(pf::Value(url.absoluteString()), false, [prompt](const pf::Ref<KRXDataQuery>& query) {
            // This prompt covers the query alone. _playbackMyStationInitialTracksDelay pushes its
            // own if there are no tracks, and the approval question can then appear without a wait
            // screen left over from the query.
            prompt->remove();
            if (query->status() != kKRXDataQueryStatusFinished) {
                displayFailureDialogForError(errorOf(*query));
                return;
            }
            AddedStation added = addedStationOf(*query);
            if (added.station) _playbackMyStationInitialTracksDelay(added.station, added.tracks, false);
        });
    };
    auto gatedAddStep = [addStep] {
        pf::Ref<QVAccount> account = KRXStoreAccountManager::sharedInstance()->activeAccount();
        // Read when the step runs and not when the link arrives, so an account change during the
        // confirmation dialog is taken into account. Opt-in and a connected client are both
        // required; if either is missing, the connection screen is shown first.
        if (account && account->hasOptedInToLumoraRadio() && radioClient()->status() == kKRXDataClientStatusConnected) {
            addStep();
            return;
        }
        auto gate = KRXRadioConnectionController::connectionControllerWithCompletionHandler([addStep](bool connected) {
            if (connected)
                addStep();
            else
                displayFailureDialogForError(notOptedInError());
        });
        if (GXControllerStack* stack = applicationStack()) stack->pushController(gate);
    };
    if (origin != URLOrigin::ChannelContent) {
        gatedAddStep();
        return;
    }
    presentConfirmationDialogWithIdentifierTitleMessageCancelButtonTitleConfirmationButtonTitleSelectionHandler(
        kAddStationConfirmationDialogIdentifier, localizedStoreString("RadioAddStationConfirmationTitle"),
        localizedStoreString("RadioAddStationConfirmationMessage"), localizedStoreString("RadioAddStationConfirmationCancel"),
        localizedStoreString("RadioAddStationConfirmationConfirm"), [gatedAddStep](bool confirmed) {
            if (confirmed) gatedAddStep();
        });
}

// ---- Likes and deleting -------------------------------------------------------------------------

std::optional<double> KRXRadioUtilites::secondsSinceBanOfTrack(const KRXDataObject& track) {
    pf::Value stamp = track.valueForProperty(kBanUptimeKey);
    if (!stamp.isNumber()) return std::nullopt;
    return pf::Clock::currentUptime() - stamp.doubleValue();
}

// Returns true when a query was submitted and false when there was nothing to do: no track, or a
// track already in that state. The submission has no completion, so true does not mean that the
// service accepted the change.
bool KRXRadioUtilites::submitLikeQueryForTrackLikedState(const pf::Ref<KRXDataItem>& track, int64_t likedState) {
    if (!track) return false;
    if (track->valueForProperty(kKRXDataPropertyLiked).intValue() == likedState) return false;
    // The state -1 is a ban. It records the date and also the uptime that secondsSinceBanOfTrack
    // measures from. Both are set in one transaction with its notifications suppressed, so
    // observers are not told about the bookkeeping.
    if (likedState == -1) {
        track->beginUpdateTransaction();
        track->setValueForProperty(pf::Value(pf::Date::now()), kKRXDataPropertyStationItemBanDate);
        track->setValueForProperty(pf::Value(pf::Clock::currentUptime()), kBanUptimeKey);
        track->commitUpdateTransactionWithOptions(pf::Value::dictionary(
            {{kKRXDataItemSuppressItemUpdatedNotification, true}, {kKRXDataItemSuppressPropertySetNotification, true}}));
    }
    // Set outside the transaction above, so the suppression options do not apply to the liked
    // state itself.
    track->setValueWithoutTransactionForProperty(pf::Value(likedState), kKRXDataPropertyLiked);
    auto client = radioClient();
    auto query = pf::make<KRXDataQuery>(kKRXRadioQueryTypeUpdate);
    query->addDataQueryFilter(equals(kKRXDataPropertyDataItem, pf::Value(pf::Ref<pf::Object>(track))));
    // The change is sent with the station playing at this moment, so a like submitted after a
    // station switch would be tied to the new station.
    query->addDataQueryFilter(equals(kKRXDataPropertyStation, pf::Value(pf::Ref<pf::Object>(client->currentPlayingStation()))));
    query->setObjectForKey(pf::Value(likedState), kKRXDataPropertyLiked);
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, kLikePriority, nullptr, nullptr);
    return true;
}

// Deletes at once when no confirmation is required; otherwise it asks first, with wording that
// depends on who else listens. A null station is ignored.
void KRXRadioUtilites::deletePersonalStationRequiringConfirmation(const pf::Ref<KRXDataCollection>& station,
                                                                  bool requiringConfirmation) {
    if (!station) return;
    if (!requiringConfirmation) {
        KRXRadioStationsDataSource::deletePersonalStation(station);
        return;
    }
    std::string name = station->valueForProperty(kKRXDataPropertyName).stringValue();
    bool shared = station->valueForProperty(kKRXDataPropertyStationIsShared).boolValue();
    int64_t subscribers = station->valueForProperty(kKRXDataPropertyStationSubscriberCount).intValue();
    std::string title;
    std::optional<std::string> message;
    // The count matters for shared stations only. Shared with 1 subscriber gives the
    // single-listener title, and shared with 5 gives the title with the follower text. Shared with
    // 0, or not shared at all, gives the plain title and no message.
    if (shared && subscribers == 1) {
        title = pf::format(localizedStoreString("RadioStationDeletionConfirmationDialogTitleSingleListener"), name);
        message = localizedStoreString("RadioStationDeletionConfirmationDialogMessage");
    } else if (shared && subscribers >= 2) {
        // The station's name goes in as an argument and not as part of the format, so a percent
        // sign in it does no harm. The localized text has to take the name first and the follower
        // text second.
        title = pf::format(localizedStoreString("RadioStationDeletionConfirmationDialogTitleMultipleListeners"), name,
                           formattedStringForNumberOfFollowers(*station));
        message = localizedStoreString("RadioStationDeletionConfirmationDialogMessage");
    } else {
        title = pf::format(localizedStoreString("RadioStationDeletionConfirmationDialogTitleNoListeners"), name);
    }
    presentConfirmationDialogWithIdentifierTitleMessageCancelButtonTitleConfirmationButtonTitleSelectionHandler(
        kDeletionConfirmationDialogIdentifier, title, message, localizedStoreString("RadioStationDeletionConfirmationDialogCancel"),
        localizedStoreString("RadioStationDeletionConfirmationDialogConfirm"), [station](bool confirmed) {
            // The captured reference keeps the station alive while the dialog is open. Cancel,
            // Menu and an automatic dismissal all arrive as false and leave the station in place.
            if (confirmed) KRXRadioStationsDataSource::deletePersonalStation(station);
        });
}
