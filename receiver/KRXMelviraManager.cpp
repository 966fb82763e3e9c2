/*
 * Picks the audio output route and keeps track of the user's chosen speaker through a state
 * machine. Public calls, system notifications and timers post events; the handlers registered in
 * initializeStateMachine act on the routes and return the next state. The choice is stored in the
 * preferences as a UID, where none means the box's own output, while _alternateSpeakersEnabled
 * says whether that choice is in force now. The machine ignores events posted from inside a
 * handler, so handlers defer their follow-up events.
 */
#include "receiver/KRXMelviraManager.h"

#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/KRXMelviraNotifications.h"
#include "platform/base/Digest.h"
#include "platform/base/UUID.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/media/AudioRouteController.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "media/player/KRXMelviraProvider.h"
#include "receiver/KRXMelviraSpeakerRows.h"
#include "receiver/VQMelviraAccount.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/display/GXDisplayMode.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXStateMachine.h"
#include "ui/textentry/GXTextEntryDialog.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace {

constexpr const char* kLog = "Olvent";
// How often a failure held back by a dialog looks whether the dialog has gone.
constexpr double kDialogWatchInterval = 0.25;
// Text-entry styles of the entry dialog.
constexpr int32_t kNumericCodeEntryStyle = 3;
constexpr int32_t kFullKeyboardEntryStyle = 4;
// The platform's port-status reason of a refused password or code.
constexpr int64_t kAuthenticationFailedReason = pf::kAudioRoutePortStatusAuthenticationFailed;
constexpr int32_t kPlayerStateStopped = 0;
constexpr int32_t kPlayerStatePaused = 1;

std::string upper(std::string text) {
    // The lambda takes unsigned char because std::toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// The log names a speaker by a hash salted once per run: lines of one run can be matched up,
// while the speaker's identifier stays out of the log.
std::string loggedUID(const std::optional<std::string>& uid) {
    if (!uid) return "(null)";
    static const std::string salt = pf::UUID::random().UUIDString();
    // Keeps the first 12 hex digits, that is 48 bits of the hash.
    return pf::hexString(pf::hmacSHA256(salt, *uid)).substr(0, 12);
}

// The result is a reference, so the route passed in has to outlive its use.
const pf::Value& extendedInfo(const pf::Value& route, const char* key) {
    return route[pf::kAudioRouteExtendedInfoKey][key];
}

}  // namespace

pf::Ref<KRXMelviraManager> KRXMelviraManager::sharedInstance() {
    // Built once, on first use. The interface and the maker of the speaker rows are registered
    // after the constructor has returned, so whoever gets the manager through them finds a
    // finished object.
    static KRXMelviraManager* manager = [] {
        auto* made = pf::make<KRXMelviraManager>(pf::AudioRouteController::sharedInstance()).leakRef();  // lives until exit
        KRXMelviraManagerInterface::setShared(made);
        KRXMelviraProvider::setMaker(KRXMelviraSpeakerRowsProvider);
        return made;
    }();
    return pf::Ref<KRXMelviraManager>(manager);
}

KRXMelviraManager::KRXMelviraManager(pf::Ref<pf::AudioRouteController> routes) : _routes(std::move(routes)) {
    // Discovery starts switched off; updatePortDiscoveryStatus turns it on while a visible list or
    // a connection wants it.
    _routes->setDiscoveryEnabled(false);
    // A stored speaker makes the machine start as disabled, that is chosen but not in force. With
    // none stored, the box's own output is in use and that counts as enabled.
    _stateMachine = pf::make<GXStateMachine>(
        KRXMelviraStateMachineName,
        selectedSpeakerUID() ? KRXMelviraStateSelectedSpeakerDisabled : KRXMelviraStateSelectedSpeakerEnabled, true);
    // From here on, an event posted while a handler runs is dropped. Code inside a handler has to
    // go through postAfterHandler or another deferred block.
    _stateMachine->setIgnoreRecursiveEvents(true);
    // The handlers come first, because the observers added next and the event at the end of this
    // constructor rely on them.
    initializeStateMachine();
    observe();
    // The handler of the event below looks for the box's route in this list, so the list is filled
    // before the event is posted.
    updatePickableRoutes();
    // If another route is already picked at the start, the event moves the output back to the box
    // with a transient pick, which keeps the stored UID. With no stored UID the info is null and
    // the handler changes nothing.
    if (!speakerIsDefaultRoute(_routes->pickedRoute())) {
        auto uid = selectedSpeakerUID();
        pf::Value info = uid ? pf::Value::dictionary({{pf::kAudioRouteUIDKey, *uid}}) : pf::Value();
        _stateMachine->postEventWithContextUserInfo(KRXMelviraEventPlayerDisablingSelectedRoute, {}, info);
    }
}

KRXMelviraManager::~KRXMelviraManager() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserver(this);
    for (auto& token : _tokens) center->removeObserver(token.get());
    // The timer blocks hold weak references and so do not keep this object alive; stopping them
    // here ends the wake-ups as well.
    for (auto* timer : {&_pendingRouteTimer, &_speakerSleepTimer, &_disableRouteTimer, &_dialogWatchTimer, &_connectTimer})
        if (*timer) (*timer)->invalidate();
    _stateMachine->deregisterHandlers();
    // Cleared only if it points to this object, so that another instance can go away without
    // taking the shared one with it.
    if (KRXMelviraManagerInterface::shared() == this) KRXMelviraManagerInterface::setShared(nullptr);
}

std::string KRXMelviraManager::currentState() const { return _stateMachine->currentState().value_or(""); }

// Changes of the pickable routes are not observed here: updatePortDiscoveryStatus adds and removes
// that observer together with discovery.
void KRXMelviraManager::observe() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &KRXMelviraManager::activeRouteChanged,
                                          pf::kAudioRouteControllerActiveAudioRouteDidChangeNotification, _routes.get());
    center->addObserverSelectorNameObject(this, &KRXMelviraManager::portStatusDidChange,
                                          pf::kAudioRouteControllerPortStatusDidChangeNotification, _routes.get());
    center->addObserverSelectorNameObject(this, &KRXMelviraManager::deviceWillSleep,
                                          kKRXPowerManagerDeviceWillSleepNotification, nullptr);
    center->addObserverSelectorNameObject(this, &KRXMelviraManager::deviceWillWake,
                                          kKRXPowerManagerDeviceWillWakeNotification, nullptr);
    center->addObserverSelectorNameObject(this, &KRXMelviraManager::displayModeChanged,
                                          GXDisplayManagerConfigurationEnd, nullptr);
    center->addObserverSelectorNameObject(this, &KRXMelviraManager::contextMenuVisible,
                                          kGXContextMenuControlBecameVisible, nullptr);
    center->addObserverSelectorNameObject(this, &KRXMelviraManager::contextMenuDismissed,
                                          kGXContextMenuControlDismissed, nullptr);
    // The machine's own state changes start and stop the connection timeout.
    center->addObserverSelectorNameObject(this, &KRXMelviraManager::stateChangedNotification, GXStateMachineStateChanged,
                                          _stateMachine.get());
}

// MARK: - Route descriptions

bool KRXMelviraManager::speakerHasPassword(const pf::Value& route) {
    return route[pf::kAudioRoutePortHasPasswordKey].boolValue();
}
bool KRXMelviraManager::speakerHasPINCode(const pf::Value& route) {
    return route[pf::kAudioRouteRequiresPINKey].boolValue();
}
bool KRXMelviraManager::speakerSupportsOlventVideo(const pf::Value& route) {
    return route[pf::kAudioRouteSupportsVideoKey].boolValue();
}
std::string KRXMelviraManager::speakerUIDForInfo(const pf::Value& route) {
    return route[pf::kAudioRouteUIDKey].stringValue();
}

bool KRXMelviraManager::speakerIsDefaultRoute(const pf::Value& route) const {
    return route[pf::kAudioRouteTypeKey].stringValue() == pf::kAudioRouteTypeDefault;
}

std::string KRXMelviraManager::speakerNameForInfo(const pf::Value& route) const {
    if (speakerIsDefaultRoute(route)) {
        // The name the user gave the box, as the device keeps it in the shell's settings.
        auto name = sharedDorvanePreferences()->stringForKey("UserDeviceName");
        return name && !name->empty() ? *name : GXLocalizedString("WQUDefaultDeviceName");
    }
    return route[pf::kAudioRouteNameKey].stringValue();
}

// Compares with the stored choice and not with what is playing. With no stored UID, the box's own
// route is the selected one.
bool KRXMelviraManager::speakerIsSelected(const pf::Value& route) const {
    auto uid = selectedSpeakerUID();
    return uid ? *uid == speakerUIDForInfo(route) : speakerIsDefaultRoute(route);
}

// Recognises this box when it turns up in its own list of speakers. The IDs are compared in upper
// case, so "ab01" matches "AB01"; if the box has no ID, no route matches.
bool KRXMelviraManager::isRouteToMe(const pf::Value& route) const {
    std::string mine = const_cast<KRXMelviraManager*>(this)->lintroDeviceID();
    if (mine.empty()) return false;
    return upper(extendedInfo(route, pf::kAudioRouteDeviceIDKey).stringValue()) == upper(mine);
}

std::string KRXMelviraManager::lintroDeviceID() { return KRXDevice::lintroID(); }

pf::Value KRXMelviraManager::defaultRoute() const {
    // Looked up on demand and kept until setPickableRoutes clears it. If the list has no default
    // route the result is null, and the next call searches again.
    if (_cachedDefaultRoute.isNull())
        for (const pf::Value& route : _pickableRoutes.arrayValue())
            if (speakerIsDefaultRoute(route)) {
                _cachedDefaultRoute = route;
                break;
            }
    return _cachedDefaultRoute;
}

// MARK: - Route list

void KRXMelviraManager::updatePickableRoutes() { setPickableRoutes(_routes->pickableRoutes()); }

void KRXMelviraManager::setPickableRoutes(pf::Value routes) {
    // Taken before the list is replaced, because pickableSpeakers is worked out from
    // _pickableRoutes.
    std::vector<pf::Value> old = pickableSpeakers();
    _pickableRoutes = std::move(routes);
    // This cache and the one below come from the old list. If they were kept, the comparison would
    // see the old speakers twice and no update would be posted.
    _pickableSpeakers.reset();
    _cachedDefaultRoute = pf::Value();
    std::vector<pf::Value> now = pickableSpeakers();
    // The lists are compared place by place in sorted order, so two speakers that swap places
    // count as a change. A name or a UID is compared only if the new entry carries that key.
    bool same = old.size() == now.size();
    for (size_t i = 0; same && i < now.size(); ++i) {
        const pf::Value& a = old[i];
        const pf::Value& b = now[i];
        if (b.containsKey(pf::kAudioRouteNameKey) && a[pf::kAudioRouteNameKey] != b[pf::kAudioRouteNameKey]) same = false;
        if (b.containsKey(pf::kAudioRouteUIDKey) && a[pf::kAudioRouteUIDKey] != b[pf::kAudioRouteUIDKey]) same = false;
        if (speakerHasPassword(a) != speakerHasPassword(b) || speakerIsSelected(a) != speakerIsSelected(b)) same = false;
    }
    if (!same) pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXMelviraSpeakerUpdateNotification, this);
}

std::vector<pf::Value> KRXMelviraManager::pickableSpeakers() const {
    // The filtered and sorted list is kept until setPickableRoutes resets it, so repeated lookups
    // by UID do not sort again.
    if (_pickableSpeakers) return *_pickableSpeakers;
    std::vector<pf::Value> speakers;
    for (const pf::Value& route : _pickableRoutes.arrayValue()) {
        // The box's own route stays in. Any other route needs a device ID, must not support a
        // screen and must not lead back to this box.
        bool keep = speakerIsDefaultRoute(route) ||
                    (!extendedInfo(route, pf::kAudioRouteDeviceIDKey).stringValue().empty() &&
                     !route[pf::kAudioRouteSupportsScreenKey].boolValue() && !isRouteToMe(route));
        if (keep) speakers.push_back(route);
    }
    // The box's own route comes first and the others follow by name without regard to case, so
    // "attic" goes before "Kitchen". The sort is stable, so equal names keep the platform's order.
    std::stable_sort(speakers.begin(), speakers.end(), [this](const pf::Value& a, const pf::Value& b) {
        bool aDefault = speakerIsDefaultRoute(a), bDefault = speakerIsDefaultRoute(b);
        if (aDefault != bDefault) return aDefault;
        const std::string& nameA = a[pf::kAudioRouteNameKey].stringValue();
        const std::string& nameB = b[pf::kAudioRouteNameKey].stringValue();
        if (nameA.empty() || nameB.empty()) return false;
        return strcasecmp(nameA.c_str(), nameB.c_str()) < 0;
    });
    _pickableSpeakers = speakers;
    return speakers;
}

// Searches the filtered list, so a route that pickableSpeakers leaves out is not found here even
// if the platform offers it. Null means that the speaker is not listed at the moment.
pf::Value KRXMelviraManager::pickableRouteForUID(const std::string& uid) const {
    for (const pf::Value& speaker : pickableSpeakers())
        if (speakerUIDForInfo(speaker) == uid) return speaker;
    return {};
}

// MARK: - Discovery

void KRXMelviraManager::setDiscoveryActiveForVisibleList(bool active) {
    _discoveryActiveForVisibleList = active;
    updatePortDiscoveryStatus();
}

void KRXMelviraManager::setDiscoveryActiveForConnecting(bool active) {
    _discoveryActiveForConnecting = active;
    updatePortDiscoveryStatus();
}

void KRXMelviraManager::updatePortDiscoveryStatus() {
    // Either reason is enough, so closing the list during a connection does not stop the search
    // that the connection needs.
    bool wanted = _discoveryActiveForVisibleList || _discoveryActiveForConnecting;
    auto center = pf::NotificationCenter::defaultCenter();
    if (wanted && !_routes->isDiscoveryEnabled()) {
        // The observer is added before discovery starts, so that the first change is not missed,
        // and the flag keeps it from being added twice.
        if (!_observingPickableRoutes)
            center->addObserverSelectorNameObject(this, &KRXMelviraManager::pickableRoutesChanged,
                                                  pf::kAudioRouteControllerPickableRoutesDidChangeNotification,
                                                  _routes.get());
        _observingPickableRoutes = true;
        _routes->setDiscoveryEnabled(true);
    } else if (!wanted && _routes->isDiscoveryEnabled()) {
        center->removeObserverNameObject(this, pf::kAudioRouteControllerPickableRoutesDidChangeNotification, _routes.get());
        _observingPickableRoutes = false;
        _routes->setDiscoveryEnabled(false);
    }
}

// MARK: - Selection

std::optional<std::string> KRXMelviraManager::selectedSpeakerUID() const {
    return sharedDorvanePreferences()->stringForKey(KRXMelviraSelectedSpeakersKey);
}

void KRXMelviraManager::setSelectedSpeakerUID(const std::optional<std::string>& uid) {
    if (uid == selectedSpeakerUID()) return;
    _KRXLog(5, kLog, "KRXMelviraManager: _setSelectedSpeakerUID:  %@", loggedUID(uid));
    sharedDorvanePreferences()->setObjectForKey(uid ? pf::Value(*uid) : pf::Value(), KRXMelviraSelectedSpeakersKey);
}

// Null both when no speaker is chosen and when the chosen one is not listed now;
// areAlternateSpeakersSelected tells the two apart.
pf::Value KRXMelviraManager::selectedSpeakerInfo() const {
    auto uid = selectedSpeakerUID();
    return uid ? pickableRouteForUID(*uid) : pf::Value();
}

bool KRXMelviraManager::areAlternateSpeakersSelected() const { return selectedSpeakerUID().has_value(); }

// After disableSelectedRoute the choice is still stored, so areAlternateSpeakersSelected stays
// true while this turns false.
bool KRXMelviraManager::isActivelyUsingAlternateSpeakers() const {
    return areAlternateSpeakersSelected() && _alternateSpeakersEnabled;
}

float KRXMelviraManager::volume() const {
    if (isMuted()) return 0;
    return _routes->volumeForCategory(pf::kAudioCategoryMediaPlayback);
}

bool KRXMelviraManager::isMuted() const { return _routes->isMuted(); }

// Only posts the event. A speaker other than the box is looked up and connected in later steps, so
// the outcome arrives through notifications and not with the return of this call.
void KRXMelviraManager::selectRoute(const pf::Value& route) {
    _stateMachine->postEventWithContextUserInfo(KRXMelviraEventUserSelectedSpeaker, {}, route);
}

void KRXMelviraManager::selectRouteWithUID(const std::optional<std::string>& uid) {
    _stateMachine->postEventWithContextUserInfo(KRXMelviraEventUserSelectedSpeaker, {},
                                                uid ? pf::Value::dictionary({{pf::kAudioRouteUIDKey, *uid}}) : pf::Value());
}

void KRXMelviraManager::enableSelectedRoute() {
    // A delayed disable still waiting would undo this call, and a pending wake check would report
    // the route once more, so both are dropped.
    for (auto* timer : {&_disableRouteTimer, &_speakerSleepTimer})
        if (*timer) {
            (*timer)->invalidate();
            *timer = nullptr;
        }
    _shouldReconnectOnRouteChange = false;
    if (!_alternateSpeakersEnabled) {
        // Set before the selection is posted: while this is false, the handler for a newly active
        // route takes a stored speaker as unwanted and moves the output back to the box.
        _alternateSpeakersEnabled = true;
        selectRouteWithUID(selectedSpeakerUID());
    }
}

void KRXMelviraManager::disableSelectedRoute() {
    for (auto* timer : {&_disableRouteTimer, &_speakerSleepTimer})
        if (*timer) {
            (*timer)->invalidate();
            *timer = nullptr;
        }
    if (_alternateSpeakersEnabled) {
        // The flag changes and the stored UID does not, so enableSelectedRoute can later bring
        // back the same speaker.
        _alternateSpeakersEnabled = false;
        _stateMachine->postEventWithContextUserInfo(KRXMelviraEventPlayerDisablingSelectedRoute, {}, selectedSpeakerInfo());
    }
}

void KRXMelviraManager::disableSelectedRouteWithDelay(float seconds) {
    // A new delay replaces the one still waiting: 10 seconds asked for at second 0 and again at
    // second 4 fire once, at second 14.
    if (_disableRouteTimer) _disableRouteTimer->invalidate();
    pf::Weak<KRXMelviraManager> weakThis(this);
    _disableRouteTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(seconds, false, [weakThis](pf::Timer*) {
        if (auto self = weakThis.strongRef()) {
            // The timer has fired, so the reference is dropped before disableSelectedRoute goes
            // through the timers.
            self->_disableRouteTimer = nullptr;
            self->disableSelectedRoute();
        }
    });
}

// Returns an error name, or none if the platform accepted the pick. Accepted is not connected: a
// refused password or code arrives later as a port status. A transient pick leaves the stored
// choice alone, which is how the output moves to the box for a while without the speaker being
// forgotten.
std::optional<std::string> KRXMelviraManager::selectRoute(const pf::Value& route, std::optional<std::string> password,
                                                          bool showDialog, bool isTransient) {
    // A password from the caller wins. Otherwise the cache is tried for a speaker with a password,
    // and after that the dialog if it is allowed. If nothing is found and no dialog is allowed,
    // the pick goes ahead with an empty password.
    if ((speakerHasPassword(route) || speakerHasPINCode(route)) && !password) {
        if (speakerHasPassword(route)) password = cachedPasswordForSpeaker(route);
        if (!password && showDialog) {
            // Waits for the user's answer. An empty one counts as cancelling, and then nothing is
            // picked or stored.
            password = passwordDialogForSpeaker(route)->runModal();
            if (!password || password->empty()) return KRXMelviraErrorUserCanceled;
            setCachedPasswordForSpeaker(password, route);
        }
    }
    // A pick of no route is a pick of the box's own output.
    pf::Value target = route.isNull() ? defaultRoute() : route;
    // Without a default route in the list, a route made of the UID alone stands for the box.
    if (target.isNull()) target = pf::Value::dictionary({{pf::kAudioRouteUIDKey, pf::kAudioRouteBoxOutputUID}});
    if (!_routes->pickRouteWithPassword(target, password.value_or(""))) return KRXMelviraErrorUnknownFailure;
    if (!isTransient) {
        // The box's own output is stored as no UID at all; speakerIsSelected and
        // areAlternateSpeakersSelected depend on that.
        bool isDefault = route.isNull() || speakerIsDefaultRoute(route);
        setSelectedSpeakerUID(isDefault ? std::nullopt : std::optional<std::string>(speakerUIDForInfo(route)));
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix; a model name with the word further in does not count.
        _destinationIsVimmera = extendedInfo(route, pf::kAudioRouteModelKey).stringValue().rfind("Vimmera", 0) == 0;
    }
    return std::nullopt;
}

std::optional<std::string> KRXMelviraManager::cachedPasswordForSpeaker(const pf::Value& route) const {
    // The password is kept in an account named after the speaker's UID. The false asks for an
    // existing account without creating one.
    auto account = GXAccountManager::sharedInstance()->accountWithNameOfTypeCreate(speakerUIDForInfo(route),
                                                                                    GXAccountType::melvira().get(), false);
    auto melvira = pf::dynamicCast<VQMelviraAccount>(account);
    if (!melvira) return std::nullopt;
    auto password = melvira->password();
    // An empty password counts as none, so that selectRoute goes on to ask the user.
    if (password && password->empty()) return std::nullopt;
    return password;
}

void KRXMelviraManager::setCachedPasswordForSpeaker(const std::optional<std::string>& password, const pf::Value& route) {
    auto manager = GXAccountManager::sharedInstance();
    std::string name = speakerUIDForInfo(route);
    // Storing no password or an empty one means forgetting it: the whole account is removed, if
    // there is one.
    if (!password || password->empty()) {
        if (auto account = manager->accountWithNameOfTypeCreate(name, GXAccountType::melvira().get(), false))
            manager->removeAccount(account.get());
        return;
    }
    auto account = manager->accountWithNameOfTypeCreate(name, GXAccountType::melvira().get(), true);
    auto melvira = pf::dynamicCast<VQMelviraAccount>(account);
    if (!melvira) return;
    melvira->setPassword(*password);
    melvira->markAsDirty();
    manager->manageAccount(melvira.get());
}

pf::Ref<GXTextEntryDialog> KRXMelviraManager::passwordDialogForSpeaker(const pf::Value& route) const {
    // If a speaker reports both a code and a password, the code decides the keyboard, the title
    // and the text.
    bool code = speakerHasPINCode(route);
    auto dialog = GXTextEntryDialog::initWithTextEntryStyle(code ? kNumericCodeEntryStyle : kFullKeyboardEntryStyle);
    dialog->setOpaque(true);
    dialog->setShowUserEnteredText(false);
    dialog->setInitialTextEntryText("");
    dialog->setTitle(GXLocalizedString(code ? "MelviraSpeakerPINEntryTitle" : "MelviraSpeakerPasswordEntryTitle"));
    dialog->setSupplementaryText(pf::format(
        GXLocalizedString(code ? "MelviraSpeakerPINEntryText" : "MelviraSpeakerPasswordEntryText"), speakerNameForInfo(route)));
    dialog->setTextEntryTextFieldLabel(GXLocalizedString("MelviraTextEntryFieldLabel"));
    return dialog;
}

// MARK: - Announcing and cleaning up

void KRXMelviraManager::postSpeakerWasSelectedNotificationForSpeaker(const pf::Value& route) {
    // Carries the new and the previous speaker together, and the new one becomes the previous one
    // of the next call. A null route stands for the box's own output, as when a speaker is given
    // up.
    pf::Value info = pf::Value::dictionary({{KRXMelviraSpeakerWasSelectedNewSpeakerKey, route},
                                            {KRXMelviraSpeakerWasSelectedOldSpeakerKey, _previousRoute}});
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(KRXMelviraSpeakerWasSelectedNotification, this,
                                                                                 info);
    _previousRoute = route;
}

// Gives up the chosen speaker: forgets the stored UID, ends the search for a connection, drops a
// failure held back and announces the box's output. It picks no route, so a caller that needs the
// output moved has to do that first. The result is the next state, so a handler can return this
// call directly.
std::string KRXMelviraManager::cleanUpSpeakerState(const std::optional<std::string>& error) {
    if (error == KRXMelviraErrorEnexpectedSpeakerChange) {
        // The output changed without the user choosing it, so playback pauses instead of going on
        // somewhere else. A stopped player is left as it is.
        if (auto* players = GXMediaPlayerManagerInterface::shared())
            if (auto player = players->activePlayer(); player && player->playerState() != kPlayerStateStopped)
                player->setStateWithError(kPlayerStatePaused, nullptr);
    }
    if (error) _KRXLog(5, kLog, "KRXMelviraManager: speaker given up:  %@", *error);
    setSelectedSpeakerUID(std::nullopt);
    _discoveryActiveForConnecting = false;
    updatePortDiscoveryStatus();
    _destinationIsVimmera = false;
    _pendingAuthFailure = pf::Value();
    postSpeakerWasSelectedNotificationForSpeaker(pf::Value());
    return KRXMelviraStateSelectedSpeakerEnabled;
}

// For use inside handlers, whose directly posted events the machine ignores. The weak reference
// lets the manager go away before the block runs.
void KRXMelviraManager::postAfterHandler(const char* event, pf::Value userInfo) {
    pf::Weak<KRXMelviraManager> weakThis(this);
    // Copied into a string, so the block does not depend on how long the caller's pointer stays
    // valid.
    std::string name = event;
    KRXPerformBlockOnMainThread([weakThis, name, userInfo] {
        if (auto self = weakThis.strongRef()) self->_stateMachine->postEventWithContextUserInfo(name, {}, userInfo);
    });
}

// Answers a refusal that arrives while authenticating, and returns the next state. A speaker with
// a password or a code gets an entry dialog and a new pick; for any other speaker a notice is
// shown and the speaker is given up.
std::string KRXMelviraManager::olventAuthFailed(const pf::Value& port) {
    // No second dialog goes up over one on screen. One failure is held at a time, so a newer one
    // replaces it, and the state stays at authenticating because the watcher checks for that state
    // before it posts the failure again.
    if (GXDialog::isDialogCurrentlyPosted()) {
        // Handled once the dialog on screen has gone.
        _pendingAuthFailure = port;
        watchForDialogToGo();
        return KRXMelviraStateSpeakerAuthenticating;
    }
    std::string name = speakerNameForInfo(port);
    if (speakerHasPassword(port) || speakerHasPINCode(port)) {
        bool code = speakerHasPINCode(port);
        auto failure = pf::make<GXOptionDialog>();
        failure->addOptionTextIsDefault(GXLocalizedString("OK"), true);
        failure->setTitle(GXLocalizedString(code ? "MelviraSpeakerPINFailedTitle" : "MelviraSpeakerPasswordFailedTitle"));
        failure->setPrimaryInfoText(pf::format(
            GXLocalizedString(code ? "MelviraSpeakerPINFailedTextFormat" : "MelviraSpeakerPasswordFailedTextFormat"), name));
        auto entry = passwordDialogForSpeaker(port);
        entry->setErrorDialog(failure);
        auto text = entry->runModal();
        if (!text || text->empty()) return cleanUpSpeakerState(KRXMelviraErrorUserCanceled);
        // Replaces the refused password, so that the next connection does not start with it again.
        if (speakerHasPassword(port)) setCachedPasswordForSpeaker(text, port);
        (void)selectRoute(port, text, false, false);
        // Waits for the answer to the new pick. A further refusal arrives as another port status
        // and leads back into this method.
        return KRXMelviraStateSpeakerAuthenticating;
    }
    auto failure = pf::make<GXModalOptionDialog>(true);
    failure->addOptionTextIsDefault(GXLocalizedString("OK"), true);
    failure->setTitle(GXLocalizedString("MelviraSpeakerConnectionFailedTitle"));
    failure->setPrimaryInfoText(pf::format(GXLocalizedString("MelviraSpeakerConnectionFailedTextFormat"), name));
    (void)failure->runModal();
    return cleanUpSpeakerState(KRXMelviraErrorUnknownFailure);
}

void KRXMelviraManager::watchForDialogToGo() {
    // One watcher is enough, because it reads whichever failure is held when the dialog has gone.
    if (_dialogWatchTimer) return;
    pf::Weak<KRXMelviraManager> weakThis(this);
    _dialogWatchTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kDialogWatchInterval, true, [weakThis](pf::Timer* timer) {
            auto self = weakThis.strongRef();
            if (!self || GXDialog::isDialogCurrentlyPosted()) return;
            timer->invalidate();
            self->_dialogWatchTimer = nullptr;
            // The slot is emptied before the event is posted, so that a failure held back again
            // during its handling is not wiped out.
            pf::Value port = std::exchange(self->_pendingAuthFailure, pf::Value());
            // While the dialog was up, the connection may have timed out or the user may have
            // picked something else. The old failure no longer applies then and is dropped.
            if (port.isNull() || self->currentState() != KRXMelviraStateSpeakerAuthenticating) return;
            self->_stateMachine->postEventWithContextUserInfo(KRXMelviraEventPortStatusChanged, {}, port);
        });
}

// A connection left waiting gives up after a while, so that the machine never stays stuck.
void KRXMelviraManager::stateChangedNotification(pf::Notification*) {
    std::string state = currentState();
    bool connecting = state == KRXMelviraStateSpeakerAuthenticating || state == KRXMelviraStateSpeakerTriggerOnscreenCode;
    if (!connecting) {
        if (_connectTimer) _connectTimer->invalidate();
        _connectTimer = nullptr;
        return;
    }
    // Going straight from one connecting state to the other keeps the running timer, so the time
    // limit covers both together and does not start afresh.
    if (_connectTimer) return;
    pf::Weak<KRXMelviraManager> weakThis(this);
    _connectTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(KRXMelviraConnectTimeout, false,
                                                                                  [weakThis](pf::Timer*) {
                                                                                      if (auto self = weakThis.strongRef())
                                                                                          self->connectTimedOut();
                                                                                  });
}

void KRXMelviraManager::connectTimedOut() {
    _connectTimer = nullptr;
    std::string state = currentState();
    // Checked again because the state may have moved on by the time the timer's block runs.
    if (state != KRXMelviraStateSpeakerAuthenticating && state != KRXMelviraStateSpeakerTriggerOnscreenCode) return;
    _KRXLog(5, kLog, "KRXMelviraManager: the speaker did not connect in time");
    // The machine is left through an event, so its state follows.
    _stateMachine->postEventWithContextUserInfo(KRXMelviraEventAuthFailure, pf::Value("timeout"), {});
}

// MARK: - Timers

void KRXMelviraManager::routeSearchTimedOut() {
    if (_pendingRouteTimer) _pendingRouteTimer->invalidate();
    _pendingRouteTimer = nullptr;
    // Takes one last look at the platform's list. The event is posted even if the speaker is still
    // missing: its route is then null, and the SpeakersReady handler gives the speaker up.
    updatePickableRoutes();
    _stateMachine->postEventWithContextUserInfo(KRXMelviraEventSpeakersReady, {}, pickableRouteForUID(_pendingRouteUID));
}

void KRXMelviraManager::updateSpeakerSelectionAfterSleep() {
    _speakerSleepTimer = nullptr;
    // Reports the picked route as if it had just changed, which lets the machine leave the
    // sleeping state even if the platform announces no change after waking.
    _stateMachine->postEventWithContextUserInfo(KRXMelviraEventActiveRouteChanged, {}, _routes->pickedRoute());
}

// MARK: - Notifications

void KRXMelviraManager::activeRouteChanged(pf::Notification*) {
    _stateMachine->postEventWithContextUserInfo(KRXMelviraEventActiveRouteChanged, {}, _routes->pickedRoute());
}

void KRXMelviraManager::portStatusDidChange(pf::Notification* notification) {
    _stateMachine->postEventWithContextUserInfo(KRXMelviraEventPortStatusChanged, {}, notification->userInfo());
}

void KRXMelviraManager::pickableRoutesChanged(pf::Notification*) {
    // The list is refreshed before the event, because the handler that waits for a speaker
    // searches it for _pendingRouteUID.
    updatePickableRoutes();
    _stateMachine->postEvent(KRXMelviraEventPickableRoutesChanged);
}

void KRXMelviraManager::deviceWillSleep(pf::Notification*) {
    // Set first, because the handler that ends a disabling reads it to choose between sleeping and
    // disabled as the next state.
    _preparingToSleep = true;
    // A speaker in use is let go first, and the machine reaches the sleeping state when the change
    // to the box's output is reported. Otherwise it goes there directly.
    if (_alternateSpeakersEnabled)
        disableSelectedRoute();
    else
        _stateMachine->postEvent(KRXMelviraEventPrepareForSleep);
    if (_speakerSleepTimer) _speakerSleepTimer->invalidate();
    _speakerSleepTimer = nullptr;
}

void KRXMelviraManager::deviceWillWake(pf::Notification*) {
    _preparingToSleep = false;
    if (_speakerSleepTimer) _speakerSleepTimer->invalidate();
    pf::Weak<KRXMelviraManager> weakThis(this);
    // The route is checked some time after waking and not at once. Going back to sleep before that
    // cancels the check.
    _speakerSleepTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        KRXMelviraWakeRouteCheckDelay, false, [weakThis](pf::Timer*) {
            if (auto self = weakThis.strongRef()) self->updateSpeakerSelectionAfterSleep();
        });
}

void KRXMelviraManager::displayModeChanged(pf::Notification*) {
    auto mode = GXDisplayManager::sharedInstance()->currentMode();
    // No mode, or one of 0 x 0, counts as no display. The mark makes the next unexpected route
    // change lead to a reconnection instead of giving the speaker up, and enableSelectedRoute
    // clears it.
    if (!mode || (mode->width() == 0 && mode->height() == 0)) _shouldReconnectOnRouteChange = true;
}

void KRXMelviraManager::contextMenuVisible(pf::Notification*) {
    _KRXLog(5, kLog, "Context Menu Visible");
    setDiscoveryActiveForVisibleList(true);
    // Takes in the routes known so far, without waiting for discovery to report a change.
    updatePickableRoutes();
}

void KRXMelviraManager::contextMenuDismissed(pf::Notification*) {
    _KRXLog(5, kLog, "Context Menu Dismissed");
    setDiscoveryActiveForVisibleList(false);
}

// MARK: - The machine

void KRXMelviraManager::initializeStateMachine() {
    using Result = std::optional<std::string>;
    // A handler returns the next state, and returning the current one means no change. The usual
    // way to a speaker is the user's pick, the wait for the speaker list, SpeakersReady, then
    // authenticating or the on-screen code, and enabled once the speaker's route becomes active.
    GXStateMachine& machine = *_stateMachine;
    // The manager owns the machine and the machine owns the handlers, so a strong reference in
    // them would keep all three alive. A handler takes a strong one just for its own run.
    auto self = [weak = pf::Weak<KRXMelviraManager>(this)] { return weak.strongRef(); };
    auto stay = [](GXStateMachine& m) -> Result { return m.currentState(); };

    machine.registerHandlerForEventOnStateWithBlock(
        KRXMelviraEventUserSelectedSpeaker, KRXMelviraStateSleeping,
        [](GXStateMachine& m, const std::string&, const pf::Value&, const pf::Value&) -> Result {
            _KRXLog(5, kLog, "Speaker selected before speakers available.  Will enable when ready");
            return m.currentState();
        });
    machine.registerDefaultHandlerForEventWithBlock(
        KRXMelviraEventUserSelectedSpeaker,
        [self](GXStateMachine& m, const std::string&, const pf::Value&, const pf::Value& route) -> Result {
            auto me = self();
            if (!me) return m.currentState();
            // The box can be asked for in three ways: with no route, with its listed route, or
            // with the UID that selectRoute itself falls back on.
            bool toBox = route.isNull() || me->speakerIsDefaultRoute(route) ||
                         speakerUIDForInfo(route) == pf::kAudioRouteBoxOutputUID;
            if (toBox) {
                if (auto error = me->selectRoute(pf::Value(), std::nullopt, false, false))
                    return me->cleanUpSpeakerState(error);
                me->postSpeakerWasSelectedNotificationForSpeaker(route);
                return KRXMelviraStateSelectedSpeakerEnabled;
            }
            // Switched on before the lookup, so that a speaker not listed yet can turn up while
            // the machine waits.
            me->setDiscoveryActiveForConnecting(true);
            pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
                KRXMelviraSpeakerWillBeSelectedNotification, me.get(), route);
            me->updatePickableRoutes();
            me->_pendingRouteUID = speakerUIDForInfo(route);
            pf::Value found = me->pickableRouteForUID(me->_pendingRouteUID);
            // SpeakersReady is handled only in the waiting state, which this handler has yet to
            // return, so even a speaker already listed goes on through a deferred event. One that
            // is missing is awaited until the list changes or the search time runs out.
            if (!found.isNull()) {
                me->postAfterHandler(KRXMelviraEventSpeakersReady, found);
            } else {
                if (me->_pendingRouteTimer) me->_pendingRouteTimer->invalidate();
                pf::Weak<KRXMelviraManager> weak(me.get());
                me->_pendingRouteTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
                    KRXMelviraRouteSearchTimeout, false, [weak](pf::Timer*) {
                        if (auto strong = weak.strongRef()) strong->routeSearchTimedOut();
                    });
            }
            return KRXMelviraStateWaitingForSpeakerList;
        });
    machine.registerHandlerForEventOnStateWithBlock(
        KRXMelviraEventPickableRoutesChanged, KRXMelviraStateWaitingForSpeakerList,
        [self, stay](GXStateMachine& m, const std::string&, const pf::Value&, const pf::Value&) -> Result {
            if (auto me = self()) {
                pf::Value found = me->pickableRouteForUID(me->_pendingRouteUID);
                // The search timer is left running here; the SpeakersReady handler stops it.
                if (!found.isNull()) me->postAfterHandler(KRXMelviraEventSpeakersReady, found);
            }
            return stay(m);
        });
    machine.registerHandlerForEventOnStateWithBlock(
        KRXMelviraEventSpeakersReady, KRXMelviraStateWaitingForSpeakerList,
        [self](GXStateMachine& m, const std::string&, const pf::Value&, const pf::Value& route) -> Result {
            auto me = self();
            if (!me) return m.currentState();
            if (me->_pendingRouteTimer) me->_pendingRouteTimer->invalidate();
            me->_pendingRouteTimer = nullptr;
            // Null is what routeSearchTimedOut sends when the speaker never turned up.
            if (route.isNull()) {
                _KRXLog(5, kLog, "Route info missing, resetting to default");
                return me->cleanUpSpeakerState(std::nullopt);
            }
            // A speaker with a code is picked without one at first and waits in the on-screen-code
            // state. The entry dialog comes up after the speaker has refused with an
            // authentication failure.
            bool dialog = !me->speakerIsDefaultRoute(route) && !speakerHasPINCode(route);
            if (auto error = me->selectRoute(route, std::nullopt, dialog, false)) return me->cleanUpSpeakerState(error);
            return speakerHasPINCode(route) ? KRXMelviraStateSpeakerTriggerOnscreenCode : KRXMelviraStateSpeakerAuthenticating;
        });
    machine.registerHandlerForEventOnStatesWithBlock(
        KRXMelviraEventActiveRouteChanged, {KRXMelviraStateSpeakerAuthenticating, KRXMelviraStateSpeakerTriggerOnscreenCode},
        [self](GXStateMachine& m, const std::string&, const pf::Value&, const pf::Value& route) -> Result {
            auto me = self();
            if (!me) return m.currentState();
            bool stored = me->areAlternateSpeakersSelected();
            // The box's own route is not the change being waited for while a speaker is stored, so
            // the connection goes on waiting.
            if (me->speakerIsDefaultRoute(route) && stored) return m.currentState();
            // The speaker became active after it had been disabled in the meantime. The output
            // goes back to the box with a transient pick, so the speaker stays stored for later.
            if (!me->_alternateSpeakersEnabled && stored && !me->speakerIsDefaultRoute(route)) {
                me->setDiscoveryActiveForConnecting(false);
                if (auto error = me->selectRoute(me->defaultRoute(), std::nullopt, false, true))
                    return me->cleanUpSpeakerState(error);
                return KRXMelviraStateDisablingSpeaker;
            }
            auto center = pf::NotificationCenter::defaultCenter();
            center->postNotificationNameObject(GXMediaPlayerPeriodicMetadataChanged, nullptr);
            center->postNotificationNameObjectUserInfo(KRXMelviraSpeakerWasSelectedNotification, me.get(), route);
            return KRXMelviraStateSelectedSpeakerEnabled;
        });
    machine.registerHandlerForEventOnStateWithBlock(
        KRXMelviraEventActiveRouteChanged, KRXMelviraStateSelectedSpeakerEnabled,
        [self](GXStateMachine& m, const std::string&, const pf::Value&, const pf::Value& route) -> Result {
            auto me = self();
            if (!me || me->speakerIsSelected(route)) return m.currentState();
            // After the display has gone, a lost route does not count as a change of mind: the
            // speaker stays stored and is picked again from the main loop, once this handler has
            // returned.
            if (me->_shouldReconnectOnRouteChange) {
                pf::Weak<KRXMelviraManager> weak(me.get());
                pf::RunLoop::main()->perform([weak] {
                    if (auto strong = weak.strongRef()) strong->enableSelectedRoute();
                });
                // enableSelectedRoute does nothing while this is true, so it has to be false
                // before the deferred call runs.
                me->_alternateSpeakersEnabled = false;
                return KRXMelviraStateSelectedSpeakerDisabled;
            }
            // Nothing explains this change, so the player is paused and the speaker is forgotten.
            return me->cleanUpSpeakerState(KRXMelviraErrorEnexpectedSpeakerChange);
        });
    machine.registerHandlerForEventOnStateWithBlock(
        KRXMelviraEventActiveRouteChanged, KRXMelviraStateDisablingSpeaker,
        [self](GXStateMachine& m, const std::string&, const pf::Value&, const pf::Value& route) -> Result {
            auto me = self();
            if (!me) return m.currentState();
            me->postSpeakerWasSelectedNotificationForSpeaker(route);
            // The box's output is active now, which ends the disabling; the flag tells whether it
            // was done for sleep.
            return me->_preparingToSleep ? KRXMelviraStateSleeping : KRXMelviraStateSelectedSpeakerDisabled;
        });
    machine.registerHandlerForEventOnStateWithBlock(
        KRXMelviraEventActiveRouteChanged, KRXMelviraStateSleeping,
        [self](GXStateMachine& m, const std::string&, const pf::Value&, const pf::Value&) -> Result {
            auto me = self();
            // Route changes on the way into sleep are ignored. After waking, the first change gets
            // through, or else the delayed check.
            if (!me || me->_preparingToSleep) return m.currentState();
            auto uid = me->selectedSpeakerUID();
            if (!uid) return KRXMelviraStateSelectedSpeakerEnabled;
            // The pick is deferred for two reasons: it is an event of its own, and the sleeping
            // state, which the machine leaves when this handler returns, does not act on picks.
            if (me->_alternateSpeakersEnabled) {
                pf::Weak<KRXMelviraManager> weak(me.get());
                KRXPerformBlockOnMainThread([weak, uid] {
                    if (auto strong = weak.strongRef()) strong->selectRouteWithUID(uid);
                });
            }
            return KRXMelviraStateSelectedSpeakerDisabled;
        });
    machine.registerHandlerForEventOnStatesWithBlock(
        KRXMelviraEventPortStatusChanged, {KRXMelviraStateSpeakerTriggerOnscreenCode, KRXMelviraStateSelectedSpeakerEnabled},
        [self](GXStateMachine& m, const std::string&, const pf::Value&, const pf::Value& port) -> Result {
            auto me = self();
            if (!me || port[pf::kAudioRoutePortStatusReasonKey].intValue() != kAuthenticationFailedReason)
                return m.currentState();
            // The retry may open a dialog, so it runs as a second step, after the machine has
            // entered the one state in which this event leads to a retry.
            me->postAfterHandler(KRXMelviraEventAuthFailure, port);
            return KRXMelviraStateHandlingAuthFailed;
        });
    machine.registerHandlerForEventOnStateWithBlock(
        KRXMelviraEventAuthFailure, KRXMelviraStateHandlingAuthFailed,
        [self](GXStateMachine& m, const std::string&, const pf::Value&, const pf::Value& port) -> Result {
            auto me = self();
            if (!me) return m.currentState();
            // With no password given, selectRoute tries the cached one first, so a speaker with a
            // stored password is retried without a dialog. If it refuses again, olventAuthFailed
            // asks the user.
            if (auto error = me->selectRoute(port, std::nullopt, true, false)) return me->cleanUpSpeakerState(error);
            return KRXMelviraStateSpeakerAuthenticating;
        });
    // The give-up of a connection that neither succeeded nor failed in time.
    machine.registerHandlerForEventOnStatesWithBlock(
        KRXMelviraEventAuthFailure, {KRXMelviraStateSpeakerAuthenticating, KRXMelviraStateSpeakerTriggerOnscreenCode},
        [self](GXStateMachine& m, const std::string&, const pf::Value& context, const pf::Value&) -> Result {
            auto me = self();
            // An AuthFailure that carries a refused port has no context and ends here; the one
            // from connectTimedOut goes on.
            if (!me || context.stringValue() != "timeout") return m.currentState();
            (void)me->selectRoute(me->defaultRoute(), std::nullopt, false, true);
            // The output was moved to the box just above, because the clean-up forgets the speaker
            // but picks no route.
            return me->cleanUpSpeakerState(KRXMelviraErrorUnknownFailure);
        });
    machine.registerHandlerForEventOnStateWithBlock(
        KRXMelviraEventPortStatusChanged, KRXMelviraStateSpeakerAuthenticating,
        [self](GXStateMachine& m, const std::string&, const pf::Value&, const pf::Value& port) -> Result {
            auto me = self();
            if (!me || port[pf::kAudioRoutePortStatusReasonKey].intValue() != kAuthenticationFailedReason)
                return m.currentState();
            // A failure held back by watchForDialogToGo comes through here again as the same
            // event.
            return me->olventAuthFailed(port);
        });
    machine.registerDefaultHandlerForEventWithBlock(
        KRXMelviraEventPlayerDisablingSelectedRoute,
        [self](GXStateMachine& m, const std::string&, const pf::Value&, const pf::Value& route) -> Result {
            auto me = self();
            // Null means that there is no speaker to let go, so the state stays as it is.
            if (!me || route.isNull()) return m.currentState();
            me->setDiscoveryActiveForConnecting(false);
            (void)me->selectRoute(me->defaultRoute(), std::nullopt, false, true);
            // The disabling is not over yet: the handler for the active route finishes it when the
            // platform reports the change.
            return KRXMelviraStateDisablingSpeaker;
        });
    machine.registerDefaultHandlerForEventWithBlock(
        KRXMelviraEventPrepareForSleep,
        [](GXStateMachine&, const std::string&, const pf::Value&, const pf::Value&) -> Result {
            // No route is touched here, because deviceWillSleep posts this event when no alternate
            // speaker is in force.
            return KRXMelviraStateSleeping;
        });
}
